#include "app_core/feature_flags/remote_data_source.h"

#include "api/api_service.h"
#include "platform/runtime/promise.h"

namespace tavoro::app_core {
namespace {

struct FeatureFlagRequest : transport::Request {
  FeatureFlagRequest() : Request{.path = "/feature/v2/frontend"} {}
};

struct FeatureFlagResponse {
  std::int64_t code = 0;
  std::vector<FeatureFlag> toggles;

  static void codingFields(auto& self, auto& field) {
    field("code", self.code);
    field("toggles", self.toggles);
  }
};

/// The delegate may block, so this runs on a background queue.
Task<std::string> currentUserID(std::shared_ptr<api::APIService> service) {
  const auto delegate = service->authDelegate();
  const auto credential = delegate ? delegate->credential(service->sessionUID()) : std::nullopt;
  co_return credential ? credential->userID : "";
}

}  // namespace

Task<RemoteFeatureFlagsDataSourceProtocol::UserFlags> DefaultRemoteFeatureFlagsDataSource::getFlags() {
  const platform::Promise<FeatureFlagResponse> answer;
  apiService_->perform<FeatureFlagResponse>(
      FeatureFlagRequest(), completionExecutor_,
      [answer](const transport::DataTaskPtr&,
               std::expected<FeatureFlagResponse, transport::ResponseError> outcome) {
        answer.resume(std::move(outcome));
      });
  FeatureFlagResponse response = co_await answer.value();
  const auto queue = platform::DispatchQueue::background("tavoro.featureflags_queue");
  std::string userID = co_await platform::runOn(queue, currentUserID(apiService_));
  co_return UserFlags{.featureFlags = std::move(response.toggles), .userID = std::move(userID)};
}

}  // namespace tavoro::app_core
