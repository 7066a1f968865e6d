#include "ferrolite/relay/flow_adapters.h"

#include <string_view>
#include <utility>

#include "platform/system/system_version.h"

namespace tavoro::ferrolite {
namespace {

using platform::Datagram;
using platform::NEAppProxyFlow;
using platform::NWEndpoint;
using platform::resultOf;

struct LegacyMethod {
  std::string_view selector;
  std::string_view errorDomain;
  std::string_view notFound;
};

constexpr LegacyMethod legacyRead{
    "readDatagramsWithCompletionHandler:", "TavoroVPNFerrolite.UniversalReadDatagramsError",
    "'readDatagramsWithCompletionHandler:' method not found on NEAppProxyUDPFlow."};
constexpr LegacyMethod legacyWrite{
    "writeDatagrams:sentBy:completionHandler:", "TavoroVPNFerrolite.UniversalWriteError",
    "'writeDatagrams:sentBy:completionHandler:' method not found on NEAppProxyUDPFlow."};
constexpr LegacyMethod legacyOpen{
    "openWithLocalEndpoint:completionHandler:", "TavoroVPNFerrolite.FlowOpenError",
    "‘openWithLocalEndpoint:completionHandler:’ method not found on NEAppProxyFlow."};

bool hasTypedOperations() {
  return platform::isSystemVersionAtLeast({15, 0, 0});
}

/// Nothing when there is no value for `key`, or one of another type.
template <class T, class Map>
std::optional<T> valueFor(const char* key, const Map& values) {
  const auto entry = values.find(key);
  const T* value = entry != values.end() ? std::any_cast<T>(&entry->second) : nullptr;
  return value != nullptr ? std::optional(*value) : std::nullopt;
}

std::optional<NWEndpoint> legacyEndpoint(const NEAppProxyFlow& flow, const char* key) {
  const platform::LegacyFlowMembers* members = flow.legacyMembers();
  return members != nullptr ? valueFor<NWEndpoint>(key, members->values) : std::nullopt;
}

Task<std::any> call(const platform::LegacyFlowMembers* members, LegacyMethod method,
                    std::vector<std::any> arguments) {
  if (members != nullptr) {
    const auto entry = members->methods.find(method.selector);
    if (entry != members->methods.end() && entry->second)
      co_return co_await entry->second(std::move(arguments));
  }
  throw Error(method.errorDomain, 1, std::string(method.notFound));
}

Task<void> withoutValue(Task<std::any> operation) {
  co_await std::move(operation);
}

Task<std::vector<Datagram>> convertLegacyDatagrams(Task<std::any> read) {
  const std::any outcome = co_await std::move(read);
  std::vector<Datagram> batch;
  const auto* array = std::any_cast<LegacyDatagramArray>(&outcome);
  if (array == nullptr) co_return batch;
  for (const std::any& element : *array) {
    const auto* datagram = std::any_cast<LegacyDatagram>(&element);
    if (datagram == nullptr) continue;
    auto data = valueFor<platform::Data>("data", *datagram);
    const auto endpoint = valueFor<NWEndpoint>("remoteEndpoint", *datagram);
    if (data && endpoint) batch.push_back({std::move(*data), *endpoint});
  }
  co_return batch;
}

}  // namespace

std::optional<NWEndpoint> universalRemoteEndpoint(const platform::NEAppProxyTCPFlow& flow) {
  return hasTypedOperations() ? flow.remoteFlowEndpoint() : legacyEndpoint(flow, "remoteEndpoint");
}

std::optional<NWEndpoint> universalLocalEndpoint(const platform::NEAppProxyUDPFlow& flow) {
  return hasTypedOperations() ? flow.localFlowEndpoint() : legacyEndpoint(flow, "localEndpoint");
}

Task<Result<>> universalOpen(NEAppProxyFlow& flow, std::optional<NWEndpoint> localEndpoint) {
  if (hasTypedOperations()) return flow.open(localEndpoint);
  return resultOf(withoutValue(
      call(flow.legacyMembers(), legacyOpen, {localEndpoint ? std::any(*localEndpoint) : std::any()})));
}

Task<Result<std::vector<Datagram>>> universalReadDatagrams(platform::NEAppProxyUDPFlow& flow) {
  if (hasTypedOperations()) return flow.readDatagrams();
  return resultOf(convertLegacyDatagrams(call(flow.legacyMembers(), legacyRead, {})));
}

Task<Result<>> universalWriteDatagrams(platform::NEAppProxyUDPFlow& flow, std::vector<Datagram> datagrams) {
  if (hasTypedOperations()) return flow.writeDatagrams(std::move(datagrams));
  LegacyDatagramArray array;
  for (Datagram& datagram : datagrams) {
    array.emplace_back(
        LegacyDatagram{{"data", std::move(datagram.data)}, {"remoteEndpoint", datagram.endpoint}});
  }
  const std::any noSender;
  return resultOf(
      withoutValue(call(flow.legacyMembers(), legacyWrite, {std::any(std::move(array)), noSender})));
}

}  // namespace tavoro::ferrolite
