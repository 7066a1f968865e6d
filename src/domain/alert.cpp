#include "domain/alert.h"

#include "platform/bundle/bundle.h"
#include "platform/error/user_info_keys.h"

namespace tavoro::domain {
namespace {

/// Not the domain and code that stand in for a missing description.
std::optional<std::string> ownDescriptionOf(const Error& error) {
  const Error undescribed(error.domain(), error.code());
  if (error.localizedDescription() == undescribed.localizedDescription()) return std::nullopt;
  return error.localizedDescription();
}

}  // namespace

std::string LocalizedStringResource::text() const {
  return platform::Bundle::main().localizedString(key);
}

Alert::Alert(std::optional<std::string> title, std::optional<std::string> message)
    : title{std::move(title).value_or("Error")}, message{std::move(message).value_or("An error occurred.")} {}

Alert Alert::fromLocalizedError(const Error& error) {
  return Alert(platform::localizedFailureReason(error), ownDescriptionOf(error));
}

}  // namespace tavoro::domain
