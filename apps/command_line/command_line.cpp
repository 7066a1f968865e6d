/*
 * Takes a command-line program from its arguments to its exit status. runProgram parses first and
 * calls the program's work after a parse without errors, so options bound to variables are filled
 * by then. When parsing fails, leftOverFirst may replace the error with one about an argument that
 * was not recognised. wholeNumber makes a validator that programs attach to their options before
 * they call runProgram.
 */
#include "command_line/command_line.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/core.h>
#include <fmt/ranges.h>

#include "platform/error/error.h"

namespace tavoro {
namespace {

/// CLI11 checks what is required before what is left over. A mistyped option or subcommand is the likelier
/// mistake, and often the cause of the other, so it is named instead.
std::optional<CLI::ExtrasError> leftOverFirst(const CLI::App& app, const CLI::ParseError& error) {
  const std::vector<std::string> leftOver = app.remaining(true);
  if (dynamic_cast<const CLI::RequiredError*>(&error) == nullptr || leftOver.empty()) return std::nullopt;
  // With a filter CLI11 lists the subcommands that are defined; without one it would list those
  // that were parsed.
  const auto subcommands = app.get_subcommands([](const CLI::App*) { return true; });
  if (subcommands.empty() || leftOver.front().starts_with('-')) return CLI::ExtrasError(leftOver);
  std::vector<std::string> names;
  names.reserve(subcommands.size());
  for (const CLI::App* subcommand : subcommands) names.push_back(subcommand->get_name());
  return CLI::ExtrasError(fmt::format(R"(Unknown subcommand "{}"; the subcommands are: {})", leftOver.front(),
                                      fmt::join(names, ", ")),
                          CLI::ExitCodes::ExtrasError);
}

}  // namespace

CLI::Validator wholeNumber() {
  const auto check = [](const std::string& text) {
    // One leading minus is skipped: "-12" leaves "12" and passes, "-" leaves nothing and fails,
    // and "1.5" fails at the point.
    const std::string_view digits = std::string_view(text).substr(text.starts_with('-') ? 1 : 0);
    // The parameter is unsigned char because std::isdigit is undefined for negative values.
    const bool isWhole =
        !digits.empty() && std::ranges::all_of(digits, [](unsigned char c) { return std::isdigit(c) != 0; });
    return isWhole ? std::string() : fmt::format("{} is not a whole number", text);
  };
  return {check, ""};
}

int runProgram(CLI::App& app, int argc, char** argv, const std::function<void()>& run) {
  app.set_version_flag("--version", app.get_name() + " " TAVORO_VERSION);
  app.failure_message([name = app.get_name()](const CLI::App*, const CLI::Error& error) {
    return fmt::format("{}: {} (see --help)\n", name, error.what());
  });
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // CLI11 also throws for --help and --version. Those are not RequiredErrors, so they reach
    // app.exit unchanged, which prints their text and gives 0.
    const std::optional<CLI::ExtrasError> unknown = leftOverFirst(app, error);
    return unknown ? app.exit(*unknown) : app.exit(error);
  }

  try {
    run();
    return EXIT_SUCCESS;
  } catch (...) {
    std::cerr << fmt::format("{}: {}\n", app.get_name(), Error::current().localizedDescription());
    return EXIT_FAILURE;
  }
}

}  // namespace tavoro
