#pragma once

#include <any>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/network/endpoint.h"
#include "platform/network/stream_chunk.h"
#include "platform/runtime/task.h"

namespace tavoro::platform {

struct NEFlowMetaData {
  /// The resolved path of the program's executable; empty when the program could not be identified.
  std::string sourceAppSigningIdentifier;
};

/// A flow's older interface: untyped values and operations, found by name.
struct LegacyFlowMembers {
  /// Takes the arguments in order, without the completion; an empty `any` is "none". Throws.
  using Method = std::function<Task<std::any>(std::vector<std::any> arguments)>;

  std::map<std::string, std::any, std::less<>> values;
  std::map<std::string, Method, std::less<>> methods;
};

/// One outbound flow of an application, as the transparent proxy is offered it.
///
/// Once it is claimed, every call but the constant ones is made on one serial queue, with at most one read
/// pending, and the flow outlives its pending calls. Only a close is sure to end those, which then fail with
/// ECANCELED; the cancellation of the calling task may or may not. A claimed flow that is dropped without
/// being closed is aborted.
class NEAppProxyFlow {
 public:
  virtual ~NEAppProxyFlow() = default;

  virtual const NEFlowMetaData& metaData() const = 0;

  /// Null on a flow that has only the typed operations.
  virtual const LegacyFlowMembers* legacyMembers() const { return nullptr; }

  /// Lets the application's connection come about. Until then its `connect` waits.
  virtual Task<Result<>> open(std::optional<NWEndpoint> localFlowEndpoint) = 0;

  /// Stops reading. With an error, a TCP application sees a reset, or a failed `connect` before `open`.
  virtual void closeRead(std::optional<Error> error) = 0;

  /// Ends what the application reads: cleanly, and reading goes on, or with an error as for `closeRead`.
  virtual void closeWrite(std::optional<Error> error) = 0;
};

class NEAppProxyTCPFlow : public NEAppProxyFlow {
 public:
  virtual NWEndpoint remoteFlowEndpoint() const = 0;

  /// What the application has sent; empty once it has closed its sending side.
  virtual Task<Result<StreamChunk>> readData() = 0;

  /// Ends when the kernel has taken all of `data`. One write at a time.
  virtual Task<Result<>> writeData(StreamChunk data) = 0;
};

/// A payload, and the remote endpoint that it goes to or comes from.
struct Datagram {
  Data data;
  NWEndpoint endpoint;

  bool operator==(const Datagram&) const = default;
};

/// One UDP socket of an application, with all its destinations.
class NEAppProxyUDPFlow : public NEAppProxyFlow {
 public:
  virtual std::optional<NWEndpoint> localFlowEndpoint() const = 0;

  /// What the application has sent; empty once it has closed the socket and everything has been read.
  virtual Task<Result<std::vector<Datagram>>> readDatagrams() = 0;

  /// Delivers datagrams to the application. Several writes may be pending.
  virtual Task<Result<>> writeDatagrams(std::vector<Datagram> datagrams) = 0;

  /// For a handler that would itself send some destinations' datagrams by their normal route: lets the
  /// application's own datagrams to those that `takesNormalRoute` picks go so as they are, until the flow is
  /// closed, past the flow and its reads, as do their answers. Safe from any thread; the rule may be called
  /// on any, and reads nothing that changes. Where that can't be had, they are read like any other.
  virtual void leaveToNormalRoute(std::function<bool(const NWEndpoint&)> /*takesNormalRoute*/) {}
};

}  // namespace tavoro::platform
