#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavoro::platform {

/// Runs a system tool, without a shell, with `input` as its standard input, and blocks until it has ended. It
/// is sought in the system's own folders, whatever PATH says. Throws, with the first line that it printed,
/// unless it succeeds.
void runSystemTool(std::vector<std::string> arguments, std::string_view input = {});

}  // namespace tavoro::platform
