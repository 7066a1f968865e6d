#include "transport/curl/transfer_loop.h"

#include <array>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <boost/asio/posix/basic_stream_descriptor.hpp>
#include <boost/asio/steady_timer.hpp>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "platform/error/runtime_issue.h"
#include "platform/runtime/strand.h"

namespace tavoro::transport::curl {
namespace {

namespace asio = boost::asio;
using boost::system::error_code;
using platform::DispatchQueue;
using platform::Strand;
using SteadyClock = std::chrono::steady_clock;

constexpr long idleConnectionLimit = 64;

/// When one of a host's addresses has failed, libcurl 7.88 tries the next only once it is driven again, and
/// asks for neither a socket nor a timer to that end.
constexpr long longestPauseInMilliseconds = 250;

/// The interest in one of libcurl's sockets. It waits on a duplicate, because libcurl closes the socket of a
/// failed connect unannounced, and its number may be someone else's by the time we hear of it.
struct Watch {
  using Descriptor = asio::posix::basic_stream_descriptor<Strand>;

  Watch(const Strand& strand, curl_socket_t original)
      : socket(original), descriptor(strand, ::fcntl(original, F_DUPFD_CLOEXEC, 0)) {}

  const curl_socket_t socket;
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

  // The pending waits hold their watches, and with them the connections.
  ~AsioTransferLoop() override {
    multi_.reset();
    while (!watches_.empty()) forget(watches_.begin()->first);
  }

  const DispatchQueue& queue() const override { return queue_; }

  void run(CURL* transfer, Done done) override {
    curl_easy_setopt(transfer, CURLOPT_SOCKOPTFUNCTION, &onOpen);
    curl_easy_setopt(transfer, CURLOPT_SOCKOPTDATA, this);
    curl_easy_setopt(transfer, CURLOPT_CLOSESOCKETFUNCTION, &onClose);
    curl_easy_setopt(transfer, CURLOPT_CLOSESOCKETDATA, this);
    exposeClosedConnections();
    if (curl_multi_add_handle(multi_.get(), transfer) != CURLM_OK) return done(CURLE_FAILED_INIT);
    running_.emplace(transfer, std::move(done));
    drive(CURL_SOCKET_TIMEOUT, 0);
  }

  void abort(CURL* transfer) override { end(transfer, CURLE_ABORTED_BY_CALLBACK); }

 private:
  static AsioTransferLoop& from(void* loop) { return *static_cast<AsioTransferLoop*>(loop); }

  // The socket for a host's next address can get the number of the one that failed, with no word of a change.
  static int onOpen(void* loop, curl_socket_t socket, curlsocktype) {
    ::fcntl(socket, F_SETFD, FD_CLOEXEC);
    if (const int interest = from(loop).forget(socket)) from(loop).setInterest(socket, interest);
    return CURL_SOCKOPT_OK;
  }

  static int onClose(void* loop, curl_socket_t socket) {
    from(loop).forget(socket);
    return ::close(socket);
  }

  static int onInterest(CURL*, curl_socket_t socket, int interest, void* loop, void*) {
    if (interest != CURL_POLL_REMOVE)
      from(loop).setInterest(socket, interest);
    else if (from(loop).pooled_.contains(socket))
      from(loop).setInterest(socket, CURL_POLL_NONE);
    else
      from(loop).forget(socket);
    return 0;
  }

  void setInterest(curl_socket_t socket, int interest) try {
    auto found = watches_.find(socket);
    if (found == watches_.end())
      found = watches_.emplace(socket, std::make_shared<Watch>(strandOf(queue_), socket)).first;
    found->second->wanted = interest;
    await(found->second, CURL_POLL_IN);
    await(found->second, CURL_POLL_OUT);
  } catch (const std::exception& error) {
    // The transfer runs into its time-out. Telling libcurl would disable the whole pool.
    platform::reportIssue(error.what());
  }

  /// Returns the interest that there was.
  int forget(curl_socket_t socket) {
    pooled_.erase(socket);
    const auto entry = watches_.extract(socket);
    if (!entry) return CURL_POLL_NONE;
    error_code ignored;
    entry.mapped()->descriptor.close(ignored);
    return std::exchange(entry.mapped()->wanted, CURL_POLL_NONE);
  }

