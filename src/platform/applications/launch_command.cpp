/*
 * Works out which program a command line really starts, and refuses when that program would not
 * identify one application. The line is split by shell quoting rules, leading `env` calls are
 * peeled off, and the rest is looked up and resolved through links. Shared launchers and arguments
 * that name other content then rule a program out. Words are passed around as views, so the vector
 * of split words must outlive them.
 */
#include "platform/applications/launch_command.h"

#include <algorithm>
#include <span>
#include <string_view>
#include <vector>

#include "platform/glib/handles.h"

namespace tavoro::platform {
namespace {

namespace fs = std::filesystem;
using Words = std::span<const std::string>;

// clang-format off
constexpr std::string_view sharedLaunchers[] = {
    // Shells and interpreters.
    "bash", "busybox", "csh", "dash", "fish", "ksh", "sh", "tcsh", "zsh",
    "dotnet", "electron", "gjs", "gjs-console", "guile", "java", "javaws", "lua", "luajit", "mono", "mono-sgen",
    "node", "nodejs", "perl", "php", "pypy", "python", "qml", "qmlscene", "ruby", "tclsh", "wine", "wish",
    // Sandboxes and containers.
    "bwrap", "distrobox", "distrobox-enter", "docker", "firejail", "flatpak", "podman", "snap", "toolbox",
    // Programs that start another.
    "dbus-launch", "dbus-send", "doas", "env", "exo-open", "gamemoderun", "gapplication", "gdbus", "gio",
    "gtk-launch", "ionice", "kde-open", "kdesu", "kioclient", "nice", "nohup", "pkexec", "prime-run",
    "sensible-browser", "setsid", "sudo", "systemd-run", "taskset", "timeout", "xdg-open"};
// clang-format on

/// Versions do not count: "python3.11" is "python".
bool isSharedLauncher(const std::string& name) {
  // Cuts only at the end: in "python3.11" the last character outside the set is "n" at index 5,
  // which leaves 6 characters, while "gjs-console" keeps its hyphen. A name of digits alone
  // becomes empty and matches nothing.
  const std::string_view bare = std::string_view(name).substr(0, name.find_last_not_of("0123456789.-") + 1);
  return std::ranges::find(sharedLaunchers, bare) != std::end(sharedLaunchers);
}

/// Whether the arguments name something else for the program to run: a script, a game's address, a site made
/// into an application, a command for a terminal.
bool namesAnotherApplication(Words arguments) {
  const auto isOtherApplication = [](const std::string& word) {
    return word == "-e" || word.starts_with("--app=") || word.starts_with("--app-id=");
  };
  if (std::ranges::any_of(arguments, isOtherApplication)) return true;
  if (arguments.empty()) return false;
  std::error_code error;
  const std::string& first = arguments.front();
  return first.starts_with('/') ? fs::is_regular_file(first, error)
                                : g_uri_peek_scheme(first.c_str()) != nullptr;
}

std::vector<std::string> splitCommandLine(const std::string& commandLine) {
  int count = 0;
  char** words = nullptr;
  // An empty line or an unclosed quote fails to parse and gives no words, which the caller treats
  // as no program.
  if (g_shell_parse_argv(commandLine.c_str(), &count, &words, nullptr) == FALSE) return {};
  // Frees the array after the return value has copied its strings.
  const glib::Handle<char*, g_strfreev> owned(words);
  return {words, words + count};
}

Words withoutEnv(Words words) {
  // Repeats for nested calls: "env A=1 env -u B viewer" loses "env" and "A=1", then "env", "-u"
  // and "B", and leaves "viewer".
  while (!words.empty() && fs::path(words.front()).filename() == "env") {
    words = words.subspan(1);
    while (!words.empty() && (words.front().starts_with('-') || words.front().contains('='))) {
      const std::string& word = words.front();
      const bool takesValue = word == "-u" || word == "--unset" || word == "-C" || word == "--chdir";
      // An option with a separate value takes two words, unless it is the last, where a step of
      // two would pass the end.
      words = words.subspan(takesValue && words.size() > 1 ? 2 : 1);
    }
  }
  return words;
}

}  // namespace

std::optional<LaunchedProgram> programLaunchedBy(const std::string& commandLine,
                                                 const fs::path& workingFolder) {
  const std::vector<std::string> allWords = splitCommandLine(commandLine);
  const Words words = withoutEnv(allWords);
  if (words.empty()) return std::nullopt;

  // Only a command with a slash is relative to the working folder, and an absolute one replaces
  // it. A bare name stays bare so that it is searched for in PATH.
  const fs::path spelled =
      words.front().contains('/') ? workingFolder / words.front() : fs::path(words.front());
  std::error_code error;
  const fs::path file = fs::canonical(glib::takeString(g_find_program_in_path(spelled.c_str())), error);
  // Both names are tested because links can hide either: "viewer" may lead to "python3.11", and
  // "sh" to a shell of another name.
  if (error || isSharedLauncher(spelled.filename()) || isSharedLauncher(file.filename()) ||
      namesAnotherApplication(words.subspan(1)))
    return std::nullopt;
  return LaunchedProgram{.name = spelled.filename(), .file = file};
}

}  // namespace tavoro::platform
