// The remote's HTTP server over civetweb: one request handler for every path
// (so civetweb itself never serves a file, a folder listing or a script),
// its own options for threads, timeouts and addresses, and nothing logged.
#include <civetweb.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <string_view>

#include "remote/http_server.h"

namespace sb {
namespace {

const char* header_or_empty(const mg_connection* conn, const char* name) {
  const char* value = mg_get_header(conn, name);
  return value ? value : "";
}

// Reads at most kMaxBodyBytes + 1 bytes of the body, so an over-long one is
// known without taking it all in.
std::string read_body(mg_connection* conn) {
  std::string body;
  char buffer[512];
  while (body.size() <= kMaxBodyBytes) {
    int n = mg_read(conn, buffer, sizeof buffer);
    if (n <= 0) break;
    body.append(buffer, static_cast<std::size_t>(n));
  }
  return body;
}

// False when the client has gone (or stalled past the request timeout).
bool write_all(mg_connection* conn, const std::string& text) {
  return text.empty() || mg_write(conn, text.data(), text.size()) == static_cast<int>(text.size());
}

class CivetwebServer final : public RemoteHttpServer {
 public:
  explicit CivetwebServer(RemoteApi& api) : api_(api) {}
  ~CivetwebServer() override { stop(); }

  Status start(const RemoteServerOptions& options) override;
  void stop() override;
  int port() const override { return port_; }

 private:
  static int on_request(mg_connection* conn, void* self) {
    return static_cast<CivetwebServer*>(self)->serve(conn);
  }
  static int drop_message(const mg_connection*, const char*) { return 1; }
  // Keeps the first "cannot bind to ADDRESS: CODE (...)" while starting,
  // which names the address and the system's error; every other message is
  // dropped.
  static int keep_bind_failure(const mg_connection* conn, const char* message);
  int serve(mg_connection* conn);

  RemoteApi& api_;
  RemoteServerOptions options_;
  mg_context* context_ = nullptr;
  int port_ = 0;
  std::mutex bind_failure_mutex_;
  bool starting_ = false;  // under bind_failure_mutex_
  std::string bind_failure_;
};

int CivetwebServer::keep_bind_failure(const mg_connection* conn, const char* message) {
  static constexpr std::string_view kBind = "cannot bind to ";
  const std::string_view text(message);
  const std::size_t at = text.find(kBind);  // after civetweb's time and place prefix
  mg_context* context = conn ? mg_get_context(conn) : nullptr;
  auto* self = context ? static_cast<CivetwebServer*>(mg_get_user_data(context)) : nullptr;
  if (self != nullptr && at != std::string_view::npos) {
    std::lock_guard lock(self->bind_failure_mutex_);
    if (self->starting_ && self->bind_failure_.empty()) {
      self->bind_failure_ = text.substr(at + kBind.size());
    }
  }
  return 1;
}

// "127.0.0.1:48290: 98 (Address in use)" as a failure in this system's words
// (civetweb's own text is the C library's, which on Windows does not know
// the socket's error codes); nothing when it is not of that shape.
std::optional<Status> bind_failure_status(std::string_view failure) {
  const std::size_t colon = failure.find(": ");
  if (colon == std::string_view::npos) return std::nullopt;
  const std::string_view rest = failure.substr(colon + 2);
  int code = 0;
  auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), code);
  if (error != std::errc() || code == 0) return std::nullopt;
  return system_failure("listen on " + std::string(failure.substr(0, colon)), code);
}

