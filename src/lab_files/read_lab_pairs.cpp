#include "lab_files/read_lab_pairs.h"

#include <fast_float/fast_float.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>
#include <string_view>
#include <vector>

#include "accelerated/parallel_chunks.h"
#include "lab_files/find_lab_dialect.h"
#include "lab_files/lab_fields.h"
#include "measurements/load_notes.h"
#include "measurements/text_reader.h"
#include "platform/table_memory.h"
#include "text/utf8.h"

namespace hartmann {
namespace {

// The dialect is found from the file's beginning: up to this many lines that hold a digit,
// or this many bytes.
constexpr std::size_t kSampleLinesWithDigits = 100;
constexpr std::size_t kSampleBytes = 4 * 1024 * 1024;
// A noted line keeps enough of its bytes for the 40 characters a note shows.
constexpr std::size_t kKeptBytes = 200;
constexpr std::size_t kKeptComments = 1000;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The lines of a lab file: LF, CR LF and a lone CR end them, whatever bytes come before (a
// Windows-1252 letter is no lead byte of a longer character).
struct LabLines {
  TextReader reader;
  std::string carry;        // a line that goes on beyond the fill
  bool pending_cr = false;  // a CR ended the last fill: an LF at the next one belongs to it
  std::int64_t number = 0;  // of the last line given
};

// Gives the next line without its line end; the view holds until the next call.
bool NextLine(LabLines& in, std::string_view& line) {
  TextReader& reader = in.reader;
  if (in.pending_cr) {
    in.pending_cr = false;
    if (!AtEnd(reader) && UnreadBytes(reader)[0] == '\n') ConsumeBytes(reader, 1);
  }
  in.carry.clear();
  bool begun = false;
  while (!AtEnd(reader)) {
    const std::span<const unsigned char> bytes = UnreadBytes(reader);
    // The first LF, and a CR before it, each found by the library's fast search.
    const auto* lf =
        static_cast<const unsigned char*>(std::memchr(bytes.data(), '\n', bytes.size()));
    std::size_t k = lf == nullptr ? bytes.size() : static_cast<std::size_t>(lf - bytes.data());
    if (const void* cr = std::memchr(bytes.data(), '\r', k); cr != nullptr) {
      k = static_cast<std::size_t>(static_cast<const unsigned char*>(cr) - bytes.data());
    }
    const std::string_view part(reinterpret_cast<const char*>(bytes.data()), k);
    if (k == bytes.size()) {
      in.carry.append(part);
      ConsumeBytes(reader, k);
      begun = true;
      continue;
    }
    std::size_t end = k + 1;
    if (bytes[k] == '\r') {
      if (end < bytes.size()) {
        end += bytes[end] == '\n';
      } else {
        in.pending_cr = true;
      }
    }
    ConsumeBytes(reader, end);
    ++in.number;
    if (begun) {
      in.carry.append(part);
      line = in.carry;
    } else {
      line = part;
    }
    return true;
  }
  if (!begun) return false;
  ++in.number;
  line = in.carry;
  return true;
}

// A piece of a large fill, read on a core of its own straight into the table.
struct FastPart {
  const char* begin = nullptr;
  const char* end = nullptr;
  const char* stop = nullptr;  // where its reading stopped
  std::size_t first = 0;       // its first slot in the table
  std::size_t slots = 0;       // its line feeds: the most lines it can hold
  std::size_t pairs = 0;       // the pairs it read
};

struct LabReading {
  LabLines in;
  PairTable* table = nullptr;
  ReadDescription* read = nullptr;
  LabDialect dialect;
  bool byte_order_mark = false;
  bool invalid_utf8 = false;
  std::vector<LabField> fields;
  std::int64_t last_pair_line = -1;
  std::string first_bad_uncertainty_bytes;
  std::vector<FastPart> parts;  // the pieces of a large fill (ReadFastLines)
  std::size_t prepared = 0;     // the slots of the table whose pages are set up
  // The lines left out since the last pair that may be a footer (MayBeFooter): the footer when
  // no pair and no other line left out follows them, else lines that do not read. The first few are
  // kept.
  std::int64_t pending_count = 0;
  std::vector<LabNotedLine> pending;
};

// Slots have their pages set up this many at a time as the reading comes near them.
constexpr std::size_t kPreparedAhead = std::size_t{1} << 18;

// The system sets up the pages of a column before the reading writes them, in pieces on all
// cores: a page fault at the first write of each page took more time than the reading of
// its lines. The pieces begin at multiples of their size, so that only whole pages are asked
// for and none is left out between two pieces.
void PrepareTablePages(void* data, std::size_t bytes) {
  constexpr std::uintptr_t kPiece = std::uintptr_t{1} << 20;
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t end = begin + bytes;
  if (bytes <= kPiece) {
    // Few pages are set up at once on this thread: pieces would only wake the helpers.
    platform::AdviseLargeTable(data, bytes);
    return;
  }
  const std::uintptr_t first = begin / kPiece;
  const std::uintptr_t pieces = (end - 1) / kPiece - first + 1;
  accelerated::InFixedChunks(pieces, 1, [&](accelerated::Chunk piece) {
    const std::uintptr_t from = std::max(begin, (first + piece.index) * kPiece);
    const std::uintptr_t to = std::min(end, (first + piece.index + 1) * kPiece);
    platform::AdviseLargeTable(reinterpret_cast<void*>(from), to - from);
  });
}

// Sets up the pages of the slots up to needed, and some beyond, within the table's capacity:
// only pages that the reading is about to write, so that a capacity guessed too large costs
// no memory.
void PrepareSlots(LabReading& reading, std::size_t needed, std::size_t ahead = kPreparedAhead) {
  if (needed <= reading.prepared) return;
  PairTable& table = *reading.table;
  const std::size_t to = std::min(table.x.capacity(), needed + ahead);
  if (to <= reading.prepared) return;
  const std::size_t from = reading.prepared;
  for (DecimalColumn* column : {&table.x, &table.n}) {
    if (column->capacity() >= to) {
      PrepareTablePages(column->SlotAddress(from), (to - from) * column->SlotBytes());
    }
  }
  if (table.s.capacity() >= to) {
    PrepareTablePages(table.s.data() + from, (to - from) * sizeof(double));
  }
  reading.prepared = to;
}

void CheckUtf8(LabReading& reading, std::string_view line) {
  if (reading.invalid_utf8) return;
  for (const char c : line) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      reading.invalid_utf8 = !IsValidUtf8(line);
      return;
    }
  }
}

// Counts a line of a kind that is no pair, and keeps the first few with their bytes (shown as
// text once the encoding is known).
void NoteLine(LabReading& reading, LabLineKind kind, std::int64_t line, std::string_view text,
              SkipReason reason = SkipReason::kNone) {
  ReadDescription& read = *reading.read;
  LabLineNotes& notes = read.notes[static_cast<std::size_t>(kind)];
  if (++notes.count <= static_cast<std::int64_t>(LabLineNotes::kLinesKept)) {
    notes.first.push_back(LabNotedLine{line, std::string(text.substr(0, kKeptBytes)), reason});
  }
  switch (kind) {
    case LabLineKind::kHeading:
      ++read.heading_lines;
      break;
    case LabLineKind::kComment:
      ++read.comment_lines;
      break;
    case LabLineKind::kBlank:
      ++read.blank_lines;
      break;
    case LabLineKind::kSkipped:
      ++read.skipped_lines;
      break;
    case LabLineKind::kFooter:
      ++read.footer_lines;
      break;
  }
}

// The lines left out since the last pair, once it is known whether a pair follows them: lines
// that do not read, or the file's footer.
void SettlePending(LabReading& reading, LabLineKind kind) {
  for (const LabNotedLine& noted : reading.pending) {
    NoteLine(reading, kind, noted.line, noted.text,
             kind == LabLineKind::kSkipped ? noted.reason : SkipReason::kNone);
  }
  const auto rest = reading.pending_count - static_cast<std::int64_t>(reading.pending.size());
  reading.read->notes[static_cast<std::size_t>(kind)].count += rest;
  (kind == LabLineKind::kSkipped ? reading.read->skipped_lines : reading.read->footer_lines) +=
      rest;
  if (kind == LabLineKind::kFooter) reading.read->data_lines -= reading.pending_count;
  reading.pending.clear();
  reading.pending_count = 0;
}

inline void AppendPair(LabReading& reading, std::int64_t line, double x, double n) {
  PairTable& table = *reading.table;
  if (line != reading.last_pair_line + 1) {
    table.runs.push_back(PairTable::LineRun{static_cast<std::int64_t>(table.x.size()), line});
  }
  reading.last_pair_line = line;
  if (table.x.size() >= reading.prepared) PrepareSlots(reading, table.x.size() + 1);
  table.x.push_back(x);
  table.n.push_back(n);
}

SkipReason ReasonOf(LabNumberStatus status) {
  switch (status) {
    case LabNumberStatus::kNumber:
      return SkipReason::kNone;
    case LabNumberStatus::kEmpty:
      return SkipReason::kEmptyField;
    case LabNumberStatus::kText:
      return SkipReason::kText;
    case LabNumberStatus::kOtherDecimal:
      return SkipReason::kOtherDecimal;
    case LabNumberStatus::kNamed:
      return SkipReason::kNamedValue;
    case LabNumberStatus::kOutOfRange:
      return SkipReason::kOutOfRange;
    case LabNumberStatus::kGrouped:
      return SkipReason::kGrouping;
  }
  return SkipReason::kText;
}

// Whether a line that does not read at the file's separator holds two numbers at another.
bool ReadsAtOtherSeparator(LabReading& reading, std::string_view text) {
  for (const LabSeparator other : {LabSeparator::kTab, LabSeparator::kSemicolon,
                                   LabSeparator::kComma, LabSeparator::kBlanks}) {
    if (other == reading.dialect.separator) continue;
    if (!SplitLabFields(text, other, reading.fields)) continue;
    int numbers = 0;
    for (const LabField& field : reading.fields) {
      numbers += ReadLabNumber(field.text, reading.dialect.decimal_mark).status ==
                 LabNumberStatus::kNumber;
    }
    if (numbers >= 2) return true;
  }
  return false;
}

// Whether a line left out after the last pair may be the file's footer ("Ende der Messung",
// "Mittelwert;546,1;1,62"): the first of the columns read holds no number there (a text, or
// nothing), and the line does not read at another separator. A line whose first column holds a
// number is a data line that does not read ("656,27;n. a.").
bool MayBeFooter(LabReading& reading, std::string_view text, SkipReason reason) {
  if (reason == SkipReason::kOtherSeparator) return false;
  const LabDialect& dialect = reading.dialect;
  SplitLabFields(text, dialect.separator, reading.fields);
  const auto first = static_cast<std::size_t>(std::min(dialect.x, dialect.n));
  if (first >= reading.fields.size()) return true;
  const std::string_view field = reading.fields[first].text;
  const LabNumberStatus status = ReadLabNumber(field, dialect.decimal_mark).status;
  return (status == LabNumberStatus::kText || status == LabNumberStatus::kEmpty) &&
         !IsGroupedCommaNumber(field);
}

void TakeDataLine(LabReading& reading, std::int64_t line, std::string_view text) {
  const LabDialect& dialect = reading.dialect;
  ReadDescription& read = *reading.read;
  ++read.data_lines;
  std::vector<LabField>& fields = reading.fields;
  SkipReason reason = SkipReason::kNone;
  LabNumber x;
  LabNumber n;
  if (!SplitLabFields(text, dialect.separator, fields)) {
    reason = SkipReason::kUnclosedQuote;
  } else {
    std::size_t effective = fields.size();
    while (effective > 0 && fields[effective - 1].text.empty()) --effective;
    if (effective > static_cast<std::size_t>(dialect.columns)) {
      reason = SkipReason::kTooManyFields;
    } else {
      // A field that is there and is no number tells more than a field missing behind it.
      const auto read_field = [&](int column) {
        const auto k = static_cast<std::size_t>(column);
        if (k >= fields.size()) return LabNumber{0.0, LabNumberStatus::kEmpty};
        return column < 64 && (dialect.grouped >> column & 1U) != 0
                   ? ReadGroupedNumber(fields[k].text)
                   : ReadLabNumber(fields[k].text, dialect.decimal_mark);
      };
      x = read_field(dialect.x);
      n = read_field(dialect.n);
      for (const int column : {std::min(dialect.x, dialect.n), std::max(dialect.x, dialect.n)}) {
        if (reason != SkipReason::kNone) break;
        const LabNumber& number = column == dialect.x ? x : n;
        reason = static_cast<std::size_t>(column) >= fields.size() ? SkipReason::kMissingField
                                                                   : ReasonOf(number.status);
      }
    }
  }
  double s = 0.0;
  if (reason == SkipReason::kNone && dialect.s >= 0) {
    const auto column = static_cast<std::size_t>(dialect.s);
    const LabNumber uncertainty = column < fields.size()
                                      ? ReadLabNumber(fields[column].text, dialect.decimal_mark)
                                      : LabNumber{0.0, LabNumberStatus::kEmpty};
    UncertaintyProblem problem = UncertaintyProblem::kNone;
    if (uncertainty.status != LabNumberStatus::kNumber) {
      problem = UncertaintyProblem::kNotANumber;
    } else if (uncertainty.value == 0.0) {
      problem = UncertaintyProblem::kZero;
    } else if (uncertainty.value < 0.0) {
      problem = UncertaintyProblem::kNegative;
    }
    s = problem == UncertaintyProblem::kNotANumber ? std::numeric_limits<double>::quiet_NaN()
                                                   : uncertainty.value;
    if (problem != UncertaintyProblem::kNone && read.bad_uncertainties++ == 0) {
      read.first_bad_uncertainty = problem;
      read.first_bad_uncertainty_line = line;
      reading.first_bad_uncertainty_bytes = std::string(text.substr(0, kKeptBytes));
    }
  }
  if (reason == SkipReason::kText || reason == SkipReason::kMissingField) {
    if (ReadsAtOtherSeparator(reading, text)) reason = SkipReason::kOtherSeparator;
  }
  if (reason != SkipReason::kNone) {
    if (!MayBeFooter(reading, text, reason)) {
      if (reading.pending_count != 0) SettlePending(reading, LabLineKind::kSkipped);
      NoteLine(reading, LabLineKind::kSkipped, line, text, reason);
    } else if (reading.pending_count++ < static_cast<std::int64_t>(LabLineNotes::kLinesKept)) {
      reading.pending.push_back(
          LabNotedLine{line, std::string(text.substr(0, kKeptBytes)), reason});
    }
    return;
  }
  if (reading.pending_count != 0) SettlePending(reading, LabLineKind::kSkipped);
  AppendPair(reading, line, x.value, n.value);
  if (dialect.s >= 0) reading.table->s.push_back(s);
}

// Any line after the dialect is known.
void TakeLine(LabReading& reading, std::int64_t line, std::string_view text) {
  CheckUtf8(reading, text);
  if (IsBlankLine(text) || IsEmptyRow(text)) {
    NoteLine(reading, LabLineKind::kBlank, line, text);
  } else if (IsCommentLine(text)) {
    NoteLine(reading, LabLineKind::kComment, line, text);
  } else {
    TakeDataLine(reading, line, text);
  }
}

// A number read straight from a fill: its nearest double, and, when the file wrote it as at
// most nine digits with or without decimals (no exponent), the number exactly, as units of
// 10^-decimals.
struct FastValue {
  double value = 0.0;
  std::int32_t units = 0;
  int decimals = -1;  // -1: only value
};

// Nine digits make less than 10^9, which 32 bits hold with any sign.
constexpr int kMostDigits = 9;

inline bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The number at p in a line of the usual shape: a sign or none, then a digit or the mark
// before one, to the nearest double. nullptr for anything the full reading must look at (no
// number, 0, infinity). Plain digits are counted here; their double, units / 10^decimals with
// both exact, is then rounded once by the division, as fast_float rounds the text. Anything
// else (an exponent, more digits, a mark without digits after it) goes to fast_float.
inline const char* FastNumber(const char* p, const char* end, char mark, FastValue& number) {
  if (p == end) return nullptr;
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  if (p == end) return nullptr;
  const bool begins = IsDigit(*p) || (*p == mark && p + 1 < end && IsDigit(p[1]));
  if (!begins) return nullptr;
  {
    const char* q = p;
    std::uint32_t whole = 0;
    int digits = 0;
    int decimals = 0;
    for (; q < end && IsDigit(*q) && digits <= kMostDigits; ++q, ++digits) {
      whole = whole * 10 + static_cast<std::uint32_t>(*q - '0');
    }
    bool plain = true;
    if (q < end && *q == mark) {
      ++q;
      for (; q < end && IsDigit(*q) && digits <= kMostDigits; ++q, ++digits, ++decimals) {
        whole = whole * 10 + static_cast<std::uint32_t>(*q - '0');
      }
      plain = decimals > 0;
    }
    plain = plain && digits <= kMostDigits &&
            (q == end || (!IsDigit(*q) && *q != mark && *q != 'e' && *q != 'E'));
    if (plain) {
      if (whole == 0) return nullptr;
      number.units =
          negative ? -static_cast<std::int32_t>(whole) : static_cast<std::int32_t>(whole);
      number.decimals = decimals;
      number.value = DecimalColumn::ValueOfUnits(number.units, decimals);
      return q;
    }
  }
  number.decimals = -1;
  double& value = number.value;
  double magnitude = 0.0;
  const fast_float::from_chars_result result = fast_float::from_chars_advanced(
      p, end, magnitude, fast_float::parse_options{fast_float::chars_format::general, mark});
  if (result.ec != std::errc{} || !(magnitude > 0.0) ||
      magnitude == std::numeric_limits<double>::infinity()) {
    return nullptr;
  }
  value = negative ? -magnitude : magnitude;
  return result.ptr;
}

inline const char* SkipBlanks(const char* p, const char* end, char separator) {
  while (p < end && (*p == ' ' || (*p == '\t' && separator != '\t'))) ++p;
  return p;
}

// Reads the lines from p that have the shape of a plain two-column file ("x;n" with blanks
// around the fields, or "x n" for runs of blanks, the separator ' '), as the full reading would
// read them, giving each pair to take, and stops at the first line of another shape, one that
// end cuts, or one that take refuses: where it stopped.
template <typename Take>
const char* ReadFastSpan(const char* p, const char* const end, char separator, char mark,
                         Take take) {
  for (;;) {
    FastValue x;
    FastValue n;
    const char* q = FastNumber(SkipBlanks(p, end, separator), end, mark, x);
    if (q == nullptr) break;
    const char* const after_x = q;
    q = SkipBlanks(q, end, separator);
    if (separator == ' ') {
      if (q == after_x) break;  // blanks separate the fields
    } else {
      if (q == end || *q != separator) break;
      ++q;
    }
    q = FastNumber(SkipBlanks(q, end, separator), end, mark, n);
    if (q == nullptr) break;
    q = SkipBlanks(q, end, separator);
    if (q == end) break;
    if (*q == '\n') {
      ++q;
    } else if (*q == '\r' && q + 1 < end) {
      q += q[1] == '\n' ? 2 : 1;
    } else {
      break;
    }
    if (!take(x, n)) break;
    p = q;
  }
  return p;
}

// From this size on a fill is cut at line ends into pieces that are read at once, each into
// the table's slots after those of the pieces before it (one a line feed: the table holds a
// slot for every line end of the file). The pairs are then taken in file order up to the
// first piece that stopped early, as the reading of the whole fill in one would have taken
// them; the slots after it are given back.
constexpr std::size_t kPieceBytes = std::size_t{1} << 18;
constexpr std::size_t kLargestPieces = 64;

// Reads the lines of the fill that have the plain two-column shape (ReadFastSpan).
void ReadFastLines(LabReading& reading, char separator) {
  const std::span<const unsigned char> bytes = UnreadBytes(reading.in.reader);
  const char* const begin = reinterpret_cast<const char*>(bytes.data());
  const char* const end = begin + bytes.size();
  const char mark = reading.dialect.decimal_mark;
  std::int64_t line = reading.in.number;
  const char* p = begin;
  const std::size_t pieces = std::min(kLargestPieces, bytes.size() / kPieceBytes);
  if (pieces < 2) {
    p = ReadFastSpan(begin, end, separator, mark, [&](const FastValue& x, const FastValue& n) {
      ++line;
      ++reading.read->data_lines;
      AppendPair(reading, line, x.value, n.value);
      return true;
    });
  } else {
    std::vector<FastPart>& parts = reading.parts;
    parts.assign(pieces, FastPart{});
    const char* from = begin;
    for (std::size_t k = 0; k < pieces; ++k) {
      const char* to = k + 1 == pieces ? end : begin + bytes.size() / pieces * (k + 1);
      if (to != end) {
        const void* lf = std::memchr(to, '\n', static_cast<std::size_t>(end - to));
        to = lf == nullptr ? end : static_cast<const char*>(lf) + 1;
      }
      parts[k].begin = from;
      parts[k].end = to;
      from = to;
    }
    accelerated::InFixedChunks(pieces, 1, [&](accelerated::Chunk piece) {
      FastPart& part = parts[piece.index];
      part.slots = static_cast<std::size_t>(std::count(part.begin, part.end, '\n'));
    });
    PairTable& table = *reading.table;
    const std::size_t base = table.x.size();
    std::size_t slots = base;
    for (FastPart& part : parts) {
      part.first = slots;
      slots += part.slots;
    }
    if (slots > table.x.capacity()) {
      // More lines than the file's size let expect: room for half as many again.
      const std::size_t more = std::max(slots, table.x.capacity() + table.x.capacity() / 2);
      table.x.reserve(more);
      table.n.reserve(more);
    }
    PrepareSlots(reading, slots);
    table.x.resize(slots);
    table.n.resize(slots);
    // Chunk 0 reads the next fill meanwhile, the others the pieces of this one.
    accelerated::InFixedChunks(pieces + 1, 1, [&](accelerated::Chunk chunk) {
      if (chunk.index == 0) {
        ReadAhead(reading.in.reader);
        return;
      }
      FastPart& part = parts[chunk.index - 1];
      // A line that ends in a lone CR has no slot of its own: the piece stops when its slots
      // run out, and the full reading takes over there. It does so too at a number that its
      // column cannot keep as it keeps the others (more decimals): push_back sees to that.
      const auto store = [](DecimalColumn& column, std::size_t slot, const FastValue& number) {
        return (number.decimals >= 0 && column.StoreUnits(slot, number.units, number.decimals)) ||
               column.Store(slot, number.value);
      };
      part.stop = ReadFastSpan(part.begin, part.end, separator, mark,
                               [&part, &table, &store](const FastValue& xi, const FastValue& ni) {
                                 if (part.pairs == part.slots) return false;
                                 const std::size_t slot = part.first + part.pairs;
                                 if (!store(table.x, slot, xi) || !store(table.n, slot, ni))
                                   return false;
                                 ++part.pairs;
                                 return true;
                               });
    });
    std::size_t taken = base;
    for (const FastPart& part : parts) {
      if (taken != part.first) {
        table.x.MoveSlots(part.first, part.pairs, taken);
        table.n.MoveSlots(part.first, part.pairs, taken);
      }
      taken += part.pairs;
      p = part.stop;
      if (part.stop != part.end) break;
    }
    const std::size_t read = taken - base;
    if (read > 0) {
      // The lines read are consecutive: a new run of lines only where the first does not
      // follow the last pair's line.
      if (line != reading.last_pair_line) {
        table.runs.push_back(PairTable::LineRun{static_cast<std::int64_t>(base), line + 1});
      }
      line += static_cast<std::int64_t>(read);
      reading.last_pair_line = line;
      reading.read->data_lines += static_cast<std::int64_t>(read);
    }
    table.x.resize(taken);
    table.n.resize(taken);
  }
  if (line != reading.in.number && reading.pending_count != 0) {
    SettlePending(reading, LabLineKind::kSkipped);
  }
  reading.in.number = line;
  ConsumeBytes(reading.in.reader, static_cast<std::size_t>(p - begin));
}

LabEncoding EncodingOf(const LabReading& reading) {
  switch (Encoding(reading.in.reader)) {
    case TextEncoding::kUtf16Le:
      return LabEncoding::kUtf16Le;
    case TextEncoding::kUtf16Be:
      return LabEncoding::kUtf16Be;
    case TextEncoding::kUtf8:
      break;
  }
  // A byte-order mark says UTF-8: bytes that are none then stay errors of a UTF-8 file.
  if (reading.byte_order_mark) return LabEncoding::kUtf8WithBom;
  return reading.invalid_utf8 ? LabEncoding::kWindows1252 : LabEncoding::kUtf8;
}

LoadStatus ReadLab(const std::u16string& path, const ColumnChoice& choice, PairTable& table,
                   ReadDescription& read) {
  std::u16string reason;
  LabReading reading;
  reading.table = &table;
  reading.read = &read;
  LabLines& in = reading.in;
  in.reader.check.enabled = true;
  // Fills large enough to be read on all cores at once (ReadFastLines).
  in.reader.largest_buffer = std::size_t{4} << 20;
  if (!OpenTextReader(in.reader, path, reason)) return LoadFailure(std::move(reason));

  // The file's beginning, from which the dialect is found; blank and comment lines are
  // counted as they come.
  std::vector<SampleLine> sample;
  std::vector<SampleLine> comments;
  std::size_t lines_with_digits = 0;
  std::size_t sample_bytes = 0;
  std::string_view text;
  bool more = true;
  while (lines_with_digits < kSampleLinesWithDigits && sample_bytes < kSampleBytes) {
    if (!NextLine(in, text)) {
      more = false;
      break;
    }
    if (in.number == 1 && text.starts_with(kByteOrderMark)) {
      reading.byte_order_mark = Encoding(in.reader) == TextEncoding::kUtf8;
      text.remove_prefix(kByteOrderMark.size());
    }
    CheckUtf8(reading, text);
    if (IsBlankLine(text) || IsEmptyRow(text)) {
      NoteLine(reading, LabLineKind::kBlank, in.number, text);
    } else if (IsCommentLine(text)) {
      NoteLine(reading, LabLineKind::kComment, in.number, text);
      if (comments.size() < kKeptComments)
        comments.push_back(SampleLine{in.number, std::string(text)});
    } else {
      sample.push_back(SampleLine{in.number, std::string(text)});
      sample_bytes += text.size();
      lines_with_digits += text.find_first_of("0123456789") != std::string_view::npos;
    }
  }
  if (ReadFailed(in.reader, reason) || !LooksLikeText(in.reader, reason)) {
    return LoadFailure(std::move(reason));
  }
  const bool sample_windows_1252 = reading.invalid_utf8 && !reading.byte_order_mark &&
                                   Encoding(in.reader) == TextEncoding::kUtf8;
  const DialectFinding finding = FindLabDialect(sample, comments, choice, sample_windows_1252);
  if (!finding.ok) {
    // A file that is no text is told so, whatever its beginning looked like.
    while (!AtEnd(in.reader)) ConsumeBytes(in.reader, UnreadBytes(in.reader).size());
    if (ReadFailed(in.reader, reason) || !LooksLikeText(in.reader, reason)) {
      return LoadFailure(std::move(reason));
    }
    return LoadFailure(finding.reason);
  }
  reading.dialect = finding.dialect;

  // Room for the pairs that the file's size lets expect from the lines of its beginning, with
  // a quarter to spare: the reading needs no copy of the table then. The pages of the pairs
  // expected are set up at once, those of the room to spare only as the reading comes to
  // them, so that room never written takes no memory. Each pair takes at least four bytes
  // (two digits, a separator and a line end).
  const std::int64_t file_bytes = FileSize(in.reader);
  if (file_bytes > 0 && !sample.empty()) {
    const double line_bytes =
        static_cast<double>(sample_bytes + sample.size()) / static_cast<double>(sample.size());
    const double expected = static_cast<double>(file_bytes) / line_bytes;
    const double most = static_cast<double>(file_bytes) / 4.0 + 2.0;
    const auto capacity = static_cast<std::size_t>(std::min(expected * 1.25 + 1024.0, most));
    table.x.reserve(capacity);
    table.n.reserve(capacity);
    if (reading.dialect.s >= 0) table.s.reserve(capacity);
    PrepareSlots(reading, static_cast<std::size_t>(std::min(expected, most)), 0);
  }
  for (std::size_t k = 0; k < sample.size(); ++k) {
    if (k < finding.first_data) {
      NoteLine(reading, LabLineKind::kHeading, sample[k].line, sample[k].text);
    } else {
      TakeDataLine(reading, sample[k].line, sample[k].text);
    }
  }
  sample = {};

  // The rest of the file; lines of the plain two-column shape are read straight from the fill.
  const LabDialect& dialect = reading.dialect;
  const char separator = dialect.separator == LabSeparator::kComma       ? ','
                         : dialect.separator == LabSeparator::kSemicolon ? ';'
                         : dialect.separator == LabSeparator::kTab       ? '\t'
                                                                         : ' ';
  const bool fast = dialect.x == 0 && dialect.n == 1 && dialect.s < 0 && dialect.columns == 2 &&
                    dialect.decimal_mark != separator && dialect.grouped == 0;
  while (more) {
    if (fast && !in.pending_cr && !AtEnd(in.reader)) ReadFastLines(reading, separator);
    if (!NextLine(in, text)) break;
    TakeLine(reading, in.number, text);
  }
  if (ReadFailed(in.reader, reason) || !LooksLikeText(in.reader, reason)) {
    return LoadFailure(std::move(reason));
  }
  if (reading.pending_count != 0) SettlePending(reading, LabLineKind::kFooter);

  // What was found, in words of the file's encoding.
  read.lines = in.number;
  read.encoding = EncodingOf(reading);
  const bool windows_1252 = read.encoding == LabEncoding::kWindows1252;
  for (LabLineNotes& notes : read.notes) {
    for (LabNotedLine& noted : notes.first)
      noted.text = NoteText(TextAsUtf8(noted.text, windows_1252));
  }
  read.first_bad_uncertainty_text =
      NoteText(TextAsUtf8(reading.first_bad_uncertainty_bytes, windows_1252));
  read.remarks = finding.remarks;
  read.warnings = finding.warnings;
  read.separator = dialect.separator;
  read.decimal_mark = dialect.decimal_mark;
  read.quoted = dialect.quoted;
  read.columns = dialect.columns;
  read.x.number = dialect.x + 1;
  read.n.number = dialect.n + 1;
  read.s.number = dialect.s + 1;
  if (finding.heading_line > 0) {
    read.heading_line = finding.heading_line;
    read.heading_text = NoteText(TextAsUtf8(finding.heading_bytes, windows_1252));
    read.heading_is_comment = finding.heading_is_comment;
    const std::vector<std::string> names = HeadingFields(
        finding.heading_bytes, finding.heading_is_comment, dialect.separator, windows_1252);
    // Bytes that are no UTF-8 after the beginning make the whole file Windows-1252; a column
    // chosen by name must be the same column in the heading read that way.
    if (finding.named_columns && windows_1252 != sample_windows_1252) {
      for (const auto& [name, column] :
           {std::pair{&choice.x, dialect.x}, std::pair{&choice.n, dialect.n},
            std::pair{&choice.s, dialect.s}}) {
        if (name->empty() || name->find_first_not_of("0123456789") == std::string::npos) continue;
        if (ColumnOfName(names, *name) != column) {
          std::u16string shown;
          DecodeUtf8(NoteText(*name), shown);
          return LoadFailure(
              u"Spalte „" + shown +
              u"“: die Kopfzeile liest sich anders, weil die Datei Windows-1252 ist");
        }
      }
    }
    const auto name_of = [&names](int column) {
      return column >= 0 && static_cast<std::size_t>(column) < names.size()
                 ? names[static_cast<std::size_t>(column)]
                 : std::string{};
    };
    read.x.heading = name_of(dialect.x);
    read.n.heading = name_of(dialect.n);
    read.s.heading = name_of(dialect.s);
    read.unit = UnitOfHeading(read.x.heading);
  }
  return {};
}

}  // namespace

LoadStatus ReadLabPairs(const std::u16string& path, const ColumnChoice& columns, PairTable& table,
                        ReadDescription& read) {
  return LoadOrNothing([&] { return ReadLab(path, columns, table, read); },
                       [&] {
                         table = PairTable{};
                         read = ReadDescription{};
                       });
}

}  // namespace hartmann
