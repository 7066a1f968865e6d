#pragma once

#include <functional>

#include <CLI/CLI.hpp>

namespace tavoro {

/// Parses the command line, with `--version` added to `app`'s options, calls `run` and gives the exit status.
/// A mistake in it, or what `run` throws, becomes one line on standard error. An argument that `app` does
/// not know is named before anything that is missing, and an unknown subcommand with the known ones.
int runProgram(CLI::App& app, int argc, char** argv, const std::function<void()>& run);

/// Admits only a whole number, so that a range check after it is about a number.
CLI::Validator wholeNumber();

}  // namespace tavoro
