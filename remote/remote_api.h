// RemoteApi: the remote's requests and answers, as plain values, with no
// network in sight. The HTTP server (http_server.h) turns each request into
// a RemoteRequest, asks handle(), and sends the RemoteResponse; a response
// that opens the state stream carries a RemoteStream to pull events from.
//
// The interface (HTTP + JSON; the page uses the same):
//   GET  /                 the page (remote/page/remote.html)
//   GET  /api/buttons      {"pages":[...],"buttons":[{"n":1,"page":1,"caption":"..."},...]}
//   POST /api/play/N       plays 按钮N as a click does            204; 404 no such button
//   POST /api/stop         as a click on 超级按钮1                  204
//   GET  /api/volume       {"slider":50,"volume":1}  (volume = slider / 50, the board's unit)
//   PUT  /api/volume       body {"slider":1..50}                   200 and the new state
//   GET  /api/events       text/event-stream: "event: state" with the volume state at once
//                          and after every change; "event: unpaired" when the secret was
//                          replaced, "event: closing" when the remote is turned off; a
//                          comment line as a heartbeat
//
// Why Server-Sent Events and not a WebSocket: the state only flows one way
// (commands are plain POSTs), SSE is plain HTTP that curl, AutoHotkey's
// WinHttp and any Stream Deck plugin read without a WebSocket library, it has
// no framing, masking or ping/pong to get wrong, and it passes wherever HTTP
// passes. The page reads it with fetch() (which, unlike EventSource, can send
// the Authorization header) and reconnects by itself. A WebSocket upgrade is
// refused (400).
//
// Checks, in this order, on every request:
//   429  the client (its address) sent more than kRateBurst requests at once
//        or more than kRatePerSecond a second for long;
//   421  the Host header is not one of the addresses listened on
//        (a DNS-rebinding page names its own host);
//   403  an Origin header that is not http://<that Host>;
//   400  a WebSocket upgrade;
//   413  a body over kMaxBodyBytes (told by Content-Length before it is read);
//   404  a path outside the table (paths match exactly, undecoded: no file,
//        folder or command is behind any of them); 405 a method the path
//        does not take;
//   401  everything but the page needs "Authorization: Bearer <secret>",
//        compared in constant time; the page itself is the same public bytes
//        for every board and holds no state. After set_secret() the old
//        secret is refused and every open stream ends.
//
// Thread rules: handle(), the streams and set_secret() may be called from
// any thread at once (the server's workers, the UI thread); one mutex guards
// the secret, the allowed hosts, the rate buckets and the stream list, and is
// never held while the board is called. board_changed() is the board's
// watcher (remote_board.h). The RemoteApi outlives every RemoteStream, and
// the board stops watching it (watch(nullptr)) before it goes.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "remote/pairing_secret.h"
#include "remote/rate_limiter.h"
#include "remote/remote_board.h"

namespace sb {

inline constexpr std::size_t kMaxBodyBytes = 1024;
inline constexpr double kRateBurst = 30;
inline constexpr double kRatePerSecond = 15;
inline constexpr std::size_t kRateClients = 64;
// Open streams; a new one beyond this ends the oldest (a phone that went
// away without closing must not keep the next one out).
inline constexpr std::size_t kMaxStreams = 8;

struct RemoteRequest {
  std::string method;            // "GET"
  std::string path;              // as sent, undecoded, without the query
  std::string client;            // the peer's address
  std::string host;              // the Host header; "" when absent
  std::string origin;            // the Origin header; "" when absent
  std::string authorization;     // the Authorization header; "" when absent
  std::string upgrade;           // the Upgrade header; "" when absent
  long long content_length = 0;  // -1: not told (chunked)
  std::string body;              // what was read of it: at most kMaxBodyBytes + 1 bytes
};

class RemoteStream;

struct RemoteResponse {
  int status = 200;
  std::string content_type;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
  // Set for the state stream: the server sends the head without a length,
  // then the stream's events until it ends or the client goes.
  std::unique_ptr<RemoteStream> stream;
};

class RemoteApi : public RemoteBoardWatcher {
 public:
  using Clock = std::chrono::steady_clock;

  // `page` is the page's bytes, which live as long as the process.
  RemoteApi(RemoteBoard& board, std::string_view page);
  ~RemoteApi();
  RemoteApi(const RemoteApi&) = delete;
  RemoteApi& operator=(const RemoteApi&) = delete;

  RemoteResponse handle(const RemoteRequest& request, Clock::time_point now);

  // The secret every request but the page's must show; a new one ends every
  // open stream and refuses the old one from now on.
  void set_secret(const PairingSecret& secret);
  // The Host headers accepted: "ADDRESS:PORT" for each address, and
  // "localhost:PORT". Until this is called every request is refused (421).
  void set_listening(const std::vector<std::string>& addresses, int port);
  // Ends every open stream with "event: closing" (the remote is being turned
  // off) and refuses new ones until open_streams_again().
  void close_streams();
  // Waits until every stream object is gone (its last event written) or
  // `wait` passed; false on the latter.
  bool wait_until_streams_end(std::chrono::milliseconds wait);
  void open_streams_again();
  std::size_t open_stream_count();

  void board_changed() override;

 private:
  friend class RemoteStream;
  struct StreamEntry {
    RemoteStream* stream;
    std::uint64_t serial;
  };
  RemoteResponse route(const RemoteRequest& request);
  RemoteResponse open_stream();
  std::string state_json();

  RemoteBoard& board_;
  std::string_view page_;
  std::mutex mutex_;
  std::condition_variable changed_;
  PairingSecret secret_;
  std::uint64_t secret_generation_ = 0;
  std::uint64_t state_version_ = 1;
  bool closing_ = false;
  std::vector<std::string> allowed_hosts_;
  RateLimiter rate_{kRateBurst, kRatePerSecond, kRateClients};
  std::vector<StreamEntry> streams_;  // the open ones, replaced ones left out
  std::size_t live_streams_ = 0;      // every stream object not yet destroyed
  std::uint64_t next_stream_serial_ = 0;
};

// One open state stream. next() blocks until there is something to send:
// the state (at once for the first call, then after each change), a
// heartbeat after `heartbeat` of silence, or the last event ("unpaired",
// "closing", or "replaced" when a newer stream took its place), after which
// `last` is set and the server ends the response.
class RemoteStream {
 public:
  struct Event {
    std::string text;  // ready to write: "event: ...\ndata: ...\n\n" or ": \n\n"
    bool last = false;
  };
  ~RemoteStream();
  Event next(std::chrono::milliseconds heartbeat);

 private:
  friend class RemoteApi;
  RemoteStream(RemoteApi& api, std::uint64_t generation) : api_(api), generation_(generation) {}
  RemoteApi& api_;
  std::uint64_t generation_;
  std::uint64_t seen_version_ = 0;
  bool replaced_ = false;  // under the api's mutex
};

}  // namespace sb
