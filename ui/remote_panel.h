// RemotePanel: what the window's "手机遥控" dialog shows and what it can ask,
// as plain values and callbacks. The window knows no server: the program
// (app/) fills the view and answers the actions.
//
// Thread rules: plain values; the actions are called on the UI thread and
// return at once with the new view.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace sb {

// The window menu's item and the dialog's texts (UTF-8).
inline constexpr const char* kRemoteMenuItem = "手机遥控…";
inline constexpr const char* kRemoteDialogTitle = "手机遥控";
inline constexpr const char* kRemoteSwitchText = "开启手机遥控";
inline constexpr const char* kRemoteRenewText = "换一个二维码";
inline constexpr const char* kRemoteOffText =
    "未开启。开启后，同一网络里的手机扫码即可遥控音效板。";
// One line for both platforms: the firewall's question comes on Windows only.
inline constexpr const char* kRemoteHowTo =
    "用连着同一Wi-Fi的手机扫码，即可点音效、停止、调音量；换一个二维码后，已配对的手机需重新扫码。"
    "首次开启时Windows防火墙可能询问，请选择允许。";

struct RemotePanelView {
  bool on = false;
  std::string address;        // "http://192.168.1.5:48290/"; empty when off
  std::string pairing_url;    // the address with its secret, what the code holds; empty when off
  int qr_size = 0;            // modules per side; 0: no code to draw
  std::vector<bool> qr_dark;  // qr_size * qr_size, row by row from the top left
  std::string problem;        // why it is not on, or what went wrong; empty when all is well
};

struct RemotePanelActions {
  std::function<RemotePanelView()> view;
  std::function<RemotePanelView(bool on)> switch_to;
  std::function<RemotePanelView()> renew;  // a new secret: every paired page ends
};

}  // namespace sb
