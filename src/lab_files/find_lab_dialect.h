#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lab_files/read_description.h"

// How a lab file is written, found once from its first lines: the separator, the decimal mark,
// the columns to read and the heading that names them.
namespace hartmann {

struct LabDialect {
  LabSeparator separator = LabSeparator::kComma;
  char decimal_mark = '.';
  bool quoted = false;
  int columns = 0;  // the fields of a data line (trailing empty fields not counted)
  int x = 0;        // the columns read, from 0; s -1 without uncertainties
  int n = 1;
  int s = -1;
  // Bit j: column j (below 64) writes thousands separators ("4.046,56" in a decimal-comma
  // file), its points left out when it is read.
  std::uint64_t grouped = 0;
};

// A line of the file's beginning that is neither blank, nor a comment, nor an empty row: a
// heading or a data line. text holds its bytes as the file has them.
struct SampleLine {
  std::int64_t line = 0;
  std::string text;
};

struct DialectFinding {
  bool ok = false;
  std::u16string reason;  // why the file cannot be read unambiguously
  LabDialect dialect;
  std::size_t first_data = 0;     // the sample's first data line; the lines before are headings
  std::int64_t heading_line = 0;  // the heading that names the columns (a heading line, or a
  std::string heading_bytes;      // comment line as numpy writes one); 0: none
  bool heading_is_comment = false;
  bool named_columns = false;           // a column was chosen by its heading's name
  std::vector<std::string> remarks;     // ReadDescription::remarks
  std::vector<ReportWarning> warnings;  // ReadDescription::warnings
};

// Finds the dialect from the sample lines and the comment lines among them (both in file
// order), and resolves the column choice; the heading's bytes are read as Windows-1252 when
// windows_1252 is set.
DialectFinding FindLabDialect(const std::vector<SampleLine>& sample,
                              const std::vector<SampleLine>& comments, const ColumnChoice& choice,
                              bool windows_1252);

// The heading's fields as UTF-8, without quotes (a doubled quote as one).
std::vector<std::string> HeadingFields(std::string_view heading_bytes, bool is_comment,
                                       LabSeparator separator, bool windows_1252);

// The column (from 0) a choice names among the heading's fields, -1 when none; -2 when it
// names more than one.
int ColumnOfName(const std::vector<std::string>& fields, std::string_view name);

// The unit a heading field names: nm, µm (um, micron, Mikrometer …), Å (A, Angström …) or none.
HeadingUnit UnitOfHeading(std::string_view field);

// What a heading field names: the wavelength (Wellenlänge, λ, lambda, wavelength, or a unit),
// the index (Brechzahl, n, Index, refractive), an uncertainty (u, σ, sigma, s, Unsicherheit,
// Fehler, err, dn, Δn), or nothing of these. An uncertainty of n ("u_n") is no index.
enum class HeadingRole { kNone, kWavelength, kIndex, kUncertainty };
HeadingRole RoleOfHeading(std::string_view field);

}  // namespace hartmann
