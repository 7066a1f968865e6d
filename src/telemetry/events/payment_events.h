/*
 * Defines the counters of plan loading, billing and plan selection. Where the checkout exists with
 * and without dynamic plans, a CheckoutCounter holds one counter for each, and a flag in the call
 * picks the metric. Statuses become labels directly, while failures are first reduced to a status
 * by their HTTP code. The result is an event that the caller still has to report.
 */
#pragma once

#include <optional>

#include "telemetry/http_status.h"
#include "telemetry/shared_labels.h"

// Counters of plans and their checkout.
namespace tavoro::telemetry {

// These names go out as label texts, so a renamed case starts a new label value.
TAVORO_LABEL_ENUM(PaymentLaunchBillingTotalStatus, success, purchasedPlan, planPurchaseProcessingInProgress,
                  apiBlocked, purchaseError, canceled, renewalNotification, unknown)
TAVORO_LABEL_ENUM(PaymentPurchaseTotalStatus, success, planPurchaseProcessingInProgress, purchaseError,
                  apiBlocked, canceled, unknown)
TAVORO_LABEL_ENUM(PaymentsScreenViewScreenID, planSelection, aiapBilling, dynamicPlanSelection,
                  dynamicPlansUpgrade, dynamicPlansCurrentSubscription)
TAVORO_LABEL_ENUM(PlanName, paid, free)
TAVORO_LABEL_ENUM(PlanSelectionCheckoutStatus, successful, failed, processingInProgress, apiMightBeBlocked,
                  canceled)

/// Counts the load of plans. A success is counted by its status, a failure also by its HTTP code.
struct PlanLoadCounter : Counter<DynamicPlansHTTPResponseCodeStatus> {
  using Counter::operator();

  // Takes the code of a failed load, or nothing if there was none. 404 gives http4xx and 503 gives
  // http5xx, while an empty code, or one such as 302, gives unknown.
  [[nodiscard]] ObservabilityEvent operator()(std::optional<int> httpCode) const {
    using Status = DynamicPlansHTTPResponseCodeStatus;
    // These two codes must be tested first, since failureClass would count both as http4xx.
    if (httpCode == 409) return (*this)(Status::http409);
    if (httpCode == 422) return (*this)(Status::http422);
    return (*this)(failureClass<Status>(httpCode));
  }
};

/// A step that the checkout with dynamic plans and the one without count apart.
template <class Step>
struct CheckoutCounter {
  Step withDynamicPlans;
  Step withoutDynamicPlans;

  // Whatever the step accepts can be passed: a status, or for a CallCounter also the ResponseError
  // of the failed call.
  [[nodiscard]] ObservabilityEvent operator()(const auto& statusOrError, bool isDynamic) const {
    return (isDynamic ? withDynamicPlans : withoutDynamicPlans)(statusOrError);
  }

  // Serves steps with two labels. As a template it is compiled only when called, so steps with one
  // label can share this type.
  [[nodiscard]] ObservabilityEvent operator()(auto status, PlanName plan, bool isDynamic) const {
    return (isDynamic ? withDynamicPlans : withoutDynamicPlans)(status, plan);
  }
};

// The inner braces fill the Counter base, the outer ones the PlanLoadCounter around it.
inline constexpr PlanLoadCounter availablePlansLoad{{"ios_core_checkout_dynamicPlans_getDynamicPlans_total"}};
inline constexpr PlanLoadCounter currentPlanLoad{
    {"ios_core_checkout_dynamicPlans_getDynamicSubscription_total"}};
inline constexpr Counter<PaymentsScreenViewScreenID> paymentScreenView{"ios_core_checkout_screenView_total",
                                                                       {"screen_id"}};

// Each step is a CallCounter, whose Counter base needs a pair of braces of its own; the plain
// Counter steps below do without it.
inline constexpr CheckoutCounter<CallCounter<HTTPResponseCodeStatus>> paymentValidatePlanTotal{
    {{"ios_core_checkout_dynamicPlans_aiapBilling_validatePlan_total"}},
    {{"ios_core_checkout_aiapBilling_validatePlan_total"}}};
inline constexpr CheckoutCounter<CallCounter<HTTPResponseCodeStatus>> paymentCreatePaymentTokenTotal{
    {{"ios_core_checkout_dynamicPlans_aiapBilling_createPaymentToken_total"}},
    {{"ios_core_checkout_aiapBilling_createPaymentToken_total"}}};
inline constexpr CheckoutCounter<Counter<PaymentLaunchBillingTotalStatus>> paymentLaunchBillingTotal{
    {"ios_core_checkout_dynamicPlans_aiapBilling_launchBilling_total"},
    {"ios_core_checkout_aiapBilling_launchBilling_total"}};
inline constexpr CheckoutCounter<Counter<PaymentPurchaseTotalStatus>> paymentPurchaseTotal{
    {"ios_core_checkout_dynamicPlans_aiapBilling_purchase_total"},
    {"ios_core_checkout_aiapBilling_purchase_total"}};
inline constexpr CheckoutCounter<Counter<SuccessOrFailureStatus>> paymentQuerySubscriptionsTotal{
    {"ios_core_checkout_dynamicPlans_aiapBilling_querySubscriptions_total"},
    {"ios_core_checkout_aiapBilling_querySubscriptions_total"}};
inline constexpr CheckoutCounter<Counter<SuccessOrFailureStatus>> paymentSubscribeTotal{
    {"ios_core_checkout_dynamicPlans_billing_subscribe_total"},
    {"ios_core_checkout_billing_subscribe_total"}};
// The two metrics differ in version as well as in name: v1 with dynamic plans, v2 without. A call
// with (successful, PlanName::paid, true) makes a v1 event labelled status "successful" and plan
// "paid".
inline constexpr CheckoutCounter<Counter<PlanSelectionCheckoutStatus, PlanName>> planSelectionCheckoutTotal{
    {"ios_core_dynamicPlan_selection_checkout_total", {"status", "plan"}},
    {"ios_core_plan_selection_checkout_total", {"status", "plan"}, ObservabilityEventVersion::v2}};

}  // namespace tavoro::telemetry
