#include "interactive/load_note_text.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace hartmann {
namespace {

using enum NoteKind;

constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();
// The line after each tip: the report reads such files.
const std::u16string kReportReadsIt =
    u"Der Bericht liest solche Dateien, wie sie sind: „Hartmann-Fit Bericht“ im Menü oder in "
    u"„Öffnen mit“, im Terminal hartmann-fit --report DATEI.";
// Start values of a file that can be fitted (N-BK7); only whether they are finite matters.
constexpr ModelParameters kFinite{1.499f, 7.607f, 161.547f};

LoadNotes Notes(std::vector<NotedLine> lines, TextEncoding encoding = TextEncoding::kUtf8) {
  LoadNotes notes;
  notes.encoding = encoding;
  for (const NotedLine& noted : lines) ++notes.counts[static_cast<std::size_t>(noted.kind)];
  notes.lines = std::move(lines);
  return notes;
}

// The same lines, of which the loader counted more than it kept.
LoadNotes WithCounts(LoadNotes notes, std::vector<std::pair<NoteKind, std::int64_t>> counts) {
  for (const auto& [kind, count] : counts) notes.counts[static_cast<std::size_t>(kind)] = count;
  return notes;
}

std::string Utf8(const std::u16string& text) {
  std::string bytes;
  for (std::size_t k = 0; k < text.size(); ++k) {
    char32_t c = text[k];
    if (c >= 0xD800 && c < 0xDC00 && k + 1 < text.size()) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++k] - 0xDC00);
    }
    if (c < 0x80) {
      bytes += static_cast<char>(c);
    } else if (c < 0x800) {
      bytes += static_cast<char>(0xC0 | (c >> 6));
      bytes += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      bytes += static_cast<char>(0xE0 | (c >> 12));
      bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      bytes += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      bytes += static_cast<char>(0xF0 | (c >> 18));
      bytes += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      bytes += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return bytes;
}

struct Row {
  const char* name;
  LoadNotes notes;
  std::int64_t count;
  ModelParameters start;
  std::u16string expected;
};

