#pragma once

#include <memory>
#include <utility>

#include "app_core/feature_flags/data_sources.h"
#include "foundation/completion_block_executor.h"

namespace tavoro::api {
class APIService;
}

namespace tavoro::app_core {

/// Asks the service for the flags of the session's user.
class DefaultRemoteFeatureFlagsDataSource final : public RemoteFeatureFlagsDataSourceProtocol {
 public:
  DefaultRemoteFeatureFlagsDataSource(std::shared_ptr<api::APIService> apiService,
                                      foundation::CompletionBlockExecutor completionExecutor)
      : apiService_(std::move(apiService)), completionExecutor_(std::move(completionExecutor)) {}

  /// Throws the service's `ResponseError`. A session without a credential is the user "".
  Task<UserFlags> getFlags() override;

 private:
  const std::shared_ptr<api::APIService> apiService_;
  const foundation::CompletionBlockExecutor completionExecutor_;
};

}  // namespace tavoro::app_core
