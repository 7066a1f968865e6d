#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavoro::platform {

/// Runs a system tool, without a shell, with `input` as its standard input, and returns what it printed. It
/// is sought in the system's own folders, whatever PATH says. Blocks. Throws, with the tool's first line,
/// when it fails.
std::string runSystemTool(std::vector<std::string> arguments, std::string_view input = {});

}  // namespace tavoro::platform
