// The remote's request handling over a fake board: each request's status and
// what it did to the board, for good requests and for every way in that
// must stay shut.
#include "remote/remote_api.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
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
    // What the board saw; a refused request leaves it untouched.
    std::vector<int> played = {};
    int stops = 0;
    int slider = 50;
  };
  using Change = std::function<void(RemoteRequest&)>;
  auto with = [](RemoteRequest r, const Change& change) {
    change(r);
    return r;
  };
  const Change no_secret = [](RemoteRequest& r) { r.authorization.clear(); };
  auto host = [](std::string h) { return Change([h](RemoteRequest& r) { r.host = h; }); };
  auto origin = [](std::string o) { return Change([o](RemoteRequest& r) { r.origin = o; }); };
  auto authorization = [](std::string a) {
    return Change([a](RemoteRequest& r) { r.authorization = a; });
  };
  auto upgrade_from = [](std::string o) {
    return Change([o](RemoteRequest& r) {
      r.origin = o;
      r.upgrade = "websocket";
    });
  };
  const std::string key = secret_.text();
  std::string wrong = key;
  wrong.back() = wrong.back() == 'A' ? 'B' : 'A';
  const std::string ten_megabytes(10 * 1024 * 1024, 'x');
  const RemoteRequest play1 = request("POST", "/api/play/1");
  std::vector<Case> cases = {
      {"play 按钮1", play1, 204, {1}},
      {"play 按钮90", request("POST", "/api/play/90"), 204, {90}},
      {"stop", request("POST", "/api/stop"), 204, {}, 1},
      {"read the volume", request("GET", "/api/volume"), 200},
      {"set the volume", request("PUT", "/api/volume", R"({ "slider" : 40 })"), 200, {}, 0, 40},
      {"the list", request("GET", "/api/buttons"), 200},
      {"the page needs no secret", with(request("GET", "/"), no_secret), 200},
      {"scheme in any case", with(play1, authorization("bearer " + key)), 204, {1}},
      {"loopback by name", with(play1, host("localhost:48290")), 204, {1}},
      {"the page's own origin", with(play1, origin("http://192.168.1.5:48290")), 204, {1}},
      // No secret, a wrong one, another scheme: nothing happens.
      {"no secret", with(play1, no_secret), 401},
      {"no secret, stop", with(request("POST", "/api/stop"), no_secret), 401},
      {"no secret, volume", with(request("PUT", "/api/volume", R"({"slider":0})"), no_secret), 401},
      {"no secret, list", with(request("GET", "/api/buttons"), no_secret), 401},
      {"no secret, stream", with(request("GET", "/api/events"), no_secret), 401},
      {"wrong secret", with(play1, authorization("Bearer " + wrong)), 401},
      {"secret with more after it", with(play1, authorization("Bearer " + key + "x")), 401},
      {"secret as Basic", with(play1, authorization("Basic " + key)), 401},
      {"empty bearer", with(play1, authorization("Bearer ")), 401},
      // Methods a path does not take.
      {"play by GET", request("GET", "/api/play/1"), 405},
      {"stop by GET", request("GET", "/api/stop"), 405},
      {"volume by POST", request("POST", "/api/volume", R"({"slider":10})"), 405},
      {"CORS preflight", request("OPTIONS", "/api/volume"), 405},
      {"the page by DELETE", request("DELETE", "/"), 405},
      // Bodies too long: told by the length before reading, or read.
      {"10 MB told",
       with(request("PUT", "/api/volume"),
            [](RemoteRequest& r) { r.content_length = 10 * 1024 * 1024; }),
       413},
      {"10 MB read", request("PUT", "/api/volume", ten_megabytes), 413},
      {"10 MB without the secret", with(request("POST", "/api/play/1", ten_megabytes), no_secret),
       413},
      // Hosts and origins of other pages (a DNS-rebinding page names its own host).
      {"a foreign host", with(play1, host("evil.example:48290")), 421},
      {"another port", with(play1, host("192.168.1.5:80")), 421},
      {"no host", with(play1, host("")), 421},
      {"a foreign origin", with(play1, origin("http://evil.example")), 403},
      {"the null origin", with(play1, origin("null")), 403},
      {"a foreign origin on the stream's upgrade",
       with(request("GET", "/api/events"), upgrade_from("http://evil.example")), 403},
      {"a WebSocket upgrade from the page",
       with(request("GET", "/api/events"), upgrade_from("http://192.168.1.5:48290")), 400},
  };
  // Paths outside the interface, with the secret: never a file, never a command.
  for (const char* path :
       {"/../../etc/passwd", "/api/../../etc/passwd", "/%2e%2e/%2e%2e/etc/passwd", "/配置.ini",
        "/index.html", "/api/device", "/api/run?cmd=rm", "/api/buttons/", "/API/buttons"}) {
    cases.push_back({path, request("GET", path), 404});
    cases.push_back({path, request("POST", path), 404});
  }
  // Buttons that do not exist (按钮41 has no clip) or are not written as numbers.
  for (const char* n : {"0", "01", "41", "91", "1000", "-1", "1/../../x", "", "1.0", "%31"}) {
    cases.push_back({n, request("POST", std::string("/api/play/") + n), 404});
  }
  // Volumes that are no slider position.
  for (const char* body : {R"({"slider":51})", R"({"slider":0})", R"({"slider":-1})",
                           R"({"slider":50.5})", "80", R"({"slider":8,"x":1})", ""}) {
    cases.push_back({body, request("PUT", "/api/volume", body), 400});
  }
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

  EXPECT_EQ(send(request("PUT", "/api/volume", R"({"slider":35})")).body,
            R"({"slider":35,"volume":0.7})");
  EXPECT_EQ(send(request("GET", "/api/volume")).body, R"({"slider":35,"volume":0.7})");
  EXPECT_EQ(send(request("PUT", "/api/volume", R"({"slider":1})")).body,
            R"({"slider":1,"volume":0.02})");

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
  EXPECT_EQ(send(request("PUT", "/api/volume", R"({"slider":30})")).status, 200);
  EXPECT_EQ(opened.stream->next(10s).text,
            "event: state\ndata: {\"slider\":30,\"volume\":0.6}\n\n");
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
