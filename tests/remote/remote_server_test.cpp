// The remote's HTTP server for real: civetweb on the loopback address,
// spoken to over sockets. Only 127.0.0.1 is ever a target.
#include "remote/http_server.h"

#if defined(_WIN32)
#include <winsock2.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/fake_remote_board.h"

namespace sb {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// The few socket calls the tests make, on Winsock or POSIX.
#if defined(_WIN32)
using Socket = SOCKET;
const Socket kNoSocket = INVALID_SOCKET;
const int kRefused = WSAECONNREFUSED;
int last_socket_error() { return ::WSAGetLastError(); }
void close_socket(Socket s) { ::closesocket(s); }
int poll_sockets(WSAPOLLFD* p, int wait_ms) { return ::WSAPoll(p, 1, wait_ms); }
using PollFd = WSAPOLLFD;
constexpr int kNoSignal = 0;
// The sockets of this process work once Winsock has started.
const bool winsock_started = [] {
  WSADATA data;
  return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
}();
#else
using Socket = int;
const Socket kNoSocket = -1;
const int kRefused = ECONNREFUSED;
int last_socket_error() { return errno; }
void close_socket(Socket s) { ::close(s); }
int poll_sockets(pollfd* p, int wait_ms) { return ::poll(p, 1, wait_ms); }
using PollFd = pollfd;
constexpr int kNoSignal = MSG_NOSIGNAL;
#endif

sockaddr_in loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

// A connection to the loopback port, or kNoSocket and the error in *error.
Socket connect_to(int port, int* error = nullptr) {
  Socket fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address = loopback(port);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    if (error) *error = last_socket_error();
    close_socket(fd);
    return kNoSocket;
  }
  return fd;
}

// What arrives on `fd` until the server closes it, `until` shows up, or
// `wait` passes without a byte.
std::string receive(Socket fd, std::chrono::milliseconds wait, const std::string& until = {}) {
  std::string got;
  char buffer[4096];
  for (;;) {
    PollFd p{fd, POLLIN, 0};
    if (poll_sockets(&p, static_cast<int>(wait.count())) <= 0) break;
    auto n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    got.append(buffer, static_cast<std::size_t>(n));
    if (!until.empty() && got.find(until) != std::string::npos) break;
  }
  return got;
}

bool send_text(Socket fd, const std::string& text) {
  return ::send(fd, text.data(), static_cast<int>(text.size()), kNoSignal) ==
         static_cast<int>(text.size());
}

// Has the server closed `fd`? Asked without waiting.
bool closed_by_server(Socket fd) {
  PollFd p{fd, POLLIN, 0};
  char byte;
  return poll_sockets(&p, 0) > 0 && ::recv(fd, &byte, 1, 0) == 0;
}

class RemoteServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(PairingSecret::make(random_, &secret_).ok());
    api_.set_secret(secret_);
    board_.watch(&api_);
    options_.addresses = {"127.0.0.1"};
    options_.port = 0;
    Status started = server_->start(options_);
    ASSERT_TRUE(started.ok()) << started.message();
    port_ = server_->port();
    ASSERT_GT(port_, 0);
  }
  void TearDown() override {
    server_->stop();
    board_.watch(nullptr);
  }

  std::string head(const std::string& method, const std::string& path,
                   const std::string& extra = {}) {
    return method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port_) +
           "\r\nAuthorization: Bearer " + secret_.text() + "\r\n" + extra;
  }
  // One request on a new connection; the whole answer.
  std::string exchange(const std::string& text) {
    Socket fd = connect_to(port_);
    EXPECT_NE(fd, kNoSocket);
    if (fd == kNoSocket) return {};
    EXPECT_TRUE(send_text(fd, text));
    std::string answer = receive(fd, 30s);
    close_socket(fd);
    return answer;
  }

  FakeRandom random_;
  PairingSecret secret_;
  FakeRemoteBoard board_;
  RemoteApi api_{board_, "<!doctype html><title>遥控</title>"};
  std::unique_ptr<RemoteHttpServer> server_ = RemoteHttpServer::make(api_);
  RemoteServerOptions options_;
  int port_ = 0;
};

