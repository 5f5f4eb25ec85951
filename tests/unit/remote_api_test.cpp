// The remote's request handling over a fake board: each request's status and
// what it did to the board, for good requests and for every way in that
// must stay shut.
#include "remote/remote_api.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

#include "tests/support/fake_remote_board.h"

namespace sb {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;

constexpr int kPort = 48290;
constexpr const char* kPage = "<!doctype html><p>遥控</p>";

class RemoteApiTest : public ::testing::Test {
 protected:
  RemoteApiTest() {
    EXPECT_TRUE(PairingSecret::make(random_, &secret_).ok());
    api_.set_secret(secret_);
    api_.set_listening({"127.0.0.1", "192.168.1.5"}, kPort);
  }

  RemoteRequest request(std::string method, std::string path, std::string body = {}) {
    RemoteRequest r;
    r.method = std::move(method);
    r.path = std::move(path);
    r.client = "192.168.1.20";
    r.host = "192.168.1.5:48290";
    r.authorization = "Bearer " + secret_.text();
    r.content_length = static_cast<long long>(body.size());
    r.body = std::move(body);
    return r;
  }
  // Each request a second after the last, so the rate bound stays out of the way.
  RemoteResponse send(const RemoteRequest& r) {
    now_ += 1s;
    return api_.handle(r, now_);
  }

