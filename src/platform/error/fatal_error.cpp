#include "platform/error/fatal_error.h"

#include <cstdio>
#include <cstdlib>

#include <fmt/core.h>

namespace tavoro::platform {

void fatalError(std::string_view message) {
  // fmt::print would throw when nobody reads standard error any more.
  std::fputs(fmt::format("Fatal error: {}\n", message).c_str(), stderr);
  std::abort();
}

}  // namespace tavoro::platform
