#include "app/remote_control.h"

#include <cstdio>
#include <utility>

#include "remote/local_addresses.h"
#include "remote/qr_code.h"
#include "remote/remote_page.h"
#include "settings/program_folders.h"
#include "settings/settings_file.h"

namespace sb {

RemoteControl::RemoteControl(RemoteControlParts parts, RemoteBoard& board)
    : parts_(std::move(parts)),
      board_(board),
      api_(board_, remote_page()),
      server_(RemoteHttpServer::make(api_)) {
  settings_ = remote_settings_from(
      read_profile_string(parts_.platform, parts_.settings_file, kRemoteSection, kRemoteEnabledKey),
      read_profile_string(parts_.platform, parts_.settings_file, kRemoteSection, kRemotePortKey));
  board_.watch(&api_);
}

void RemoteControl::start_as_saved() {
  if (settings_.enabled) turn_on();
}

RemotePanelView RemoteControl::view() {
  RemotePanelView view;
  view.on = on();
  view.problem = problem_;
  if (!view.on) return view;
  view.address = "http://" + shown_address_ + ":" + std::to_string(server_->port()) + "/";
  view.pairing_url = pairing_url(shown_address_, server_->port(), secret_);
  QrCode code;
  if (Status made = make_qr_code(view.pairing_url, &code); made.ok()) {
    view.qr_size = code.size;
    view.qr_dark = std::move(code.dark);
  } else {
    std::fprintf(stderr, "remote: no QR code: %s\n", made.message().c_str());
  }
  return view;
}

RemotePanelView RemoteControl::switch_to(bool on) {
  problem_.clear();
  if (on) {
    if (turn_on()) save_enabled(true);
  } else {
    turn_off();
    save_enabled(false);
  }
  return view();
}

RemotePanelView RemoteControl::renew() {
  problem_.clear();
  SecretLoad load = renew_secret(parts_.store, parts_.random, parts_.secret_file);
  if (load.secret.empty()) {
    tell("未能生成新的二维码（" + load.status.message() + "），原来的仍然有效");
    return view();
  }
  secret_ = load.secret;
  api_.set_secret(secret_);  // every paired page ends
  if (!load.status.ok())
    tell("新的配对密钥未能保存，下次启动需重新扫码（" + load.status.message() + "）");
  return view();
}

RemotePanelActions RemoteControl::actions() {
  return {[this] { return view(); }, [this](bool on) { return switch_to(on); },
          [this] { return renew(); }};
}

bool RemoteControl::have_secret() {
  if (!secret_.empty()) return true;
  SecretLoad load = parts_.secret_file.empty()
                        ? renew_secret(parts_.store, parts_.random, parts_.secret_file)
                        : load_or_make_secret(parts_.store, parts_.random, parts_.secret_file);
  if (load.secret.empty()) {
    tell("未能生成配对密钥（" + load.status.message() + "）");
    return false;
  }
  secret_ = load.secret;
  api_.set_secret(secret_);
  if (!load.status.ok())
    tell("配对密钥未能保存，下次启动需重新扫码（" + load.status.message() + "）");
  return true;
}

bool RemoteControl::turn_on() {
  if (on()) return true;
  if (!have_secret()) return false;
  RemoteServerOptions options;
  options.addresses = listening_addresses(parts_.interface_addresses());
  options.port = settings_.port;
  shown_address_ = options.addresses.size() > 1 ? options.addresses[1] : kLoopbackAddress;
  if (Status started = server_->start(options); !started.ok()) {
    tell("未能开启手机遥控：端口" + std::to_string(settings_.port) + "可能已被占用（" +
         started.message() + "）");
    return false;
  }
  if (options.addresses.size() <= 1) tell("没有找到局域网地址：只有这台电脑能打开遥控页");
  return true;
}

void RemoteControl::turn_off() { server_->stop(); }

void RemoteControl::save_enabled(bool on) {
  if (settings_.enabled == on) return;
  // A per-user settings folder may not exist yet (as for the device pick).
  Status saved = parts_.platform.create_directories(parts_.settings_file.parent_path());
  if (saved.ok())
    saved = write_profile_string(parts_.platform, parts_.settings_file, kRemoteSection,
                                 kRemoteEnabledKey, enabled_text(on));
  if (!saved.ok()) {
    tell("开关未能保存到配置.ini，下次启动仍按原样（" + saved.message() + "）");
    return;
  }
  settings_.enabled = on;
}

void RemoteControl::tell(std::string problem) {
  std::fprintf(stderr, "remote: %s\n", problem.c_str());
  if (!problem_.empty()) problem_ += "\n";
  problem_ += problem;
}

std::filesystem::path remote_secret_file(Platform& platform) {
  const std::filesystem::path base = platform.user_folder(UserFolder::settings);
  if (base.empty()) return {};
  return base / kProgramFolderName / kSecretFileName;
}

}  // namespace sb
