#include <algorithm>
#include <mutex>

#include "transport/curl/call.h"
#include "transport/session.h"
#include "transport/url_error.h"

namespace tavoro::transport {
namespace {

using curl::Call;
using curl::Order;
using curl::TransferLoop;
using curl::Trust;
using platform::DispatchQueue;
using std::filesystem::path;
using Kind = SessionResponseError::Kind;

/// Finds a header that could end its own line and begin another. The value, which may be secret, is not told.
std::optional<Error> headerFault(const HTTPHeaders& headers) {
  const auto isNameCharacter = [](char c) { return c > ' ' && c < 0x7f && c != ':' && c != ';'; };
  for (const auto& [name, value] : headers) {
    if (name.empty() || !std::ranges::all_of(name, isNameCharacter))
      return urlError(URLError::unknown, "a header's name is malformed");
    if (value.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos)
      return urlError(URLError::unknown, "the header " + name + " holds a line break");
  }
  return std::nullopt;
}

Result<path> keepDownload(const SessionAnswer& answer, DownloadFile* file) {
  const SessionResult<path> kept = answer.decoded([](std::string_view) { return path(); });
  if (!kept) return failure(kept.error().underlyingError());
  try {
    return file->keep(suggestedFileName(*answer.task->response()));
  } catch (const Error& error) {
    return failure(error);
  }
}

class CurlSession final : public Session {
 public:
  CurlSession() { setChallenge(false, nullptr); }

  void setChallenge(bool noPinning, std::shared_ptr<const PinningValidator> pinning) override {
    const std::lock_guard lock(mutex_);
    trust_ = std::make_shared<const Trust>(Trust{noPinning, authorities_, std::move(pinning)});
  }

  const SessionConfiguration& sessionConfiguration() const override { return configuration_; }

  void request(SessionRequest request, const DataTaskCallback& onDataTaskCreated,
               Completion completion) override {
    send(calls_, {.request = std::move(request)}, onDataTaskCreated, withoutFile(std::move(completion)));
  }

  void upload(SessionRequest request, UploadPayload payload, ProgressCallback progress,
              Completion completion) override {
    send(files_,
         {.request = std::move(request), .upload = std::move(payload), .progress = std::move(progress)},
         nullptr, withoutFile(std::move(completion)));
  }

  void download(SessionRequest request, path destinationDirectory, DownloadCompletion completion) override {
    send(files_, {.request = std::move(request), .downloadFolder = std::move(destinationDirectory)}, nullptr,
         [completion = std::move(completion)](SessionAnswer answer, std::unique_ptr<DownloadFile> file) {
           Result<path> kept = keepDownload(answer, file.get());
           file.reset();
           const HTTPURLResponse* response = responseOf(answer.task);
           completion(response != nullptr ? std::optional(*response) : std::nullopt, std::move(kept));
         });
  }

 private:
  static Call::Completion withoutFile(Completion completion) {
    return
        [completion = std::move(completion)](SessionAnswer answer, auto) { completion(std::move(answer)); };
  }

  void send(const std::shared_ptr<TransferLoop>& loop, Order order, const DataTaskCallback& onDataTaskCreated,
            Call::Completion completion) {
    if (std::optional<Error> fault = headerFault(order.request.request().headers)) {
      return loop->queue().async([fault, completion = std::move(completion)]() mutable {
        const SessionResponseError refusal{.kind = Kind::configurationError, .cause = fault};
        completion({nullptr, std::unexpected(refusal)}, nullptr);
      });
    }
    order.trust = trust();
    order.cookies = configuration_.httpCookieStorage;
    const auto call = std::make_shared<Call>(loop, std::move(order), std::move(completion));
    if (onDataTaskCreated) onDataTaskCreated(call);
    call->start();
  }

  std::shared_ptr<const Trust> trust() const {
    const std::lock_guard lock(mutex_);
    return trust_;
  }

  const std::optional<path> authorities_ = platform::dependency<CertificateAuthoritiesKey>();
  const SessionConfiguration configuration_{std::make_shared<HTTPCookieStorage>()};
  const std::shared_ptr<TransferLoop> calls_ = TransferLoop::make(DispatchQueue("tavoro.core.session.calls"));
  /// Uploads and downloads wait for the disk, which must not hold up the event loop or the other calls.
  const std::shared_ptr<TransferLoop> files_ =
      TransferLoop::make(DispatchQueue::background("tavoro.core.session.files"));

  mutable std::mutex mutex_;
  std::shared_ptr<const Trust> trust_;
};

}  // namespace

std::shared_ptr<Session> SessionFactory::createSessionInstance(const std::string&) const {
  return std::make_shared<CurlSession>();
}

}  // namespace tavoro::transport
