// Slideshow: ring advance by picture contents, the clock's set-up and ticks.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "assets/links_config.h"
#include "ui/decorations/decoration_clock.h"

namespace sb {
namespace {

// Holds the picture as plain bytes. Tests may assign bytes directly, which neither counts as a
// write nor reaches the log; the log may be null.
class FakeBox : public PictureSlot {
 public:
  explicit FakeBox(std::vector<std::string>* log = nullptr, std::string name = {})
      : log_(log), name_(std::move(name)) {}
  std::string picture() const override { return bytes; }
  void set_picture(AssetBlob p) override {
    // Copies the contents, so a box cannot be matched to its ring by the blob's address.
    bytes.assign(reinterpret_cast<const char*>(p.data()), p.size());
    ++writes;
    if (log_) log_->push_back(name_ + " picture");
  }
  std::string bytes;
  int writes = 0;

 private:
  std::vector<std::string>* log_;
  std::string name_;
};

// Records the period and runs no timer; the tests call the tick themselves.
class FakeClock : public PeriodicTimer {
 public:
  explicit FakeClock(std::vector<std::string>* log) : log_(log) {}
  void set_period(int ms) override { log_->push_back("period " + std::to_string(ms)); }

 private:
  std::vector<std::string>* log_;
};

class FakeBanner : public BannerLabel {
 public:
  explicit FakeBanner(std::vector<std::string>* log) : log_(log) {}
  void set_text(const std::string& t) override {
    text = t;
    log_->push_back("banner text");
  }
  void nudge(int) override {}
  std::string text;

 private:
  std::vector<std::string>* log_;
};

// The length is passed along, so zero bytes inside a picture do not cut it short.
std::string bytes_of(AssetBlob b) {
  return std::string(reinterpret_cast<const char*>(b.data()), b.size());
}

// AssetBlobs made in the test: the 8-byte header, then the payload.
class BlobMaker {
 public:
  // The first header byte is 1 and bytes 4 to 7 hold the payload length, lowest byte first:
  // "pic-1" gives 5, 0, 0, 0. The payload starts at offset 8.
  AssetBlob make(const std::string& payload) {
    auto& s = store_.emplace_back(8, '\0');
    s[0] = 1;
    const auto n = static_cast<std::uint32_t>(payload.size());
    for (int i = 0; i < 4; ++i) s[4 + i] = static_cast<char>((n >> (8 * i)) & 0xff);
    s += payload;
    return AssetBlob(reinterpret_cast<const unsigned char*>(s.data()));
  }

