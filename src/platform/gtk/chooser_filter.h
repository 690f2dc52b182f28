#pragma once

#include <string>
#include <vector>

namespace hartmann::platform {

// One entry of the chooser's filter list: the label the user sees and the name patterns it
// lets through.
struct ChooserFilter {
  std::u16string label;
  std::vector<std::u16string> patterns;
};

// Splits a filter text of label and pattern texts separated by "|" into its entries; several
// patterns of one entry are separated by ";". "*.*" means every file, as it does on Windows,
// and becomes "*", since a file name need not have a dot. A label without a pattern is
// dropped.
std::vector<ChooserFilter> SplitChooserFilter(const std::u16string& filter);

// The entries of the filter text, and after them one for the usual names of data files,
// "Messdaten (*.csv, *.txt, *.dat)", unless the text has an entry of that label already.
// The first entry stays the one selected.
std::vector<ChooserFilter> ChooserFiltersWithMeasurementData(const std::u16string& filter);

// The pattern with each ASCII letter as a bracket of both cases ("*.csv" gives
// "*.[cC][sS][vV]"): names match whatever their letter case, as they do on Windows. A
// bracket of the pattern is kept as it is.
std::u16string CaseInsensitivePattern(const std::u16string& pattern);

}  // namespace hartmann::platform
