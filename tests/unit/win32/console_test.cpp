// The console operations on redirected standard handles: the program started with its input
// and output as pipes or files writes and reads UTF-16 units with CR LF.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "pipe.h"
#include "platform/console.h"
#include "platform/win32/console_win32.h"

namespace hartmann::platform {
namespace {

using hartmann::testing::Pipe;
using hartmann::testing::Utf16Bytes;

class RedirectedConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_input_ = GetStdHandle(STD_INPUT_HANDLE);
    saved_output_ = GetStdHandle(STD_OUTPUT_HANDLE);
    SetStdHandle(STD_INPUT_HANDLE, input_.read_end);
    SetStdHandle(STD_OUTPUT_HANDLE, output_.write_end);
    TakeConsoleHandles();
  }
  void TearDown() override {
    SetStdHandle(STD_INPUT_HANDLE, saved_input_);
    SetStdHandle(STD_OUTPUT_HANDLE, saved_output_);
  }

  // Prints a result line, an empty line and the prompt, and returns what the pipe received.
  // The flush after each line waits until the reader has taken it, so the pipe is read as the
  // lines come.
  std::string PrintThreeLines() {
    std::string written;
    std::thread reader([&] { written = output_.ReadAll(); });
    EXPECT_TRUE(PrintLine(u"Ergebnis n0 :  1.500"));
    EXPECT_TRUE(PrintLine(u""));
    EXPECT_TRUE(PrintLine(u"Bitte ENTER drücken für eine weitere Näherungsschleife"));
    SetStdHandle(STD_OUTPUT_HANDLE, saved_output_);
    output_.CloseWriteEnd();
    reader.join();
    return written;
  }

  Pipe input_;
  Pipe output_;
  HANDLE saved_input_ = nullptr;
  HANDLE saved_output_ = nullptr;
};

TEST_F(RedirectedConsoleTest, PrintLineWritesUtf16UnitsAndCrLf) {
  EXPECT_EQ(PrintThreeLines(),
            Utf16Bytes(u"Ergebnis n0 :  1.500\r\n\r\n"
                       u"Bitte ENTER drücken für eine weitere Näherungsschleife\r\n"));
}

// The reader is gone: the console takes no more output.
TEST_F(RedirectedConsoleTest, PrintLineFailsWhenTheOutputIsGone) {
  output_.CloseReadEnd();
  EXPECT_FALSE(PrintLine(u"Ergebnis n0 :  1.500"));
}

// Each Enter is one line of any text; the end of the input ends the waiting for good.
TEST_F(RedirectedConsoleTest, WaitForEnterTakesOneLineEachAndFailsAtTheEnd) {
  input_.Write(Utf16Bytes(u"\r\nweiter\r\n"));
  input_.CloseWriteEnd();
  EXPECT_TRUE(WaitForEnter());
  EXPECT_TRUE(WaitForEnter());
  EXPECT_FALSE(WaitForEnter());
  EXPECT_FALSE(WaitForEnter());
}

// The console twin, redirected: UTF-8 with CR LF out, lines of UTF-8 bytes in.
class RedirectedConsoleTwinTest : public RedirectedConsoleTest {
 protected:
  void SetUp() override {
    SetConsoleKind(ConsoleKind::kStartingConsole);
    RedirectedConsoleTest::SetUp();
  }
  void TearDown() override {
    RedirectedConsoleTest::TearDown();
    SetConsoleKind(ConsoleKind::kOwnConsole);
  }
};

TEST_F(RedirectedConsoleTwinTest, PrintLineWritesUtf8AndCrLf) {
  EXPECT_EQ(PrintThreeLines(),
            "Ergebnis n0 :  1.500\r\n\r\n"
            "Bitte ENTER dr\xC3\xBC"
            "cken f\xC3\xBCr eine weitere N\xC3\xA4herungsschleife\r\n");
}

TEST_F(RedirectedConsoleTwinTest, WaitForEnterTakesOneLineOfBytesEach) {
  input_.Write("\nweiter\r\n");
  input_.CloseWriteEnd();
  EXPECT_TRUE(WaitForEnter());
  EXPECT_TRUE(WaitForEnter());
  EXPECT_FALSE(WaitForEnter());
}

}  // namespace
}  // namespace hartmann::platform
