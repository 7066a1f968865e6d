#pragma once

#include <any>
#include <concepts>
#include <cstdint>
#include <exception>
#include <expected>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace tavoro::platform {

inline constexpr std::string_view posixErrorDomain = "NSPOSIXErrorDomain";

/// The one error value: what is thrown, and what a `Result` or a completion carries. Cheap to copy.
///
/// A module's own error is a plain enumeration or struct with a function `Error toError(const E&)` beside it,
/// which gives its domain, code and description. It then converts to `Error`, and `as<E>()` gets it back:
///
///     throw Error(FerroliteError::xpcConnectionError);
///     catch (const Error& error) { if (error.is(FerroliteError::xpcConnectionError)) ... }
class Error : public std::exception {
 public:
  using UserInfo = std::map<std::string, std::any, std::less<>>;

  /// Without a description, the domain and the code stand in for one, unless `userInfo` holds one (which may
  /// be empty) under "NSLocalizedDescription".
  Error(std::string_view domain, std::int64_t code, std::string description = {}, UserInfo userInfo = {});

  template <class E>
  requires(!std::derived_from<E, Error>) && requires(const E& value) { toError(value); }
  Error(const E& value) : Error(toError(value), std::any(value)) {}

  /// An `errno` value, described as "<context>: <the system's text>", or by that text alone.
  static Error posix(int code, std::string_view context = {});

  /// The exception being handled, whatever its type. Only for use inside a `catch` block.
  static Error current();

  /// The same error, with `underlying` in its user information and at the end of its description.
  Error causedBy(const Error& underlying) const;

  const std::string& domain() const { return fields_->domain; }
  std::int64_t code() const { return fields_->code; }
  const std::string& localizedDescription() const { return fields_->description; }
  const UserInfo& userInfo() const { return fields_->userInfo; }
  const char* what() const noexcept override { return fields_->description.c_str(); }

  /// The typed error that this one was made from, or null.
  template <class E>
  const E* as() const {
    return std::any_cast<E>(&fields_->typed);
  }

  template <class E>
  bool is(const E& value) const {
    const E* typed = as<E>();
    return typed != nullptr && *typed == value;
  }

  bool isPosix(int value) const { return code() == value && domain() == posixErrorDomain; }

  /// Errors are equal when their domains and codes are.
  bool operator==(const Error& other) const { return code() == other.code() && domain() == other.domain(); }

 private:
  struct Fields {
    std::string domain;
    std::int64_t code;
    std::string description;
    UserInfo userInfo;
    std::any typed;
  };

  Error(const Error& described, std::any typed);

  std::shared_ptr<const Fields> fields_;
};

/// An outcome that is handed on as a value: to a completion, or where failure is routine.
template <class T = void>
using Result = std::expected<T, Error>;

/// The failed `Result`.
inline std::unexpected<Error> failure(Error error) {
  return std::unexpected(std::move(error));
}

/// The value of `result`; throws its error.
template <class T>
T valueOrThrow(Result<T> result) {
  if (!result) throw Error(result.error());
  if constexpr (!std::is_void_v<T>) return std::move(*result);
}

}  // namespace tavoro::platform

namespace tavoro {
using platform::Error;
using platform::failure;
using platform::Result;
using platform::valueOrThrow;
}  // namespace tavoro
