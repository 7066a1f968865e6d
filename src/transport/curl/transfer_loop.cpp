#include "transport/curl/transfer_loop.h"

#include <optional>
#include <unordered_map>
#include <utility>

#include <boost/asio/posix/basic_stream_descriptor.hpp>
#include <boost/asio/steady_timer.hpp>

#include "platform/runtime/strand.h"

namespace tavoro::transport::curl {
namespace {

namespace asio = boost::asio;
using boost::system::error_code;
using platform::DispatchQueue;
using platform::Strand;
using SteadyClock = std::chrono::steady_clock;

constexpr long idleConnectionLimit = 64;

/// The interest in one socket, which stays libcurl's to close.
struct Watch {
  using Descriptor = asio::posix::basic_stream_descriptor<Strand>;

  Watch(const Strand& strand, curl_socket_t socket) : descriptor(strand, socket) {}
  ~Watch() { stop(); }

  void stop() {
    wanted = 0;
    if (descriptor.is_open()) descriptor.release();
  }

  Descriptor descriptor;
  int wanted = 0;
  int awaited = 0;
};

class AsioTransferLoop final : public TransferLoop, public std::enable_shared_from_this<AsioTransferLoop> {
 public:
  explicit AsioTransferLoop(DispatchQueue queue) : queue_(std::move(queue)), timer_(strandOf(queue_)) {
    curl_multi_setopt(multi_.get(), CURLMOPT_SOCKETFUNCTION, &onInterest);
    curl_multi_setopt(multi_.get(), CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(multi_.get(), CURLMOPT_MAXCONNECTS, idleConnectionLimit);
  }

  const DispatchQueue& queue() const override { return queue_; }

  void run(CURL* transfer, Done done) override {
    if (curl_multi_add_handle(multi_.get(), transfer) != CURLM_OK) return done(CURLE_FAILED_INIT);
    running_.emplace(transfer, std::move(done));
    drive(CURL_SOCKET_TIMEOUT, 0);
  }

  void abort(CURL* transfer) override { end(transfer, CURLE_ABORTED_BY_CALLBACK); }

 private:
  static int onInterest(CURL*, curl_socket_t socket, int interest, void* loop, void*) {
    try {
      static_cast<AsioTransferLoop*>(loop)->setInterest(socket, interest);
    } catch (const std::exception&) {
      // The transfer runs into its time-out. Reporting the failure would disable the whole pool.
    }
    return 0;
  }

  void setInterest(curl_socket_t socket, int interest) {
    auto found = watches_.find(socket);
    if (interest == CURL_POLL_REMOVE) {
      if (found != watches_.end()) watches_.extract(found).mapped()->stop();
      return;
    }
    if (found == watches_.end())
      found = watches_.emplace(socket, std::make_shared<Watch>(strandOf(queue_), socket)).first;
    found->second->wanted = interest;
    await(found->second, CURL_POLL_IN);
    await(found->second, CURL_POLL_OUT);
  }

  void await(const std::shared_ptr<Watch>& watch, int direction) {
    if ((watch->wanted & ~watch->awaited & direction) == 0) return;
    watch->awaited |= direction;
    const bool isRead = direction == CURL_POLL_IN;
    watch->descriptor.async_wait(isRead ? Watch::Descriptor::wait_read : Watch::Descriptor::wait_write,
                                 [loop = weak_from_this(), watch, direction, isRead](error_code) {
                                   const auto self = loop.lock();
                                   watch->awaited &= ~direction;
                                   if (!self || (watch->wanted & direction) == 0) return;
                                   self->drive(watch->descriptor.native_handle(),
                                               isRead ? CURL_CSELECT_IN : CURL_CSELECT_OUT);
                                   self->await(watch, direction);
                                 });
  }

  void drive(curl_socket_t socket, int events) {
    int count = 0;
    curl_multi_socket_action(multi_.get(), socket, events, &count);
    while (const CURLMsg* message = curl_multi_info_read(multi_.get(), &count)) {
      if (message->msg == CURLMSG_DONE) end(message->easy_handle, message->data.result);
    }
    armTimer();
  }

  void end(CURL* transfer, CURLcode result) {
    auto entry = running_.extract(transfer);
    if (!entry) return;
    curl_multi_remove_handle(multi_.get(), transfer);
    entry.mapped()(result);
  }

  // Only ever moves the timer closer: an early alarm does no harm, and most calls then never touch it.
  void armTimer() {
    long milliseconds = -1;
    curl_multi_timeout(multi_.get(), &milliseconds);
    if (milliseconds < 0) return;
    const auto due = SteadyClock::now() + std::chrono::milliseconds(milliseconds);
    if (timerDue_ && *timerDue_ <= due) return;
    timerDue_ = due;
    timer_.expires_at(due);
    timer_.async_wait([loop = weak_from_this()](error_code cancelled) {
      const auto self = loop.lock();
      if (!self || cancelled) return;
      self->timerDue_.reset();
      self->drive(CURL_SOCKET_TIMEOUT, 0);
    });
  }

  DispatchQueue queue_;
  asio::basic_waitable_timer<SteadyClock, asio::wait_traits<SteadyClock>, Strand> timer_;
  std::optional<SteadyClock::time_point> timerDue_;
  std::unordered_map<curl_socket_t, std::shared_ptr<Watch>> watches_;
  std::unordered_map<CURL*, Done> running_;
  Multi multi_ = makeMulti();  // last, because its end still reports on sockets
};

}  // namespace

std::shared_ptr<TransferLoop> TransferLoop::make(DispatchQueue queue) {
  return std::make_shared<AsioTransferLoop>(std::move(queue));
}

}  // namespace tavoro::transport::curl
