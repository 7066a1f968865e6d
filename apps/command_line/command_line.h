#pragma once

#include <functional>

#include <CLI/CLI.hpp>

namespace tavoro {

/// Parses the command line, with `--version` added to `app`'s options, calls `run` and gives the exit status.
/// A mistake in it, or what `run` throws, becomes one line on standard error.
int runProgram(CLI::App& app, int argc, char** argv, const std::function<void()>& run);

}  // namespace tavoro
