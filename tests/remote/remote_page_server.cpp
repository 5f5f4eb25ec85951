// The remote's server over a fake board, steered through stdin, for the
// page's test (test_remote_page.mjs). Prints "url http://127.0.0.1:P/#k=..."
// once listening; then answers one line per command:
//   slider N   moves the board's slider as the window would      -> "ok"
//   renew      a new secret ("换一个二维码")                       -> "url ..."
//   stop       turns the remote off                              -> "ok"
//   start      turns it on again on the same port                -> "ok"
//   played     the buttons played so far                         -> "played 1 2 ..."
//   state      stops and slider                                  -> "state STOPS SLIDER"
#include <cstdio>
#include <iostream>
#include <string>

#include "remote/http_server.h"
#include "remote/remote_page.h"
#include "tests/support/fake_remote_board.h"

int main() {
  using namespace sb;
  FakeRemoteBoard board;
  RemoteApi api(board, remote_page());
  board.watch(&api);
  PairingSecret secret;
  if (!PairingSecret::make(RandomSource::system(), &secret).ok()) return 1;
  api.set_secret(secret);
  std::unique_ptr<RemoteHttpServer> server = RemoteHttpServer::make(api);
  RemoteServerOptions options;
  options.addresses = {"127.0.0.1"};
  options.heartbeat = std::chrono::milliseconds(500);
  Status started = server->start(options);
  if (!started.ok()) {
    std::cerr << started.message() << "\n";
    return 1;
  }
  options.port = server->port();
  std::cout << "url " << pairing_url("127.0.0.1", options.port, secret) << std::endl;
  std::string command;
  while (std::cin >> command) {
    if (command == "slider") {
      int position = 0;
      std::cin >> position;
      board.set_slider_position(position);
      std::cout << "ok" << std::endl;
    } else if (command == "renew") {
      if (!PairingSecret::make(RandomSource::system(), &secret).ok()) return 1;
      api.set_secret(secret);
      std::cout << "url " << pairing_url("127.0.0.1", options.port, secret) << std::endl;
    } else if (command == "stop") {
      server->stop();
      std::cout << "ok" << std::endl;
    } else if (command == "start") {
      Status again = server->start(options);
      std::cout << (again.ok() ? "ok" : again.message()) << std::endl;
    } else if (command == "played") {
      std::cout << "played";
      for (int n : board.played()) std::cout << " " << n;
      std::cout << std::endl;
    } else if (command == "state") {
      std::cout << "state " << board.stops() << " " << board.slider_position() << std::endl;
    }
  }
  server->stop();
  board.watch(nullptr);
  return 0;
}
