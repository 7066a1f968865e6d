/*
 * Keeps one process-wide context and, for each thread, a chain of overrides. Adding an override
 * puts a new link in front of a shared, unchanging chain, so copies made earlier do not see it. A
 * scope swaps the thread's chain and puts the former one back when it ends.
 */
#include "platform/dependencies/dependencies.h"

#include <atomic>

namespace tavoro::platform {
namespace {

std::atomic<DependencyContext> processContext = DependencyContext::live;
thread_local DependencyValues threadValues;

}  // namespace

struct DependencyValues::Override {
  const std::type_info* key;
  std::shared_ptr<const void> value;
  std::shared_ptr<const Override> older;
};

DependencyContext dependencyContext() {
  return processContext;
}

void setDependencyContext(DependencyContext context) {
  processContext = context;
}

DependencyValues DependencyValues::current() {
  return threadValues;
}

DependencyValues DependencyValues::with(const std::type_info& key, std::shared_ptr<const void> value) const {
  DependencyValues values;
  values.newest_ = std::make_shared<const Override>(Override{&key, std::move(value), newest_});
  return values;
}

// Goes from newest to oldest, so an inner override hides an outer one of the same key.
const void* DependencyValues::find(const std::type_info& key) const {
  for (const Override* entry = newest_.get(); entry != nullptr; entry = entry->older.get()) {
    if (*entry->key == key) return entry->value.get();
  }
  return nullptr;
}

DependencyScope::DependencyScope(DependencyValues values)
    : outer_(std::exchange(threadValues, std::move(values))) {}

DependencyScope::~DependencyScope() {
  // Scopes on a thread must end in reverse order, or this restores the wrong chain.
  threadValues = std::move(outer_);
}

}  // namespace tavoro::platform
