#include "api/pipeline/transfers.h"

#include "api/pipeline/exchange.h"
#include "api/pipeline/session_acquisition.h"
#include "platform/runtime/promise.h"
#include "transport/url_error.h"

namespace tavoro::api {
namespace {

constexpr int maximumUploadRestarts = 10;

/// What the request of an upload or a download is built from.
template <class Transfer>
Task<Call> callOf(CallChain& chain, HTTPMethod method, const Transfer& transfer) {
  Call call{.method = method,
            .headers = transfer.headers,
            .customAuthCredential = transfer.customAuthCredential,
            .nonDefaultTimeout = transfer.nonDefaultTimeout,
            .retryPolicy = transfer.retryPolicy};
  if (!call.customAuthCredential) call.customAuthCredential = co_await storedCredential(chain);
  co_return call;
}

bool isWorthRestarting(const ServiceState& service, const Answer& answer) {
  if (answer.result || answer.result.error() != Error(transport::URLError::networkConnectionLost))
    return false;
  const auto delegate = service.serviceDelegate.value().lock();
  return delegate && delegate->isReachable();
}

}  // namespace

Task<Answer> sendUpload(CallChain& chain, Upload upload, BodyDecoder decoder) {
  const ServiceState& service = chain.service;
  Call call = co_await callOf(chain, HTTPMethod::post, upload);
  call.parameters = std::move(upload.parameters);

  for (int restarts = 0;; ++restarts) {
    const platform::Promise<transport::SessionAnswer> answered;
    service.session->upload(
        buildSessionRequest(service, Destination::ofPath(*service.doh.value(), upload.path), call),
        upload.payload, upload.uploadProgress,
        [answered](transport::SessionAnswer sent) { answered.resume(std::move(sent)); });
    const transport::SessionAnswer sent = co_await answered.value();
    Answer answer = readAnswer(service, sent, decoder);
    if (restarts == maximumUploadRestarts || !isWorthRestarting(service, answer)) co_return answer;
  }
}

Task<Downloaded> sendDownload(CallChain& chain, Download download) {
  const ServiceState& service = chain.service;
  const Call call = co_await callOf(chain, HTTPMethod::get, download);

  const platform::Promise<Downloaded> ended;
  service.session->download(
      buildSessionRequest(service, Destination::ofURL(*service.doh.value(), download.url), call),
      download.destinationDirectoryURL, [ended](auto response, auto file) {
        ended.resume(Downloaded{std::move(response), std::move(file)});
      });
  co_return co_await ended.value();
}

}  // namespace tavoro::api
