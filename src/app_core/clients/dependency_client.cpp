/*
 * Reports dependencies that were used without a real implementation.
 */
#include "app_core/clients/dependency_client.h"

#include "foundation/type_name.h"
#include "platform/error/runtime_issue.h"

namespace tavoro::app_core {

Error toError(const UnimplementedError& error) {
  return {"UnimplementedError", 1, "Unimplemented: '" + error.endpoint + "'"};
}

void failAsUnimplemented(std::string_view client, std::string_view endpoint) {
  // Reported before the throw, so the issue is recorded even if a caller swallows the error. The
  // report names client and endpoint, the error only the endpoint.
  platform::reportUnimplemented(std::string(client).append(".").append(endpoint));
  throw Error(UnimplementedError{std::string(endpoint)});
}

void reportMissingLiveValue(const std::type_info& key) {
  platform::reportIssue("No live value is registered for " + foundation::unqualifiedName(key));
}

}  // namespace tavoro::app_core
