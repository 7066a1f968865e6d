#include "app_core/split_tunneling/ferrolite_scanner.h"

#include <algorithm>

#include "app_core/split_tunneling/apps_provider.h"
#include "app_core/split_tunneling/ferrolite_state.h"
#include "foundation/collections.h"
#include "platform/runtime/clock.h"

namespace tavoro::app_core {
namespace {

using platform::Shared;
using platform::SharedReader;
using platform::TaskHandle;

std::vector<FerroliteApp> selectedApps() {
  std::vector<FerroliteApp> apps = SharedReader(shared_keys::exclusionActivated()).value().apps;
  std::ranges::copy(SharedReader(shared_keys::inclusionActivated()).value().apps, std::back_inserter(apps));
  return foundation::uniqued(apps);
}

bool needsScan(const FerroliteApp& app, const ChildBundles& known) {
  const auto entry = known.find(app.bundleIdentifier);
  return entry == known.end() ||
         platform::currentDate() - entry->second.lastTimeChecked > FerroliteScanner::rescanInterval;
}

ChildBundle childBundle(const FerroliteApp& app) {
  ChildBundle bundle;
  for (const FerroliteApp& child : platform::dependency<AppsProvider>().enumerateChildApplications(app))
    bundle.bundleIdentifiers.push_back(child.bundleIdentifier);
  bundle.lastTimeChecked = platform::currentDate();
  return bundle;
}

/// Walks the applications side by side, and writes all of the results or, when cancelled, none.
Task<void> scan(std::vector<FerroliteApp> apps) {
  const Shared childBundles(shared_keys::childBundles());
  std::erase_if(apps,
                [known = childBundles.value()](const FerroliteApp& app) { return !needsScan(app, known); });

  ChildBundles found;
  std::vector<TaskHandle> walks;
  walks.reserve(apps.size());
  for (const FerroliteApp& app : apps) {
    walks.push_back(platform::spawn(platform::DispatchQueue::background("tavoro.mac.ferrolite_scanner.walk"),
                                    [&app, &bundle = found[app.bundleIdentifier]]() -> Task<void> {
                                      const bool cancelled = co_await platform::isCancelled();
                                      if (!cancelled) bundle = childBundle(app);
                                    }));
  }
  for (const TaskHandle& walk : walks) co_await walk.join();

  const bool cancelled = co_await platform::isCancelled();
  if (cancelled || found.empty()) co_return;
  childBundles.withLock([&found](ChildBundles& known) {
    for (auto& [identifier, bundle] : found) known[identifier] = std::move(bundle);
  });
}

}  // namespace

FerroliteScanner& FerroliteScanner::shared() {
  static platform::Immortal<std::shared_ptr<FerroliteScanner>> scanner(
      std::make_shared<FerroliteScanner>(std::chrono::seconds(1)));
  return **scanner;
}

void FerroliteScanner::startObservation() {
  queue_.async([self = shared_from_this()] { self->observe(); });
}

Task<void> FerroliteScanner::waitForScanToComplete() {
  const TaskHandle waiting = platform::spawn(queue_, [self = shared_from_this()]() -> Task<void> {
    const std::optional<TaskHandle> task = self->task_;
    if (task) co_await task->wait();
  });
  co_await waiting.wait();
}

void FerroliteScanner::observe() {
  const auto onChange = [weakSelf = weak_from_this(), dependencies = platform::DependencyValues::current()] {
    const platform::DependencyScope scope(dependencies);
    if (const auto self = weakSelf.lock()) self->queue_.async([self] { self->restartDebounce(); });
  };
  observations_.clear();
  observations_.push_back(SharedReader(shared_keys::exclusionActivated()).observe(onChange));
  observations_.push_back(SharedReader(shared_keys::inclusionActivated()).observe(onChange));
  restartDebounce();
}

void FerroliteScanner::restartDebounce() {
  queue_.asyncAfter(debounceAmount_, [weakSelf = weak_from_this(), change = ++changeCount_] {
    const auto self = weakSelf.lock();
    if (self && self->changeCount_ == change) self->replaceScan();
  });
}

void FerroliteScanner::replaceScan() {
  std::vector<FerroliteApp> apps = selectedApps();
  if (apps.empty()) return;
  if (task_) task_->cancel();
  task_ = platform::spawn(queue_, [previous = task_, apps = std::move(apps)]() mutable -> Task<void> {
    if (previous) co_await previous->wait();
    previous.reset();
    const bool cancelled = co_await platform::isCancelled();
    if (!cancelled) co_await scan(std::move(apps));
  });
}

}  // namespace tavoro::app_core
