#pragma once

#include <concepts>
#include <functional>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <type_traits>

#include <fmt/core.h>

#include "logging/level.h"
#include "logging/metadata.h"
#include "logging/vocabulary.h"

namespace tavoro::logging {

/// A format string, checked at compile time, and the place where it was written.
template <class... Args>
struct LocatedFormat {
  template <std::convertible_to<std::string_view> Text>
  consteval LocatedFormat(const Text& text, std::source_location callSite = std::source_location::current())
      : format(text), location(callSite) {}

  fmt::format_string<Args...> format;
  std::source_location location;
};

/// What a module logs through. Safe from any thread, and never blocks. The message is formatted, and the
/// metadata and source are asked for, only when the level passes:
///
///     inline constexpr logging::Logger log("TavoroVPN.Module.logger");
///
///     log.debug("Read {} bytes", count);
///     log.error({.category = Category::api, .metadata = [&] { return Metadata{{"path", path}}; }},
///     "Failed");
class Logger {
 public:
  using Category = logging::Category;
  using Event = logging::Event;
  using MetaKey = logging::MetaKey;

  template <class... Args>
  using Message = LocatedFormat<std::type_identity_t<const Args&>...>;

  /// The category and the event replace what the metadata holds under their keys.
  struct Details {
    std::optional<Category> category;
    std::optional<Event> event;
    std::function<Metadata()> metadata;
    std::function<std::string()> source;
  };

  /// `label` must outlive the logger.
  explicit constexpr Logger(std::string_view label, Level logLevel = Level::trace)
      : label_(label), logLevel_(logLevel) {}

  constexpr std::string_view label() const { return label_; }

  template <class... Args>
  void log(Level level, const Details& details, Message<Args...> message, const Args&... args) const {
    write(level, details, message.format, fmt::make_format_args(args...), message.location);
  }

  template <class... Args>
  void trace(Message<Args...> message, const Args&... args) const {
    log(Level::trace, {}, message, args...);
  }

  template <class... Args>
  void debug(Message<Args...> message, const Args&... args) const {
    log(Level::debug, {}, message, args...);
  }
  template <class... Args>
  void debug(const Details& details, Message<Args...> message, const Args&... args) const {
    log(Level::debug, details, message, args...);
  }

  template <class... Args>
  void info(Message<Args...> message, const Args&... args) const {
    log(Level::info, {}, message, args...);
  }
  template <class... Args>
  void info(const Details& details, Message<Args...> message, const Args&... args) const {
    log(Level::info, details, message, args...);
  }

  template <class... Args>
  void notice(Message<Args...> message, const Args&... args) const {
    log(Level::notice, {}, message, args...);
  }

  template <class... Args>
  void warning(Message<Args...> message, const Args&... args) const {
    log(Level::warning, {}, message, args...);
  }
  template <class... Args>
  void warning(const Details& details, Message<Args...> message, const Args&... args) const {
    log(Level::warning, details, message, args...);
  }

  template <class... Args>
  void error(Message<Args...> message, const Args&... args) const {
    log(Level::error, {}, message, args...);
  }
  template <class... Args>
  void error(const Details& details, Message<Args...> message, const Args&... args) const {
    log(Level::error, details, message, args...);
  }

  /// Logs at the critical level, and returns.
  template <class... Args>
  void assertionFailure(Message<Args...> message, const Args&... args) const {
    log(Level::critical, {}, message, args...);
  }
  template <class... Args>
  void assertionFailure(const Details& details, Message<Args...> message, const Args&... args) const {
    log(Level::critical, details, message, args...);
  }

 private:
  void write(Level level, const Details& details, fmt::string_view format, fmt::format_args args,
             std::source_location location) const;

  std::string_view label_;
  Level logLevel_;
};

}  // namespace tavoro::logging
