#include <errno.h>
#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "platform/posix/terminal.h"
#include "platform/posix/utf8_text.h"

namespace hartmann::platform {
namespace {

TEST(SystemText, ValidUtf8IsItsTextAndOtherBytesTravelAlone) {
  struct Row {
    std::string bytes;
    std::u16string text;
  };
  const Row rows[] = {
      {"n-bk7 \xCE\xBB.csv", u"n-bk7 \u03BB.csv"},
      {"\xF0\x9F\x94\xAC", u"\U0001F52C"},
      {"\xEF\xBF\xBD", u"\uFFFD"},  // a U+FFFD in the name is a character like any other
      {"\xFF"
       "a",
       u"\xDCFF"
       "a"},
      // Each byte of an ill-formed sequence on its own, not one U+FFFD for the subpart.
      {"\xE2\x82", u"\xDCE2\xDC82"},
      {"\xED\xA0\x80", u"\xDCED\xDCA0\xDC80"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.bytes);
    EXPECT_EQ(FromSystemText(row.bytes), row.text);
    EXPECT_EQ(ToSystemText(row.text), row.bytes);
  }
}

// Any name comes back as it was: every string of one and two bytes, and three and four bytes
// behind each lead byte.
TEST(SystemText, EveryShortByteStringSurvivesTheWayThereAndBack) {
  for (int a = 0; a < 256; ++a) {
    for (int b = -1; b < 256; ++b) {
      std::string bytes(1, static_cast<char>(a));
      if (b >= 0) bytes += static_cast<char>(b);
      ASSERT_EQ(ToSystemText(FromSystemText(bytes)), bytes) << a << " " << b;
      if (a >= 0xE0 && b >= 0x80) {
        for (const char c : {'\x80', '\xBF', '1'}) {
          for (const std::string tail : {"", "\x80", "\xBF"}) {
            const std::string longer = bytes + c + tail;
            ASSERT_EQ(ToSystemText(FromSystemText(longer)), longer) << a << " " << b;
          }
        }
      }
    }
  }
}

TEST(SystemText, AnUnpairedSurrogateOfTheProgramBecomesAReplacementCharacter) {
  EXPECT_EQ(ToSystemText(std::u16string(1, char16_t{0xD800}) + u"a"),
            "\xEF\xBF\xBD"
            "a");
  EXPECT_EQ(ToSystemText(std::u16string(1, char16_t{0xDC41})), "\xEF\xBF\xBD");
}

// The common reasons why a file cannot be read or written are told in the program's German
// words; the rest in the system's.
TEST(FileErrorText, CommonCausesInTheProgramsWordsTheRestInTheSystems) {
  struct Row {
    int error;
    std::u16string read;
    std::u16string write;
  };
  const Row rows[] = {
      {ENOENT, u"die Datei gibt es nicht", u"den Ordner gibt es nicht"},
      {ENOTDIR, u"die Datei gibt es nicht", u"den Ordner gibt es nicht"},
      {EISDIR, u"ein Ordner, keine Datei", u"ein Ordner, keine Datei"},
      {EACCES, u"keine Leseberechtigung", u"keine Schreibberechtigung"},
      {EPERM, u"keine Leseberechtigung", u"keine Schreibberechtigung"},
      {EFBIG, u"die Datei ist zu groß", u"die Datei ist zu groß"},
      {ENOSPC, FromSystemText(strerror(ENOSPC)), u"der Datenträger ist voll"},
      {EROFS, FromSystemText(strerror(EROFS)), u"der Datenträger ist schreibgeschützt"},
      {EIO, FromSystemText(strerror(EIO)), FromSystemText(strerror(EIO))},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(strerror(row.error));
    EXPECT_EQ(ReadErrorText(row.error), row.read);
    EXPECT_EQ(WriteErrorText(row.error), row.write);
  }
}

}  // namespace
}  // namespace hartmann::platform
