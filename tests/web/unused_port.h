// UnusedPort: a port of 127.0.0.1 that nothing listens on, for requests that
// must be refused at once. The port is bound (so no other test takes it) but
// never listened to; it is freed when the object goes.
#ifndef RUZIDUZ_TESTS_WEB_UNUSED_PORT_H_
#define RUZIDUZ_TESTS_WEB_UNUSED_PORT_H_

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

class UnusedPort {
 public:
  UnusedPort() : socket_(socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(socket_, reinterpret_cast<sockaddr*>(&address), length);
    getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
  }
  ~UnusedPort() { close(socket_); }
  UnusedPort(const UnusedPort&) = delete;
  UnusedPort& operator=(const UnusedPort&) = delete;
  int port() const { return port_; }

 private:
  int socket_;
  int port_ = 0;
};

#endif  // RUZIDUZ_TESTS_WEB_UNUSED_PORT_H_
