// connecting_peer SOCKET [FROM TO]
//
// A small program for tests to sign in various ways. It renames FROM to TO, sends one request, and exits with
// 0 if that is answered, or 1 if it is not.

#include <cstdio>
#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>

int main(int argc, char** argv) {
  if (argc == 4 && std::rename(argv[2], argv[3]) != 0) return 2;
  sockaddr_un address{.sun_family = AF_UNIX};
  std::strncpy(address.sun_path, argv[1], sizeof address.sun_path - 1);
  const int service = ::socket(AF_UNIX, SOCK_STREAM, 0);
  if (::connect(service, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return 2;

  constexpr char emptySelector[] = {0, 0, 0, 5, 3, 0, 0, 0, 0};
  ::send(service, emptySelector, sizeof emptySelector, MSG_NOSIGNAL);
  char reply = 0;
  return ::recv(service, &reply, 1, 0) == 1 ? 0 : 1;
}
