// The client of the extension's control service.

#include <cerrno>
#include <iostream>

#include "command_line/command_line.h"
#include "ferrolite/control/provider_communication.h"
#include "platform/runtime/main_queue.h"
#include "platform/xpc/xpc_error.h"

namespace {

using namespace tavoro;

[[noreturn]] void fail(std::string reason) {
  throw Error("ferrolitectl", 1, std::move(reason));
}

// Both POSIX codes lead to the same sentence; an error that matches no case keeps its own
// description.
std::string explain(const Error& error) {
  if (error.isPosix(ENOENT) || error.isPosix(ECONNREFUSED)) return "The extension is not running";
  if (error.is(platform::XPCError::connectionInterrupted))
    return "The extension closed the connection; it serves only programs that are signed as it is";
  return error.localizedDescription();
}

Task<void> printLogs() {
  platform::XPCConnection connection(TAVORO_CONTROL_SERVICE);
  ferrolite::ProviderCommunicationProxy extension(connection);
  // There are two layers to test: the outer Result fails when the call does, and the inner
  // optional is empty when the extension answered without a log.
  const Result<std::optional<platform::Data>> reply = co_await platform::resultOf(extension.getLogs());
  if (!reply) fail(explain(reply.error()));
  if (!*reply) fail("The extension could not read its log");
  // Flushing inside the condition brings out a write error that would otherwise stay hidden in the
  // buffer until exit.
  if (!(std::cout << platform::asText(**reply) << std::flush))
    fail("The log could not be written to standard output");
}

// resultOf turns an exception from printLogs into a value, so stopMainQueue is still reached and
// runMainQueue can return. Then valueOrThrow throws the failure again for runProgram to report.
// The task writes to outcome by reference, which is why this function stays until the queue stops.
void run() {
  Result<> outcome;
  platform::spawn(platform::DispatchQueue::main(), [&outcome]() -> Task<void> {
    outcome = co_await platform::resultOf(printLogs());
    platform::stopMainQueue();
  });
  platform::runMainQueue();
  valueOrThrow(outcome);
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app("Talks to the running split-tunnelling extension.", "ferrolitectl");
  app.add_subcommand("logs", "Print the extension's log");
  app.require_subcommand(1);
  return runProgram(app, argc, argv, run);
}
