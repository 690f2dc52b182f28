#pragma once

namespace hartmann {

// The parameters of n = n0 + c / (x - x0).
struct ModelParameters {
  float n0 = 0.0f;
  float c = 0.0f;
  float x0 = 0.0f;
};

}  // namespace hartmann