 private:
  // Blobs are built from pointers into these strings. Growing a deque at its end leaves existing
  // elements in place, whereas a vector could move short strings along with their characters. The
  // maker must outlive its blobs.
  std::deque<std::string> store_;
};

TEST(Slideshow, AdvancesByContentsAndLeavesForeignPicturesAlone) {
  BlobMaker blobs;
  // Equal lengths within the ring, so a length-only compare would go wrong.
  const SlideRing ring{blobs.make("pic-1"), blobs.make("pic-2"), blobs.make("pic-3"),
                       blobs.make("pic-4"), blobs.make("pic-5"), blobs.make("pic-6"),
                       blobs.make("pic-7")};
  struct Case {
    const char* shown;
    int expected;  // ring position shown afterwards, 0 = untouched
  } cases[] = {
      {"pic-1", 2}, {"pic-3", 4},  {"pic-7", 1},  // a copy of the bytes, not the blob itself
      {"pic-9", 0},                               // same length, other bytes
      {"pic-", 0},  {"pic-11", 0},                // a prefix and a longer one
      {"", 0},                                    // an empty box
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    FakeBox box;
    box.bytes = std::string(c.shown);
    advance_slide(box, ring);
    if (c.expected == 0) {
      // Counting writes catches a box that was rewritten with the same bytes, which the contents
      // alone would not show.
      EXPECT_EQ(box.writes, 0);
      EXPECT_EQ(box.bytes, std::string(c.shown));
    } else {
      // The expected positions count from 1, the ring from 0.
      EXPECT_EQ(box.bytes, bytes_of(ring[c.expected - 1]));
    }
  }
}

// advance_slide finds its place by contents, so a picture repeated within a ring would make that
// place ambiguous. Each picture must match itself and no other.
TEST(Slideshow, EmbeddedRingsHoldSevenDistinctPictures) {
  for (const SlideRing* ring : {&slide_ring_4(), &slide_ring_5(), &slide_ring_6()})
    for (std::size_t i = 0; i < ring->size(); ++i)
      for (std::size_t j = 0; j < ring->size(); ++j)
        EXPECT_EQ(same_picture(bytes_of((*ring)[i]), (*ring)[j]), i == j) << i << " " << j;
}

// The order of members matters: the fakes take the log's address and ports is built from the
// fakes, so each must come after what it uses.
struct ClockFixture : ::testing::Test {
  std::vector<std::string> log;
  FakeBox box4{&log, "4"}, box5{&log, "5"}, box6{&log, "6"};
  FakeClock clock{&log};
  std::shared_ptr<FakeBanner> banner = std::make_shared<FakeBanner>(&log);
  ClockPorts ports{box4, box5, box6, clock, banner};
  // The banner run is not under test here: no thread starts.
  BannerThreadStarter refuse = [](std::function<void()>) { return false; };
};

// Box 6 is filled before box 5 here, while a tick goes 4, 5, 6.
TEST_F(ClockFixture, InitSetsFirstPicturesThenStartsClockThenBannerText) {
  init_decorations(ports);
  EXPECT_EQ(log, (std::vector<std::string>{"4 picture", "6 picture", "5 picture", "period 2500",
                                           "banner text"}));
  EXPECT_EQ(box4.bytes, bytes_of(slide_ring_4()[0]));
  EXPECT_EQ(box5.bytes, bytes_of(slide_ring_5()[0]));
  EXPECT_EQ(box6.bytes, bytes_of(slide_ring_6()[0]));

  const std::string& t = banner->text;
  // The text is two lines parted by CR LF; cut + 2 skips both characters. Each line starts with a
  // space, and the second holds no further line break.
  const auto cut = t.find("\r\n");
  ASSERT_NE(cut, std::string::npos);
  const std::string first = t.substr(0, cut), second = t.substr(cut + 2);
  EXPECT_EQ(first.front(), ' ');
  EXPECT_EQ(second.front(), ' ');
  EXPECT_NE(first.find(kChatAccount), std::string::npos);
  EXPECT_EQ(second.find('\n'), std::string::npos);
}

TEST_F(ClockFixture, TickStartsBannerRunFirstThenAdvancesBoxesInOrder) {
  init_decorations(ports);
  // Drops the set-up entries, so the comparison covers the tick alone.
  log.clear();
  on_slideshow_tick(ports, [&](std::function<void()>) {
    log.push_back("banner run");
    // Reports that no run was started; the boxes must advance all the same.
    return false;
  });
  EXPECT_EQ(log, (std::vector<std::string>{"banner run", "4 picture", "5 picture", "6 picture"}));
}

TEST_F(ClockFixture, SevenTicksCycleEachRingBackToItsFirstPicture) {
  init_decorations(ports);
  for (int tick = 1; tick <= 7; ++tick) {
    on_slideshow_tick(ports, refuse);
    // Set-up leaves each box at position 0, so tick 1 shows position 1 and tick 7 wraps to 0.
    const std::size_t pos = static_cast<std::size_t>(tick % 7);
    EXPECT_EQ(box4.bytes, bytes_of(slide_ring_4()[pos])) << tick;
    EXPECT_EQ(box5.bytes, bytes_of(slide_ring_5()[pos])) << tick;
    EXPECT_EQ(box6.bytes, bytes_of(slide_ring_6()[pos])) << tick;
  }
}

TEST_F(ClockFixture, ForeignAndEmptyBoxesStayWhileTheOtherCycles) {
  init_decorations(ports);
  // The bytes match nothing in ring 4, so the box has no place to advance from and keeps them.
  box4.bytes = bytes_of(slide_ring_5()[0]);  // another box's picture is foreign here
  box5.bytes.clear();
  // The eighth tick goes one past a full cycle: box 6 is at 8 % 7 = 1 again, while the other two
  // have not changed.
  for (int tick = 1; tick <= 8; ++tick) {
    on_slideshow_tick(ports, refuse);
    EXPECT_EQ(box4.bytes, bytes_of(slide_ring_5()[0]));
    EXPECT_TRUE(box5.bytes.empty());
    EXPECT_EQ(box6.bytes, bytes_of(slide_ring_6()[static_cast<std::size_t>(tick % 7)]));
  }
}

}  // namespace
}  // namespace sb