  FakeRandom random_;
  PairingSecret secret_;
  FakeRemoteBoard board_;
  RemoteApi api_{board_, kPage};
  RemoteApi::Clock::time_point now_{};
};

TEST_F(RemoteApiTest, EachRequestGivesItsStatusAndOnlyItsEffect) {
  struct Case {
    const char* what;
    RemoteRequest request;
    int status;
    std::vector<int> played;
    int stops;
    int slider;
  };
  auto with = [](RemoteRequest r, auto change) {
    change(r);
    return r;
  };
  auto no_secret = [](RemoteRequest& r) { r.authorization.clear(); };
  const std::string ten_megabytes(10 * 1024 * 1024, 'x');
  const Case cases[] = {
      {"play 按钮1", request("POST", "/api/play/1"), 204, {1}, 0, 50},
      {"play 按钮90", request("POST", "/api/play/90"), 204, {90}, 0, 50},
      {"stop", request("POST", "/api/stop"), 204, {}, 1, 50},
      {"read the volume", request("GET", "/api/volume"), 200, {}, 0, 50},
      {"set the volume", request("PUT", "/api/volume", R"({ "slider" : 80 })"), 200, {}, 0, 80},
      {"the list", request("GET", "/api/buttons"), 200, {}, 0, 50},
      {"the page needs no secret", with(request("GET", "/"), no_secret), 200, {}, 0, 50},
      {"scheme in any case",
       with(request("POST", "/api/play/2"),
            [&](RemoteRequest& r) { r.authorization = "bearer " + secret_.text(); }),
       204,
       {2},
       0,
       50},
      {"loopback by name",
       with(request("POST", "/api/stop"), [](RemoteRequest& r) { r.host = "localhost:48290"; }),
       204,
       {},
       1,
       50},
      {"the page's own origin",
       with(request("POST", "/api/play/3"),
            [](RemoteRequest& r) { r.origin = "http://192.168.1.5:48290"; }),
       204,
       {3},
       0,
       50},
      // No secret, a wrong one, another scheme: nothing happens.
      {"no secret", with(request("POST", "/api/play/1"), no_secret), 401, {}, 0, 50},
      {"no secret, stop", with(request("POST", "/api/stop"), no_secret), 401, {}, 0, 50},
      {"no secret, volume",
       with(request("PUT", "/api/volume", R"({"slider":0})"), no_secret),
       401,
       {},
       0,
       50},
      {"no secret, list", with(request("GET", "/api/buttons"), no_secret), 401, {}, 0, 50},
      {"no secret, stream", with(request("GET", "/api/events"), no_secret), 401, {}, 0, 50},
      {"wrong secret",
       with(request("POST", "/api/play/1"), [&](RemoteRequest& r) { r.authorization.back() ^= 1; }),
       401,
       {},
       0,
       50},
      {"secret with more after it",
       with(request("POST", "/api/play/1"), [&](RemoteRequest& r) { r.authorization += "x"; }),
       401,
       {},
       0,
       50},
      {"secret as Basic",
       with(request("POST", "/api/play/1"),
            [&](RemoteRequest& r) { r.authorization = "Basic " + secret_.text(); }),
       401,
       {},
       0,
       50},
      {"empty bearer",
       with(request("POST", "/api/play/1"), [](RemoteRequest& r) { r.authorization = "Bearer "; }),
       401,
       {},
       0,
       50},
      // Paths outside the interface, with the secret: never a file, never a command.
      {"a file by ..", request("GET", "/../../etc/passwd"), 404, {}, 0, 50},
      {"a file by .. below api", request("GET", "/api/../../etc/passwd"), 404, {}, 0, 50},
      {"a file by encoded ..", request("GET", "/%2e%2e/%2e%2e/etc/passwd"), 404, {}, 0, 50},
      {"a file of the program", request("GET", "/配置.ini"), 404, {}, 0, 50},
      {"index.html", request("GET", "/index.html"), 404, {}, 0, 50},
      {"the output device", request("PUT", "/api/device", R"({"device":2})"), 404, {}, 0, 50},
      {"a command", request("POST", "/api/run?cmd=rm"), 404, {}, 0, 50},
      {"a trailing slash", request("GET", "/api/buttons/"), 404, {}, 0, 50},
      {"another case", request("GET", "/API/buttons"), 404, {}, 0, 50},
      {"play 0", request("POST", "/api/play/0"), 404, {}, 0, 50},
      {"play 01", request("POST", "/api/play/01"), 404, {}, 0, 50},
      {"play a button with no clip", request("POST", "/api/play/41"), 404, {}, 0, 50},
      {"play 91", request("POST", "/api/play/91"), 404, {}, 0, 50},
      {"play 1000", request("POST", "/api/play/1000"), 404, {}, 0, 50},
      {"play -1", request("POST", "/api/play/-1"), 404, {}, 0, 50},
      {"play 1 and more", request("POST", "/api/play/1/../../x"), 404, {}, 0, 50},
      {"play nothing", request("POST", "/api/play/"), 404, {}, 0, 50},
      // Methods a path does not take.
      {"play by GET", request("GET", "/api/play/1"), 405, {}, 0, 50},
      {"stop by GET", request("GET", "/api/stop"), 405, {}, 0, 50},
      {"volume by POST", request("POST", "/api/volume", R"({"slider":10})"), 405, {}, 0, 50},
      {"CORS preflight", request("OPTIONS", "/api/volume"), 405, {}, 0, 50},
      {"the page by DELETE", request("DELETE", "/"), 405, {}, 0, 50},
      // Volumes that are no slider position.
      {"volume over 100", request("PUT", "/api/volume", R"({"slider":101})"), 400, {}, 0, 50},
      {"volume under 0", request("PUT", "/api/volume", R"({"slider":-1})"), 400, {}, 0, 50},
      {"volume as a fraction", request("PUT", "/api/volume", R"({"slider":50.5})"), 400, {}, 0, 50},
      {"volume bare", request("PUT", "/api/volume", "80"), 400, {}, 0, 50},
      {"volume with more", request("PUT", "/api/volume", R"({"slider":8,"x":1})"), 400, {}, 0, 50},
      {"volume empty", request("PUT", "/api/volume"), 400, {}, 0, 50},
      // Bodies too long: told by the length before reading, or read.
      {"10 MB told",
       with(request("PUT", "/api/volume"),
            [](RemoteRequest& r) { r.content_length = 10 * 1024 * 1024; }),
       413,
       {},
       0,
       50},
      {"10 MB read", request("PUT", "/api/volume", ten_megabytes), 413, {}, 0, 50},
      {"10 MB without the secret",
       with(request("POST", "/api/play/1", ten_megabytes), no_secret),
       413,
       {},
       0,
       50},
      // Hosts and origins of other pages (a DNS-rebinding page names its own host).
      {"a foreign host",
       with(request("POST", "/api/play/1"),
            [](RemoteRequest& r) { r.host = "evil.example:48290"; }),
       421,
       {},
       0,
       50},
      {"another port",
       with(request("POST", "/api/play/1"), [](RemoteRequest& r) { r.host = "192.168.1.5:80"; }),
       421,
       {},
       0,
       50},
      {"no host",
       with(request("POST", "/api/play/1"), [](RemoteRequest& r) { r.host.clear(); }),
       421,
       {},
       0,
       50},
      {"a foreign origin",
       with(request("POST", "/api/play/1"),
            [](RemoteRequest& r) { r.origin = "http://evil.example"; }),
       403,
       {},
       0,
       50},
      {"the null origin",
       with(request("POST", "/api/play/1"), [](RemoteRequest& r) { r.origin = "null"; }),
       403,
       {},
       0,
       50},
      {"a foreign origin on the stream upgrade",
       with(request("GET", "/api/events"),
            [](RemoteRequest& r) {
              r.origin = "http://evil.example";
              r.upgrade = "websocket";
            }),
       403,
       {},
       0,
       50},
      {"a WebSocket upgrade from the page",
       with(request("GET", "/api/events"),
            [](RemoteRequest& r) {
              r.origin = "http://192.168.1.5:48290";
              r.upgrade = "websocket";
            }),
       400,
       {},
       0,
       50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeRemoteBoard board;
    RemoteApi api(board, kPage);
    api.set_secret(secret_);
    api.set_listening({"127.0.0.1", "192.168.1.5"}, kPort);
    RemoteResponse response = api.handle(c.request, now_);
    EXPECT_EQ(response.status, c.status);
    EXPECT_EQ(board.played(), c.played);
    EXPECT_EQ(board.stops(), c.stops);
    EXPECT_EQ(board.slider_position(), c.slider);
    EXPECT_EQ(response.stream != nullptr, false);
    EXPECT_THAT(response.body, ::testing::Not(HasSubstr(secret_.text())));
  }
}

TEST_F(RemoteApiTest, AnswersCarryTheBoardsState) {
  RemoteResponse list = send(request("GET", "/api/buttons"));
  EXPECT_EQ(list.content_type, "application/json; charset=utf-8");
  EXPECT_THAT(list.body, HasSubstr(R"({"pages":["主播常用","主持常用","更多音效"],"buttons":[)"));
  EXPECT_THAT(list.body, HasSubstr(R"({"n":1,"page":1,"caption":"按钮1\"F5\""})"));
  EXPECT_THAT(list.body, HasSubstr(R"({"n":90,"page":3,"caption":"按钮90"})"));
  EXPECT_THAT(list.body, ::testing::Not(HasSubstr(R"("n":41,)")));

  EXPECT_EQ(send(request("PUT", "/api/volume", R"({"slider":75})")).body,
            R"({"slider":75,"volume":1.5})");
  EXPECT_EQ(send(request("GET", "/api/volume")).body, R"({"slider":75,"volume":1.5})");
  EXPECT_EQ(send(request("PUT", "/api/volume", R"({"slider":0})")).body,
            R"({"slider":0,"volume":0})");

  RemoteRequest page_request = request("GET", "/");
  page_request.authorization.clear();
  RemoteResponse page = send(page_request);
  EXPECT_EQ(page.body, kPage);
  EXPECT_EQ(page.content_type, "text/html; charset=utf-8");
  EXPECT_THAT(page.headers, ::testing::Contains(std::pair<std::string, std::string>(
                                "Referrer-Policy", "no-referrer")));
}

TEST_F(RemoteApiTest, ANewSecretRefusesTheOldOneAndEndsEveryStream) {
  RemoteResponse opened = send(request("GET", "/api/events"));
  ASSERT_EQ(opened.status, 200);
  ASSERT_NE(opened.stream, nullptr);
  EXPECT_EQ(opened.content_type, "text/event-stream; charset=utf-8");
  EXPECT_EQ(opened.stream->next(10ms).text, "event: state\ndata: {\"slider\":50,\"volume\":1}\n\n");

  RemoteRequest old_request = request("POST", "/api/play/1");
  PairingSecret renewed;
  ASSERT_TRUE(PairingSecret::make(random_, &renewed).ok());
  ASSERT_FALSE(renewed.matches(secret_.text()));
  api_.set_secret(renewed);

  RemoteStream::Event last = opened.stream->next(10s);  // at once, not after 10 s
  EXPECT_EQ(last.text, "event: unpaired\ndata: {}\n\n");
  EXPECT_TRUE(last.last);
  EXPECT_EQ(send(old_request).status, 401);
  EXPECT_EQ(send(request("GET", "/api/events")).status, 401);
  EXPECT_TRUE(board_.played().empty());
  secret_ = renewed;
  EXPECT_EQ(send(request("POST", "/api/play/1")).status, 204);
}

TEST_F(RemoteApiTest, TheStreamSendsEveryChangeAndAHeartbeatInBetween) {
  board_.watch(&api_);
  RemoteResponse opened = send(request("GET", "/api/events"));
  ASSERT_NE(opened.stream, nullptr);
  EXPECT_FALSE(opened.stream->next(10ms).last);  // the state at once
  EXPECT_EQ(opened.stream->next(10ms).text, ": \n\n");

  // The window's slider moves while the stream waits.
  std::thread window([&] {
    std::this_thread::sleep_for(20ms);
    board_.set_slider_position(20);
  });
  EXPECT_EQ(opened.stream->next(10s).text,
            "event: state\ndata: {\"slider\":20,\"volume\":0.4}\n\n");
  window.join();

  // A change through the remote reaches the stream too.
  EXPECT_EQ(send(request("PUT", "/api/volume", R"({"slider":100})")).status, 200);
  EXPECT_EQ(opened.stream->next(10s).text, "event: state\ndata: {\"slider\":100,\"volume\":2}\n\n");
  board_.watch(nullptr);
}

TEST_F(RemoteApiTest, TurningOffEndsTheStreamsAndOpensNoNewOne) {
  RemoteResponse opened = send(request("GET", "/api/events"));
  ASSERT_NE(opened.stream, nullptr);
  EXPECT_FALSE(opened.stream->next(10ms).last);
  api_.close_streams();
  RemoteStream::Event last = opened.stream->next(10s);
  EXPECT_EQ(last.text, "event: closing\ndata: {}\n\n");
  EXPECT_TRUE(last.last);
  EXPECT_EQ(send(request("GET", "/api/events")).status, 503);
  opened.stream.reset();
  EXPECT_EQ(api_.open_stream_count(), 0u);
  api_.open_streams_again();
  EXPECT_EQ(send(request("GET", "/api/events")).status, 200);
}

TEST_F(RemoteApiTest, ANewStreamBeyondTheBoundEndsTheOldest) {
  std::vector<std::unique_ptr<RemoteStream>> streams;
  for (std::size_t i = 0; i < kMaxStreams; ++i) {
    streams.push_back(std::move(send(request("GET", "/api/events")).stream));
    ASSERT_NE(streams.back(), nullptr);
    EXPECT_FALSE(streams.back()->next(10ms).last);
  }
  RemoteResponse newest = send(request("GET", "/api/events"));
  ASSERT_NE(newest.stream, nullptr);
  EXPECT_EQ(api_.open_stream_count(), kMaxStreams);
  RemoteStream::Event oldest = streams.front()->next(10s);
  EXPECT_EQ(oldest.text, "event: replaced\ndata: {}\n\n");
  EXPECT_TRUE(oldest.last);
  EXPECT_EQ(streams.back()->next(10ms).text, ": \n\n");
}

TEST_F(RemoteApiTest, OneClientsFloodIsBoundedAndOthersAreStillServed) {
  int served = 0, refused = 0;
  const RemoteApi::Clock::time_point start = now_;
  // 1,000 requests within one second from one client.
  for (int i = 0; i < 1000; ++i) {
    RemoteResponse response = api_.handle(request("POST", "/api/play/1"), start + i * 1ms);
    if (response.status == 204) {
      ++served;
    } else {
      EXPECT_EQ(response.status, 429);
      EXPECT_THAT(response.headers,
                  ::testing::Contains(std::pair<std::string, std::string>("Retry-After", "1")));
      ++refused;
    }
  }
  EXPECT_GE(served, static_cast<int>(kRateBurst));
  EXPECT_LE(served, static_cast<int>(kRateBurst + kRatePerSecond) + 1);
  EXPECT_EQ(static_cast<int>(board_.played().size()), served);
  // Wrong secrets are bounded the same way: guessing is no faster.
  RemoteRequest guess = request("POST", "/api/play/1");
  guess.authorization = "Bearer AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA";
  EXPECT_EQ(api_.handle(guess, start + 999ms).status, 429);
  // Another client at the same moment.
  RemoteRequest phone = request("POST", "/api/stop");
  phone.client = "192.168.1.21";
  EXPECT_EQ(api_.handle(phone, start + 999ms).status, 204);
  // The flooding client, after resting.
  EXPECT_EQ(api_.handle(request("POST", "/api/stop"), start + 10s).status, 204);
}

TEST(RemoteApiListening, EveryRequestIsRefusedUntilTheAddressesAreKnown) {
  FakeRemoteBoard board;
  FakeRandom random;
  RemoteApi api(board, kPage);
  PairingSecret secret;
  ASSERT_TRUE(PairingSecret::make(random, &secret).ok());
  api.set_secret(secret);
  RemoteRequest r;
  r.method = "GET";
  r.path = "/";
  r.client = "127.0.0.1";
  r.host = "127.0.0.1:48290";
  EXPECT_EQ(api.handle(r, {}).status, 421);
  api.set_listening({"127.0.0.1"}, 48290);
  EXPECT_EQ(api.handle(r, {}).status, 200);
}

}  // namespace
}  // namespace sb
