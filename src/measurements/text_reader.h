#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <string_view>

#include "measurements/byte_source.h"
#include "platform/file_access.h"

namespace hartmann {

// What the fills showed of the bytes, for the report's readers, which refuse a file that is no
// text; the interactive program's reader leaves it off and pays one test a fill.
struct TextCheck {
  static constexpr std::uint64_t kLookedAtBytes = 64 * 1024;
  bool enabled = false;
  bool nul = false;           // a NUL byte (in a UTF-16 file: a NUL character)
  std::uint64_t looked = 0;   // bytes of the first kLookedAtBytes looked at for control bytes
  std::uint64_t control = 0;  // among them: control bytes other than tab, LF, VT, FF and CR
};

// Bytes that begin at a page boundary, for the reads of a file: the system's copy into memory
// that begins a few bytes past one runs at a third of the speed on some processors, and
// malloc hands out large blocks just there (a page and 16 bytes).
class PageBuffer {
 public:
  static constexpr std::size_t kPage = 4096;

  unsigned char* data() { return bytes_.get(); }
  const unsigned char* data() const { return bytes_.get(); }
  unsigned char& operator[](std::size_t k) { return bytes_[k]; }
  std::size_t size() const { return size_; }
  // Makes it size bytes long; what it held is not kept when it must grow.
  void resize(std::size_t size);

 private:
  struct Free {
    void operator()(unsigned char* bytes) const {
      ::operator delete[](bytes, std::align_val_t{kPage});
    }
  };
  std::unique_ptr<unsigned char[], Free> bytes_;
  std::size_t size_ = 0;
  std::size_t room_ = 0;
};

// An open data file, read through a buffer. The unread bytes are always the tail of the last
// fill. The buffer starts at 4096 bytes and grows while the file keeps filling it, so a small
// file never pays for a big one. The bytes come through a ByteSource (UTF-16 files transcoded
// to UTF-8). Only text_reader.cpp touches the fields.
struct TextReader {
  static constexpr std::size_t kFirstBufferSize = 4096;
  static constexpr std::size_t kLargestBufferSize = 256 * 1024;

  TextReader() = default;
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;
  ~TextReader();

  platform::FileHandle file = platform::kNoFile;
  ByteSource source;
  PageBuffer buffer;
  std::size_t fill = 0;
  std::size_t unread = 0;
  bool failed = false;    // a read error happened; the reader then behaves as at its end
  std::u16string reason;  // the system's text for that error
  std::string line;       // the bytes of the last line read
  TextCheck check;        // set check.enabled before opening
  // How large the buffer may grow; a reader that parses a fill on several cores wants more.
  std::size_t largest_buffer = kLargestBufferSize;
  // The fill after the current one, read ahead (ReadAhead) for the next Refill to take.
  PageBuffer ahead;
  std::int64_t ahead_got = 0;  // what the read gave: bytes, 0 at the end, -1 on an error
  bool ahead_ready = false;
};

// Opens the file for reading; false with a reason when it cannot be opened.
bool OpenTextReader(TextReader& reader, const std::u16string& path, std::u16string& reason);
void CloseTextReader(TextReader& reader);

// True when no byte follows. A reader that is not open, or whose file failed, is at its end.
bool AtEnd(TextReader& reader);

// Reads one line and gives its bytes without the line end; the view holds until the next
// call on the reader.
std::string_view ReadLine(TextReader& reader);

// With check.enabled: false when the bytes read so far are no text, with the reason ("sie
// enthält NUL-Bytes"). A NUL byte anywhere, or more than a tenth of control bytes among the
// first 64 KiB, makes a file no text.
bool LooksLikeText(const TextReader& reader, std::u16string& reason);

// The size of the open file in bytes as the system gives it (a UTF-16 file's own bytes, not
// those of its UTF-8 text), or -1.
std::int64_t FileSize(const TextReader& reader);

// Whether a read failed, and why.
bool ReadFailed(const TextReader& reader, std::u16string& reason);

// How the file's bytes are taken: UTF-8, or UTF-16 after its byte-order mark.
TextEncoding Encoding(const TextReader& reader);

// Reads the fill after the current one into a second buffer, which the next fill then takes
// instead of reading: a reader that reads a fill on several cores lets one of them read the
// next fill meanwhile. It touches neither the current fill nor its position, so it may run
// on another thread while the current fill is read, but no other call on the reader may run
// at the same time. Does nothing when a fill was already read ahead.
void ReadAhead(TextReader& reader);

// The unread bytes of the current fill, for readers that take many lines at once, and how
// they hand back the bytes they took. Lines begin at the first unread byte.
std::span<const unsigned char> UnreadBytes(const TextReader& reader);
void ConsumeBytes(TextReader& reader, std::size_t bytes);

}  // namespace hartmann
