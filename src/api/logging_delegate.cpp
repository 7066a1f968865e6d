#include "api/logging_delegate.h"

#include <array>
#include <utility>

namespace tavoro::api {

std::string APIServiceAccessTokenRefreshErrorForLogging::errorDescription() const {
  static constexpr std::array names{".refreshFailedWithAuthError",           ".noAuthDelegate",
                                    ".noAccessTokenToBeRefreshed",           ".tooManyRefreshingAttempts",
                                    ".legacyRefreshFailedWithLogout",        ".localCacheBadRefreshRetried",
                                    ".unauthSessionInvalidatedAndRefetched", ".refreshFailedWithLogout"};
  const std::string name = names.at(std::to_underlying(kind));
  return authError ? name + ": " + authError->localizedDescription() : name;
}

Error toError(const APIServiceAccessTokenRefreshErrorForLogging& error) {
  return {"APIServiceAccessTokenRefreshErrorForLogging", std::to_underlying(error.kind),
          error.errorDescription()};
}

}  // namespace tavoro::api
