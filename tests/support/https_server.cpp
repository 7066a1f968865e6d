/*
 * Runs a small HTTPS server on loopback, with one thread for accepting and one for each
 * connection. An accepted socket becomes a Connection, whose thread does the handshake and then
 * repeats one cycle: read a request, pass it through State::dispatch to the current handler, wait
 * at the Mailbox for the answer, and write it. The mailbox lets the answer come from another
 * thread or after the connection has gone. State's mutex guards the handler, the impostor and the
 * list of connections, and is released before a handler runs.
 */
#include "support/https_server.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <list>
#include <mutex>
#include <sstream>
#include <thread>

#include <arpa/inet.h>
#include <netinet/tcp.h>
#include <openssl/ssl.h>
#include <sys/socket.h>

#include "support/waiting.h"
#include "transport/session.h"

namespace tavoro::test {
namespace {

using platform::checkSystemCall;
using platform::FileDescriptor;
using Handler = std::function<void(const ReceivedRequest&, HTTPSServer::Respond)>;

// A test's traffic stays on loopback, whatever proxy the machine has.
[[maybe_unused]] const int bypassesProxies = ::setenv("no_proxy", "*", 1);

// Port 0 in the address makes the kernel pick a free port. The socket is bound but does not
// listen: HTTPSServer adds that, while ClosedPort leaves it out, so that connecting is refused
// while the port stays taken.
FileDescriptor boundSocket() {
  FileDescriptor socket(checkSystemCall(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0), "socket"));
  const sockaddr_in address{.sin_family = AF_INET, .sin_addr = {htonl(INADDR_LOOPBACK)}};
  checkSystemCall(::bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), "bind");
  return socket;
}

std::string urlOf(const FileDescriptor& socket, std::string_view label) {
  sockaddr_in address{};
  socklen_t size = sizeof address;
  checkSystemCall(::getsockname(socket.get(), reinterpret_cast<sockaddr*>(&address), &size), "getsockname");
  const std::string host = label.empty() ? "127.0.0.1" : std::string(label) + ".tavoro.localhost";
  return "https://" + host + ":" + std::to_string(ntohs(address.sin_port));
}

std::string wireForm(const Answer& answer) {
  if (answer.rawBytes) return *answer.rawBytes;
  std::string bytes = "HTTP/1.1 " + std::to_string(answer.status) + " Status\r\n";
  for (const auto& [name, value] : answer.headers)
    bytes.append(name).append(": ").append(value).append("\r\n");
  // The connection stays open after the answer, so the client needs the length to find the body's
  // end. The default body gives 13.
  return bytes + "Content-Length: " + std::to_string(answer.body.size()) + "\r\n\r\n" + answer.body;
}

ReceivedRequest parseHead(const std::string& head) {
  ReceivedRequest request;
  std::istringstream lines(head);
  std::string line;
  lines >> request.method >> request.path;
  if (const std::size_t mark = request.path.find('?'); mark != std::string::npos) {
    request.query = request.path.substr(mark + 1);
    request.path.resize(mark);
  }
  // The first getline discards the rest of the request line, which is the HTTP version.
  for (std::getline(lines, line); std::getline(lines, line);) {
    // Drops the '\r'. The head passed in ends with a full line end, so each line has one.
    line.pop_back();
    const std::size_t colon = line.find(':');
    std::string& value = request.headers[line.substr(0, colon)];
    // Repeated headers are joined: "A: 1" and "A: 2" give "1, 2". The min keeps the bare line "A:"
    // in range: its colon is at 1, so colon + 2 is 3 in a line of 2, and the value is empty.
    value += (value.empty() ? "" : ", ") + line.substr(std::min(line.size(), colon + 2));
  }
  return request;
}

/// Where a connection's thread waits for its answer.
struct Mailbox {
  void put(Answer given) {
    const std::lock_guard lock(mutex);
    answer = std::move(given);
    changed.notify_one();
  }

  void close() {
    const std::lock_guard lock(mutex);
    isClosed = true;
    changed.notify_one();
  }

  Answer take() {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return answer || isClosed; });
    // An answer that has been put wins over closing. Without one, the raw answer returned ends the
    // serve loop. The exchange empties the box for the connection's next request.
    return std::exchange(answer, std::nullopt).value_or(Answer::hangUp());
  }

  std::mutex mutex;
  std::condition_variable changed;
  std::optional<Answer> answer;
  bool isClosed = false;
};

