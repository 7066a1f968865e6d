// The client of the extension's control service.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include <CLI/CLI.hpp>
#include <fmt/core.h>

#include "ferrolite/control/provider_communication.h"
#include "platform/runtime/main_queue.h"
#include "platform/xpc/xpc_error.h"

namespace {

using namespace tavoro;

int fail(std::string_view reason) {
  fmt::print(stderr, "ferrolitectl: {}\n", reason);
  return EXIT_FAILURE;
}

std::string_view explain(const Error& error) {
  if (error.isPosix(ENOENT) || error.isPosix(ECONNREFUSED)) return "The extension is not running";
  if (error.is(platform::XPCError::connectionInterrupted))
    return "The extension closed the connection; it serves only programs that are signed as it is";
  return error.localizedDescription();
}

Task<int> printLogs() {
  platform::XPCConnection connection(TAVORO_CONTROL_SERVICE);
  ferrolite::ProviderCommunicationProxy extension(connection);
  const Result<std::optional<platform::Data>> reply = co_await platform::resultOf(extension.getLogs());
  if (!reply) co_return fail(explain(reply.error()));
  if (!*reply) co_return fail("The extension could not read its log");

  const std::string_view text = platform::asText(**reply);
  if (!(std::cout << text << std::flush)) co_return fail("The log could not be written to standard output");
  co_return EXIT_SUCCESS;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app("Talks to the running split-tunnelling extension.", "ferrolitectl");
  app.set_version_flag("--version", "ferrolitectl " TAVORO_VERSION);
  app.failure_message([](const CLI::App*, const CLI::Error& error) {
    return fmt::format("ferrolitectl: {} (see --help)\n", error.what());
  });
  app.add_subcommand("logs", "Print the extension's log");
  app.require_subcommand(1);
  CLI11_PARSE(app, argc, argv);

  int status = EXIT_FAILURE;
  platform::spawn(platform::DispatchQueue::main(), [&status]() -> Task<void> {
    status = co_await printLogs();
    platform::stopMainQueue();
  });
  platform::runMainQueue();
  return status;
}
