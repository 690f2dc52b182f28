#include "platform/file_access.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/system_error_text.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/windows_api.h"

namespace hartmann::platform {
namespace {

using namespace std::string_literals;

// A scratch folder with one data file in it, removed afterwards.
class DataFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH + 1] = {};
    ASSERT_GT(GetTempPathW(MAX_PATH + 1, temp), 0u);
    folder_ = std::wstring(temp) + L"hartmann-fit-test-" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(folder_.c_str(), nullptr);
    file_ = folder_ + L"\\daten.csv";
    const HANDLE file = CreateFileW(file_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD wrote = 0;
    WriteFile(file, kContent.data(), static_cast<DWORD>(kContent.size()), &wrote, nullptr);
    CloseHandle(file);
  }
  void TearDown() override {
    DeleteFileW(file_.c_str());
    RemoveDirectoryW(folder_.c_str());
  }

  std::u16string FilePath() const { return FromWideText(file_); }
  std::u16string FolderPath() const { return FromWideText(folder_); }

  const std::string kContent = "200,1.7\r\n300,1.6\r\n";
  std::wstring folder_;
  std::wstring file_;
};

TEST_F(DataFileTest, OpenFileIsReadWholeThenEnds) {
  std::u16string reason;
  const FileHandle file = OpenDataFile(FilePath(), reason);
  ASSERT_NE(file, kNoFile) << std::string(reason.begin(), reason.end());
  unsigned char buffer[4096];
  EXPECT_EQ(ReadDataFile(file, buffer, sizeof(buffer), reason),
            static_cast<std::int64_t>(kContent.size()));
  EXPECT_EQ(std::string(buffer, buffer + kContent.size()), kContent);
  EXPECT_EQ(ReadDataFile(file, buffer, sizeof(buffer), reason), 0);
  CloseDataFile(file);
}

// The common reasons are the program's German words, not the system's text.
TEST_F(DataFileTest, FailedOpenGivesTheReasonInGerman) {
  struct Row {
    const char* name;
    std::u16string path;
    std::u16string reason;
  };
  const std::vector<Row> rows = {
      {"missing file", FolderPath() + u"\\fehlt.csv", u"die Datei gibt es nicht"},
      {"missing folder", FolderPath() + u"\\fehlt\\daten.csv", u"die Datei gibt es nicht"},
      {"NUL inside the path", FilePath() + u"\0.txt"s, u"kein gültiger Dateiname"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::u16string reason;
    EXPECT_EQ(OpenDataFile(row.path, reason), kNoFile);
    EXPECT_EQ(reason, row.reason);
  }
}

// The rarer ones are the system's own text, without its line end.
TEST(FileErrorTextTest, RareCausesAreTheSystemsText) {
  for (const DWORD error : {DWORD{ERROR_NOT_READY}, DWORD{ERROR_CRC}}) {
    SCOPED_TRACE(error);
    const std::u16string reason = ReadErrorText(error);
    EXPECT_EQ(reason, SystemErrorText(error));
    ASSERT_FALSE(reason.empty());
    EXPECT_NE(reason.back(), u'\n');
    EXPECT_NE(reason.back(), u'\r');
    EXPECT_EQ(WriteErrorText(error), SystemErrorText(error));
  }
  EXPECT_EQ(WriteErrorText(ERROR_PATH_NOT_FOUND), u"den Ordner gibt es nicht");
  EXPECT_EQ(WriteErrorText(ERROR_DISK_FULL), u"der Datenträger ist voll");
  EXPECT_EQ(WriteErrorText(ERROR_ACCESS_DENIED), u"keine Schreibberechtigung");
  EXPECT_EQ(ReadErrorText(ERROR_ACCESS_DENIED), u"keine Leseberechtigung");
}

// Share mode 0: a file that another handle holds cannot be opened, and one that is open here
// cannot be opened by anybody else.
TEST_F(DataFileTest, FileHeldElsewhereDoesNotOpenAndAnOpenFileIsNotShared) {
  const HANDLE held = CreateFileW(file_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  std::u16string reason;
  EXPECT_EQ(OpenDataFile(FilePath(), reason), kNoFile);
  EXPECT_EQ(reason, u"die Datei ist in einem anderen Programm geöffnet");
  CloseHandle(held);

  const FileHandle file = OpenDataFile(FilePath(), reason);
  ASSERT_NE(file, kNoFile);
  const HANDLE other = CreateFileW(file_.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  EXPECT_EQ(other, INVALID_HANDLE_VALUE);
  if (other != INVALID_HANDLE_VALUE) CloseHandle(other);
  CloseDataFile(file);
}

// Only disk files are data files: a folder does not open, a device is refused.
TEST_F(DataFileTest, FoldersAndDevicesAreNoDataFiles) {
  std::u16string reason;
  EXPECT_EQ(OpenDataFile(FolderPath(), reason), kNoFile);
  EXPECT_EQ(reason, u"ein Ordner, keine Datei");
  reason.clear();
  EXPECT_EQ(OpenDataFile(u"NUL", reason), kNoFile);
  EXPECT_EQ(reason, u"keine reguläre Datei");
}

TEST(SystemErrorTextTest, UnknownErrorIsNamedByItsNumber) {
  EXPECT_EQ(SystemErrorText(0x2345FFFF), u"Fehler 591790079");
}

}  // namespace
}  // namespace hartmann::platform
