// An MP3 decoder reading a clip's bytes where they lie.
//
// libmpg123 reads through a replaced reader over the caller's memory: nothing
// is copied, nothing is decoded ahead, no file is touched. The bytes must stay
// valid and unchanged for the source's whole life.
//
// Thread rule: one thread at a time (the owning Stream's mutex guards it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

struct mpg123_handle_struct;

namespace sb::engine {

// The bytes libmpg123 reads through its replaced reader.
struct MemoryView {
  const unsigned char* data = nullptr;
  std::size_t size = 0;
  std::size_t pos = 0;
};

struct Mp3Format {
  long rate = 0;
  int channels = 0;  // always 2: mono is given out spread to both sides
};

class Mp3Source {
 public:
  ~Mp3Source();
  Mp3Source(const Mp3Source&) = delete;
  Mp3Source& operator=(const Mp3Source&) = delete;

  // Opens the bytes and reads as far as the first frame's header to learn the
  // format. Nullptr when they hold no MPEG audio or libmpg123 fails.
  static std::unique_ptr<Mp3Source> open(const unsigned char* data, std::size_t size);

  Mp3Format format() const { return format_; }
  // Whether the frame last given out (after open: the first one) was coded
  // as mono, so that both its channels are the same.
  bool frame_is_mono() const { return mono_; }

  enum class Result { frame, format_changed, end };
  // Decodes the next frame: float samples, interleaved by format().channels.
  // The span is valid until the next call. format_changed: format() now holds
  // the new format (only the rate can change) and the span may be empty.
  // end: no more audio (also after a decoding error that libmpg123 cannot get
  // past).
  //
  // Files joined end to end: where the frames change rate or length (from
  // MPEG-1 to MPEG-2, say), libmpg123 would give its output buffer a new size
  // inside the decode, and the caller a new format. The source ends there
  // instead, so that decoding never touches the heap; tags between the files
  // are looked past. Only after other junk between them can format_changed
  // still come.
  Result next_frame(std::span<const float>& samples);

  // Back to the first frame. False when libmpg123 cannot seek.
  bool rewind();

 private:
  Mp3Source() = default;
  bool read_format();
  void read_mode();
  // Whether the frame libmpg123 reads next has the rate and length of those
  // before it (or is no frame this can tell).
  bool same_shape_ahead();

  MemoryView reader_;
  mpg123_handle_struct* handle_ = nullptr;
  Mp3Format format_;
  int samples_per_frame_ = 0;  // of the frames so far; 0 until the first is seen
  bool mono_ = false;
};

}  // namespace sb::engine
