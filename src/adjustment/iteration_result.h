#pragma once

#include "accelerated/normal_sums.h"

namespace hartmann {

// The corrections of one Gauss-Newton step.
struct Corrections {
  float dn0 = 0.0f;
  float dc = 0.0f;
  float dx0 = 0.0f;
};

struct IterationResult {
  NormalSums sums;
  float a11 = 0.0f;
  float a22_1 = 0.0f;
  float a23_1 = 0.0f;
  float b2_1 = 0.0f;
  float a33_1 = 0.0f;
  float b3_1 = 0.0f;
  float ll_1 = 0.0f;
  float a33_2 = 0.0f;
  float b3_2 = 0.0f;
  float ll_2 = 0.0f;
  float vv = 0.0f;  // what remains of ll after the corrections, in the linearised model
  Corrections corrections;
};

// Mean errors (standard deviations) of the parameters.
struct MeanErrors {
  float m_n0 = 0.0f;
  float m_c = 0.0f;
  float m_x0 = 0.0f;
};

}  // namespace hartmann
