/*
 * Carries the provider's methods over XPC in both directions. On the serving side, a request is
 * matched by selector and argument types and passed to the virtual method. On the calling side,
 * the proxy packs its arguments into a message and turns the reply back into the method's result
 * type. Both sides share the selectors, and both must agree on the types.
 */
#include "ferrolite/control/provider_communication.h"

#include "platform/xpc/xpc_error.h"

namespace tavoro::ferrolite {
namespace {

using platform::Data;
using platform::XPCMessage;
using platform::XPCValue;

/// Whether `request` has that selector and exactly those types of argument.
template <class... Arguments>
bool matches(const XPCMessage& request, std::string_view selector) {
  // Unused when no argument types are given, as for getLogs.
  [[maybe_unused]] auto argument = request.arguments.begin();
  // The count is compared before the types, so the iterator is never read past the last argument.
  return request.selector == selector && request.arguments.size() == sizeof...(Arguments) &&
         (std::holds_alternative<Arguments>(*argument++) && ...);
}

template <class T>
XPCValue toValue(std::optional<T> value) {
  return value ? XPCValue(std::move(*value)) : XPCValue();
}

template <class T>
T valueAs(XPCValue& value) {
  // A bool has no empty form, so an empty reply to such a call is an error. For an optional result
  // it means no value.
  if constexpr (std::is_same_v<T, bool>) {
    if (const bool* flag = std::get_if<bool>(&value)) return *flag;
  } else {
    if (std::holds_alternative<std::monostate>(value)) return std::nullopt;
    if (auto* held = std::get_if<typename T::value_type>(&value)) return std::exchange(*held, {});
  }
  throw Error(platform::XPCError::unsupportedMethod);
}

template <class T>
Task<T> resultAs(Task<XPCValue> call) {
  XPCValue value = co_await std::move(call);
  co_return valueAs<T>(value);
}

template <class T>
Task<T> call(platform::XPCConnection& connection, std::string_view selector,
             std::vector<XPCValue> arguments = {}) {
  return resultAs<T>(connection.call({std::string(selector), std::move(arguments)}));
}

}  // namespace

// The request is taken by value and so lives in the coroutine, which keeps the reference to its
// arguments valid across each co_await.
Task<std::optional<XPCValue>> ProviderCommunication::answer(XPCMessage request) {
  const std::vector<XPCValue>& arguments = request.arguments;
  // A missing log is still an answer: the result then holds an empty XPCValue. Only the last line
  // returns no value at all, which means that no method matched.
  if (matches(request, Selector::getLogs)) co_return toValue(co_await getLogs());
  if (matches<std::string, std::string>(request, Selector::setCredentials))
    co_return co_await setCredentials(std::get<std::string>(arguments[0]),
                                      std::get<std::string>(arguments[1]));
  if (matches<Data>(request, Selector::setConfigData))
    co_return co_await setConfigData(std::get<Data>(arguments[0]));
  if (matches(request, Selector::getInterfaceName)) co_return toValue(co_await getInterfaceName());
  co_return std::nullopt;
}

Task<std::optional<Data>> ProviderCommunicationProxy::getLogs() {
  return call<std::optional<Data>>(connection_, Selector::getLogs);
}

Task<bool> ProviderCommunicationProxy::setCredentials(std::string username, std::string password) {
  return call<bool>(connection_, Selector::setCredentials, {std::move(username), std::move(password)});
}

Task<bool> ProviderCommunicationProxy::setConfigData(Data data) {
  return call<bool>(connection_, Selector::setConfigData, {std::move(data)});
}

Task<std::optional<std::string>> ProviderCommunicationProxy::getInterfaceName() {
  return call<std::optional<std::string>>(connection_, Selector::getInterfaceName);
}

}  // namespace tavoro::ferrolite
