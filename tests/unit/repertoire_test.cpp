// The embedded repertoire against its catalogue: every clip's stream format,
// container layout, playing time and level, and every picture's format and
// size, read from the blobs the program carries.
#include <gtest/gtest.h>
#include <mpg123.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <numbers>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "assets/clip_catalogue.h"
#include "assets/embedded_blobs.h"
#include "assets/links_config.h"

namespace sb {
namespace {

using Bytes = std::span<const unsigned char>;

// ---------------------------------------------------------------- the table

struct ClipFormat {
  // Key into the catalogue. The rows need not be in numeric order, but each button may appear
  // once, since the number also names the test instance.
  int button;
  const char* version;  // "1", "2", "2.5"
  int rate;
  int kbps;              // for VBR: the bit rate of the Xing frame
  int vbr_min, vbr_max;  // 0, 0 for constant bit rate
  char mode;             // 's' stereo, 'j' joint, 'm' mono
  const char* extras;    // container layout, in file order
  // Compared with a tolerance of a tenth, so one decimal is enough even for the half-second clips.
  double length;         // playing time in s
};

// Extras: id3v2.V:N (a tag of N bytes in all), zeros:N, junk:N (bytes that
// form no frame), info / xing (header in the first frame), lyrics3, ape,
// id3v1 (tail tags), cut (incomplete last frame).
constexpr ClipFormat kFormats[] = {
    {1, "1", 44100, 320, 0, 0, 's', "cut", 17.2},
    {2, "1", 44100, 128, 0, 0, 's', "cut", 16.0},
    {3, "2", 16000, 32, 0, 0, 's', "cut", 2.4},
    {4, "1", 44100, 128, 0, 0, 'j', "cut", 4.0},
    {5, "2.5", 11025, 24, 0, 0, 'm', "id3v2.3:2446,id3v1", 1.7},
    {6, "1", 44100, 192, 0, 0, 'j', "cut", 4.2},
    {7, "1", 44100, 192, 0, 0, 'j', "cut", 4.2},
    {8, "1", 44100, 192, 0, 0, 'j', "cut", 3.7},
    {9, "2.5", 11025, 64, 0, 0, 'm', "info", 1.3},
    {10, "1", 44100, 192, 0, 0, 'j', "cut", 3.1},
    {11, "2.5", 11025, 64, 0, 0, 'm', "info", 1.2},
    {12, "1", 44100, 192, 0, 0, 'j', "cut", 9.4},
    {13, "1", 44100, 128, 0, 0, 'm', "cut", 0.7},
    {14, "1", 44100, 192, 0, 0, 's', "zeros:626,cut", 3.0},
    {15, "1", 44100, 128, 0, 0, 'm', "cut", 0.6},
    {16, "1", 44100, 128, 0, 0, 'm', "cut", 1.2},
    {17, "1", 44100, 128, 0, 0, 'm', "", 0.5},
    {18, "1", 44100, 128, 0, 0, 'm', "cut", 0.8},
    {19, "1", 44100, 128, 0, 0, 'm', "cut", 1.1},
    {20, "1", 44100, 192, 0, 0, 'j', "cut", 4.8},
    {21, "1", 44100, 128, 0, 0, 'j', "cut", 1.6},
    {22, "1", 44100, 128, 0, 0, 'm', "ape,id3v1", 0.5},
    {23, "2", 22050, 80, 0, 0, 'm', "info", 4.7},
    {24, "1", 44100, 192, 0, 0, 'j', "", 0.5},
    {25, "1", 44100, 192, 0, 0, 'j', "cut", 1.7},
    {26, "2", 22050, 128, 0, 0, 'm', "ape,id3v1", 2.9},
    {27, "1", 44100, 128, 0, 0, 'm', "cut", 25.1},
    {28, "2", 22050, 64, 0, 0, 'm', "cut", 7.0},
    {29, "1", 44100, 128, 0, 0, 'm', "id3v2.3:4096,id3v1", 1.6},
    {30, "2", 22050, 128, 0, 0, 'm', "ape,id3v1", 1.8},
    {31, "1", 44100, 128, 0, 0, 'j', "cut", 32.0},
    {32, "1", 44100, 128, 0, 0, 's', "id3v2.3:4096,zeros:417,id3v1", 66.7},
    {33, "1", 44100, 128, 0, 0, 'j', "lyrics3,ape,id3v1", 34.5},
    {34, "1", 44100, 128, 0, 0, 'j', "ape,id3v1", 5.3},
    {35, "1", 44100, 128, 0, 0, 's', "id3v2.3:1024,id3v1", 4.1},
    {40, "1", 44100, 128, 0, 0, 'm', "id3v2.3:4096,id3v1", 0.6},
    {39, "1", 44100, 128, 0, 0, 's', "id3v2.3:4096,zeros:417,id3v1", 20.9},
    {38, "1", 44100, 192, 0, 0, 'j', "", 0.5},
    {50, "1", 44100, 48, 0, 0, 'm', "id3v2.3:1024,id3v1", 48.6},
    {36, "2", 16000, 32, 0, 0, 's', "cut", 3.5},
    {42, "2", 22050, 64, 0, 0, 'm', "id3v2.3:4096,id3v1", 10.0},
    {43, "1", 44100, 128, 0, 0, 'j', "cut", 15.6},
    {44, "1", 44100, 192, 0, 0, 'j', "cut", 7.3},
    {45, "2", 22050, 64, 0, 0, 'm', "cut", 9.3},
    {46, "2", 22050, 80, 0, 0, 'm', "zeros:261,id3v1", 0.6},
    {47, "2", 22050, 80, 0, 0, 'm', "zeros:261,ape,id3v1", 4.9},
    {48, "2", 16000, 32, 0, 0, 's', "cut", 5.2},
    {49, "1", 44100, 128, 0, 0, 'j', "id3v2.4:1108,info,id3v1", 23.5},
    {37, "1", 44100, 128, 0, 0, 'm', "id3v2.3:256,id3v1", 13.6},
    {51, "2", 22050, 40, 0, 0, 'm', "id3v2.3:256,ape,id3v1", 31.0},
    {52, "1", 44100, 192, 0, 0, 'j', "cut", 3.5},
    {53, "1", 44100, 192, 0, 0, 'j', "cut", 2.0},
    {54, "1", 44100, 128, 0, 0, 's', "zeros:417,id3v1", 32.5},
    {55, "1", 44100, 128, 0, 0, 'm', "ape,id3v1", 0.8},
    {56, "2", 24000, 32, 0, 0, 'm', "cut", 50.1},
    {57, "2.5", 11025, 32, 64, 96, 'm', "id3v2.3:4352,xing,id3v1", 3.8},
    {58, "2", 22050, 128, 0, 0, 'j', "id3v2.3:4096,id3v1", 19.0},
    {59, "1", 44100, 192, 0, 0, 'j', "cut", 5.1},
    {60, "2", 24000, 32, 0, 0, 'm', "cut", 5.6},
    {65, "1", 44100, 64, 0, 0, 'm', "id3v2.3:256,id3v1", 12.3},
    {64, "1", 44100, 128, 0, 0, 'j', "id3v2.3:2446,id3v1", 7.7},
    {63, "2", 22050, 96, 0, 0, 'j', "id3v2.3:2446,id3v1", 4.8},
    {62, "1", 44100, 192, 0, 0, 'j', "cut", 2.1},
    {61, "1", 44100, 128, 0, 0, 'j', "lyrics3", 10.7},
    {70, "1", 44100, 128, 0, 0, 'j', "id3v1", 28.8},
    {69, "2", 22050, 64, 144, 160, 'm', "xing,lyrics3", 1.3},
    {68, "1", 44100, 128, 0, 0, 'j', "cut", 4.6},
    {67, "1", 44100, 128, 0, 0, 'j', "cut", 7.1},
    {66, "1", 44100, 192, 0, 0, 'j', "cut", 1.8},
    {75, "1", 44100, 128, 0, 0, 's', "zeros:417,id3v1", 6.5},
    {74, "2.5", 11025, 24, 0, 0, 'j', "id3v1", 22.1},
    {73, "1", 44100, 192, 0, 0, 'm', "cut", 27.1},
    {72, "2.5", 11025, 32, 64, 96, 'm', "xing,lyrics3", 1.7},
    {71, "2", 22050, 64, 144, 160, 'm', "xing,lyrics3", 1.1},
    {80, "1", 44100, 192, 0, 0, 'j', "cut", 21.5},
    {79, "1", 44100, 192, 0, 0, 'j', "lyrics3", 22.5},
    {78, "1", 44100, 128, 0, 0, 'j', "cut", 40.7},
    {77, "1", 44100, 128, 0, 0, 'j', "id3v2.3:4096,id3v2.4:33,id3v1", 4.8},
    {76, "1", 44100, 192, 0, 0, 'j', "cut", 2.4},
    {85, "1", 44100, 128, 0, 0, 's', "zeros:417,ape,id3v1", 3.7},
    {84, "1", 44100, 192, 0, 0, 'j', "cut", 2.4},
    {83, "2.5", 11025, 128, 0, 0, 'm', "lyrics3", 4.0},
    {82, "1", 44100, 128, 0, 0, 'j', "id3v2.3:2446,id3v1", 34.6},
    {81, "1", 44100, 128, 0, 0, 'j', "cut", 8.1},
    {90, "1", 44100, 128, 0, 0, 'j', "cut", 8.8},
    {89, "1", 44100, 128, 0, 0, 'j', "cut", 15.9},
    {88, "2", 22050, 128, 0, 0, 'm', "ape,id3v1", 4.9},
    {87, "1", 44100, 192, 0, 0, 'm', "lyrics3", 8.0},
    {86, "1", 44100, 128, 0, 0, 'j', "id3v2.3:221,junk:197,id3v1", 2.3},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ClipFormat. Without it a failing parameter is printed as raw bytes.
void PrintTo(const ClipFormat& f, std::ostream* os) { *os << "按钮" << f.button; }

// ------------------------------------------------------- MPEG frame headers

struct FrameHeader {
  std::string version;
  int kbps = 0;
  int rate = 0;
  char mode = '?';
  // Whole frame in bytes, the four header bytes included, so adding it to a frame's position gives
  // the next frame.
  std::size_t length = 0;
  // Samples per channel, not the interleaved total.
  int samples = 0;
};

// Reads one MPEG Layer III header and derives the frame's length from it. For the bytes FF FB 90
// the version bits are 3, the layer bits 1, the bit rate index 9 and the sample rate index 0. That
// is version "1" at 128 kbps and 44100 Hz, so 144 * 128000 / 44100 gives 417 bytes, or 418 with
// the padding bit.
std::optional<FrameHeader> parse_frame_header(Bytes b, std::size_t pos) {
  if (pos + 4 > b.size() || b[pos] != 0xFF || (b[pos + 1] & 0xE0) != 0xE0) return std::nullopt;
  const int vbits = (b[pos + 1] >> 3) & 3, layer = (b[pos + 1] >> 1) & 3;
  const int bri = b[pos + 2] >> 4, sri = (b[pos + 2] >> 2) & 3;
  // Turns away the reserved version, the other layers, free-format and invalid bit rates and the
  // reserved sample rate. This also keeps the table lookups below in range and the divisor above
  // zero.
  if (vbits == 1 || layer != 1 || bri == 0 || bri == 15 || sri == 3) return std::nullopt;
  static constexpr int kV1[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
  static constexpr int kV2[] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
  // Indexed by the raw version bits; the row of zeros stands for the reserved value rejected
  // above.
  static constexpr int kRates[4][3] = {
      {11025, 12000, 8000}, {0, 0, 0}, {22050, 24000, 16000}, {44100, 48000, 32000}};
  FrameHeader h;
  h.version = vbits == 3 ? "1" : vbits == 2 ? "2" : "2.5";
  h.kbps = vbits == 3 ? kV1[bri] : kV2[bri];
  h.rate = kRates[vbits][sri];
  // The top two bits run stereo, joint, dual channel, mono, and the letters follow that order.
  h.mode = "sjdm"[b[pos + 3] >> 6];
  // A frame's samples divided by 8 bits: 1152 / 8 = 144 and 576 / 8 = 72. The integer division
  // drops the fraction, and the padding bit then adds one byte.
  const int coef = vbits == 3 ? 144 : 72;
  h.length = static_cast<std::size_t>(coef * h.kbps * 1000 / h.rate + ((b[pos + 2] >> 1) & 1));
  h.samples = vbits == 3 ? 1152 : 576;
  return h;
}

// A frame is real when two more frames of the same stream follow it.
bool real_frame_at(Bytes b, std::size_t pos) {
  auto h = parse_frame_header(b, pos);
  if (!h) return false;
  std::size_t p = pos + h->length;
  for (int i = 0; i < 2; ++i) {
    auto n = parse_frame_header(b, p);
    // The bit rate is left out of the comparison because it may change between the frames of a VBR
    // stream.
    if (!n || n->version != h->version || n->rate != h->rate) return false;
    p += n->length;
  }
  return true;
}

// ------------------------------------------------------- container layout

struct Layout {
  std::vector<std::string> extras;  // tokens as in the table
  std::vector<FrameHeader> frames;  // complete frames, the Xing/Info one included
  // Set when the first frame holds a Xing or Info header. The clip test then exempts that frame
  // from the VBR range and skips the exact sample count.
  bool xing_or_info = false;
};

// Checks no bounds: the caller must know that four bytes exist at p. The casts come before the
// shifts because a byte of 0x80 or more would otherwise be shifted into the sign bit of an int.
std::uint32_t be32(Bytes b, std::size_t p) {
  return std::uint32_t(b[p]) << 24 | std::uint32_t(b[p + 1]) << 16 | std::uint32_t(b[p + 2]) << 8 |
         b[p + 3];
}
std::uint32_t le32(Bytes b, std::size_t p) {
  return std::uint32_t(b[p]) | std::uint32_t(b[p + 1]) << 8 | std::uint32_t(b[p + 2]) << 16 |
         std::uint32_t(b[p + 3]) << 24;
}
// Gives false when the text would run past the end, so callers can probe near the end of a blob
// without a check of their own.
bool has_at(Bytes b, std::size_t p, std::string_view s) {
  return p + s.size() <= b.size() && std::memcmp(b.data() + p, s.data(), s.size()) == 0;
}

// Takes the leading tags and filler off the front, then the tail tags off the back, and walks the
// frames in between. The tail has to go first, or the walk would run into tag bytes and report a
// missing frame. Tokens come out in file order, with "cut" last, because the result is compared as
// one string.
Layout read_layout(Bytes b) {
  Layout out;
  std::size_t pos = 0;
  // A loop because tags can follow one another: button 77 has a version 3 tag and then a version 4
  // tag.
  while (has_at(b, pos, "ID3")) {
    // Each size byte carries seven bits, and the ten header bytes are not counted. Size bytes 0,
    // 0, 0x1F, 0x76 give 31 * 128 + 118 = 4086, which is listed as 4096.
    const std::size_t size = (b[pos + 6] & 0x7F) << 21 | (b[pos + 7] & 0x7F) << 14 |
                             (b[pos + 8] & 0x7F) << 7 | (b[pos + 9] & 0x7F);
    out.extras.push_back("id3v2." + std::to_string(b[pos + 3]) + ":" + std::to_string(size + 10));
    pos += size + 10;
  }
  // Counted ahead of the junk, since the search for a real frame below would otherwise swallow the
  // zeros as junk.
  std::size_t zeros = 0;
  while (pos < b.size() && b[pos] == 0) ++pos, ++zeros;
  if (zeros) out.extras.push_back("zeros:" + std::to_string(zeros));
  // If no real frame turns up, the rest of the blob counts as junk and no frames are collected,
  // which the clip test's minimum of three then catches.
  std::size_t junk = 0;
  while (pos < b.size() && !real_frame_at(b, pos)) ++pos, ++junk;
  if (junk) out.extras.push_back("junk:" + std::to_string(junk));

  // Tail tags, read from the end backwards.
  std::size_t end = b.size();
  // Tags are found last to first, so each goes in at the front to restore file order.
  std::vector<std::string> tail;
  // This tag has a fixed 128 bytes at the very end, so it must come off before the others can be
  // found at the new end.
  if (end >= 128 && has_at(b, end - 128, "TAG")) {
    tail.insert(tail.begin(), "id3v1");
    end -= 128;
  }
  if (end >= 32 && has_at(b, end - 32, "APETAGEX")) {
    // The stored size covers the items and the 32-byte footer but not the optional header. The top
    // flag bit announces that header, which adds another 32 bytes.
    const std::uint32_t size = le32(b, end - 32 + 12), flags = le32(b, end - 32 + 20);
    end -= size + ((flags & 0x80000000u) ? 32 : 0);
    EXPECT_TRUE(has_at(b, end, "APETAGEX")) << "APEv2 header where its footer says";
    tail.insert(tail.begin(), "ape");
  }
  if (end >= 15 && has_at(b, end - 9, "LYRICS200")) {
    // The tag closes with six decimal digits and the nine letters of LYRICS200. The number leaves
    // out those 15 bytes, so they are added when end moves back.
    const std::size_t size =
        std::stoul(std::string(reinterpret_cast<const char*>(b.data()) + end - 15, 6));
    end -= size + 15;
    EXPECT_TRUE(has_at(b, end, "LYRICSBEGIN")) << "Lyrics3v2 start where its size says";
    tail.insert(tail.begin(), "lyrics3");
  }

  bool cut = false;
  bool first = true;
  while (pos < end) {
    auto h = parse_frame_header(b, pos);
    // No attempt is made to find the next frame: a gap between frames is a failure, and the frames
    // read so far are returned.
    if (!h) {
      ADD_FAILURE() << "no frame at " << pos << " before the tail at " << end;
      break;
    }
    // The header is readable but the body would reach into the tail or past the blob. Such a frame
    // is noted as cut and kept out of the frame list; one ending exactly at end is complete.
    if (pos + h->length > end) {
      cut = true;
      break;
    }
    if (first) {
      // Size of the side information that follows the four header bytes. The Xing or Info mark
      // comes right after it, so in a mono version "2" frame it is at offset 4 + 9 = 13.
      const std::size_t side =
          h->version == "1" ? (h->mode == 'm' ? 17 : 32) : (h->mode == 'm' ? 9 : 17);
      if (has_at(b, pos + 4 + side, "Xing")) out.extras.push_back("xing");
      if (has_at(b, pos + 4 + side, "Info")) out.extras.push_back("info");
      // The list may be empty, where back() is undefined, or may end in a leading tag, so both the
      // size and the last token are tested.
      out.xing_or_info =
          out.extras.size() && (out.extras.back() == "xing" || out.extras.back() == "info");
      first = false;
    }
    out.frames.push_back(*h);
    pos += h->length;
  }
  out.extras.insert(out.extras.end(), tail.begin(), tail.end());
  if (cut) out.extras.push_back("cut");
  return out;
}

// Puts commas between tokens only, so an empty list gives the empty string that the rows without
// extras expect.
std::string join(const std::vector<std::string>& v) {
  std::string s;
  for (const auto& t : v) s += (s.empty() ? "" : ",") + t;
  return s;
}

// ------------------------------------------------------------ decoding

struct Decoded {
  long rate = 0;
  int channels = 0;
  std::vector<float> samples;  // interleaved
  // Zero channels means that the decoder never reported a format; the test avoids dividing by zero
  // then.
  double seconds() const { return channels ? double(samples.size()) / channels / double(rate) : 0; }
};

// Hands the whole clip to mpg123 from memory and reads until it runs dry. On an error the test is
// marked as failed and whatever was decoded so far is returned, so callers must check channels
// before using it.
Decoded decode(Bytes b) {
  Decoded d;
  int err = MPG123_OK;
  mpg123_handle* mh = mpg123_new(nullptr, &err);
  if (!mh) {
    ADD_FAILURE() << "mpg123_new: " << err;
    return d;
  }
  // Float output is forced because the buffer is read as floats below. The gapless flag lets the
  // decoder trim the encoder's padding where a header frame gives the amounts.
  mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS | MPG123_FORCE_FLOAT, 0.0);
  mpg123_open_feed(mh);
  mpg123_feed(mh, b.data(), b.size());
  std::vector<unsigned char> buf(1 << 16);
  for (;;) {
    std::size_t got = 0;
    const int rc = mpg123_read(mh, buf.data(), buf.size(), &got);
    // Rate and channels become known here. This is no end of the stream, so the loop carries on.
    if (rc == MPG123_NEW_FORMAT) {
      int enc = 0;
      mpg123_getformat(mh, &d.rate, &d.channels, &enc);
    }
    const auto* f = reinterpret_cast<const float*>(buf.data());
    // Appended before the return code is judged, so samples delivered together with a final code
    // are not lost.
    d.samples.insert(d.samples.end(), f, f + got / sizeof(float));
    // All input was fed at once, so a request for more is the normal end and not an error.
    if (rc == MPG123_NEED_MORE || rc == MPG123_DONE) break;
    if (rc != MPG123_OK && rc != MPG123_NEW_FORMAT) {
      ADD_FAILURE() << "mpg123_read: " << mpg123_plain_strerror(rc);
      break;
    }
  }
  mpg123_delete(mh);
  return d;
}

// Integrated loudness (ITU-R BS.1770: K-weighting, 400 ms blocks, absolute
// and relative gates). A mono clip counts as played on both channels of the
// output, which is how a listener hears it next to the stereo ones.
double integrated_loudness(const Decoded& d) {
  // Second-order filter whose z1 and z2 carry state from sample to sample, so one instance serves
  // one channel and samples must arrive in order.
  struct Biquad {
    double b0, b1, b2, a1, a2, z1 = 0, z2 = 0;
    double step(double x) {
      const double y = b0 * x + z1;
      z1 = b1 * x - a1 * y + z2;
      z2 = b2 * x - a2 * y;
      return y;
    }
  };
  const double fs = double(d.rate);
  // First half of the K-weighting, a treble lift. The coefficients are computed from the clip's
  // own rate, since a set worked out for one sample rate is wrong at another and these clips range
  // from 11025 to 44100 Hz.
  auto shelf = [&] {
    const double G = 3.999843853973347, f0 = 1681.974450955533, Q = 0.7071752369554196;
    const double K = std::tan(std::numbers::pi * f0 / fs), Vh = std::pow(10, G / 20),
                 Vb = std::pow(Vh, 0.4996667741545416), a0 = 1 + K / Q + K * K;
    return Biquad{(Vh + Vb * K / Q + K * K) / a0, 2 * (K * K - Vh) / a0,
                  (Vh - Vb * K / Q + K * K) / a0, 2 * (K * K - 1) / a0, (1 - K / Q + K * K) / a0};
  };
  // Second half of the K-weighting, which takes out the lowest frequencies.
  auto high_pass = [&] {
    const double f0 = 38.13547087602444, Q = 0.5003270373238773;
    const double K = std::tan(std::numbers::pi * f0 / fs), a0 = 1 + K / Q + K * K;
    return Biquad{1, -2, 1, 2 * (K * K - 1) / a0, (1 - K / Q + K * K) / a0};
  };
  // Needs at least one channel; the clip test asserts that before calling.
  const std::size_t frames = d.samples.size() / std::size_t(d.channels);
  std::vector<double> power(frames, 0.0);
  for (int c = 0; c < d.channels; ++c) {
    // Fresh filters for each channel, so the state left by one does not colour the start of the
    // next.
    Biquad s = shelf(), h = high_pass();
    for (std::size_t i = 0; i < frames; ++i) {
      const double y = h.step(s.step(d.samples[i * std::size_t(d.channels) + std::size_t(c)]));
      // Power is summed over the channels. Doubling a mono clip equals two identical channels and
      // raises the result by about 3 dB.
      power[i] += y * y * (d.channels == 1 ? 2 : 1);
    }
  }
  // Blocks overlap by three quarters: at 44100 Hz a block has 17640 frames and the next starts
  // 4410 later.
  const std::size_t block = std::size_t(0.4 * fs), hop = std::size_t(0.1 * fs);
  std::vector<double> z;
  // The second condition lets a clip shorter than 400 ms through once, as a single block averaged
  // over its real length.
  for (std::size_t s = 0; s + block <= frames || (z.empty() && frames); s += hop) {
    const std::size_t e = std::min(frames, s + block);
    double sum = 0;
    for (std::size_t i = s; i < e; ++i) sum += power[i];
    z.push_back(sum / double(e - s));
    if (e == frames) break;
  }
  // The tiny addend keeps the logarithm finite: zero power gives about -200.7 instead of minus
  // infinity.
  auto lk = [](double v) { return -0.691 + 10 * std::log10(v + 1e-20); };
  // Averages the power of the blocks above the gate, not their decibel values. If none passes, the
  // mean is zero.
  auto gated_mean = [&](double gate) {
    double sum = 0;
    int n = 0;
    for (double v : z)
      if (lk(v) > gate) sum += v, ++n;
    return n ? sum / n : 0.0;
  };
  // Two passes: blocks above -70 give a first loudness, and the final one uses blocks above that
  // value less 10. A first result of -15 sets the second gate at -25, so pauses do not pull the
  // figure down.
  const double relative = lk(gated_mean(-70)) - 10;
  return lk(gated_mean(relative));
}

// ------------------------------------------------------------------ clips

class ClipTest : public testing::TestWithParam<ClipFormat> {};

// Goes from the container to the frames to the decoded sound. ASSERT guards what later lines
// depend on, such as the row and the channel count; EXPECT lets one run show several mismatches.
TEST_P(ClipTest, MatchesItsCatalogueRow) {
  const ClipFormat& f = GetParam();
  const CatalogueRow* row = catalogue_row_of_button(f.button);
  ASSERT_NE(row, nullptr);
  const Bytes b = row->clip.bytes();
  ASSERT_GT(b.size(), 0u);

  const Layout layout = read_layout(b);
  EXPECT_EQ(join(layout.extras), f.extras);
  // The first frame is read again further down, so the list must not be empty.
  ASSERT_GE(layout.frames.size(), 3u);
  for (std::size_t i = 0; i < layout.frames.size(); ++i) {
    const FrameHeader& h = layout.frames[i];
    // ASSERT stops at the first wrong frame; a clip has far too many for a message about each.
    ASSERT_EQ(h.version, f.version) << "frame " << i;
    ASSERT_EQ(h.rate, f.rate) << "frame " << i;
    ASSERT_EQ(h.mode, f.mode) << "frame " << i;
    // The header frame has a bit rate of its own that may lie outside the range: for button 57 it
    // is 32, while the audio frames run from 64 to 96.
    const bool header_frame = i == 0 && layout.xing_or_info;
    if (f.vbr_max == 0 || header_frame) {
      ASSERT_EQ(h.kbps, f.kbps) << "frame " << i;
    } else {
      ASSERT_GE(h.kbps, f.vbr_min) << "frame " << i;
      ASSERT_LE(h.kbps, f.vbr_max) << "frame " << i;
    }
  }
  if (f.vbr_max) {
    std::set<int> rates;
    // Starts at 1 to leave out the header frame, whose differing rate alone would make a constant
    // stream look variable.
    for (std::size_t i = 1; i < layout.frames.size(); ++i) rates.insert(layout.frames[i].kbps);
    EXPECT_GT(rates.size(), 1u) << "a VBR clip uses more than one bit rate";
  }

  const Decoded d = decode(b);
  ASSERT_GT(d.channels, 0) << "no audio decoded";
  EXPECT_EQ(d.rate, f.rate);
  EXPECT_EQ(d.channels, f.mode == 'm' ? 1 : 2);
  EXPECT_NEAR(d.seconds(), f.length, 0.1 * f.length);
  if (!layout.xing_or_info) {
    // Without gapless information the decoder plays exactly the complete
    // frames: tags, zero runs and junk yield nothing, the cut frame nothing.
    EXPECT_EQ(d.samples.size() / std::size_t(d.channels),
              layout.frames.size() * std::size_t(layout.frames[0].samples));
  }

  // Levels a host can fire one after another.
  float peak = 0;
  // The limit of -1 dBFS below corresponds to a peak of about 0.89 of full scale.
  for (float s : d.samples) peak = std::max(peak, std::fabs(s));
  EXPECT_LE(20 * std::log10(peak), -1.0) << "peak dBFS";
  EXPECT_NEAR(integrated_loudness(d), -16.0, 1.5) << "LUFS";
  // No click: the sound starts and ends from near silence (the first and
  // last quarter millisecond).
  const std::size_t edge = std::size_t(std::max(2L, d.rate / 4000)) * std::size_t(d.channels);
  // The edge counts interleaved samples: 11 frames at 44100 Hz, so 22 values in stereo. Requiring
  // more than two edges keeps start and end apart and the backward index in range.
  ASSERT_GT(d.samples.size(), 2 * edge);
  for (std::size_t i = 0; i < edge; ++i) {
    EXPECT_LT(std::fabs(d.samples[i]), 0.05f) << "start";
    EXPECT_LT(std::fabs(d.samples[d.samples.size() - 1 - i]), 0.05f) << "end";
  }
  // Fired, it sounds at once: the first sample above -40 dBFS comes within
  // 10 ms of the first one the format lets a decoder give. Without an Info or
  // Xing header the decoder cannot trim lame's encoder delay (576 samples)
  // nor its own (529), so the count starts after them.
  const std::size_t frames = d.samples.size() / std::size_t(d.channels);
  const std::size_t from = layout.xing_or_info ? 0 : 576 + 529;
  // The frame count doubles as "not found": a clip that never passes the threshold is treated as
  // starting at its end and misses the limit.
  std::size_t first = frames;
  for (std::size_t i = 0; i < d.samples.size() && first == frames; ++i)
    if (std::fabs(d.samples[i]) > 0.01f) first = i / std::size_t(d.channels);
  // Converted to double before subtracting, because a sound that starts ahead of the offset would
  // wrap around in unsigned arithmetic. It gives a negative time here, which passes.
  EXPECT_LE((double(first) - double(from)) * 1000 / double(d.rate), 10.0)
      << "ms before the first sound";
}

INSTANTIATE_TEST_SUITE_P(Repertoire, ClipTest, testing::ValuesIn(kFormats),
                         [](const testing::TestParamInfo<ClipFormat>& p) {
                           // GoogleTest accepts only ASCII letters, digits and underscores in
                           // these names, and they must be unique.
                           return "button" + std::to_string(p.param.button);
                         });

// Complements the clip test, which goes from table to catalogue: here the catalogue is walked, so
// a clip added without a format row is noticed.
TEST(Repertoire, EveryCatalogueClipHasAFormatRowAndTheSharedOneIsOneBlob) {
  std::set<int> rows;
  for (const auto& f : kFormats) rows.insert(f.button);
  for (const CatalogueRow& r : clip_catalogue()) {
    if (r.button == 41) continue;  // plays 按钮28's clip
    EXPECT_TRUE(rows.count(r.button)) << r.button;
  }
  EXPECT_EQ(catalogue_row_of_button(28)->clip, catalogue_row_of_button(41)->clip);
  // Distinct clips are distinct sounds, not copies of one another.
  std::set<std::vector<unsigned char>> payloads;
  for (const auto& f : kFormats) {
    Bytes b = catalogue_row_of_button(f.button)->clip.bytes();
    payloads.insert(std::vector<unsigned char>(b.begin(), b.end()));
  }
  // The set merges equal contents, so a smaller count means that two rows carry the same bytes.
  EXPECT_EQ(payloads.size(), std::size(kFormats));
}

// --------------------------------------------------------------- pictures

struct Size {
  int w, h;
  friend bool operator==(Size a, Size b) { return a.w == b.w && a.h == b.h; }
  // Lets a failed comparison print a size as 290x200.
  friend std::ostream& operator<<(std::ostream& o, Size s) { return o << s.w << "x" << s.h; }
};

// Baseline JFIF with three 8-bit components; the size from its frame header.
std::optional<Size> jpeg_size(Bytes b) {
  // Walks the segments after the two-byte start marker until the frame header. Anything unexpected
  // on the way gives no size, which the test sees as a mismatch.
  if (b.size() < 4 || b[0] != 0xFF || b[1] != 0xD8) return std::nullopt;
  bool jfif = false;
  std::size_t p = 2;
  while (p + 4 <= b.size() && b[p] == 0xFF) {
    const int marker = b[p + 1];
    const std::size_t len = std::size_t(b[p + 2]) << 8 | b[p + 3];
    // The length is passed explicitly because the text contains a zero byte, where a plain literal
    // would end after four characters.
    if (marker == 0xE0 && has_at(b, p + 4, std::string_view("JFIF\0", 5))) jfif = true;
    // The three exceptions share the number range but are not frame headers, so they are stepped
    // over like other segments.
    if (marker >= 0xC1 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
      return std::nullopt;  // not baseline
    if (marker == 0xC0) {
      if (!jfif || b[p + 4] != 8 || b[p + 9] != 3) return std::nullopt;
      // The file stores height before width, while Size takes width first. Bytes 00 C8 01 22 are
      // height 200 and width 290.
      return Size{int(b[p + 7]) << 8 | b[p + 8], int(b[p + 5]) << 8 | b[p + 6]};
    }
    // The segment length includes its own two bytes but not the marker's two. A length of 16
    // therefore moves on by 18.
    p += 2 + len;
  }
  return std::nullopt;
}

TEST(Pictures, SlideshowRingsAndGalleryAreBaselineJpegsOfTheirSizes) {
  struct Pic {
    AssetBlob blob;
    Size size;
    int ring;  // 4..6 for the slideshow, 0 for the gallery
  };
  const Pic pics[] = {
      {blob_slide4_1(), {290, 200}, 4},   {blob_slide4_2(), {290, 200}, 4},
      {blob_slide4_3(), {300, 300}, 4},   {blob_slide4_4(), {290, 200}, 4},
      {blob_slide4_5(), {368, 220}, 4},   {blob_slide4_6(), {750, 556}, 4},
      {blob_slide4_7(), {244, 235}, 4},   {blob_slide5_1(), {299, 220}, 5},
      {blob_slide5_2(), {319, 220}, 5},   {blob_slide5_3(), {407, 220}, 5},
      {blob_slide5_4(), {213, 220}, 5},   {blob_slide5_5(), {300, 208}, 5},
      {blob_slide5_6(), {376, 220}, 5},   {blob_slide5_7(), {301, 295}, 5},
      {blob_slide6_1(), {330, 220}, 6},   {blob_slide6_2(), {220, 220}, 6},
      {blob_slide6_3(), {300, 300}, 6},   {blob_slide6_4(), {221, 220}, 6},
      {blob_slide6_5(), {221, 220}, 6},   {blob_slide6_6(), {233, 220}, 6},
      {blob_slide6_7(), {248, 176}, 6},   {blob_gallery_7(), {430, 570}, 0},
      {blob_gallery_9(), {530, 540}, 0},  {blob_gallery_10(), {857, 784}, 0},
      {blob_gallery_11(), {938, 384}, 0}, {blob_gallery_12(), {1295, 584}, 0},
  };
  std::map<int, std::set<std::vector<unsigned char>>> rings;
  for (std::size_t i = 0; i < std::size(pics); ++i) {
    const Pic& p = pics[i];
    EXPECT_EQ(jpeg_size(p.blob.bytes()), std::optional<Size>(p.size)) << "picture " << i;
    // Gallery pictures have ring 0 and stay out of the comparison.
    if (p.ring) rings[p.ring].insert({p.blob.bytes().begin(), p.blob.bytes().end()});
  }
  // The slideshow finds a box's place in its ring by comparing bytes.
  for (const auto& [ring, distinct] : rings) EXPECT_EQ(distinct.size(), 7u) << "ring " << ring;
}

TEST(Pictures, TitleAndContactCodeArePngsOfTheirSizesWithoutTimestamps) {
  const std::pair<AssetBlob, Size> pngs[] = {{blob_title_art(), {420, 90}},
                                             {blob_contact_code(), {375, 375}}};
  for (const auto& [blob, size] : pngs) {
    const Bytes b = blob.bytes();
    // The signature takes 8 bytes and the first chunk's length 4, so its type is at 12 and width
    // and height follow at 16 and 20.
    ASSERT_TRUE(has_at(b, 0, "\x89PNG\r\n\x1a\n") && has_at(b, 12, "IHDR"));
    EXPECT_EQ((Size{int(be32(b, 16)), int(be32(b, 20))}), size);
    // Each chunk adds 12 bytes to its data: length, type and checksum. The 13-byte IHDR leads from
    // 8 to 33.
    for (std::size_t p = 8; p + 8 <= b.size(); p += 12 + be32(b, p)) {
      EXPECT_FALSE(has_at(b, p + 4, "tIME")) << "a timestamp makes the file differ on every run";
    }
  }
}

TEST(Pictures, ChatBadgeIsALoopingGifOfFiveTimedFrames) {
  const Bytes b = blob_chat_badge().bytes();
  ASSERT_TRUE(has_at(b, 0, "GIF89a"));
  EXPECT_EQ(b[6] | b[7] << 8, 61);
  EXPECT_EQ(b[8] | b[9] << 8, 16);
  // The fixed header is 13 bytes. If the top flag bit is set, a colour table of 3 * 2^(n+1) bytes
  // follows, up to 768 for n = 7.
  std::size_t p = 13 + ((b[10] & 0x80) ? 3u << ((b[10] & 7) + 1) : 0u);
  std::vector<int> delays;
  int images = 0;
  // Remains empty when there is no loop extension, which then differs from the expected 0.
  std::optional<int> loops;
  // Sub-blocks are a length byte plus that many data bytes, closed by a zero length. p must be on
  // a length byte when this is called and ends up just past the closing zero.
  auto skip_sub_blocks = [&] {
    while (p < b.size() && b[p] != 0) p += b[p] + 1;
    ++p;
  };
  while (p < b.size() && b[p] != 0x3B) {
    if (b[p] == 0x21) {
      const int label = b[p + 1];
      // The delay follows the introducer, label, block size and flags, low byte first.
      if (label == 0xF9) delays.push_back(b[p + 4] | b[p + 5] << 8);
      if (label == 0xFF && has_at(b, p + 3, "NETSCAPE2.0")) loops = b[p + 16] | b[p + 17] << 8;
      // Moves past introducer and label to the first length byte, where the skipping has to begin.
      p += 2;
      skip_sub_blocks();
    } else if (b[p] == 0x2C) {
      ++images;
      const int flags = b[p + 9];
      // Ten bytes of image descriptor, an optional local colour table and one code-size byte come
      // before the image data.
      p += 10 + ((flags & 0x80) ? 3u << ((flags & 7) + 1) : 0u) + 1;  // + LZW code size
      skip_sub_blocks();
    } else {
      // FAIL leaves the test, so an unknown byte cannot keep the loop running in place.
      FAIL() << "unexpected GIF block " << int(b[p]) << " at " << p;
    }
  }
  EXPECT_EQ(images, 5);
  EXPECT_EQ(delays, (std::vector<int>{10, 20, 10, 20, 200}));  // hundredths of a second
  EXPECT_EQ(loops, std::optional<int>(0)) << "0 = repeat without end";
}

TEST(Pictures, TrayIconIsOneBitmap64x64At32Bits) {
  const Bytes b = blob_tray_icon().bytes();
  // A 22-byte directory plus 16936 bytes of image. The image is a 40-byte header, 64 * 64 * 4 =
  // 16384 bytes of colour and a mask of 64 rows of 8 bytes, 512 in all.
  ASSERT_EQ(b.size(), 16958u);
  auto le16 = [&](std::size_t p) { return b[p] | b[p + 1] << 8; };
  EXPECT_EQ(le16(0), 0);  // reserved
  EXPECT_EQ(le16(2), 1);  // icon
  EXPECT_EQ(le16(4), 1);  // one image
  EXPECT_EQ(b[6], 64);
  EXPECT_EQ(b[7], 64);
  EXPECT_EQ(b[8], 0);  // no palette
  EXPECT_EQ(b[9], 0);
  EXPECT_EQ(le16(10), 1);   // planes
  EXPECT_EQ(le16(12), 32);  // bits per pixel
  EXPECT_EQ(le32(b, 14), 16936u);
  // The image starts right after the 6-byte file header and the single 16-byte directory entry.
  EXPECT_EQ(le32(b, 18), 22u);
  // BITMAPINFOHEADER: double height for colour + AND mask, uncompressed.
  EXPECT_EQ(le32(b, 22), 40u);
  EXPECT_EQ(le32(b, 26), 64u);
  EXPECT_EQ(le32(b, 30), 128u);
  EXPECT_EQ(le16(34), 1);
  EXPECT_EQ(le16(36), 32);
  EXPECT_EQ(le32(b, 38), 0u);
}

TEST(Sounds, ClickIsAShortStereo16BitWav) {
  const Bytes b = blob_click_sound().bytes();
  ASSERT_TRUE(has_at(b, 0, "RIFF") && has_at(b, 8, "WAVEfmt "));
  auto le16 = [&](std::size_t p) { return b[p] | b[p + 1] << 8; };
  EXPECT_EQ(le16(20), 1);  // PCM
  EXPECT_EQ(le16(22), 2);
  EXPECT_EQ(le32(b, 24), 22050u);
  EXPECT_EQ(le16(34), 16);
  // The chunks begin after the 12-byte RIFF header; each is stepped over by its 8-byte head and
  // its size until the samples are found.
  std::size_t p = 12;
  while (p + 8 <= b.size() && !has_at(b, p, "data")) p += 8 + le32(b, p + 4);
  ASSERT_TRUE(has_at(b, p, "data"));
  // Two channels of 16 bits make 4 bytes per frame, so 5116 bytes would be 1279 frames, or 58 ms.
  const double ms = le32(b, p + 4) / 4.0 / 22050 * 1000;
  EXPECT_NEAR(ms, 58, 6);
}

TEST(Links, AddressesHaveTheShapesTheShellIsGiven) {
  const std::string portal = kPortalStartUrl, download = kDownloadPageUrl;
  EXPECT_EQ(portal.rfind("https://", 0), 0u);
  // The search starts after the eight characters of the scheme, whose own slashes would otherwise
  // be found first.
  const auto host_end = portal.find('/', 8);
  ASSERT_NE(host_end, std::string::npos);
  EXPECT_EQ(portal.substr(host_end, 2), "/?") << "path / then the bare referral tag";
  const std::string tag = portal.substr(host_end + 2);
  EXPECT_FALSE(tag.empty());
  // With no separators in it, the tag is one bare word and not a list of name and value pairs.
  EXPECT_EQ(tag.find_first_of("=&/?#"), std::string::npos);
  EXPECT_EQ(download.rfind("http://", 0), 0u);
  EXPECT_EQ(download.find_first_of("/?#", 7), std::string::npos) << "host only";
  // Rebuilding the link from the account makes the test fail if one of the two constants is
  // changed alone.
  EXPECT_EQ(std::string(kChatLink), std::string("tencent://Message/?Uin=") + kChatAccount);
  EXPECT_EQ(std::string(kChatAccount).find_first_not_of("0123456789"), std::string::npos);
}

}  // namespace
}  // namespace sb