class Connection {
 public:
  Connection(FileDescriptor socket, SSL_CTX* context, Handler handler)
      : socket_(std::move(socket)),
        tls_(SSL_new(context), SSL_free),
        thread_([=, this] { serve(handler); }) {}

  ~Connection() {
    // The thread may be waiting at the mailbox or in SSL_read, so both are ended before thread_
    // joins. Only the reading side is shut down, so an answer being written can still go out. A
    // running handler is waited for.
    mailbox_->close();
    ::shutdown(socket_.get(), SHUT_RD);
  }

 private:
  void serve(const Handler& handler) {
    const int on = 1;
    // Limits each blocking write, so that a client that stops reading cannot hold up the join in
    // the destructor for ever.
    const timeval sendLimit{.tv_sec = patience.count()};
    ::setsockopt(socket_.get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    ::setsockopt(socket_.get(), SOL_SOCKET, SO_SNDTIMEO, &sendLimit, sizeof sendLimit);
    SSL_set_fd(tls_.get(), socket_.get());
    SSL_set_options(tls_.get(), SSL_OP_IGNORE_UNEXPECTED_EOF);
    // A client that rejects the certificate makes the handshake fail, and then no request is read
    // or recorded.
    for (bool isOpen = SSL_accept(tls_.get()) == 1; isOpen;) {
      const std::optional<ReceivedRequest> request = read();
      if (!request) break;
      // The responder shares ownership of the mailbox and knows nothing of the connection, so
      // calling it late only fills a box that nobody reads.
      handler(*request, std::bind_front(&Mailbox::put, mailbox_));
      const Answer answer = mailbox_->take();
      const std::string bytes = wireForm(answer);
      // Raw bytes need not mark where their body ends, as in truncated(), so the connection cannot
      // be reused after them.
      isOpen = SSL_write(tls_.get(), bytes.data(), static_cast<int>(bytes.size())) > 0 && !answer.rawBytes;
    }
    SSL_shutdown(tls_.get());
    ::shutdown(socket_.get(), SHUT_RDWR);
  }

  std::optional<ReceivedRequest> read() {
    std::size_t headEnd = 0;
    while ((headEnd = unread_.find("\r\n\r\n")) == std::string::npos) {
      if (!readMore()) return std::nullopt;
    }
    // The head keeps its last line end, which parseHead relies on, while the blank line is
    // dropped. For "GET / HTTP/1.1" and "A: 1", headEnd is 20: the head has 22 bytes, and 24 are
    // erased.
    ReceivedRequest request = parseHead(unread_.substr(0, headEnd + 2));
    unread_.erase(0, headEnd + 4);
    const std::size_t length = std::stoul(request.header("Content-Length").value_or("0"));
    while (unread_.size() < length) {
      if (!readMore()) return std::nullopt;
    }
    request.body = unread_.substr(0, length);
    // What follows the body already belongs to the next request, so it stays in unread_.
    unread_.erase(0, length);
    return request;
  }

  bool readMore() {
    std::array<char, 16384> chunk;
    const int count = SSL_read(tls_.get(), chunk.data(), chunk.size());
    if (count > 0) unread_.append(chunk.data(), count);
    return count > 0;
  }

  FileDescriptor socket_;
  std::shared_ptr<SSL> tls_;
  std::shared_ptr<Mailbox> mailbox_ = std::make_shared<Mailbox>();
  std::string unread_;
  // Must stay the last member: the thread uses the others from the moment it starts, and being
  // destroyed first, it is joined while they still exist.
  std::jthread thread_;
};

}  // namespace

Answer Answer::proxyRecords(const std::vector<std::string>& urls) {
  std::string records;
  for (const std::string& url : urls) {
    records += records.empty() ? "" : ",";
    records += R"({"type":16,"TTL":120,"data":"\")" + url.substr(url.find("//") + 2) + R"(\""})";
  }
  return {200, R"({"Status":0,"Answer":[)" + records + "]}"};
}

struct HTTPSServer::State {
  explicit State(Certificate certificate) : identity(certificate) {}

