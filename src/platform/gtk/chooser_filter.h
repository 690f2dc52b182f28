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

}  // namespace hartmann::platform
