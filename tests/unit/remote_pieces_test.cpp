// The remote's smaller parts: the pairing secret and its file, the [远程]
// settings, the addresses listened on, the JSON it reads, and the QR code.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "platform/utf8_path.h"
#include "remote/http_server.h"
#include "remote/json_text.h"
#include "remote/local_addresses.h"
#include "remote/qr_code.h"
#include "remote/remote_settings.h"
#include "remote/secret_store.h"
#include "settings/settings_file.h"
#include "tests/support/fake_remote_board.h"

namespace sb {
namespace {

namespace fs = std::filesystem;

TEST(PairingSecret, IsLongRandomAndReadBackOnlyWhenWellFormed) {
  PairingSecret a, b;
  ASSERT_TRUE(PairingSecret::make(RandomSource::system(), &a).ok());
  ASSERT_TRUE(PairingSecret::make(RandomSource::system(), &b).ok());
  EXPECT_EQ(a.text().size(), kPairingSecretLength);
  EXPECT_GE(kPairingSecretBytes * 8, 128u);
  EXPECT_NE(a.text(), b.text());
  EXPECT_TRUE(a.matches(a.text()));
  EXPECT_FALSE(a.matches(b.text()));
  EXPECT_FALSE(a.matches(a.text().substr(1)));
  EXPECT_FALSE(a.matches(""));
  EXPECT_FALSE(PairingSecret{}.matches(""));  // no secret opens nothing

  ASSERT_TRUE(PairingSecret::from_text(" " + a.text() + "\n"));
  EXPECT_EQ(PairingSecret::from_text(a.text() + "\n")->text(), a.text());
  for (std::string bad :
       {std::string(), a.text().substr(1), a.text() + "A", a.text().substr(1) + "=",
        a.text().substr(1) + "+", a.text().substr(1) + "/"}) {
    EXPECT_FALSE(PairingSecret::from_text(bad)) << bad;
  }

  FakeRandom failing;
  failing.fail = true;
  PairingSecret none;
  EXPECT_FALSE(PairingSecret::make(failing, &none).ok());
  EXPECT_TRUE(none.empty());

  EXPECT_EQ(pairing_url("192.168.1.5", 48290, a), "http://192.168.1.5:48290/#k=" + a.text());
}

class SecretFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A name outside the ANSI code page: the file's path stays wide on Windows.
    folder_ = fs::temp_directory_path() / utf8_path("遥控秘密-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    file_ = folder_ / "qinglan-soundboard" / kSecretFileName;
  }
  void TearDown() override { fs::remove_all(folder_); }
  // Only this user may read or write it: its mode on Linux. On Windows the
  // per-user folder's ACL guards it, which the file inherits.
  void expect_user_only() {
#if !defined(_WIN32)
    EXPECT_EQ(fs::status(file_).permissions(), fs::perms::owner_read | fs::perms::owner_write);
#endif
  }
  std::string content() {
    std::ifstream in(file_);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  fs::path folder_, file_;
  FakeRandom random_;
};

TEST_F(SecretFileTest, IsMadeOnceReadableByTheUserOnlyAndKept) {
  SecretLoad first = load_or_make_secret(SecretStore::system(), random_, file_);
  ASSERT_TRUE(first.status.ok()) << first.status.message();
  EXPECT_TRUE(first.made_new);
  expect_user_only();
  EXPECT_EQ(content(), first.secret.text() + "\n");

  SecretLoad again = load_or_make_secret(SecretStore::system(), random_, file_);
  EXPECT_TRUE(again.status.ok());
  EXPECT_FALSE(again.made_new);
  EXPECT_EQ(again.secret.text(), first.secret.text());

  SecretLoad renewed = renew_secret(SecretStore::system(), random_, file_);
  ASSERT_TRUE(renewed.status.ok());
  EXPECT_NE(renewed.secret.text(), first.secret.text());
  EXPECT_EQ(content(), renewed.secret.text() + "\n");
  expect_user_only();
  // No temporary is left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(file_.parent_path()), fs::directory_iterator()),
            1);
}

TEST_F(SecretFileTest, AFileOthersCouldReadOrADamagedOneIsReplaced) {
  SecretLoad first = load_or_make_secret(SecretStore::system(), random_, file_);
  ASSERT_TRUE(first.status.ok());
#if !defined(_WIN32)  // Windows has no mode bits to open it up with
  fs::permissions(file_, fs::perms::group_read | fs::perms::others_read, fs::perm_options::add);
  SecretLoad exposed = load_or_make_secret(SecretStore::system(), random_, file_);
  EXPECT_TRUE(exposed.made_new);
  EXPECT_NE(exposed.secret.text(), first.secret.text());
  EXPECT_THAT(exposed.status.message(), ::testing::HasSubstr("others could read"));
  expect_user_only();
#endif

  { std::ofstream(file_) << "not a secret\n"; }
  fs::permissions(file_, fs::perms::owner_read | fs::perms::owner_write);
  SecretLoad damaged = load_or_make_secret(SecretStore::system(), random_, file_);
  EXPECT_TRUE(damaged.made_new);
  EXPECT_THAT(damaged.status.message(), ::testing::HasSubstr("damaged"));
  EXPECT_EQ(content(), damaged.secret.text() + "\n");

#if !defined(_WIN32)  // MinGW's std::filesystem makes no links
  // A link in its place is not followed.
  fs::remove(file_);
  fs::create_symlink(folder_ / "elsewhere", file_);
  SecretLoad linked = load_or_make_secret(SecretStore::system(), random_, file_);
  EXPECT_TRUE(linked.made_new);
  EXPECT_FALSE(fs::exists(folder_ / "elsewhere"));
  EXPECT_FALSE(fs::is_symlink(file_));
#endif
}

TEST_F(SecretFileTest, AFailedWriteStillGivesASecretForThisRunAndSaysWhy) {
  fs::create_directories(folder_);
  { std::ofstream(folder_ / "qinglan-soundboard") << "a file where the folder goes"; }
  SecretLoad load = load_or_make_secret(SecretStore::system(), random_, file_);
  EXPECT_FALSE(load.status.ok());
  EXPECT_THAT(load.status.message(), ::testing::HasSubstr(path_utf8(file_)));
  EXPECT_FALSE(load.secret.empty());

  random_.fail = true;
  SecretLoad none = renew_secret(SecretStore::system(), random_, file_);
  EXPECT_FALSE(none.status.ok());
  EXPECT_TRUE(none.secret.empty());
}

TEST(RemoteSettings, ReadTheirOwnSectionAndLeaveSettingsAlone) {
  EXPECT_EQ(remote_settings_from("", ""), (RemoteSettings{false, kDefaultRemotePort}));
  EXPECT_EQ(remote_settings_from(" 1 ", " 50000 "), (RemoteSettings{true, 50000}));
  const std::map<std::string, std::uint16_t> ports = {{"1024", 1024},
                                                      {"65535", 65535},
                                                      {"1023", kDefaultRemotePort},
                                                      {"65536", kDefaultRemotePort},
                                                      {"-1", kDefaultRemotePort},
                                                      {"80x", kDefaultRemotePort},
                                                      {"0x50", kDefaultRemotePort},
                                                      {"", kDefaultRemotePort}};
  for (const auto& [text, port] : ports)
    EXPECT_EQ(remote_settings_from("1", text).port, port) << text;
  for (const char* off : {"0", "", "yes", "true", "2"}) {
    EXPECT_FALSE(remote_settings_from(off, "").enabled) << off;
  }

  // Written with the settings file's own functions, beside [设置], which keeps its line.
  std::string ini = "[设置]\r\n通道=2\r\n";
  ini = with_profile_value(ini, kRemoteSection, kRemoteEnabledKey, enabled_text(true));
  ini = with_profile_value(ini, kRemoteSection, kRemotePortKey, port_text(50001));
  EXPECT_EQ(ini, "[设置]\r\n通道=2\r\n[远程]\r\n开启=1\r\n端口=50001\r\n");
  EXPECT_EQ(remote_settings_from(profile_value(ini, kRemoteSection, kRemoteEnabledKey, ""),
                                 profile_value(ini, kRemoteSection, kRemotePortKey, "")),
            (RemoteSettings{true, 50001}));
}

TEST(RemoteAddresses, AreLoopbackAndTheLocalNetworkOnly) {
  EXPECT_EQ(listening_addresses({"127.0.0.1", "192.168.1.5", "8.8.8.8", "10.0.0.2", "172.16.0.1",
                                 "172.31.255.254", "172.32.0.1", "169.254.3.4", "100.64.0.1",
                                 "0.0.0.0", "192.168.1.5", "255.255.255.255", "192.168.1",
                                 "192.168.1.256", "192.168.01.0005", ""}),
            (std::vector<std::string>{"127.0.0.1", "192.168.1.5", "10.0.0.2", "172.16.0.1",
                                      "172.31.255.254", "169.254.3.4"}));
  // This machine's own: whatever it has, never a wildcard or a public one.
  std::vector<std::string> mine = listening_addresses(interface_addresses());
  ASSERT_FALSE(mine.empty());
  EXPECT_EQ(mine.front(), kLoopbackAddress);
  for (std::size_t i = 1; i < mine.size(); ++i) EXPECT_TRUE(is_local_network_address(mine[i]));

  RemoteServerOptions options;
  options.addresses = {"127.0.0.1", "192.168.1.5"};
  options.port = 48290;
  EXPECT_EQ(listening_ports_option(options), "127.0.0.1:48290,192.168.1.5:48290");
}

TEST(RemoteJson, ReadsOneIntegerMemberAndWritesEscapedStrings) {
  const std::map<std::string, std::optional<long>> bodies = {{R"({"slider":37})", 37},
                                                             {" { \"slider\" :\n-3 } ", -3},
                                                             {R"({"slider":0})", 0},
                                                             {R"({"slider":"37"})", {}},
                                                             {R"({"slider":37,})", {}},
                                                             {R"({"slider":37}x)", {}},
                                                             {R"({"slide":37})", {}},
                                                             {R"({"sliders":37})", {}},
                                                             {R"({"slider":1e3})", {}},
                                                             {R"({"slider":1234567890})", {}},
                                                             {"", {}},
                                                             {"{", {}}};
  for (const auto& [body, value] : bodies) {
    EXPECT_EQ(json_integer_member(body, "slider"), value) << body;
  }
  EXPECT_EQ(json_string("搞笑\"1\"\\\n\x01"), R"("搞笑\"1\"\\\n\u0001")");
}

TEST(QrCode, HoldsThePairingAddressWithItsFinderPatterns) {
  QrCode code;
  const std::string url = "http://192.168.100.200:65535/#k=" + std::string(32, 'A');
  ASSERT_TRUE(make_qr_code(url, &code).ok());
  EXPECT_EQ((code.size - 17) % 4, 0);  // a QR code's side: 17 + 4 × version
  EXPECT_LE(code.size, 41);            // small enough to scan from a screen
  ASSERT_EQ(code.dark.size(), static_cast<std::size_t>(code.size * code.size));
  // The three finder patterns: a dark 7×7 ring, a light ring, a dark 3×3 core.
  for (auto [x0, y0] : {std::pair{0, 0}, {code.size - 7, 0}, {0, code.size - 7}}) {
    for (int y = 0; y < 7; ++y) {
      for (int x = 0; x < 7; ++x) {
        int ring = std::max(std::abs(x - 3), std::abs(y - 3));
        EXPECT_EQ(code.at(x0 + x, y0 + y), ring != 2) << x0 << "," << y0 << " " << x << "," << y;
      }
    }
  }
  QrCode too_long;
  Status refused = make_qr_code(std::string(8000, 'x'), &too_long);
  EXPECT_FALSE(refused.ok());
  EXPECT_EQ(too_long.size, 0);
}

}  // namespace
}  // namespace sb
