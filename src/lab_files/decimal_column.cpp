#include "lab_files/decimal_column.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>

namespace hartmann {
bool DecimalColumn::UnitsOf(double value, int decimals, std::int32_t& units) {
  // The nearest whole number to value * 10^decimals; how it rounds matters not, as the check
  // below takes only a count that gives value back. Also false for NaN.
  const double scaled = value * kPowersOfTen[decimals];
  if (!(std::fabs(scaled) <= static_cast<double>(kLargestUnits))) return false;
  const auto whole = static_cast<std::int32_t>(scaled < 0.0 ? scaled - 0.5 : scaled + 0.5);
  // Bit for bit, so that -0 (which would come back as +0) is not taken.
  if (std::bit_cast<std::uint64_t>(static_cast<double>(whole) / kPowersOfTen[decimals]) !=
      std::bit_cast<std::uint64_t>(value)) {
    return false;
  }
  units = whole;
  return true;
}

void DecimalColumn::reserve(std::size_t slots) {
  if (wide_mode_) {
    wide_.reserve(slots);
  } else {
    units_.reserve(slots);
  }
}

void DecimalColumn::resize(std::size_t size) {
  if (wide_mode_) {
    wide_.resize(size);
  } else {
    units_.resize(size);
  }
  size_ = size;
}

void* DecimalColumn::SlotAddress(std::size_t slot) {
  return wide_mode_ ? static_cast<void*>(wide_.data() + slot)
                    : static_cast<void*>(units_.data() + slot);
}

void DecimalColumn::MoveSlots(std::size_t from, std::size_t count, std::size_t to) {
  if (wide_mode_) {
    std::copy_n(wide_.data() + from, count, wide_.data() + to);
  } else {
    std::copy_n(units_.data() + from, count, units_.data() + to);
  }
}

void DecimalColumn::push_back(double value) {
  if (!wide_mode_) {
    std::int32_t units = 0;
    if (UnitsOf(value, decimals_, units)) {
      units_.push_back(units);
      ++size_;
      return;
    }
    // More decimals for the whole column, where its numbers so far still fit 32 bits then
    // (no count is below -kLargestUnits, so each has a magnitude).
    std::int64_t largest = 0;
    for (const std::int32_t u : units_) largest = std::max<std::int64_t>(largest, std::abs(u));
    for (int more = decimals_ + 1; more <= kMostDecimals; ++more) {
      const std::int64_t times = kUnitsPerUnit[more - decimals_];
      if (largest * times > kLargestUnits) break;
      if (!UnitsOf(value, more, units)) continue;
      // u * 10^k / 10^(decimals + k) is the same number as u / 10^decimals: the same double.
      for (std::int32_t& u : units_) u = static_cast<std::int32_t>(u * times);
      decimals_ = more;
      units_.push_back(units);
      ++size_;
      return;
    }
    Widen();
  }
  wide_.push_back(value);
  ++size_;
}

void DecimalColumn::Widen() {
  std::vector<double> wide;
  wide.reserve(std::max(units_.capacity(), units_.size() + 1));
  for (const std::int32_t u : units_) wide.push_back(ValueOfUnits(u, decimals_));
  wide_ = std::move(wide);
  units_ = {};
  wide_mode_ = true;
}

void ColumnValues::Copy(std::size_t first, std::size_t count, double* out) const {
  if (units_ != nullptr) {
    const std::int32_t* const units = units_ + first;
    for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<double>(units[i]) / divisor_;
  } else {
    std::copy_n(wide_ + first, count, out);
  }
}

}  // namespace hartmann
