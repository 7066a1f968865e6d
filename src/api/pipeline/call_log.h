#pragma once

#include <source_location>
#include <string>
#include <string_view>

// The lines about calls, which also go to the crash reporter. A session's selector is masked in them, and
// they are never given a body.
namespace tavoro::api {

void logCallProgress(std::string message);
void logCallError(std::string message, std::source_location location = std::source_location::current());
/// The line names `function`, the operation as callers know it, in place of the C++ function.
void logCallError(std::string message, std::string_view function,
                  std::source_location location = std::source_location::current());

}  // namespace tavoro::api