  // libcurl 7.88 takes a server's unread TLS goodbye for a sign of life. It would send the next request into
  // the closed connection, and a POST could then not be repeated. With the goodbye gone, it sees the end.
  void exposeClosedConnections() const {
    std::vector<pollfd> idle;
    for (const curl_socket_t socket : pooled_) {
      const auto watch = watches_.find(socket);
      if (watch == watches_.end() || watch->second->wanted == CURL_POLL_NONE)
        idle.push_back({socket, POLLRDHUP});
    }
    if (idle.empty() || ::poll(idle.data(), idle.size(), 0) <= 0) return;
    std::array<char, 16384> unread;
    for (const pollfd& connection : idle) {
      if (connection.revents != 0) ::recv(connection.fd, unread.data(), unread.size(), MSG_DONTWAIT);
    }
  }

  void await(const std::shared_ptr<Watch>& watch, int direction) {
    if ((watch->wanted & ~watch->awaited & direction) == 0) return;
    watch->awaited |= direction;
    const bool isRead = direction == CURL_POLL_IN;
    watch->descriptor.async_wait(isRead ? Watch::Descriptor::wait_read : Watch::Descriptor::wait_write,
                                 [loop = weak_from_this(), watch, direction, isRead](error_code) {
                                   const auto self = loop.lock();
                                   if (!self) return;
                                   watch->awaited &= ~direction;
                                   if ((watch->wanted & direction) == 0) return;
                                   self->drive(watch->socket, isRead ? CURL_CSELECT_IN : CURL_CSELECT_OUT);
                                   self->await(watch, direction);
                                 });
  }

  void drive(curl_socket_t socket, int events) {
    int count = 0;
    curl_multi_socket_action(multi_.get(), socket, events, &count);
    settle();
  }

  void driveAll() {
    int count = 0;
    CURL_IGNORE_DEPRECATION(curl_multi_socket_all(multi_.get(), &count);)
    settle();
  }

  void settle() {
    int count = 0;
    while (const CURLMsg* message = curl_multi_info_read(multi_.get(), &count)) {
      if (message->msg == CURLMSG_DONE) end(message->easy_handle, message->data.result);
    }
    armTimer();
  }

  void end(CURL* transfer, CURLcode result) {
    auto entry = running_.extract(transfer);
    if (!entry) return;
    curl_socket_t kept = CURL_SOCKET_BAD;
    curl_easy_getinfo(transfer, CURLINFO_ACTIVESOCKET, &kept);
    if (kept != CURL_SOCKET_BAD) pooled_.insert(kept);
    curl_multi_remove_handle(multi_.get(), transfer);
    entry.mapped()(result);
  }

  // Only ever moves the timer closer: an early alarm does no harm, and most calls then never touch it.
  void armTimer() {
    if (running_.empty()) return;
    long milliseconds = -1;
    curl_multi_timeout(multi_.get(), &milliseconds);
    if (milliseconds < 0 || milliseconds > longestPauseInMilliseconds)
      milliseconds = longestPauseInMilliseconds;
    const auto due = SteadyClock::now() + std::chrono::milliseconds(milliseconds);
    if (timerDue_ && *timerDue_ <= due) return;
    timerDue_ = due;
    timer_.expires_at(due);
    timer_.async_wait([loop = weak_from_this()](error_code cancelled) {
      const auto self = loop.lock();
      if (!self || cancelled) return;
      self->timerDue_.reset();
      self->driveAll();
    });
  }

  DispatchQueue queue_;
  asio::basic_waitable_timer<SteadyClock, asio::wait_traits<SteadyClock>, Strand> timer_;
  std::optional<SteadyClock::time_point> timerDue_;
  std::unordered_map<curl_socket_t, std::shared_ptr<Watch>> watches_;
  /// The connections that have served a transfer and are still open.
  std::unordered_set<curl_socket_t> pooled_;
  std::unordered_map<CURL*, Done> running_;
  Multi multi_ = makeMulti();
};

}  // namespace

std::shared_ptr<TransferLoop> TransferLoop::make(DispatchQueue queue) {
  return std::make_shared<AsioTransferLoop>(std::move(queue));
}

}  // namespace tavoro::transport::curl
