#pragma once

#include <optional>
#include <string>

namespace tavoro::transport {

struct UserAgent {
  /// The process's own, made once: "<program> (<system>; <machine>)".
  static const UserAgent& default_();

  std::optional<std::string> ua;
};

}  // namespace tavoro::transport
