#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>

#include "api/call.h"
#include "platform/url/url.h"
#include "transport/response.h"

// The screens through which the application meets what an answer demands. The service calls them on the main
// queue; they may answer from any thread. A screen that drops its completion counts as closed.
namespace tavoro::api {

/// Tells the screen how its proof fared. After a wrong code it gets false and the error, and may report
/// again. Otherwise it gets true and `finish`, which it calls once it has closed: only then does the call
/// complete.
using VerificationCodeBlock =
    std::function<void(bool isAccepted, std::optional<ResponseError> error, std::function<void()> finish)>;

struct Verification {
  /// Added to the call's headers.
  nlohmann::json header;
  /// May be empty: the call then completes with whatever its repeat gives.
  VerificationCodeBlock verificationCodeBlock;
};
struct CloseWithError {
  std::int64_t code = 0;
  std::string description;
};
struct Close {};
using HumanVerifyFinishReason = std::variant<Verification, CloseWithError, Close>;

class HumanVerifyDelegate {
 public:
  virtual ~HumanVerifyDelegate() = default;

  /// One at a time. `callURL` is the call's path without its query.
  virtual void requestHumanVerification(const transport::HumanVerifyParameters& parameters,
                                        const std::optional<platform::URL>& callURL,
                                        std::function<void(HumanVerifyFinishReason)> completion) = 0;

  virtual std::optional<std::string> solveDeviceChallenge(
      const transport::DeviceVerifyParameters& parameters) = 0;
};

struct ClosedWithError {
  std::int64_t code = 0;
  std::string description;
};
struct Unlocked {};
struct Closed {};
using MissingScopesFinishReason = std::variant<ClosedWithError, Unlocked, Closed>;

class MissingScopesDelegate {
 public:
  virtual ~MissingScopesDelegate() = default;

  /// One at a time: a call that lacks a scope meanwhile fails with its answer.
  virtual void requestScopeUnlock(const std::string& username, const QXResponseHandlerData& context,
                                  std::function<void(MissingScopesFinishReason)> completion) = 0;
};

// The rest is for the application's screens to use among themselves.

enum class HumanVerifyEndResult { success, cancel };
enum class PaymentTokenStatusResult { success, fail };
enum class MissingScopeMode { default_, accountRecovery };

class HumanVerifyResponseDelegate {
 public:
  virtual ~HumanVerifyResponseDelegate() = default;
  virtual void verificationStarted() = 0;
  virtual void verificationTokenObtained(const std::string& token, const std::string& method) = 0;
  virtual void verificationEnded(HumanVerifyEndResult result) = 0;
};

class HumanVerifyPaymentDelegate {
 public:
  virtual ~HumanVerifyPaymentDelegate() = default;
  virtual std::optional<std::string> paymentToken() const = 0;
  virtual void paymentTokenJudged(PaymentTokenStatusResult result) = 0;
};

}  // namespace tavoro::api
