/*
 * Stores values in files and app storage, and checks what other handles and other processes see of
 * them. Forked children write at the same time as the test or are killed in the middle of a write,
 * and the store must still hold a whole value. Changes go through set or withLock, and the tests
 * read the files directly to see what was really saved.
 */
#include <csignal>

#include <gmock/gmock.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/shared_value/app_storage.h"
#include "platform/shared_value/file_storage.h"
#include "platform/system/file_descriptor.h"
#include "support/temporary_folder.h"

namespace tavoro::platform {
namespace {

using testing::AnyOf;
using testing::ElementsAre;
using testing::IsEmpty;

// The child leaves through _exit, so it never returns into the test and runs no destructors or
// exit handlers on its copy of the fixture. The caller has to wait for the returned process.
pid_t inAnotherProcess(const std::function<void()>& body) {
  const pid_t child = checkSystemCall(::fork(), "fork");
  if (child != 0) return child;
  body();
  ::_exit(0);
}

class SharedValue : public testing::Test {
 protected:
  const test::TemporaryFolder folder;
  const std::filesystem::path file = folder / "state/value.json";
};

TEST_F(SharedValue, AFileThatDoesNotDecodeReadsAsTheDefaultAndStaysUntilTheNextWrite) {
  const Shared number(fileStorage(file, 7));
  EXPECT_EQ(number.value(), 7);
  for (const char* content : {"", "{", "\"8\""}) {
    folder.write(file, content);
    EXPECT_EQ(number.value(), 7);
    // Reading must not replace the content it failed to decode.
    EXPECT_EQ(test::contentOf(file), content);
  }
  // The change starts from the default of 7, so the undecodable content gives way to 8.
  number.withLock([](int& value) { ++value; });
  EXPECT_EQ(test::contentOf(file), "8");
}

TEST_F(SharedValue, ObserversHearOfSavedChangesOnlyAndAFailedSaveThrows) {
  std::vector<std::string> events;
  SharedKey<double> key = fileStorage(file, 0.0);
  // The hook reads the file, which shows that the new content is in place before the observer
  // hears of it. It also runs after the failed save, when the file still holds 1.5.
  key.afterSaveAttempt = [&] { events.push_back("attempt " + test::contentOf(file)); };
  const NotificationToken token =
      SharedReader(fileStorage(file, 0.0)).observe([&] { events.emplace_back("change"); });

  Shared(key).set(1.5);
  EXPECT_THROW(Shared(key).set(std::numeric_limits<double>::infinity()), Error);
  // A change to another file must not reach the observer, and this new key carries no hook, so no
  // event is added.
  Shared(fileStorage(folder / "other.json", 0)).set(1);
  EXPECT_THAT(events, ElementsAre("attempt 1.5", "change", "attempt 1.5"));
}

TEST_F(SharedValue, ProcessesSeeEachOthersChangesAndLoseNone) {
  for (const Shared<int>& count : {Shared(fileStorage(file, 0)),
                                   Shared(appStorage("a/../count", 0, UserDefaults(folder / "defaults")))}) {
    const auto addTwenty = [&] {
      for (int step = 0; step < 20; ++step) count.withLock([](int& value) { ++value; });
    };
    // The child starts before the parent's own twenty steps so that the two can overlap. An update
    // based on an outdated read would bring the total below 40.
    const pid_t child = inAnotherProcess(addTwenty);
    addTwenty();
    ::waitpid(child, nullptr, 0);
    EXPECT_EQ(count.value(), 40);
  }
}

TEST_F(SharedValue, AWriterThatIsKilledLeavesAWholeValueAndNoLock) {
  const Shared text(fileStorage(file, std::string()));
  // The lengths differ, so the size alone tells which value was read, and a mixture of the two
  // would have another size.
  const std::string first(200'000, 'a');
  const std::string second(100'000, 'b');
  for (int round = 0; round < 10; ++round) {
    // Stored with its two quotes, this value takes 200,002 bytes. The wait below ends once the
    // file has another size, which proves that the writer is at work.
    text.set(first);
    const pid_t writer = inAnotherProcess([&] {
      for (;;) text.withLock([&](std::string& value) { value = value == first ? second : first; });
    });
    while (std::filesystem::file_size(file) == first.size() + 2) continue;
    // The number of reads grows from 0 to 9 with the round, which moves the kill to different
    // moments of the writer's loop.
    for (int read = 0; read < round; ++read)
      EXPECT_THAT(text.value().size(), AnyOf(first.size(), second.size()));
    ::kill(writer, SIGKILL);
    ::waitpid(writer, nullptr, 0);
    // The value must be whole after the kill, and the next round needs the lock that the dead
    // writer may have held.
    EXPECT_THAT(text.value().size(), AnyOf(first.size(), second.size()));
  }
}

TEST_F(SharedValue, TheNextWriteClearsWhatAKilledWriterLeft) {
  const std::string first(200'000, 'a');
  const std::string second(100'000, 'b');
  const std::pair<std::filesystem::path, Shared<std::string>> stores[] = {
      {file.parent_path(), Shared(fileStorage(file, std::string()))},
      {folder / "defaults",
       Shared(appStorage("text", std::string(), UserDefaults(folder / "defaults/a.plist")))},
  };
  for (const auto& [place, text] : stores) {
    SCOPED_TRACE(place);
    // Listing a missing folder would throw, and the listing starts before the writer may have
    // created it.
    std::filesystem::create_directories(place);
    const auto temporaries = [&place] {
      std::vector<std::string> names;
      for (const auto& entry : std::filesystem::directory_iterator(place)) {
        if (entry.path().filename().native().contains(".writing-")) names.push_back(entry.path().filename());
      }
      return names;
    };
    // Until a writer dies half way through.
    do {
      // Seeing a temporary file is not enough, as the writer may finish with it before the kill
      // arrives. The folder is therefore checked again once the writer is gone, and the attempt
      // repeats until a file is left behind.
      const pid_t writer = inAnotherProcess([&] {
        for (;;) text.withLock([&](std::string& value) { value = value == first ? second : first; });
      });
      while (temporaries().empty()) continue;
      ::kill(writer, SIGKILL);
      ::waitpid(writer, nullptr, 0);
    } while (temporaries().empty());
    // One ordinary write has to remove the leftover as well as store its own value.
    text.set("last");
    EXPECT_THAT(temporaries(), IsEmpty());
    EXPECT_EQ(text.value(), "last");
  }
}

}  // namespace
}  // namespace tavoro::platform
