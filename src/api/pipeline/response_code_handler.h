#pragma once

#include "api/pipeline/service_state.h"
#include "transport/api_response.h"

namespace tavoro::api {

/// Meets what the answer's code demands: an upgrade, a verification or a scope. `response` is what `answer`
/// says. Returns how the call ends, which for any other code is `answer` itself.
Task<Answer> handleResponseCode(CallChain& chain, PendingCall call, Answer answer,
                                const transport::APIResponse& response);

}  // namespace tavoro::api
