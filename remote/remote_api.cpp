#include "remote/remote_api.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "remote/json_text.h"

namespace sb {
namespace {

constexpr const char* kJson = "application/json; charset=utf-8";

bool same_ascii_text(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

RemoteResponse answer(int status, std::string message = {}) {
  RemoteResponse response;
  response.status = status;
  response.content_type = kJson;
  response.body = "{\"error\":" + json_string(message) + "}";
  response.headers.emplace_back("Cache-Control", "no-store");
  return response;
}

RemoteResponse json(int status, std::string body) {
  RemoteResponse response;
  response.status = status;
  response.content_type = kJson;
  response.body = std::move(body);
  response.headers.emplace_back("Cache-Control", "no-store");
  return response;
}

RemoteResponse no_content() {
  RemoteResponse response;
  response.status = 204;
  response.headers.emplace_back("Cache-Control", "no-store");
  return response;
}

RemoteResponse not_allowed(const char* allow) {
  RemoteResponse response = answer(405, "这个地址不接受这种请求");
  response.headers.emplace_back("Allow", allow);
  return response;
}

// The token of "Bearer <token>" (the scheme in any case), or "".
std::string_view bearer_token(std::string_view header) {
  constexpr std::string_view scheme = "bearer ";
  if (header.size() <= scheme.size() || !same_ascii_text(header.substr(0, scheme.size()), scheme)) {
    return {};
  }
  header.remove_prefix(scheme.size());
  while (!header.empty() && header.front() == ' ') header.remove_prefix(1);
  while (!header.empty() && header.back() == ' ') header.remove_suffix(1);
  return header;
}

// N of "/api/play/N": 1 to 3 digits without a leading zero, or 0.
int play_number(std::string_view path) {
  constexpr std::string_view prefix = "/api/play/";
  if (path.substr(0, prefix.size()) != prefix) return 0;
  std::string_view digits = path.substr(prefix.size());
  if (digits.empty() || digits.size() > 3 || digits.front() == '0') return 0;
  int n = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  if (error != std::errc() || end != digits.data() + digits.size()) return 0;
  return n;
}

std::string number_text(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

}  // namespace

RemoteApi::RemoteApi(RemoteBoard& board, std::string_view page) : board_(board), page_(page) {}

RemoteApi::~RemoteApi() = default;

void RemoteApi::set_secret(const PairingSecret& secret) {
  {
    std::lock_guard lock(mutex_);
    secret_ = secret;
    ++secret_generation_;
  }
  changed_.notify_all();
}

void RemoteApi::set_listening(const std::vector<std::string>& addresses, int port) {
  std::lock_guard lock(mutex_);
  allowed_hosts_.clear();
  const std::string suffix = ":" + std::to_string(port);
  for (const std::string& address : addresses) allowed_hosts_.push_back(address + suffix);
  allowed_hosts_.push_back("localhost" + suffix);
}

void RemoteApi::close_streams() {
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
  }
  changed_.notify_all();
}

bool RemoteApi::wait_until_streams_end(std::chrono::milliseconds wait) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, wait, [&] { return live_streams_ == 0; });
}

void RemoteApi::open_streams_again() {
  std::lock_guard lock(mutex_);
  closing_ = false;
}

std::size_t RemoteApi::open_stream_count() {
  std::lock_guard lock(mutex_);
  return streams_.size();
}

void RemoteApi::board_changed() {
  {
    std::lock_guard lock(mutex_);
    ++state_version_;
  }
  changed_.notify_all();
}

std::string RemoteApi::state_json() {
  int slider = board_.slider_position();
  return "{\"slider\":" + std::to_string(slider) +
         ",\"volume\":" + number_text(slider / kRemoteSliderPerVolume) + "}";
}

RemoteResponse RemoteApi::handle(const RemoteRequest& request, Clock::time_point now) {
  bool paired = false;
  {
    std::lock_guard lock(mutex_);
    if (!rate_.admit(request.client, now)) {
      RemoteResponse response = answer(429, "请求太频繁，请稍后再试");
      response.headers.emplace_back("Retry-After", "1");
      return response;
    }
    bool known_host =
        std::any_of(allowed_hosts_.begin(), allowed_hosts_.end(),
                    [&](const std::string& h) { return same_ascii_text(h, request.host); });
    if (!known_host) return answer(421, "请用音效板显示的地址访问");
    paired = secret_.matches(bearer_token(request.authorization));
  }
  if (!request.origin.empty() && !same_ascii_text(request.origin, "http://" + request.host)) {
    return answer(403, "不接受来自其他网页的请求");
  }
  if (!request.upgrade.empty()) return answer(400, "不支持 WebSocket：状态请用 GET /api/events");
  if (request.content_length > static_cast<long long>(kMaxBodyBytes) ||
      request.body.size() > kMaxBodyBytes) {
    return answer(413, "请求内容太长");
  }
  const std::string& path = request.path;
  const std::string& method = request.method;
  if (path == "/") {
    if (method != "GET") return not_allowed("GET");
    RemoteResponse page;
    page.content_type = "text/html; charset=utf-8";
    page.body = std::string(page_);
    page.headers = {
        {"Cache-Control", "no-store"},
        {"Referrer-Policy", "no-referrer"},
        {"X-Content-Type-Options", "nosniff"},
        {"X-Frame-Options", "DENY"},
        {"Content-Security-Policy",
         "default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; "
         "connect-src 'self'; img-src data:; base-uri 'none'; form-action 'none'; "
         "frame-ancestors 'none'"},
    };
    return page;
  }
  const bool known = path == "/api/buttons" || path == "/api/stop" || path == "/api/volume" ||
                     path == "/api/events" || play_number(path) != 0;
  if (!known) return answer(404, "没有这个地址");
  const char* allow = path == "/api/volume"                             ? "GET, PUT"
                      : path == "/api/buttons" || path == "/api/events" ? "GET"
                                                                        : "POST";
  std::string_view allowed(allow);
  bool method_ok =
      method == allowed || (allowed == "GET, PUT" && (method == "GET" || method == "PUT"));
  if (!method_ok) return not_allowed(allow);
  if (!paired) {
    RemoteResponse response = answer(401, "配对已失效：请在电脑上打开“手机遥控…”重新扫码");
    response.headers.emplace_back("WWW-Authenticate", "Bearer");
    return response;
  }
  return route(request);
}

