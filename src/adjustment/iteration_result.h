#pragma once

namespace hartmann {

// The corrections of one Gauss-Newton step.
struct Corrections {
  float dn0 = 0.0f;
  float dc = 0.0f;
  float dx0 = 0.0f;
};

// The sums of the normal equations over all pairs (only the upper triangle), ll the sum of
// squared residuals; the stage suffix _1 follows the elimination of n0, _2 that of c.
struct NormalSums {
  float a12 = 0.0f;
  float a13 = 0.0f;
  float b1 = 0.0f;
  float a22 = 0.0f;
  float a23 = 0.0f;
  float b2 = 0.0f;
  float a33 = 0.0f;
  float b3 = 0.0f;
  float ll = 0.0f;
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
