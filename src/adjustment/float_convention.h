#pragma once

#include <cfloat>

// The digits the program prints depend on each double expression being rounded to double,
// not carried in a wider format (as x87 code does): such a build would print other digits.
static_assert(FLT_EVAL_METHOD == 0, "double expressions must be evaluated in double precision");
