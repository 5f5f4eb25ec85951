// RemoteControl: the phone remote turned on and off. It keeps the server
// (remote/http_server.h) over the board's RemoteBoard, the pairing secret
// (its own file, remote/secret_store.h) and the on/off state in 配置.ini's
// [远程] section (remote/remote_settings.h), written key by key through the
// settings file, never into [设置]. Off by default: nothing listens and no
// secret file is made until the host turns it on.
//
// view(), switch_to() and renew() are the dialog's actions (ui/remote_panel.h).
// Failures reach the dialog's line and stderr (the secret never does); a
// state that could not be saved still takes effect for this run.
//
// Thread rules: UI thread only. The server's workers call the board, never
// this class. Made once and never destroyed, like the Board: turn_off() is
// how the server ends.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "remote/http_server.h"
#include "remote/pairing_secret.h"
#include "remote/random_source.h"
#include "remote/remote_api.h"
#include "remote/remote_board.h"
#include "remote/remote_settings.h"
#include "remote/secret_store.h"
#include "ui/remote_panel.h"

namespace sb {

struct RemoteControlParts {
  Platform& platform;                   // writes 配置.ini
  std::filesystem::path settings_file;  // 配置.ini
  std::filesystem::path secret_file;    // empty: no per-user folder, the secret lasts one run
  SecretStore& store;
  RandomSource& random;
  // This machine's IPv4 addresses (interface_addresses() in the program).
  std::function<std::vector<std::string>()> interface_addresses;
};

class RemoteControl {
 public:
  RemoteControl(RemoteControlParts parts, RemoteBoard& board);
  RemoteControl(const RemoteControl&) = delete;
  RemoteControl& operator=(const RemoteControl&) = delete;

  // At start: turns on when [远程] says 开启=1.
  void start_as_saved();

  RemotePanelView view();
  RemotePanelView switch_to(bool on);
  RemotePanelView renew();
  // The dialog's actions over this control.
  RemotePanelActions actions();

  bool on() const { return server_->port() != 0; }

 private:
  bool turn_on();
  void turn_off();
  bool have_secret();
  void save_enabled(bool on);
  void tell(std::string problem);

  RemoteControlParts parts_;
  RemoteBoard& board_;
  RemoteApi api_;
  std::unique_ptr<RemoteHttpServer> server_;
  RemoteSettings settings_;
  PairingSecret secret_;
  std::string shown_address_;  // the local-network address shown, or loopback
  std::string problem_;
};

// The secret's file: the per-user settings folder's board folder, or empty.
std::filesystem::path remote_secret_file(Platform& platform);

}  // namespace sb
