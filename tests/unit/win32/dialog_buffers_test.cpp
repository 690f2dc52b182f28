#include "platform/win32/dialog_buffers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hartmann::platform {
namespace {

using namespace std::string_literals;

TEST(BuildFilterBufferTest, BarsBecomeNulsAndThreeNulsFollow) {
  struct Row {
    std::u16string filter;
    std::wstring buffer;
  };
  const std::vector<Row> rows = {
      {u"Alle (*.*)|*.*", L"Alle (*.*)\0*.*\0\0\0"s},
      {u"Text|*.txt|Alle|*.*", L"Text\0*.txt\0Alle\0*.*\0\0\0"s},
      {u"", L"\0\0\0"s},
      {u"ä|*.ü", L"\u00e4\0*.\u00fc\0\0\0"s},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.filter.begin(), row.filter.end()));
    const std::wstring buffer = BuildFilterBuffer(row.filter);
    EXPECT_EQ(buffer.size(), row.filter.size() + 3);
    EXPECT_EQ(buffer, row.buffer);
  }
}

// The buffer of 260 units holds a path of 259 units and its NUL.
TEST(TakeChosenPathTest, PathOfAtMost259UnitsIsReturnedWhole) {
  ASSERT_EQ(kDialogPathUnits, 260u);
  for (const std::size_t length : {std::size_t{4}, std::size_t{258}, std::size_t{259}}) {
    SCOPED_TRACE(length);
    const std::wstring path = L"C:\\" + std::wstring(length - 3, L'a');
    ASSERT_EQ(path.size(), length);
    std::wstring buffer(kDialogPathUnits, L'\0');
    buffer.replace(0, path.size(), path);
    ASSERT_EQ(buffer.size(), kDialogPathUnits);
    EXPECT_EQ(TakeChosenPath(true, buffer.data(), buffer.size()),
              std::u16string(path.begin(), path.end()));
  }
}

// A longer path does not fit: the dialog reports failure, and a buffer without a NUL in it is
// never taken for a path.
TEST(TakeChosenPathTest, PathThatDoesNotFitGivesEmptyText) {
  const std::wstring full(kDialogPathUnits, L'a');
  EXPECT_EQ(TakeChosenPath(true, full.data(), full.size()), u"");
  std::wstring left_by_failed_dialog(kDialogPathUnits, L'\0');
  left_by_failed_dialog[0] = static_cast<wchar_t>(300);  // the size the path would need
  EXPECT_EQ(TakeChosenPath(false, left_by_failed_dialog.data(), left_by_failed_dialog.size()), u"");
}

TEST(TakeChosenPathTest, CancelGivesEmptyTextWhateverTheBufferHolds) {
  std::wstring buffer(kDialogPathUnits, L'\0');
  buffer.replace(0, 8, L"C:\\a.csv");
  EXPECT_EQ(TakeChosenPath(false, buffer.data(), buffer.size()), u"");
  EXPECT_EQ(TakeChosenPath(true, buffer.data(), buffer.size()), u"C:\\a.csv");
}

// The dialog of several files: one chosen file is its whole path; several are the folder and
// then each name; a list without its closing NUL, or a cancel, gives none.
TEST(TakeChosenPathsTest, OnePathOrTheFolderAndItsNames) {
  struct Row {
    bool accepted;
    std::wstring buffer;
    std::vector<std::u16string> paths;
  };
  const std::vector<Row> rows = {
      {true, L"C:\\daten\\a.csv\0\0"s, {u"C:\\daten\\a.csv"}},
      {true, L"C:\\daten\0a.csv\0b c.txt\0\0"s, {u"C:\\daten\\a.csv", u"C:\\daten\\b c.txt"}},
      {true, L"C:\\\0a.csv\0b.csv\0\0"s, {u"C:\\a.csv", u"C:\\b.csv"}},
      {true,
       L"C:\\Messw\u00e4rte\0\u00e4.csv\0x.csv\0\0"s,
       {u"C:\\Messw\u00e4rte\\\u00e4.csv", u"C:\\Messw\u00e4rte\\x.csv"}},
      {true, L"C:\\daten\0a.csv\0b.csv"s, {}},
      {true, L"\0\0"s, {}},
      {false, L"C:\\daten\0a.csv\0b.csv\0\0"s, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.buffer.begin(), row.buffer.end()));
    EXPECT_EQ(TakeChosenPaths(row.accepted, row.buffer.data(), row.buffer.size()), row.paths);
  }
}

}  // namespace
}  // namespace hartmann::platform
