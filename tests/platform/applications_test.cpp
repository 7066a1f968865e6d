#include <fstream>

#include <gmock/gmock.h>
#include <sys/stat.h>

#include "platform/applications/desktop_entry.h"
#include "platform/applications/open_url.h"
#include "platform/error/error.h"
#include "support/installed_applications.h"

namespace tavoro::platform {
namespace {

using testing::ElementsAre;

class Applications : public testing::Test {
 protected:
  std::optional<InstalledApplication> startedBy(const std::string& command) const {
    return readDesktopEntry(machine.addEntry("entry", "Exec=" + command));
  }

  /// The identifier and then the nested executables, relative to the machine's root.
  std::vector<std::string> selectedBy(const std::string& command) const {
    const std::optional<InstalledApplication> application = startedBy(command);
    if (!application) return {};
    std::vector<std::string> names{application->identifier};
    for (const auto& executable : application->nestedExecutables()) names.push_back(executable);
    for (std::string& name : names) name.erase(0, machine.path("").size());
    return names;
  }

  const test::InstalledApplications machine;
};

TEST_F(Applications, TheIdentifierIsTheResolvedExecutable) {
  const std::string program = machine.addProgram("opt/My Editor/editor");
  machine.addLink("usr/bin/edit", program);
  for (const std::string& command :
       {'"' + program + "\" %U", std::string("edit --new-window %f"), std::string("env A=b edit"),
        std::string("/usr/bin/env -u HOME -- A=/b/c edit"),
        "./editor\nPath=" + machine.path("opt/My Editor")})
    EXPECT_THAT(selectedBy(command), ElementsAre("opt/My Editor/editor")) << command;
}

TEST_F(Applications, AnEntryThatStartsNoProgramOfItsOwnIsNoApplication) {
  const std::string script = machine.addScript("usr/bin/tool");
  for (const char* name : {"python3.11", "flatpak", "snap", "store"})
    machine.addProgram(std::string("usr/bin/") + name);
  machine.addLink("usr/bin/packaged", "usr/bin/snap");
  ASSERT_TRUE(startedBy("store %U\nTryExec=store"));
  for (const std::string& command : std::vector<std::string>{
           "", "missing-program", "store \"unclosed", "env", "env -u", "sh -c store", "python3.11 -m tool",
           "flatpak run org.example.App", "packaged", "tool", "store " + script, "store store://run/7",
           "store --app=https://example.org", "store -e top", "store\nHidden=true", "store\nNoDisplay=true",
           "store\nType=Link", "store\nnot a key"})
    EXPECT_FALSE(startedBy(command)) << command;
  // Menus leave out what is not installed.
  for (const char* tryExec : {"missing-program", "/opt/store"})
    EXPECT_FALSE(startedBy(std::string("store\nTryExec=") + tryExec)) << tryExec;
}

TEST_F(Applications, OnlyTheExecutablesOfItsOwnFolderAreInsideAnApplication) {
  for (const char* name : {"usr/bin/plain",
                           "usr/bin/other",
                           "usr/lib/viewer/viewer",
                           "usr/lib/viewer/a/.b/helper",
                           "usr/lib/viewer/libdraw.so.1",
                           "usr/lib/toolkit/bin/designer",
                           "usr/lib/toolkit/bin/compiler",
                           "opt/vendor/surf/engine",
                           "opt/vendor/maps/maps",
                           "opt/suite/bin/write",
                           "opt/suite/libexec/sync",
                           "opt/bin/loose",
                           "opt/bin/looser",
                           "opt/chat/client",
                           "home/plain/plain",
                           "home/plain/download",
                           "home/user/Desktop/chat-desktop",
                           "home/user/Desktop/game/game",
                           "home/user/Desktop/game/server",
                           "usr/lib/paint/acme-paint",
                           "usr/lib/paint/filter"})
    machine.addProgram(name);
  for (const char* name :
       {"usr/bin/viewer", "usr/bin/chat", "usr/lib/viewer/update", "opt/vendor/surf/vendor-surf"})
    machine.addScript(name);
  machine.addLink("usr/bin/vendor-surf-stable", "opt/vendor/surf/vendor-surf");
  machine.addLink("usr/lib/viewer/shared-folder", "usr/bin");
  machine.addLink("usr/lib/viewer/shared-program", "usr/bin/other");
  machine.addLink("opt/plain", "usr/bin");

  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"usr/bin/plain", {"usr/bin/plain"}},
      {"usr/bin/viewer", {"usr/lib/viewer/viewer", "usr/lib/viewer/a/.b/helper"}},
      {"usr/bin/chat", {"usr/bin/chat", "opt/chat/client"}},
      {"usr/bin/vendor-surf-stable", {"opt/vendor/surf/vendor-surf", "opt/vendor/surf/engine"}},
      {"opt/suite/bin/write", {"opt/suite/bin/write", "opt/suite/libexec/sync"}},
      {"usr/lib/toolkit/bin/designer", {"usr/lib/toolkit/bin/designer"}},
      {"opt/bin/loose", {"opt/bin/loose"}},
      {"usr/lib/paint/acme-paint", {"usr/lib/paint/acme-paint", "usr/lib/paint/filter"}},
      {"home/plain/plain", {"home/plain/plain"}},
      {"home/user/Desktop/chat-desktop", {"home/user/Desktop/chat-desktop"}},
      {"home/user/Desktop/game/game", {"home/user/Desktop/game/game", "home/user/Desktop/game/server"}}};
  for (const auto& [program, selected] : cases) EXPECT_EQ(selectedBy(machine.path(program)), selected);
}

TEST_F(Applications, TheNameIsLocalizedAndHasAFallbackLikeTheIcon) {
  machine.addProgram("usr/bin/files");
  ::setenv("LANGUAGE", "de_CH", 1);
  const auto named = startedBy("files\nName=Files\nName[de]=Dateien\nIcon=folder");
  ::unsetenv("LANGUAGE");
  EXPECT_EQ(named.value().displayName, "Dateien");
  EXPECT_EQ(named.value().icon, "folder");
  EXPECT_EQ(startedBy("files").value().displayName, "entry");
  EXPECT_EQ(startedBy("files").value().icon, genericApplicationIcon);
}

TEST_F(Applications, ALinkIsOpenedAsOneArgumentAndOnlyWithAScheme) {
  const std::string pipe = machine.path("opened");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  machine.addScript("usr/bin/xdg-open", "echo \"$# $1\" > " + pipe);
  for (const char* text : {"--help", "/etc/passwd", "example.org"})
    EXPECT_THROW(openURL(URL::parse(text).value()), Error) << text;

  openURL(URL::parse("https://example.org/?a=$(id);b='%20'&c").value());
  std::string arguments;
  std::getline(std::ifstream(pipe), arguments);
  EXPECT_EQ(arguments, "1 https://example.org/?a=$(id);b='%20'&c");
}

}  // namespace
}  // namespace tavoro::platform
