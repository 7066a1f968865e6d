#include "command_line/command_line.h"

#include <cstdlib>
#include <iostream>

#include <fmt/core.h>

#include "platform/error/error.h"

namespace tavoro {

int runProgram(CLI::App& app, int argc, char** argv, const std::function<void()>& run) {
  app.set_version_flag("--version", app.get_name() + " " TAVORO_VERSION);
  app.failure_message([name = app.get_name()](const CLI::App*, const CLI::Error& error) {
    return fmt::format("{}: {} (see --help)\n", name, error.what());
  });
  CLI11_PARSE(app, argc, argv);

  try {
    run();
    return EXIT_SUCCESS;
  } catch (...) {
    std::cerr << fmt::format("{}: {}\n", app.get_name(), Error::current().localizedDescription());
    return EXIT_FAILURE;
  }
}

}  // namespace tavoro