  void acceptConnections() {
    // Ends when accept4 fails, as it does once the destructor has shut the listener down.
    while (FileDescriptor socket{::accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC)}) {
      const std::lock_guard lock(mutex);
      // Counted before the handshake, so connections whose handshake fails are included.
      ++connectionCount;
      connections.emplace_back(std::move(socket), (impostor ? *impostor : identity).context.get(),
                               std::bind_front(&State::dispatch, this));
    }
  }

  void dispatch(const ReceivedRequest& request, Respond respond) {
    std::unique_lock lock(mutex);
    // The copy keeps the handler alive if it is replaced during the call. With the lock released,
    // handlers can run side by side, block, or install another handler.
    const std::shared_ptr<const Handler> current = handler;
    lock.unlock();
    if (isRecording) requests(request);
    (*current)(request, std::move(respond));
  }

  const ServerIdentity identity;
  const FileDescriptor listener = boundSocket();
  const Recorder<ReceivedRequest> requests{};
  std::atomic<bool> isRecording = true;
  std::atomic<std::size_t> connectionCount = 0;
  std::mutex mutex;
  std::optional<ServerIdentity> impostor;
  std::shared_ptr<const Handler> handler;
  // A list, because each connection's thread holds its address, which must not change as others
  // are added.
  std::list<Connection> connections;
  std::thread acceptor;
};

HTTPSServer::HTTPSServer(Certificate certificate) : state_(std::make_unique<State>(certificate)) {
  // Applies to the whole process: writing to a client that has gone then fails with an error
  // instead of killing the tests.
  std::signal(SIGPIPE, SIG_IGN);
  // Has to come before the acceptor starts, since dispatch calls the handler without checking for
  // null.
  script({Answer{}});
  checkSystemCall(::listen(state_->listener.get(), SOMAXCONN), "listen");
  state_->acceptor = std::thread(&State::acceptConnections, state_.get());
}

HTTPSServer::~HTTPSServer() {
  ::shutdown(state_->listener.get(), SHUT_RDWR);
  // Joined before the connections are closed, so that none can be added to the list after it has
  // been emptied.
  state_->acceptor.join();
  closeConnections();
}

void HTTPSServer::handle(std::function<Answer(const ReceivedRequest&)> handler) {
  handleLater([handler = std::move(handler)](const ReceivedRequest& request, const Respond& respond) {
    respond(handler(request));
  });
}

void HTTPSServer::handleLater(Handler handler) {
  const std::lock_guard lock(state_->mutex);
  state_->handler = std::make_shared<const Handler>(std::move(handler));
}

void HTTPSServer::script(std::vector<Answer> answers) {
  // The counter is shared by all connections, so they draw from one sequence: three answers are
  // used as 0, 1, 2, 2 and so on. There must be at least one answer.
  handle([answers = std::move(answers), next = std::make_shared<std::atomic<std::size_t>>()](const auto&) {
    return answers.at(std::min((*next)++, answers.size() - 1));
  });
}

std::string HTTPSServer::url(std::string_view label) const {
  return urlOf(state_->listener, label);
}

const std::string& HTTPSServer::publicKeyPin() const {
  return state_->identity.publicKeyPin;
}

std::vector<ReceivedRequest> HTTPSServer::requests() const {
  return state_->requests.values();
}

std::vector<ReceivedRequest> HTTPSServer::waitForRequests(std::size_t count) const {
  return state_->requests.waitFor(count);
}

void HTTPSServer::stopRecording() {
  state_->isRecording = false;
}

std::size_t HTTPSServer::connectionCount() const {
  return state_->connectionCount;
}

void HTTPSServer::closeConnections() {
  // Declared before the lock so that it is destroyed after the lock's release. Destroying it joins
  // the threads, and one of them may need the mutex in dispatch: joining with it held would
  // deadlock.
  std::list<Connection> closing;
  const std::lock_guard lock(state_->mutex);
  closing.swap(state_->connections);
}

void HTTPSServer::present(Certificate certificate) {
  const std::lock_guard lock(state_->mutex);
  // Open connections go on with the context they began with, as SSL_new takes its own reference to
  // it.
  state_->impostor.emplace(certificate);
}

ClosedPort::ClosedPort() : socket_(boundSocket()) {}

std::string ClosedPort::url(std::string_view label) const {
  return urlOf(socket_, label);
}

platform::DependencyScope trustTestAuthority() {
  return platform::overrideDependency<transport::CertificateAuthoritiesKey>(testAuthorityFile());
}

}  // namespace tavoro::test
