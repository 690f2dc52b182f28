// The check's control: built for AVX2 like the program's fast paths, once with a name that
// says so and once without. The check must find exactly the second, and not the plain one.
#include <immintrin.h>

__attribute__((target("avx2"))) void AddEightFloatsAvx2(float* sum, const float* terms) {
  _mm256_storeu_ps(sum, _mm256_add_ps(_mm256_loadu_ps(sum), _mm256_loadu_ps(terms)));
}

__attribute__((target("avx2"))) void AddEightFloatsUnnamed(float* sum, const float* terms) {
  _mm256_storeu_ps(sum, _mm256_add_ps(_mm256_loadu_ps(sum), _mm256_loadu_ps(terms)));
}

void AddTwoFloats(float* sum, const float* terms) {
  sum[0] += terms[0];
  sum[1] += terms[1];
}
