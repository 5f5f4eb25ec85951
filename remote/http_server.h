// RemoteHttpServer: the network side of the remote. It listens on the
// addresses given, one socket each (listening_addresses(): loopback and the
// local network's, never a wildcard), turns each request into a
// RemoteRequest for RemoteApi::handle() and sends the answer; the state
// stream is written event by event on the connection's own thread.
//
// Bounds: at most `threads` connections are served at once, each on a worker
// thread; more wait in the listen queue. A connection must deliver its
// request's head within `request_timeout` (and every write must get through
// within it), so one that sends nothing holds a worker for that long only;
// no keep-alive, so a worker is free again after each answer. With the
// defaults, 200 connections that send nothing delay a real request by about
// one timeout (measured: 1 s); a client that keeps opening more than
// threads / timeout silent connections a second could still crowd others
// out, which only a per-client bound at accept time would stop (civetweb
// has none). Open streams hold a worker each and are at most kMaxStreams
// (remote_api.h), so `threads` - kMaxStreams workers always serve plain
// requests. Bodies over kMaxBodyBytes are refused before they are read.
// Nothing is logged: no access log, and the library's own messages are
// dropped (a request line could carry a secret sent by mistake); only a
// failure to bind at start is kept, for start()'s Status.
//
// One backend on both platforms: civetweb (http_server_civetweb.cpp). On
// Windows civetweb binds each socket with SO_EXCLUSIVEADDRUSE, so no other
// program can share the port by SO_REUSEADDR. Windows documents the cost:
// such a port may not be bound again until the connections it served have
// ended (TIME_WAIT, up to minutes), so a start() soon after stop() on the
// same port can fail there (Wine does not show this). The build there has no
// WebSocket code, and an upgrade request is closed unanswered.
//
// Thread rules: start() and stop() from one thread (the UI thread), never
// from a server thread; stop() waits until every worker has ended, closes
// the sockets, and ends open streams with "event: closing" first.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/status.h"
#include "remote/remote_api.h"

namespace sb {

struct RemoteServerOptions {
  std::vector<std::string> addresses;  // dotted IPv4 texts, loopback included
  int port = 0;                        // 0: one the system picks (tests, with one address only)
  int threads = 128;
  std::chrono::milliseconds request_timeout{1000};
  std::chrono::milliseconds heartbeat{15000};  // the stream's sign of life
};

// civetweb's "listening_ports" for these options: "127.0.0.1:P,192.168.1.5:P".
std::string listening_ports_option(const RemoteServerOptions& options);

class RemoteHttpServer {
 public:
  virtual ~RemoteHttpServer() = default;
  // A stopped server over `api`, which outlives it.
  static std::unique_ptr<RemoteHttpServer> make(RemoteApi& api);

  // Listens and serves; fails (and listens on nothing) when any address
  // cannot be bound, the port being taken say. Tells `api` the addresses and
  // the port in use.
  virtual Status start(const RemoteServerOptions& options) = 0;
  // Nothing listens any more when it returns; a stopped server may start again.
  virtual void stop() = 0;
  // The port listened on, or 0 when stopped.
  virtual int port() const = 0;
};

}  // namespace sb