RemoteResponse RemoteApi::route(const RemoteRequest& request) {
  const std::string& path = request.path;
  if (path == "/api/buttons") {
    std::string body = "{\"pages\":[";
    std::vector<std::string> titles = board_.page_titles();
    for (std::size_t i = 0; i < titles.size(); ++i) {
      if (i > 0) body += ",";
      body += json_string(titles[i]);
    }
    body += "],\"buttons\":[";
    std::vector<RemoteButton> buttons = board_.buttons();
    for (std::size_t i = 0; i < buttons.size(); ++i) {
      if (i > 0) body += ",";
      body += "{\"n\":" + std::to_string(buttons[i].number) +
              ",\"page\":" + std::to_string(buttons[i].page) +
              ",\"caption\":" + json_string(buttons[i].caption) + "}";
    }
    return json(200, body + "]}");
  }
  if (path == "/api/stop") {
    board_.stop();
    return no_content();
  }
  if (path == "/api/volume") {
    if (request.method == "PUT") {
      std::optional<long> slider = json_integer_member(request.body, "slider");
      if (!slider || *slider < kRemoteSliderMin || *slider > kRemoteSliderMax) {
        return answer(400, "音量请给 {\"slider\": 1..50}");
      }
      board_.set_slider_position(static_cast<int>(*slider));
    }
    return json(200, state_json());
  }
  if (path == "/api/events") return open_stream();
  if (!board_.play_button(play_number(path))) return answer(404, "没有这个按钮");
  return no_content();
}

RemoteResponse RemoteApi::open_stream() {
  std::unique_ptr<RemoteStream> stream;
  {
    std::lock_guard lock(mutex_);
    if (closing_) return answer(503, "遥控正在关闭");
    if (streams_.size() >= kMaxStreams) {
      auto oldest = std::min_element(
          streams_.begin(), streams_.end(),
          [](const StreamEntry& a, const StreamEntry& b) { return a.serial < b.serial; });
      oldest->stream->replaced_ = true;
      streams_.erase(oldest);
    }
    stream.reset(new RemoteStream(*this, secret_generation_));
    ++live_streams_;
    streams_.push_back({stream.get(), next_stream_serial_++});
  }
  changed_.notify_all();  // wakes a replaced stream
  RemoteResponse response;
  response.content_type = "text/event-stream; charset=utf-8";
  response.headers = {{"Cache-Control", "no-store"}, {"X-Accel-Buffering", "no"}};
  response.stream = std::move(stream);
  return response;
}

RemoteStream::~RemoteStream() {
  {
    std::lock_guard lock(api_.mutex_);
    auto& streams = api_.streams_;
    streams.erase(std::remove_if(streams.begin(), streams.end(),
                                 [&](const RemoteApi::StreamEntry& e) { return e.stream == this; }),
                  streams.end());
    --api_.live_streams_;
  }
  api_.changed_.notify_all();
}

RemoteStream::Event RemoteStream::next(std::chrono::milliseconds heartbeat) {
  std::uint64_t version = 0;
  {
    std::unique_lock lock(api_.mutex_);
    auto something = [&] {
      return api_.closing_ || replaced_ || api_.secret_generation_ != generation_ ||
             api_.state_version_ != seen_version_;
    };
    if (!api_.changed_.wait_for(lock, heartbeat, something)) return {": \n\n", false};
    if (api_.secret_generation_ != generation_) return {"event: unpaired\ndata: {}\n\n", true};
    if (api_.closing_) return {"event: closing\ndata: {}\n\n", true};
    if (replaced_) return {"event: replaced\ndata: {}\n\n", true};
    version = api_.state_version_;
  }
  seen_version_ = version;
  return {"event: state\ndata: " + api_.state_json() + "\n\n", false};
}

}  // namespace sb
