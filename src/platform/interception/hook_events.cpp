/*
 * Sorts the socket hooks' events by port into one inbox for each worker. Whichever worker calls
 * `take` does this for all of them under the mutex, leaves with its own inbox, and wakes the
 * others that have news, which they collect by their own `take`.
 */
#include "platform/interception/hook_events.h"

#include "platform/interception/queue_choice.h"

namespace tavoro::platform {
namespace {

/// No fewer than this many events are waiting when one is lost.
constexpr std::size_t suspiciouslyManyEvents = 1000;

}  // namespace

HookEvents::HookEvents(std::shared_ptr<SocketOwners> owners, unsigned workerCount)
    : owners_(std::move(owners)), inboxes_(workerCount) {}

void HookEvents::setWake(unsigned worker, std::function<void()> wake) {
  const std::lock_guard lock(mutex_);
  inboxes_.at(worker).wake = std::move(wake);
}

HookEvents::Batch HookEvents::take(unsigned worker) {
  std::vector<std::function<void()>> wakes;
  std::unique_lock lock(mutex_);
  const std::vector<HookEvent> events = owners_->takeEvents();
  const bool haveLost = events.size() >= suspiciouslyManyEvents && owners_->haveLostEvents();
  const auto workers = static_cast<unsigned>(inboxes_.size());
  for (const HookEvent& event : events)
    inboxes_[workerOfPort(event.port, workers)].waiting.events.push_back(event);
  for (unsigned other = 0; other < workers; ++other) {
    Inbox& inbox = inboxes_[other];
    // A lost event's port is unknown, so every worker is told.
    inbox.waiting.haveLost |= haveLost;
    const bool hasNews = !inbox.waiting.events.empty() || inbox.waiting.haveLost;
    // One wake is enough until that worker's next `take` clears `isWoken`.
    if (other != worker && hasNews && inbox.wake && !std::exchange(inbox.isWoken, true))
      wakes.push_back(inbox.wake);
  }
  Inbox& own = inboxes_.at(worker);
  own.isWoken = false;
  Batch mine = std::exchange(own.waiting, {});
  lock.unlock();
  // Called without the lock, so that a wake may itself call `take`.
  for (const auto& wake : wakes) wake();
  return mine;
}

}  // namespace tavoro::platform
