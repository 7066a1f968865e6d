/*
 * Builds errors as shared, immutable field sets, so that copying one copies only a pointer. Errors
 * made from a domain and a code, from `errno` or from a caught exception end up in the same form.
 * A changed error is a new one with its own fields.
 */
#include "platform/error/error.h"

#include <system_error>

#include <fmt/core.h>

#include "platform/error/user_info_keys.h"

namespace tavoro::platform {

Error::Error(std::string_view domain, std::int64_t code, std::string description, UserInfo userInfo) {
  if (description.empty() && !userInfo.contains(localizedDescriptionKey)) {
    description = fmt::format("{} error {}", domain, code);
  }
  fields_ = std::make_shared<const Fields>(
      Fields{std::string(domain), code, std::move(description), std::move(userInfo), {}});
}

// Copies the fields before adding the typed value, because other errors may share the originals.
Error::Error(const Error& described, std::any typed) {
  Fields fields = *described.fields_;
  fields.typed = std::move(typed);
  fields_ = std::make_shared<const Fields>(std::move(fields));
}

Error Error::posix(int code, std::string_view context) {
  const std::string text = std::generic_category().message(code);
  return {posixErrorDomain, code, context.empty() ? text : fmt::format("{}: {}", context, text)};
}

// "Cannot save." caused by "Disk full." reads "Cannot save: Disk full." The typed value is carried
// over, so `as` and `is` still work on the result.
Error Error::causedBy(const Error& underlying) const {
  std::string_view own = localizedDescription();
  if (own.ends_with('.')) own.remove_suffix(1);
  UserInfo info = userInfo();
  info.insert_or_assign(std::string(underlyingErrorKey), underlying);
  return {
      Error(domain(), code(), fmt::format("{}: {}", own, underlying.localizedDescription()), std::move(info)),
      fields_->typed};
}

Error Error::current() {
  constexpr std::string_view foreignDomain = "CxxExceptionDomain";
  try {
    // Rethrows only to learn the type. The handlers run from derived to base: `Error` is itself a
    // `std::exception` and would lose its domain and code in that handler.
    throw;
  } catch (const Error& error) {
    return error;
  } catch (const std::system_error& error) {
    return {posixErrorDomain, error.code().value(), error.what()};
  } catch (const std::exception& error) {
    return {foreignDomain, 0, error.what()};
  } catch (...) {
    return {foreignDomain, 0};
  }
}

}  // namespace tavoro::platform