TEST_F(RemoteServerTest, AnswersTheInterfaceAndRefusesTheRest) {
  EXPECT_THAT(exchange(head("GET", "/api/volume") + "\r\n"),
              ::testing::AllOf(StartsWith("HTTP/1.1 200"), HasSubstr("Content-Length: 24\r\n"),
                               HasSubstr("\r\n\r\n{\"slider\":50,\"volume\":1}")));
  EXPECT_THAT(exchange(head("POST", "/api/play/1") + "Content-Length: 0\r\n\r\n"),
              StartsWith("HTTP/1.1 204"));
  EXPECT_EQ(board_.played(), std::vector<int>{1});
  EXPECT_THAT(exchange(head("PUT", "/api/volume") + "Content-Length: 12\r\n\r\n{\"slider\":9}"),
              HasSubstr("{\"slider\":9,"));
  EXPECT_EQ(board_.slider_position(), 9);
  EXPECT_THAT(exchange("GET / HTTP/1.1\r\nHost: localhost:" + std::to_string(port_) + "\r\n\r\n"),
              ::testing::AllOf(StartsWith("HTTP/1.1 200"), HasSubstr("<title>遥控</title>")));

  EXPECT_THAT(
      exchange("GET /api/volume HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port_) + "\r\n\r\n"),
      StartsWith("HTTP/1.1 401"));
  // civetweb serves no file and no folder of its own: every path is ours.
  for (const char* path :
       {"/etc/passwd", "/../../../../etc/passwd", "/%2e%2e/%2e%2e/etc/passwd", "/CMakeCache.txt",
        "/remote_server_test", "/cgi-bin/x.cgi", "/x.shtml"}) {
    EXPECT_THAT(exchange(head("GET", path) + "\r\n"), StartsWith("HTTP/1.1 404")) << path;
  }
  EXPECT_THAT(exchange(head("OPTIONS", "/api/volume") +
                       "Origin: http://evil.example\r\nAccess-Control-Request-Method: PUT\r\n\r\n"),
              ::testing::AllOf(StartsWith("HTTP/1.1 403"),
                               ::testing::Not(HasSubstr("Access-Control-Allow"))));

  // A WebSocket upgrade, from a foreign page or not: never switched, and never
  // handed to the interface's handler. Debian's Linux civetweb takes
  // WebSockets and finds no handler for them (404); the Windows build has no
  // WebSocket code at all and closes the connection without an answer.
#if defined(_WIN32)
  const auto refused = ::testing::IsEmpty();
#else
  const auto refused = ::testing::AllOf(::testing::Not(HasSubstr("101")), HasSubstr("404"));
#endif
  for (const char* origin : {"http://evil.example", "http://127.0.0.1"}) {
    EXPECT_THAT(exchange(head("GET", "/api/events") + "Origin: " + origin +
                         "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                         "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                         "Sec-WebSocket-Version: 13\r\n\r\n"),
                refused)
        << origin;
  }

  // 10 MB announced: refused before a byte of it is read.
  Socket fd = connect_to(port_);
  ASSERT_NE(fd, kNoSocket);
  ASSERT_TRUE(send_text(fd, head("PUT", "/api/volume") + "Content-Length: 10485760\r\n\r\n"));
  EXPECT_THAT(receive(fd, 30s), StartsWith("HTTP/1.1 413"));
  close_socket(fd);
  // 10 MB sent without a length (chunked): refused after the bound.
  fd = connect_to(port_);
  ASSERT_NE(fd, kNoSocket);
  ASSERT_TRUE(send_text(fd, head("PUT", "/api/volume") + "Transfer-Encoding: chunked\r\n\r\n"));
  const std::string chunk = "100000\r\n" + std::string(0x100000, 'x') + "\r\n";
  for (int i = 0; i < 10 && send_text(fd, chunk); ++i) {}
  EXPECT_THAT(receive(fd, 30s), StartsWith("HTTP/1.1 413"));
  close_socket(fd);
  EXPECT_EQ(board_.slider_position(), 9);
}

TEST_F(RemoteServerTest, TheStreamFollowsTheBoardAndEndsWithANewSecret) {
  Socket fd = connect_to(port_);
  ASSERT_NE(fd, kNoSocket);
  ASSERT_TRUE(send_text(fd, head("GET", "/api/events") + "\r\n"));
  std::string first = receive(fd, 30s, "}\n\n");
  EXPECT_THAT(first, ::testing::AllOf(StartsWith("HTTP/1.1 200"),
                                      HasSubstr("Content-Type: text/event-stream"),
                                      HasSubstr("event: state\ndata: {\"slider\":50,")));
  board_.set_slider_position(35);  // as the window's slider would
  EXPECT_THAT(receive(fd, 30s, "}\n\n"), HasSubstr("data: {\"slider\":35,\"volume\":0.7}"));

  PairingSecret renewed;
  ASSERT_TRUE(PairingSecret::make(random_, &renewed).ok());
  api_.set_secret(renewed);
  EXPECT_THAT(receive(fd, 30s), HasSubstr("event: unpaired"));  // and then closed
  EXPECT_TRUE(closed_by_server(fd));
  close_socket(fd);
  EXPECT_THAT(exchange(head("GET", "/api/events") + "\r\n"), StartsWith("HTTP/1.1 401"));
}

TEST_F(RemoteServerTest, TwoHundredSilentConnectionsDoNotKeepARealRequestOut) {
  std::vector<Socket> silent;
  for (int i = 0; i < 200; ++i) {
    Socket fd = connect_to(port_);
    ASSERT_NE(fd, kNoSocket) << i;
    silent.push_back(fd);
  }
  const auto start = std::chrono::steady_clock::now();
  std::string answer = exchange(head("GET", "/api/volume") + "\r\n");
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_THAT(answer, StartsWith("HTTP/1.1 200"));
  std::printf(
      "a request behind 200 silent connections was answered after %lld ms\n",
      static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
  // The silent ones were let go by the server, not kept.
  for (Socket fd : silent) {
    receive(fd, 30s);
    EXPECT_TRUE(closed_by_server(fd));
    close_socket(fd);
  }
}

TEST_F(RemoteServerTest, StoppingEndsTheStreamsAndClosesThePort) {
  Socket stream = connect_to(port_);
  ASSERT_NE(stream, kNoSocket);
  ASSERT_TRUE(send_text(stream, head("GET", "/api/events") + "\r\n"));
  EXPECT_THAT(receive(stream, 30s, "}\n\n"), HasSubstr("event: state"));
  Socket idle = connect_to(port_);
  ASSERT_NE(idle, kNoSocket);

  const int port = port_;
  server_->stop();
  EXPECT_EQ(server_->port(), 0);
  EXPECT_THAT(receive(stream, 30s), HasSubstr("event: closing"));
  int error = 0;
  EXPECT_EQ(connect_to(port, &error), kNoSocket);
  EXPECT_EQ(error, kRefused);
  close_socket(stream);
  close_socket(idle);

  // Started again on the same port.
  options_.port = port;
  ASSERT_TRUE(server_->start(options_).ok());
  port_ = server_->port();
  EXPECT_EQ(port_, port);
  EXPECT_THAT(exchange(head("GET", "/api/volume") + "\r\n"), StartsWith("HTTP/1.1 200"));
}

TEST_F(RemoteServerTest, APortInUseIsAFailureThatSaysWhere) {
  RemoteApi other_api(board_, "");
  std::unique_ptr<RemoteHttpServer> other = RemoteHttpServer::make(other_api);
  RemoteServerOptions same = options_;
  same.port = port_;
  Status status = other->start(same);
  EXPECT_FALSE(status.ok());
  EXPECT_THAT(status.message(), HasSubstr("127.0.0.1:" + std::to_string(port_)));
  EXPECT_NE(status.code, 0);  // the system's error, for its own words
  EXPECT_EQ(other->port(), 0);

  // Nor can another program take the port from under it by asking to share
  // it (on Windows SO_REUSEADDR would, but for the server's exclusive use).
  Socket thief = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_NE(thief, kNoSocket);
  const int on = 1;
  ::setsockopt(thief, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&on), sizeof on);
  sockaddr_in address = loopback(port_);
  EXPECT_NE(::bind(thief, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  close_socket(thief);
  EXPECT_THAT(exchange(head("GET", "/api/volume") + "\r\n"), StartsWith("HTTP/1.1 200"));
}

}  // namespace
}  // namespace sb