Status CivetwebServer::start(const RemoteServerOptions& options) {
  static std::once_flag library;
  std::call_once(library, [] { mg_init_library(0); });
  stop();
  options_ = options;
  const std::string ports = listening_ports_option(options);
  const std::string threads = std::to_string(options.threads);
  const std::string timeout = std::to_string(options.request_timeout.count());
  const char* config[] = {
      "listening_ports",
      ports.c_str(),
      "num_threads",
      threads.c_str(),
      "request_timeout_ms",
      timeout.c_str(),
      "enable_keep_alive",
      "no",
      "keep_alive_timeout_ms",
      "0",
      "decode_url",
      "no",  // paths are matched as sent
      "enable_directory_listing",
      "no",
      "access_control_allow_origin",
      "",  // no CORS answers: the page is same-origin
      "access_control_allow_methods",
      "",
      "access_control_allow_headers",
      "",
      "max_request_size",
      "8192",
      "tcp_nodelay",
      "1",  // a tap's answer leaves at once
      "listen_backlog",
      "512",
      nullptr,
  };
  mg_callbacks callbacks{};
  callbacks.log_message = keep_bind_failure;
  callbacks.log_access = drop_message;
  char error_text[256] = {};
  unsigned error_code = 0;
  mg_error_data error{&error_code, error_text, sizeof error_text};
  mg_init_data init{&callbacks, this, config};
  api_.open_streams_again();
  {
    std::lock_guard lock(bind_failure_mutex_);
    bind_failure_.clear();
    starting_ = true;
  }
  context_ = mg_start2(&init, &error);
  std::string bind_failure;
  {
    std::lock_guard lock(bind_failure_mutex_);
    starting_ = false;
    bind_failure.swap(bind_failure_);
  }
  if (context_ == nullptr) {
    if (std::optional<Status> bind = bind_failure_status(bind_failure)) return *bind;
    return Status::failure("listen on " + ports, 0,
                           error_text[0] ? error_text : "the server did not start");
  }
  mg_set_request_handler(context_, "/", on_request, this);
  mg_server_port listened[1] = {};
  if (mg_get_server_ports(context_, 1, listened) >= 1) port_ = listened[0].port;
  api_.set_listening(options.addresses, port_);
  return Status::success();
}

void CivetwebServer::stop() {
  if (context_ == nullptr) return;
  // Streams write their "closing" event before civetweb stops writing; a
  // stream stuck on a stalled client gives up within the request timeout.
  api_.close_streams();
  if (!api_.wait_until_streams_end(options_.request_timeout * 2)) {
    std::fputs("remote: a stream did not end in time; stopping anyway\n", stderr);
  }
  mg_stop(context_);  // waits for every worker
  context_ = nullptr;
  port_ = 0;
}

int CivetwebServer::serve(mg_connection* conn) {
  const mg_request_info* info = mg_get_request_info(conn);
  RemoteRequest request;
  request.method = info->request_method ? info->request_method : "";
  request.path = info->local_uri_raw ? info->local_uri_raw : "";
  request.client = info->remote_addr;
  request.host = header_or_empty(conn, "Host");
  request.origin = header_or_empty(conn, "Origin");
  request.authorization = header_or_empty(conn, "Authorization");
  request.upgrade = header_or_empty(conn, "Upgrade");
  request.content_length = info->content_length;
  if (request.content_length != 0 &&
      request.content_length <= static_cast<long long>(kMaxBodyBytes)) {
    request.body = read_body(conn);
  }
  RemoteResponse response = api_.handle(request, RemoteApi::Clock::now());

  mg_response_header_start(conn, response.status);
  if (!response.content_type.empty()) {
    mg_response_header_add(conn, "Content-Type", response.content_type.c_str(), -1);
  }
  for (const auto& [name, value] : response.headers) {
    mg_response_header_add(conn, name.c_str(), value.c_str(), -1);
  }
  if (!response.stream && response.status != 204) {
    const std::string length = std::to_string(response.body.size());
    mg_response_header_add(conn, "Content-Length", length.c_str(), -1);
  }
  mg_response_header_send(conn);
  // A client that went away mid-answer needs nothing more: the connection
  // closes after every answer anyway.
  bool connected = write_all(conn, response.body);
  while (connected && response.stream) {
    RemoteStream::Event event = response.stream->next(options_.heartbeat);
    connected = write_all(conn, event.text) && !event.last;
  }
  return response.status;
}

}  // namespace

std::string listening_ports_option(const RemoteServerOptions& options) {
  std::string ports;
  for (const std::string& address : options.addresses) {
    if (!ports.empty()) ports += ",";
    ports += address + ":" + std::to_string(options.port);
  }
  return ports;
}

std::unique_ptr<RemoteHttpServer> RemoteHttpServer::make(RemoteApi& api) {
  return std::make_unique<CivetwebServer>(api);
}

}  // namespace sb