TEST(LoadNoteText, FilesAsALabHasThem) {
  const std::u16string kCountsHeading =
      u"Zeilen, die anders gelesen werden, als sie vermutlich gemeint sind:\n";
  const std::u16string kNoStartValues =
      u"Es lassen sich keine Startwerte bestimmen: Die Kurve wird durch das erste, das "
      u"mittlere und das letzte Paar gelegt, und dafür sind drei Paare mit verschiedenen "
      u"x-Werten nötig, die nicht auf einer Geraden liegen. Die Ergebnisse lauten daher NaN.";
  const std::u16string kTooFewPairs =
      u"Für eine Anpassung sind mindestens drei Paare mit verschiedenen x-Werten nötig; die "
      u"Ergebnisse lauten daher NaN.";
  const Row rows[] = {
      {"a clean file that can be fitted", Notes({}), 16, kFinite, u""},
      {"a clean file read as UTF-16", Notes({}, TextEncoding::kUtf16Le), 16, kFinite, u""},
      {"a heading line",
       Notes({{1, kNoNumber, "lambda,n"}}),
       17,
       {1.2f, 15.666f, 10.515f},
       u"Aus der Datei wurden 17 Paare gelesen.\n\n" + kCountsHeading +
           u"1 Zeile mit einem Feld ohne Zahl\n\n"
           u"Zeile 1 („lambda,n“): keine Zahl, zählt als 0\n\n"
           u"Tipp: Überschriften weglassen."
           u"\n" +
           kReportReadsIt},
      {"three empty lines at the end",
       Notes({{17, kNoComma, ""}, {18, kNoComma, ""}, {19, kNoComma, ""}}), 19, kFinite,
       u"Aus der Datei wurden 19 Paare gelesen.\n\n" + kCountsHeading +
           u"3 Zeilen ohne Komma\n\n"
           u"Zeile 17 (leer): kein Komma, wiederholt das Paar davor\n"
           u"Zeile 18 (leer): kein Komma, wiederholt das Paar davor\n"
           u"Zeile 19 (leer): kein Komma, wiederholt das Paar davor\n\n"
           u"Tipp: leere Zeilen weglassen."
           u"\n" +
           kReportReadsIt},
      {"a German spreadsheet export",
       WithCounts(Notes({{1, kTextAfterNumber, "400;1,53085"},
                         {2, kTextAfterNumber, "420;1,52839"},
                         {3, kTextAfterNumber, "440;1,52627"},
                         {4, kTextAfterNumber, "460;1,52443"},
                         {5, kTextAfterNumber, "480;1,52283"}}),
                  {{kTextAfterNumber, 16}}),
       16,
       {49896.754f, 758518.688f, 384.0f},
       u"Aus der Datei wurden 16 Paare gelesen.\n\n" + kCountsHeading +
           u"16 Zeilen mit Text hinter einer Zahl\n\n"
           u"Die ersten fünf davon:\n"
           u"Zeile 1 („400;1,53085“): Text hinter der Zahl, übergangen\n"
           u"Zeile 2 („420;1,52839“): Text hinter der Zahl, übergangen\n"
           u"Zeile 3 („440;1,52627“): Text hinter der Zahl, übergangen\n"
           u"Zeile 4 („460;1,52443“): Text hinter der Zahl, übergangen\n"
           u"Zeile 5 („480;1,52283“): Text hinter der Zahl, übergangen\n\n"
           u"Tipp: den Punkt als Dezimalzeichen schreiben, x und n durch ein Komma trennen."
           u"\n" +
           kReportReadsIt},
      {"three pairs with equal x",
       Notes({}),
       3,
       {kNan, kNan, 400.0f},
       u"Aus der Datei wurden 3 Paare gelesen.\n" + kNoStartValues},
      {"collinear start points",
       Notes({}),
       5,
       {kNan, -kInfinity, kInfinity},
       u"Aus der Datei wurden 5 Paare gelesen.\n" + kNoStartValues},
      {"the three-pair N-BK7 file",
       Notes({}),
       3,
       {1.499f, 7.607f, 161.547f},
       u"Aus der Datei wurden 3 Paare gelesen.\n"
       u"Drei Paare legen die Kurve genau fest; mittlere Fehler lassen sich nicht angeben "
       u"(kein Freiheitsgrad) und erscheinen als +Infinity oder NaN."},
      {"two pairs",
       Notes({}),
       2,
       {kNan, kNan, kNan},
       u"Aus der Datei wurden 2 Paare gelesen.\n" + kTooFewPairs},
      {"a heading alone, saved by Notepad as UTF-16",
       Notes({{1, kNoNumber, "x,n"}}, TextEncoding::kUtf16Le),
       1,
       {kNan, kNan, kNan},
       u"Die Datei wurde als UTF-16 (Little Endian) gelesen.\n"
       u"Aus der Datei wurde 1 Paar gelesen.\n" +
           kTooFewPairs + u"\n\n" + kCountsHeading +
           u"1 Zeile mit einem Feld ohne Zahl\n\n"
           u"Zeile 1 („x,n“): keine Zahl, zählt als 0\n\n"
           u"Tipp: Überschriften weglassen."
           u"\n" +
           kReportReadsIt},
      {"an empty line in big-endian UTF-16", Notes({{3, kNoComma, ""}}, TextEncoding::kUtf16Be), 5,
       kFinite,
       u"Die Datei wurde als UTF-16 (Big Endian) gelesen.\n"
       u"Aus der Datei wurden 5 Paare gelesen.\n\n" +
           kCountsHeading +
           u"1 Zeile ohne Komma\n\n"
           u"Zeile 3 (leer): kein Komma, wiederholt das Paar davor\n\n"
           u"Tipp: leere Zeilen weglassen."
           u"\n" +
           kReportReadsIt},
      // Before the first line with a comma the fields are still empty: (0, 0).
      {"a tab-separated file",
       WithCounts(Notes({{1, kNoComma, "400\t1.53085"},
                         {2, kNoComma, "420\t1.52839"},
                         {3, kNoComma, "440\t1.52627"},
                         {4, kNoComma, "460\t1.52443"},
                         {5, kNoComma, "480\t1.52283"}}),
                  {{kNoComma, 16}}),
       16,
       {kNan, kNan, kNan},
       u"Aus der Datei wurden 16 Paare gelesen.\n" + kNoStartValues + u"\n\n" + kCountsHeading +
           u"16 Zeilen ohne Komma\n\n"
           u"Die ersten fünf davon:\n"
           u"Zeile 1 („400\t1.53085“): kein Komma, zählt als (0, 0)\n"
           u"Zeile 2 („420\t1.52839“): kein Komma, zählt als (0, 0)\n"
           u"Zeile 3 („440\t1.52627“): kein Komma, zählt als (0, 0)\n"
           u"Zeile 4 („460\t1.52443“): kein Komma, zählt als (0, 0)\n"
           u"Zeile 5 („480\t1.52283“): kein Komma, zählt als (0, 0)\n\n"
           u"Tipp: x und n durch ein Komma trennen."
           u"\n" +
           kReportReadsIt},
      // A field left empty in a pair is no heading; a byte-order mark is a blank.
      {"a missing value, and a pair without a comma behind a byte-order mark",
       Notes({{1, kNoComma,
               "\xEF\xBB\xBF"
               "400 1.53085"},
              {2, kNoNumber, "420,n. a."}}),
       16, kFinite,
       u"Aus der Datei wurden 16 Paare gelesen.\n\n" + kCountsHeading +
           u"1 Zeile ohne Komma\n"
           u"1 Zeile mit einem Feld ohne Zahl\n\n"
           u"Zeile 1 („\uFEFF400 1.53085“): kein Komma, zählt als (0, 0)\n"
           u"Zeile 2 („420,n. a.“): keine Zahl, zählt als 0\n\n"
           u"Tipp: x und n durch ein Komma trennen."
           u"\n" +
           kReportReadsIt},
      // Lines of two kinds are one entry; only the first five lines are listed, although the
      // kinds hold more of them; a control character from the file is not passed on (the
      // loader's note text holds U+FFFD for it).
      {"a damaged file",
       Notes({{1, kNoComma, "# Messung vom 3. März"},
              {2, kNoComma, NoteText("Prisma \x1B[31mrot")},
              {4, kOutOfRange, "1e99,NaN"},
              {4, kNamedValue, "1e99,NaN"},
              {6, kNoNumber, "\"400\",\"1.5\""},
              {7, kNoComma, ""},
              {9, kTextAfterNumber, "500 nm,1.52"},
              {9, kNoComma, "ignored: not among the first five lines"}}),
       9, kFinite,
       u"Aus der Datei wurden 9 Paare gelesen.\n\n" + kCountsHeading +
           u"4 Zeilen ohne Komma\n"
           u"1 Zeile mit einem Feld ohne Zahl\n"
           u"1 Zeile mit Text hinter einer Zahl\n"
           u"1 Zeile mit einer Zahl außerhalb des Wertebereichs\n"
           u"1 Zeile mit NaN oder unendlich als Wort\n\n"
           u"Die ersten fünf davon:\n"
           u"Zeile 1 („# Messung vom 3. März“): kein Komma, zählt als (0, 0)\n"
           u"Zeile 2 („Prisma \uFFFD[31mrot“): kein Komma, zählt als (0, 0)\n"
           u"Zeile 4 („1e99,NaN“): Zahl außerhalb des Wertebereichs, zählt als unendlich oder "
           u"0; NaN oder unendlich als Wort\n"
           u"Zeile 6 („\"400\",\"1.5\"“): keine Zahl, zählt als 0\n"
           u"Zeile 7 (leer): kein Komma, wiederholt das Paar davor\n\n"
           u"Tipp: den Punkt als Dezimalzeichen schreiben, x und n durch ein Komma trennen, "
           u"Zahlen ohne Anführungszeichen schreiben, Überschriften, Kommentare und leere "
           u"Zeilen weglassen."
           u"\n" +
           kReportReadsIt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::u16string text = BuildLoadNoteText(row.notes, row.count, row.start);
    EXPECT_EQ(Utf8(text), Utf8(row.expected));
  }
}

// The texts as the loader notes them: valid UTF-8 stays, bytes that are not show as U+FFFD (one
// for each maximal ill-formed subpart), and control characters never reach a terminal.
TEST(LoadNoteText, LineTextsAreShownSafely) {
  struct TextRow {
    std::string bytes;
    std::u16string shown;
  };
  const TextRow rows[] = {
      {"Brechzahl n\xC3\xA4herungsweise", u"Brechzahl näherungsweise"},
      {"\xF0\x9F\x94\xAC 400,1.5", u"\U0001F52C 400,1.5"},
      {"bell\x07 del\x7F c1\xC2\x85 nul", u"bell\uFFFD del\uFFFD c1\uFFFD nul"},
      {"cut \xE2\x82", u"cut \uFFFD"},
      {"stray \x80 overlong \xC0\xAF surrogate \xED\xA0\x80",
       u"stray \uFFFD overlong \uFFFD\uFFFD surrogate \uFFFD\uFFFD\uFFFD"},
  };
  for (const TextRow& row : rows) {
    SCOPED_TRACE(row.bytes);
    LoadNotes notes;
    AddNote(notes, 1, kNoNumber, row.bytes);
    const std::u16string text = BuildLoadNoteText(notes, 4, kFinite);
    const std::u16string entry = u"Zeile 1 („" + row.shown + u"“): keine Zahl, zählt als 0";
    EXPECT_NE(text.find(entry), std::u16string::npos) << Utf8(text);
  }
}

}  // namespace
}  // namespace hartmann
