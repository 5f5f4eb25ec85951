#pragma once
// Virtual-key codes the hotkey table speaks (the Windows numbering, kept so
// that key codes mean the same on every platform), modifier weights, and the
// pair of codes one physical key stands for.

#include <cstdint>

namespace sb::vk {

inline constexpr std::uint8_t kBack = 0x08, kTab = 0x09, kClear = 0x0C, kReturn = 0x0D;
inline constexpr std::uint8_t kShift = 0x10, kControl = 0x11, kMenu = 0x12;  // Menu = Alt
inline constexpr std::uint8_t kPause = 0x13, kCapital = 0x14, kEscape = 0x1B, kSpace = 0x20;
inline constexpr std::uint8_t kPrior = 0x21, kNext = 0x22, kEnd = 0x23, kHome = 0x24;
inline constexpr std::uint8_t kLeft = 0x25, kUp = 0x26, kRight = 0x27, kDown = 0x28;
inline constexpr std::uint8_t kSelect = 0x29, kExecute = 0x2B, kSnapshot = 0x2C;
inline constexpr std::uint8_t kInsert = 0x2D, kDelete = 0x2E, kHelp = 0x2F;
inline constexpr std::uint8_t k0 = 0x30;  // '0'..'9' are 0x30..0x39
inline constexpr std::uint8_t kA = 0x41;  // 'A'..'Z' are 0x41..0x5A
inline constexpr std::uint8_t kLWin = 0x5B, kRWin = 0x5C, kApps = 0x5D, kSleep = 0x5F;
inline constexpr std::uint8_t kNumpad0 = 0x60;  // 0x60..0x69
inline constexpr std::uint8_t kMultiply = 0x6A, kAdd = 0x6B, kSeparator = 0x6C;
inline constexpr std::uint8_t kSubtract = 0x6D, kDecimal = 0x6E, kDivide = 0x6F;
inline constexpr std::uint8_t kF1 = 0x70;  // F1..F24 are 0x70..0x87
inline constexpr std::uint8_t kNumLock = 0x90, kScroll = 0x91;
inline constexpr std::uint8_t kLShift = 0xA0, kRShift = 0xA1, kLControl = 0xA2;
inline constexpr std::uint8_t kRControl = 0xA3, kLMenu = 0xA4, kRMenu = 0xA5;
inline constexpr std::uint8_t kVolumeMute = 0xAD, kVolumeDown = 0xAE, kVolumeUp = 0xAF;
inline constexpr std::uint8_t kMediaNext = 0xB0, kMediaPrev = 0xB1, kMediaStop = 0xB2;
inline constexpr std::uint8_t kMediaPlayPause = 0xB3;
inline constexpr std::uint8_t kOem1 = 0xBA, kOemPlus = 0xBB, kOemComma = 0xBC;    // ;  =  ,
inline constexpr std::uint8_t kOemMinus = 0xBD, kOemPeriod = 0xBE, kOem2 = 0xBF;  // -  .  /
inline constexpr std::uint8_t kOem3 = 0xC0, kOem4 = 0xDB, kOem5 = 0xDC;           // `  [  backslash
inline constexpr std::uint8_t kOem6 = 0xDD, kOem7 = 0xDE, kOem102 = 0xE2;         // ]  '  <> (ISO)

constexpr std::uint8_t f(int n) { return static_cast<std::uint8_t>(kF1 + n - 1); }

// Modifier weights of a hotkey's required set.
inline constexpr std::int32_t kModAlt = 1, kModControl = 2, kModShift = 4, kModWin = 8;

// The codes one physical key sets: the generic one (Shift, Ctrl, Alt for
// either side; the only one for most keys) and, for sided keys, the
// left/right one. 0 = none.
struct Codes {
  std::uint8_t generic = 0;
  std::uint8_t sided = 0;
  constexpr bool empty() const { return generic == 0 && sided == 0; }
  friend constexpr bool operator==(Codes, Codes) = default;
};

}  // namespace sb::vk
