#include "platform/error/fatal_error.h"

#include <cstdlib>

#include <fmt/core.h>

namespace tavoro::platform {

void fatalError(std::string_view message) {
  fmt::print(stderr, "Fatal error: {}\n", message);
  std::abort();
}

}  // namespace tavoro::platform
