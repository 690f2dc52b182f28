#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace hartmann {

// A column of numbers as read from a file, each the nearest double to what the file wrote.
// Labs write their numbers with a fixed count of decimals ("486.1327", "1.5168000"), so the
// column keeps, while it can, each number as a whole count of 10^-decimals in 32 bits: half
// the memory of a double, and the same double back, as count / 10^decimals (both exact in
// double) is rounded once, to the nearest, by the division. A number that is kept so is checked
// against that division when it is stored; a number that cannot be (more than nine decimals,
// beyond 32 bits, -0, NaN, infinity) turns the whole column into doubles once.
class ColumnValues;

class DecimalColumn {
 public:
  static constexpr int kMostDecimals = 9;

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::size_t capacity() const { return wide_mode_ ? wide_.capacity() : units_.capacity(); }
  double operator[](std::size_t i) const {
    return wide_mode_ ? wide_[i] : ValueOfUnits(units_[i], decimals_);
  }
  // Whether the numbers are kept as counts of 10^-decimals (else as doubles).
  bool compact() const { return !wide_mode_; }
  int decimals() const { return decimals_; }

  // For the reading: room for slots numbers; the slots from size() up to a new size (zero);
  // where a slot's bytes lie and how many each takes (for setting up pages).
  void reserve(std::size_t slots);
  void resize(std::size_t size);
  void* SlotAddress(std::size_t slot);
  std::size_t SlotBytes() const { return wide_mode_ ? sizeof(double) : sizeof(std::int32_t); }

  // Appends value, keeping it exactly: with more decimals for the whole column where that
  // fits, as doubles otherwise.
  void push_back(double value);
  // Stores value into a slot below size() as the column keeps its numbers now; false, and
  // nothing stored, when it would need another form (push_back finds it). Calls for different
  // slots may run at the same time.
  bool Store(std::size_t slot, double value) {
    if (wide_mode_) {
      wide_[slot] = value;
      return true;
    }
    std::int32_t units = 0;
    if (!UnitsOf(value, decimals_, units)) return false;
    units_[slot] = units;
    return true;
  }
  // Stores units / 10^decimals as Store would store its nearest double, without the division:
  // the column's own units are the same number.
  bool StoreUnits(std::size_t slot, std::int32_t units, int decimals) {
    if (wide_mode_ || decimals > decimals_) return false;
    const std::int64_t scaled = std::int64_t{units} * kUnitsPerUnit[decimals_ - decimals];
    if (scaled > kLargestUnits || scaled < -kLargestUnits) return false;
    units_[slot] = static_cast<std::int32_t>(scaled);
    return true;
  }
  // Moves count numbers from slot from to slot to (to < from), as std::copy_n.
  void MoveSlots(std::size_t from, std::size_t count, std::size_t to);

  // value as a whole count of 10^-decimals that gives it back bit for bit.
  static bool UnitsOf(double value, int decimals, std::int32_t& units);
  // The nearest double to units / 10^decimals (0 to kMostDecimals): both are exact in double,
  // so the division rounds once.
  static double ValueOfUnits(std::int32_t units, int decimals) {
    return static_cast<double>(units) / kPowersOfTen[decimals];
  }

 private:
  static constexpr double kPowersOfTen[kMostDecimals + 1] = {1e0, 1e1, 1e2, 1e3, 1e4,
                                                             1e5, 1e6, 1e7, 1e8, 1e9};
  static constexpr std::int64_t kLargestUnits = 2147483647;
  static constexpr std::int64_t kUnitsPerUnit[kMostDecimals + 1] = {
      1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};
  friend class ColumnValues;
  void Widen();

  std::vector<std::int32_t> units_;
  std::vector<double> wide_;
  std::size_t size_ = 0;
  int decimals_ = 0;
  bool wide_mode_ = false;
};

// The numbers of a column for the fit, read-only: a DecimalColumn or doubles in memory.
class ColumnValues {
 public:
  ColumnValues() = default;
  ColumnValues(const DecimalColumn& column)
      : units_(column.wide_mode_ ? nullptr : column.units_.data()),
        wide_(column.wide_mode_ ? column.wide_.data() : nullptr),
        size_(column.size_),
        divisor_(DecimalColumn::kPowersOfTen[column.decimals_]) {}
  ColumnValues(std::span<const double> values) : wide_(values.data()), size_(values.size()) {}
  ColumnValues(const std::vector<double>& values) : ColumnValues(std::span<const double>(values)) {}

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  double operator[](std::size_t i) const {
    return units_ != nullptr ? static_cast<double>(units_[i]) / divisor_ : wide_[i];
  }
  // The count numbers from first, into out: one loop of one kind.
  void Copy(std::size_t first, std::size_t count, double* out) const;

 private:
  const std::int32_t* units_ = nullptr;
  const double* wide_ = nullptr;
  std::size_t size_ = 0;
  double divisor_ = 1.0;
};

}  // namespace hartmann
