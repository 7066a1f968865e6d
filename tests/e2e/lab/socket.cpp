/*
 * Lets a single test hold both ends of a conversation, by making sockets in the network namespace
 * of the laptop or of the internet. A server is bound first, and an application socket of the same
 * address family then sends to its local address. The route functions exchange a message over such
 * a pair and have interfaceOf name the source that the server saw. Timeouts on the sockets turn a
 * lost packet into a failure instead of a hang.
 */
#include "e2e/lab/socket.h"

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sched.h>

#include "e2e/lab/lab.h"
#include "platform/network/socket_address.h"
#include "support/waiting.h"

namespace tavoro::test {
namespace {

using platform::checkSystemCall;
using platform::FileDescriptor;
using platform::NWEndpoint;
using platform::setSocketOption;
using platform::SocketAddress;

// A UDP datagram is shorter than this, as its length field has 16 bits, so none is cut short.
constexpr std::size_t largestMessage = 65536;

FileDescriptor openNamespace(const char* path) {
  return FileDescriptor(checkSystemCall(::open(path, O_RDONLY | O_CLOEXEC), path));
}

/// A socket stays in the namespace that its thread was in when it was made.
FileDescriptor openSocket(int family, int type, Host host) {
  // A namespace belongs to a thread, hence thread-self. The descriptor is the way back after
  // setns.
  const FileDescriptor laptop = openNamespace("/proc/thread-self/ns/net");
  if (host == Host::internet)
    checkSystemCall(::setns(openNamespace("/run/lab/internet").get(), CLONE_NEWNET), "setns");
  // The result is checked only once the thread is back on the laptop, or a failure would leave
  // later sockets on the wrong host.
  const int socket = ::socket(family, type | SOCK_CLOEXEC, 0);
  if (host == Host::internet) checkSystemCall(::setns(laptop.get(), CLONE_NEWNET), "setns");
  return FileDescriptor(checkSystemCall(socket, "socket"));
}

// getsockname and getpeername share a signature, so either can be the query. It reads the room
// from `size` and writes the length back there.
NWEndpoint endpointBy(decltype(::getsockname) query, int socket) {
  SocketAddress address;
  checkSystemCall(query(socket, &address.generic, &address.size), "asking for a socket's address");
  return address.endpoint();
}

}  // namespace

Socket::Socket(FileDescriptor descriptor) : descriptor_(std::move(descriptor)) {
  // The count of `patience` is used as whole seconds. On Linux the receive timeout also bounds
  // accept, and the send timeout bounds connect.
  for (const int option : {SO_RCVTIMEO, SO_SNDTIMEO})
    setSocketOption(descriptor_.get(), SOL_SOCKET, option, timeval{.tv_sec = patience.count()});
}

Socket::Socket(int type, const NWEndpoint& like, Host host)
    : Socket(openSocket(SocketAddress(like).family(), type, host)) {}

Socket Socket::server(int type, const std::string& address, std::uint16_t port, Host host) {
  const NWEndpoint local = NWEndpoint::parse(address, port).value();
  Socket socket(type, local, host);
  socket.bind(local);
  if (type == SOCK_STREAM) checkSystemCall(::listen(socket.descriptor(), SOMAXCONN), "listen");
  return socket;
}

NWEndpoint Socket::local() const {
  return endpointBy(::getsockname, descriptor());
}

NWEndpoint Socket::peer() const {
  return endpointBy(::getpeername, descriptor());
}

void Socket::bind(const NWEndpoint& local) const {
  const SocketAddress address(local);
  // A chosen port may still have old connections in TIME_WAIT, which would make the bind fail
  // without this. Port 0 lets the system pick, and leaves the option off.
  setSocketOption(descriptor(), SOL_SOCKET, SO_REUSEADDR, int{local.port != 0});
  checkSystemCall(::bind(descriptor(), &address.generic, address.size), "bind");
}

Result<> Socket::connect(const NWEndpoint& to) const {
  const SocketAddress address(to);
  // A refusal or a timeout is returned, not thrown, so that a test can expect a connection to
  // fail.
  if (TEMP_FAILURE_RETRY(::connect(descriptor(), &address.generic, address.size)) < 0)
    return failure(Error::posix(errno, "connect"));
  return {};
}

Socket Socket::accept() const {
  const int accepted = TEMP_FAILURE_RETRY(::accept4(descriptor(), nullptr, nullptr, SOCK_CLOEXEC));
  return Socket(FileDescriptor(checkSystemCall(accepted, "accept")));
}

void Socket::send(std::string_view text) const {
  // A stream may take only part of the text at a time, so the rest is sent again from where it
  // stopped. An empty text sends nothing.
  while (!text.empty()) {
    text.remove_prefix(
        checkSystemCall(TEMP_FAILURE_RETRY(::send(descriptor(), text.data(), text.size(), 0)), "send"));
  }
}

void Socket::sendTo(const NWEndpoint& to, std::string_view text) const {
  const SocketAddress address(to);
  checkSystemCall(::sendto(descriptor(), text.data(), text.size(), 0, &address.generic, address.size),
                  "sendto");
}

void Socket::finishSending() const {
  checkSystemCall(::shutdown(descriptor(), SHUT_WR), "shutdown");
}

Result<std::string> Socket::receive() const {
  std::string text(largestMessage, '\0');
  const ssize_t size = TEMP_FAILURE_RETRY(::recv(descriptor(), text.data(), text.size(), 0));
  if (size < 0) return failure(Error::posix(errno, "recv"));
  // Cuts the buffer to the bytes received; a size of 0, the end of the stream, leaves it empty.
  return text.erase(size);
}

Result<std::string> Socket::receiveAll() const {
  for (std::string all;;) {
    Result<std::string> part = receive();
    // An error drops what was read before it, so a caller gets the whole rest or none of it.
    if (!part) return part;
    if (part->empty()) return all;
    all += *part;
  }
}

bool Socket::isReset() const {
  const Result<std::string> rest = receiveAll();
  // A clean end or a timeout is no reset. Bytes that arrive ahead of the reset are read and
  // dropped.
  return !rest && rest.error().isPosix(ECONNRESET);
}

bool Socket::isReadable() const {
  pollfd watched{.fd = descriptor(), .events = POLLIN};
  // A timeout of 0 makes poll answer at once. It also counts a hang-up or an error, on which a
  // receive would not wait either.
  return ::poll(&watched, 1, 0) > 0;
}

Socket::Message Socket::receiveFrom() const {
  std::string text(largestMessage, '\0');
  SocketAddress sender;
  const ssize_t size = TEMP_FAILURE_RETRY(
      ::recvfrom(descriptor(), text.data(), text.size(), 0, &sender.generic, &sender.size));
  return {text.erase(checkSystemCall(size, "recvfrom")), sender.endpoint()};
}

void Socket::reset() {
  // Lingering for 0 seconds makes the close of a TCP socket send a reset in place of an orderly
  // end.
  setSocketOption(descriptor(), SOL_SOCKET, SO_LINGER, linger{.l_onoff = 1, .l_linger = 0});
  close();
}

Connection Connection::to(const std::string& address, std::uint16_t port) {
  const Socket listener = Socket::server(SOCK_STREAM, address, port);
  Socket application(SOCK_STREAM, listener.local());
  // Connecting needs only the listener's queue, not the accept, so one thread can do both in turn.
  valueOrThrow(application.connect(listener.local()));
  return {std::move(application), listener.accept()};
}

bool Connection::works() const {
  application.send("?");
  server.send("!");
  return server.receive() == "?" && application.receive() == "!";
}

std::string routeOfTCP(const std::string& address, std::uint16_t port) {
  const Connection connection = Connection::to(address, port);
  EXPECT_TRUE(connection.works());
  return interfaceOf(connection.server.peer());
}

std::string routeOfUDP(const std::string& address, std::uint16_t port) {
  const Socket server = Socket::server(SOCK_DGRAM, address, port);
  return routeOfDatagram(Socket(SOCK_DGRAM, server.local()), server);
}

std::string routeOfDatagram(const Socket& application, const Socket& server) {
  // The answer goes to the source that the server saw, which need not be the application's own
  // address. The application must still see it come from the server's address.
  application.sendTo(server.local(), "?");
  const Socket::Message question = server.receiveFrom();
  server.sendTo(question.sender, question.text + "!");
  const Socket::Message answer = application.receiveFrom();
  EXPECT_EQ(answer.text, "?!");
  EXPECT_EQ(answer.sender, server.local());
  return interfaceOf(question.sender);
}

std::string routeOfDownload(std::vector<std::string> command, const std::string& address) {
  const Socket listener = Socket::server(SOCK_STREAM, address);
  // Clears the proxy settings, so that the command connects to the listener itself. The server
  // puts the interface's name in the body, so what the command prints is the route it took.
  command.insert(command.begin(), {"env", "no_proxy=*", "http_proxy="});
  command.push_back("http://" + listener.local().description() + "/");
  Process program(std::move(command));
  const Socket server = listener.accept();
  valueOrThrow(server.receive());
  server.send("HTTP/1.0 200 OK\r\n\r\n" + interfaceOf(server.peer()));
  // The response gives no length, so the end of the stream is what ends the body.
  server.finishSending();
  EXPECT_EQ(program.wait(), 0) << program.errors();
  return program.output();
}

}  // namespace tavoro::test
