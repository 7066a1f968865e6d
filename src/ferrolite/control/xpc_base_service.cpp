/*
 * Listens on a mach service, checks the code signature of each peer that connects, and lets one
 * that passes take the place of the current connection, whose requests then go to `answer`. The
 * listener and the connection refer to the service weakly, so neither keeps it alive. The calls at
 * the end only log and return an empty or false result.
 */
#include "ferrolite/control/xpc_base_service.h"

#include <fmt/core.h>

#include "ferrolite/control/peer_check.h"

namespace tavoro::ferrolite {
namespace {

Task<std::optional<platform::XPCValue>> answerWhileAlive(std::weak_ptr<XPCBaseService> weakService,
                                                         platform::XPCMessage request) {
  // The strong reference stays in the coroutine's frame, so the service can't be destroyed while
  // its answer is suspended. Once the service is gone, a request gets no value.
  const std::shared_ptr<XPCBaseService> service = weakService.lock();
  if (!service) co_return std::nullopt;
  co_return co_await service->answer(std::move(request));
}

}  // namespace

XPCBaseService::XPCBaseService(std::string machServiceName, Log log)
    : log_(std::move(log)), machServiceName_(std::move(machServiceName)) {}

XPCBaseService::~XPCBaseService() {
  if (currentConnection_) currentConnection_->cancel();
}

void XPCBaseService::startListener() {
  log_("Starting XPC listener for mach service " + machServiceName_);
  // `weak_from_this` is empty until a `shared_ptr` owns the service; a listener started before
  // that, as from a constructor, would drop every peer.
  listener_.emplace(machServiceName_, [weakSelf = weak_from_this()](platform::XPCPeer peer) {
    const auto self = weakSelf.lock();
    if (self && self->shouldAcceptNewConnection(peer)) self->replaceCurrentConnection(std::move(peer));
  });
}

bool XPCBaseService::shouldAcceptNewConnection(const platform::XPCPeer& peer) const {
  const pid_t pid = peer.processIdentifier();
  try {
    // A check that throws counts as a refusal, just as a mismatch does: both fall through to
    // `return false`.
    if (codeSignatureMatches(peer)) return true;
    log_(fmt::format("Refusing XPC connection with pid {}: code signature does not match", pid));
  } catch (const Error& error) {
    log_(fmt::format("Code signing error occurred while verifying pid {}: {}", pid,
                     error.localizedDescription()));
    log_("Rejecting XPC connection.");
  }
  return false;
}

void XPCBaseService::replaceCurrentConnection(platform::XPCPeer peer) {
  if (currentConnection_) currentConnection_->cancel();
  // The two event handlers hold copies of the log function and the text, not the service, so they
  // can still run after it has been destroyed.
  currentConnection_ = std::move(peer).resume(
      std::bind_front(answerWhileAlive, weak_from_this()),
      {.invalidated = std::bind_front(log_, "XPC invalidated for mach service " + machServiceName_),
       .interrupted =
           std::bind_front(log_, "XPC connection interrupted for mach service " + machServiceName_)});
}

void XPCBaseService::logPlaceholder(std::string_view method) const {
  log_(fmt::format("This is just a placeholder! Add `{}` in each implementation.", method));
}

Task<std::optional<platform::Data>> XPCBaseService::getLogs() {
  logPlaceholder("getLogs");
  co_return std::nullopt;
}

Task<bool> XPCBaseService::setCredentials(std::string /*username*/, std::string /*password*/) {
  logPlaceholder("setCredentials");
  co_return false;
}

Task<bool> XPCBaseService::setConfigData(platform::Data /*data*/) {
  logPlaceholder("setConfigData");
  co_return false;
}

Task<std::optional<std::string>> XPCBaseService::getInterfaceName() {
  logPlaceholder("getInterfaceName");
  co_return std::nullopt;
}

}  // namespace tavoro::ferrolite
