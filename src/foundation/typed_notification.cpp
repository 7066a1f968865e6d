/*
 * Checks the payload of an untyped notification against the type its observer expects, and
 * registers one handler under several names. A payload that is missing or of another type is
 * reported with what was found instead, and the null result tells the typed observer to skip its
 * handler.
 */
#include "foundation/typed_notification.h"

#include <fmt/core.h>

#include "foundation/type_name.h"
#include "platform/error/runtime_issue.h"

namespace tavoro::foundation {

namespace {

/// The value itself for the plain types, and the type's name for any other.
template <class... Plain>
std::string describe(const std::any& value) {
  // The type's name stands unless the fold below finds the value's type in `Plain`: an int 3
  // becomes "3", while a vector keeps its type's name.
  std::string text = unqualifiedName(value.type());
  ((value.type() == typeid(Plain) ? void(text = fmt::format("{}", std::any_cast<Plain>(value))) : void()),
   ...);
  return text;
}

}  // namespace

const std::any* detail::payload(const platform::Notification& notification, const std::type_info& type) {
  const auto entry = notification.userInfo.find(notificationDataKey);
  const bool isMissing = entry == notification.userInfo.end() || !entry->second.has_value();
  // The types must match exactly, as `std::any_cast` demands: an int doesn't pass for a
  // `std::int64_t`. The result points into `notification` and must not outlive it.
  if (!isMissing && entry->second.type() == type) return &entry->second;
  platform::reportIssue(fmt::format(
      "Expected object of type {} stored under key: {}, got {}", unqualifiedName(type), notificationDataKey,
      isMissing ? "nil"
                : describe<bool, int, std::int64_t, double, std::string, const char*>(entry->second)));
  return nullptr;
}

std::vector<platform::NotificationToken> addObservers(const platform::NotificationCenter& center,
                                                      const std::vector<std::string_view>& names,
                                                      const platform::NotificationCenter::Handler& handler,
                                                      const platform::ObserverOptions& options) {
  std::vector<platform::NotificationToken> tokens;
  tokens.reserve(names.size());
  for (const std::string_view name : names) tokens.push_back(center.addObserver(name, handler, options));
  return tokens;
}

}  // namespace tavoro::foundation
