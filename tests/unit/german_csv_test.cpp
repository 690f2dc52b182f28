// The German spreadsheet's CSV, rewritten from the standard form: the rows as the report's
// writers emit them, in pieces of any size.
#include <gtest/gtest.h>

#include <string>

#include "formats/csv_dialect.h"

namespace hartmann {
namespace {

std::string Rewritten(const std::string& standard, std::size_t piece) {
  GermanCsv german;
  std::string out;
  for (std::size_t at = 0; at < standard.size(); at += piece) {
    german.Rewrite(std::string_view(standard).substr(at, piece), out);
  }
  return out;
}

TEST(GermanCsv, NumbersGetTheCommaTextsStayAndFieldsAreQuotedForSemicolons) {
  struct Case {
    std::string what;
    std::string standard;  // after the header "file,n0,problem_de\r\n"
    std::string german;    // after the mark and the header "file;n0;problem_de\r\n"
  };
  const Case cases[] = {
      {"numbers of every shape", "a.csv,1.4989674290948998,\r\n", "a.csv;1,4989674290948998;\r\n"},
      {"exponents", "a.csv,2.8067762174177498e-05,\r\n", "a.csv;2,8067762174177498e-05;\r\n"},
      {"negative, whole", "a.csv,-3,\r\n", "a.csv;-3;\r\n"},
      {"a file named like a number", "1.5,1.5,\r\n", "1.5;1,5;\r\n"},
      {"a quoted number is a text", "a.csv,\"1.5\",\r\n", "a.csv;1.5;\r\n"},
      {"a comma in a text needs no quotes", "\"a,b.csv\",1.5,\"x, y\"\r\n", "a,b.csv;1,5;x, y\r\n"},
      {"a semicolon and quotes do", "a.csv,,\"Zeile 3 (\"\"1;5\"\"): leer\"\r\n",
       "a.csv;;\"Zeile 3 (\"\"1;5\"\"): leer\"\r\n"},
      {"a line end inside quotes", "a.csv,1.5,\"eins\r\nzwei\"\r\n",
       "a.csv;1,5;\"eins\r\nzwei\"\r\n"},
      {"texts with points and digits", "a.csv,1.5.1,v1.2 ok\r\n", "a.csv;1.5.1;v1.2 ok\r\n"},
  };
  const std::string header = "file,n0,problem_de\r\n";
  const std::string german_header =
      "\xEF\xBB\xBF"
      "file;n0;problem_de\r\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const std::size_t piece : {1u, 2u, 7u, 1000u}) {
      SCOPED_TRACE(piece);
      EXPECT_EQ(Rewritten(header + c.standard, piece), german_header + c.german);
    }
  }
}

}  // namespace
}  // namespace hartmann
