/*
 * Turns inotify events on folders into callbacks for single files. `add` registers a folder and a
 * callback; a wait on the background loop then reads what has queued up, finds the callbacks by
 * watch number and file name, calls them and waits again. The mutex guards the callbacks and the
 * waiting flag, which `add` changes on its caller's thread while the loop may be looking up
 * callbacks.
 */
#include "platform/user_defaults/file_watch.h"

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <boost/asio/posix/stream_descriptor.hpp>
#include <sys/inotify.h>
#include <unistd.h>

#include "platform/dependencies/immortal.h"
#include "platform/error/error.h"
#include "platform/error/runtime_issue.h"
#include "platform/runtime/event_loop.h"
#include "platform/system/file_descriptor.h"

namespace tavoro::platform {
namespace {

// A write in place ends with a close; an atomic one with a rename onto the file.
constexpr std::uint32_t watchedEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_DELETE | IN_ONLYDIR;

/// Every watched folder of the process, on one inotify descriptor that the background loop waits on.
class Watches {
 public:
  Watches()
      : descriptor_(backgroundLoop(), checkSystemCall(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC), "inotify")) {
  }

  void add(const std::filesystem::path& file, std::function<void()> changed) {
    // The folder is watched and not the file, because an atomic write puts a new file under the
    // name, and a watch on the old one would not see later changes. The file needn't exist yet
    // either.
    const std::filesystem::path folder = file.parent_path();
    // inotify returns the same number for a folder that it already watches, so files in one folder
    // share a watch and differ by name in the key.
    const int watch = checkSystemCall(
        ::inotify_add_watch(descriptor_.native_handle(), folder.c_str(), watchedEvents), folder.native());
    const std::lock_guard lock(mutex_);
    callbacks_[{watch, file.filename()}].push_back(std::move(changed));
    // Only the first call starts waiting; after that, each handled batch starts the next wait.
    // Events that came since the watch was added stay queued in the descriptor.
    if (!std::exchange(isWaiting_, true)) waitForEvents();
  }

 private:
  using WatchAndName = std::pair<int, std::string>;

  void waitForEvents() {
    descriptor_.async_wait(asio::posix::stream_descriptor::wait_read,
                           [this](boost::system::error_code error) {
                             if (error) return;
                             tellOf(readEvents());
                             // Comes after the callbacks have returned, which keeps them to one at
                             // a time.
                             waitForEvents();
                           });
  }

  void tellOf(const std::optional<std::set<WatchAndName>>& changed) {
    for (const auto& callback : callbacksFor(changed)) {
      // An exception that left this handler would skip the next wait, and no later change would be
      // told.
      try {
        callback();
      } catch (...) {
        reportIssue("A watched file's change wasn't handled: " + Error::current().localizedDescription());
      }
    }
  }

  // Nothing after an overflow, which may have lost any file's change.
  std::optional<std::set<WatchAndName>> readEvents() {
    // A set, so that several events for one file in a batch make one call.
    std::set<WatchAndName> changed;
    bool overflowed = false;
    alignas(inotify_event) char buffer[4096];
    while (true) {
      const ssize_t length = ::read(descriptor_.native_handle(), buffer, sizeof buffer);
      // The descriptor doesn't block: with the queue empty, `read` gives -1 and the batch is
      // complete.
      if (length <= 0) break;
      for (ssize_t at = 0; at < length;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        // `len` counts the name with its padding, so this is where the next event starts.
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        overflowed |= (event->mask & IN_Q_OVERFLOW) != 0;
        if (event->len != 0) changed.emplace(event->wd, event->name);
      }
    }
    if (overflowed) return std::nullopt;
    return changed;
  }

  // Returns copies, so that the callbacks run without the mutex and may themselves call
  // `watchFile`.
  std::vector<std::function<void()>> callbacksFor(const std::optional<std::set<WatchAndName>>& changed) {
    std::vector<std::function<void()>> due;
    const std::lock_guard lock(mutex_);
    for (const auto& [file, callbacks] : callbacks_) {
      if (!changed || changed->contains(file)) due.insert(due.end(), callbacks.begin(), callbacks.end());
    }
    return due;
  }

  asio::posix::stream_descriptor descriptor_;
  std::mutex mutex_;
  std::map<WatchAndName, std::vector<std::function<void()>>> callbacks_;
  bool isWaiting_ = false;
};

}  // namespace

void watchFile(const std::filesystem::path& file, std::function<void()> changed) {
  static Immortal<Watches> watches;
  watches->add(file, std::move(changed));
}

}  // namespace tavoro::platform
