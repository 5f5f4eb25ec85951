// The remote's HTTP server for real: civetweb on the loopback address,
// spoken to over sockets. Only 127.0.0.1 is ever a target.
#include "remote/http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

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

int connect_to(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// What arrives on `fd` until the server closes it, `until` shows up, or
// `wait` passes without a byte.
std::string receive(int fd, std::chrono::milliseconds wait, const std::string& until = {}) {
  std::string got;
  char buffer[4096];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(wait.count())) <= 0) break;
    ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    got.append(buffer, static_cast<std::size_t>(n));
    if (!until.empty() && got.find(until) != std::string::npos) break;
  }
  return got;
}

bool send_text(int fd, const std::string& text) {
  return ::send(fd, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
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
    int fd = connect_to(port_);
    EXPECT_GE(fd, 0);
    if (fd < 0) return {};
    EXPECT_TRUE(send_text(fd, text));
    std::string answer = receive(fd, 30s);
    ::close(fd);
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

  // A WebSocket upgrade, from a foreign page or not: never switched (civetweb
  // refuses it before our handler, as no WebSocket handler exists).
  for (const char* origin : {"http://evil.example", "http://127.0.0.1"}) {
    EXPECT_THAT(exchange(head("GET", "/api/events") + "Origin: " + origin +
                         "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                         "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                         "Sec-WebSocket-Version: 13\r\n\r\n"),
                ::testing::AllOf(::testing::Not(HasSubstr("101")), HasSubstr("404")))
        << origin;
  }

  // 10 MB announced: refused before a byte of it is read.
  int fd = connect_to(port_);
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(send_text(fd, head("PUT", "/api/volume") + "Content-Length: 10485760\r\n\r\n"));
  EXPECT_THAT(receive(fd, 30s), StartsWith("HTTP/1.1 413"));
  ::close(fd);
  // 10 MB sent without a length (chunked): refused after the bound.
  fd = connect_to(port_);
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(send_text(fd, head("PUT", "/api/volume") + "Transfer-Encoding: chunked\r\n\r\n"));
  const std::string chunk = "100000\r\n" + std::string(0x100000, 'x') + "\r\n";
  for (int i = 0; i < 10 && send_text(fd, chunk); ++i) {}
  EXPECT_THAT(receive(fd, 30s), StartsWith("HTTP/1.1 413"));
  ::close(fd);
  EXPECT_EQ(board_.slider_position(), 9);
}

TEST_F(RemoteServerTest, TheStreamFollowsTheBoardAndEndsWithANewSecret) {
  int fd = connect_to(port_);
  ASSERT_GE(fd, 0);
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
  char byte;
  EXPECT_EQ(::recv(fd, &byte, 1, 0), 0);
  ::close(fd);
  EXPECT_THAT(exchange(head("GET", "/api/events") + "\r\n"), StartsWith("HTTP/1.1 401"));
}

TEST_F(RemoteServerTest, TwoHundredSilentConnectionsDoNotKeepARealRequestOut) {
  std::vector<int> silent;
  for (int i = 0; i < 200; ++i) {
    int fd = connect_to(port_);
    ASSERT_GE(fd, 0) << i;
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
  for (int fd : silent) {
    receive(fd, 30s);
    char byte;
    EXPECT_EQ(::recv(fd, &byte, 1, MSG_DONTWAIT), 0);
    ::close(fd);
  }
}

TEST_F(RemoteServerTest, StoppingEndsTheStreamsAndClosesThePort) {
  int stream = connect_to(port_);
  ASSERT_GE(stream, 0);
  ASSERT_TRUE(send_text(stream, head("GET", "/api/events") + "\r\n"));
  EXPECT_THAT(receive(stream, 30s, "}\n\n"), HasSubstr("event: state"));
  int idle = connect_to(port_);
  ASSERT_GE(idle, 0);

  const int port = port_;
  server_->stop();
  EXPECT_EQ(server_->port(), 0);
  EXPECT_THAT(receive(stream, 30s), HasSubstr("event: closing"));
  EXPECT_EQ(connect_to(port), -1);
  EXPECT_EQ(errno, ECONNREFUSED);
  ::close(stream);
  ::close(idle);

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
  EXPECT_EQ(other->port(), 0);
  EXPECT_THAT(exchange(head("GET", "/api/volume") + "\r\n"), StartsWith("HTTP/1.1 200"));
}

}  // namespace
}  // namespace sb
