#include "platform/win32/redirected_input.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "pipe.h"

namespace hartmann::platform {
namespace {

using hartmann::testing::Pipe;
using hartmann::testing::Utf16Bytes;

// Reads lines until the stream ends; the ending call and one after it must both say so.
std::vector<std::u16string> ReadAllLines(Pipe& pipe, RedirectedInput& state) {
  std::vector<std::u16string> lines;
  std::u16string line;
  while (ReadRedirectedLine(pipe.read_end, state, &line)) lines.push_back(line);
  EXPECT_FALSE(ReadRedirectedLine(pipe.read_end, state, &line));
  EXPECT_EQ(line, u"");
  return lines;
}

TEST(ReadRedirectedLineTest, WholeInputAtOnceIsServedLineByLine) {
  struct Row {
    const char* name;
    std::u16string input;
    std::vector<std::u16string> lines;
  };
  const std::vector<Row> rows = {
      {"CR LF", u"eins\r\nzwei\r\n", {u"eins", u"zwei"}},
      {"LF", u"eins\nzwei\n", {u"eins", u"zwei"}},
      {"lone CR", u"eins\rzwei\r", {u"eins", u"zwei"}},
      {"mixed", u"a\rb\nc\r\nd\r\n", {u"a", u"b", u"c", u"d"}},
      {"empty lines", u"\r\n\r\n\n\r", {u"", u"", u"", u""}},
      {"CR CR is two line ends", u"a\r\rb\n", {u"a", u"", u"b"}},
      {"umlauts and a surrogate pair", u"für \U0001D11E\r\n", {u"für \U0001D11E"}},
      // The input ends before a line end: that text is no line, the input has ended.
      {"last line without end", u"eins\r\nzwei", {u"eins"}},
      {"nothing", u"", {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Pipe pipe;
    pipe.Write(Utf16Bytes(row.input));
    pipe.CloseWriteEnd();
    RedirectedInput state;
    EXPECT_EQ(ReadAllLines(pipe, state), row.lines);
  }
}

// The console twin reads its redirected input as UTF-8 bytes, as other console programs do:
// the same line ends, and a character of several bytes split between two reads is whole.
TEST(ReadRedirectedLineTest, ByteInputIsReadAsUtf8Lines) {
  struct Row {
    const char* name;
    std::string input;
    std::vector<std::u16string> lines;
  };
  const std::vector<Row> rows = {
      {"CR LF, LF and lone CR",
       "eins\r\nzwei\ndrei\rvier\r\n",
       {u"eins", u"zwei", u"drei", u"vier"}},
      {"empty lines", "\r\n\n\r", {u"", u"", u""}},
      {"umlauts and a character outside the BMP",
       "f\xC3\xBCr \xF0\x9D\x84\x9E\r\n",
       {u"für \U0001D11E"}},
      {"last line without end", "eins\nzwei", {u"eins"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Pipe pipe;
    pipe.Write(row.input);
    pipe.CloseWriteEnd();
    RedirectedInput state;
    state.byte_units = true;
    EXPECT_EQ(ReadAllLines(pipe, state), row.lines);
  }
  Pipe pipe;
  pipe.Write("\xC3");
  RedirectedInput state;
  state.byte_units = true;
  std::u16string line;
  bool line_read = false;
  std::thread reader([&] { line_read = ReadRedirectedLine(pipe.read_end, state, &line); });
  Sleep(200);
  pipe.Write("\xA4\n");
  reader.join();
  ASSERT_TRUE(line_read);
  EXPECT_EQ(line, u"ä");
}

// A line longer than one read of 4096 bytes is still one line.
TEST(ReadRedirectedLineTest, LongLineSpansSeveralReads) {
  const std::u16string long_line(5000, u'x');
  Pipe pipe;
  pipe.Write(Utf16Bytes(long_line + u"\r\nkurz\r\n"));
  pipe.CloseWriteEnd();
  RedirectedInput state;
  EXPECT_EQ(ReadAllLines(pipe, state), (std::vector<std::u16string>{long_line, u"kurz"}));
}

// The units read beyond a line end wait in the carry-over buffer: the second line is served
// from it without another read, so it is there even when the pipe has nothing more yet.
TEST(ReadRedirectedLineTest, UnitsBeyondTheLineEndAreServedNext) {
  Pipe pipe;
  pipe.Write(Utf16Bytes(u"eins\r\nzwei\r\n"));
  RedirectedInput state;
  std::u16string line;
  ASSERT_TRUE(ReadRedirectedLine(pipe.read_end, state, &line));
  EXPECT_EQ(line, u"eins");
  ASSERT_TRUE(ReadRedirectedLine(pipe.read_end, state, &line));
  EXPECT_EQ(line, u"zwei");
  pipe.Write(Utf16Bytes(u"drei\n"));
  ASSERT_TRUE(ReadRedirectedLine(pipe.read_end, state, &line));
  EXPECT_EQ(line, u"drei");
}

// A CR at the end of what has come ends the line at once; the LF that follows later is part
// of the same line end, not an empty line.
TEST(ReadRedirectedLineTest, CarriageReturnDoesNotWaitForItsLineFeed) {
  Pipe pipe;
  pipe.Write(Utf16Bytes(u"eins\r"));
  RedirectedInput state;
  std::u16string line;
  ASSERT_TRUE(ReadRedirectedLine(pipe.read_end, state, &line));
  EXPECT_EQ(line, u"eins");
  pipe.Write(Utf16Bytes(u"\nzwei\r\n"));
  pipe.CloseWriteEnd();
  EXPECT_EQ(ReadAllLines(pipe, state), (std::vector<std::u16string>{u"zwei"}));
}

// A unit whose two bytes come in two reads is put together again.
TEST(ReadRedirectedLineTest, UnitSplitBetweenReadsIsJoined) {
  Pipe pipe;
  const std::string bytes = Utf16Bytes(u"ä\r\n");
  pipe.Write(bytes.substr(0, 1));
  RedirectedInput state;
  std::u16string line;
  bool line_read = false;
  // The first read finds the one byte; the rest comes while the line is being read.
  std::thread reader([&] { line_read = ReadRedirectedLine(pipe.read_end, state, &line); });
  Sleep(200);
  pipe.Write(bytes.substr(1));
  reader.join();
  ASSERT_TRUE(line_read);
  EXPECT_EQ(line, u"ä");
  pipe.CloseWriteEnd();
  EXPECT_FALSE(ReadRedirectedLine(pipe.read_end, state, &line));
}

// Once ended, the input stays ended even when the handle would give more.
TEST(ReadRedirectedLineTest, EndOfInputIsFinal) {
  Pipe pipe;
  pipe.CloseWriteEnd();
  RedirectedInput state;
  EXPECT_FALSE(ReadRedirectedLine(pipe.read_end, state, nullptr));
  Pipe other;
  other.Write(Utf16Bytes(u"noch eine\r\n"));
  EXPECT_FALSE(ReadRedirectedLine(other.read_end, state, nullptr));
}

// A handle that cannot be read at all ends the input too, instead of answering "a line" for
// ever.
TEST(ReadRedirectedLineTest, ReadErrorEndsTheInput) {
  RedirectedInput state;
  EXPECT_FALSE(ReadRedirectedLine(INVALID_HANDLE_VALUE, state, nullptr));
  EXPECT_FALSE(ReadRedirectedLine(INVALID_HANDLE_VALUE, state, nullptr));
}

}  // namespace
}  // namespace hartmann::platform
