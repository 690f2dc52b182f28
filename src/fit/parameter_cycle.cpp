#include "fit/parameter_cycle.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace hartmann {
namespace {

// The floats in their order on the number line, as integers one apart.
std::int64_t FloatOrder(float value) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  const auto magnitude = static_cast<std::int64_t>(bits & 0x7FFFFFFFu);
  return (bits & 0x80000000u) != 0 ? -magnitude : magnitude;
}

bool SameBits(const ModelParameters& a, const ModelParameters& b) {
  return std::bit_cast<std::uint32_t>(a.n0) == std::bit_cast<std::uint32_t>(b.n0) &&
         std::bit_cast<std::uint32_t>(a.c) == std::bit_cast<std::uint32_t>(b.c) &&
         std::bit_cast<std::uint32_t>(a.x0) == std::bit_cast<std::uint32_t>(b.x0);
}

// Whether one parameter's values over the cycle lie within kCycleFloatSteps floats.
template <typename Member>
bool Tight(const std::deque<ModelParameters>& latest, std::size_t first, Member member) {
  std::int64_t low = FloatOrder(latest[first].*member);
  std::int64_t high = low;
  for (std::size_t k = first; k < latest.size(); ++k) {
    low = std::min(low, FloatOrder(latest[k].*member));
    high = std::max(high, FloatOrder(latest[k].*member));
  }
  return high - low <= kCycleFloatSteps;
}

}  // namespace

std::int64_t FloatSteps(float a, float b) {
  const std::int64_t d = FloatOrder(a) - FloatOrder(b);
  return d < 0 ? -d : d;
}

std::int64_t AddAndFindCycle(ParameterHistory& history, const ModelParameters& parameters) {
  std::deque<ModelParameters>& latest = history.latest;
  std::int64_t found = 0;
  const auto size = static_cast<std::int64_t>(latest.size());
  for (std::int64_t length = 1; length <= std::min(size, kLongestCycle); ++length) {
    const auto first = static_cast<std::size_t>(size - length);
    if (!SameBits(latest[first], parameters)) continue;
    if (length <= 2 ||
        (Tight(latest, first, &ModelParameters::n0) && Tight(latest, first, &ModelParameters::c) &&
         Tight(latest, first, &ModelParameters::x0))) {
      found = length;
    }
    break;
  }
  latest.push_back(parameters);
  if (static_cast<std::int64_t>(latest.size()) > kLongestCycle + 1) latest.pop_front();
  return found;
}

}  // namespace hartmann
