#include "platform/default_file.h"

#include <gtest/gtest.h>

#include <string>

namespace hartmann::platform {
namespace {

struct Row {
  std::u16string default_file;
  std::u16string folder;
  std::u16string file_name;
};

TEST(SplitDefaultFile, SplitsAtTheLastBackslashAndDropsInvalidNames) {
  const Row rows[] = {
      {u"C:\\TMP*", u"C:", u""},
      {u"C:\\TMP", u"C:", u"TMP"},
      {u"C:\\data\\glass.csv", u"C:\\data", u"glass.csv"},
      {u"C:\\data\\", u"C:\\data", u""},
      {u"glass.csv", u"", u"glass.csv"},
      {u"\\glass.csv", u"", u""},  // all file name, and a backslash is not allowed in one
      {u"C:\\a?b", u"C:", u""},
      {u"C:\\a\"b", u"C:", u""},
      {u"C:\\a|b", u"C:", u""},
      {u"C:\\a<b>", u"C:", u""},
      {u"C:\\a:b", u"C:", u""},
      {u"C:\\a/b", u"C:", u""},
      {u"C:\\tab\tname", u"C:", u""},
      {u"C:\\Gl\u00E4ser.csv", u"C:", u"Gl\u00E4ser.csv"},
      {u"", u"", u""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.default_file.begin(), row.default_file.end()));
    const DefaultFileSplit split = SplitDefaultFile(row.default_file);
    EXPECT_EQ(split.folder, row.folder);
    EXPECT_EQ(split.file_name, row.file_name);
  }
}

}  // namespace
}  // namespace hartmann::platform
