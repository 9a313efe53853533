// Compiled with -mavx2 -mfma. Nothing here may include a header with inline C++ functions: a copy
// of one built for AVX2 could be the one the linker keeps for every other caller.
#include "sim/VectorTrigKernels.h"

#include <immintrin.h>
#include <sleef.h>

void VectorTrig_CosSinAvx2(const double* angles, double* cosines, double* sines, int32_t groups)
{
    for (int32_t g = 0; g < groups; ++g) {
        const Sleef___m256d_2 r = Sleef_sincosd4_u10avx2(_mm256_loadu_pd(angles + 4 * g));
        _mm256_storeu_pd(sines + 4 * g, r.x);
        _mm256_storeu_pd(cosines + 4 * g, r.y);
    }
}

void VectorTrig_Atan2Avx2(const double* y, const double* x, double* out, int32_t groups)
{
    for (int32_t g = 0; g < groups; ++g)
        _mm256_storeu_pd(out + 4 * g, Sleef_atan2d4_u10avx2(_mm256_loadu_pd(y + 4 * g), _mm256_loadu_pd(x + 4 * g)));
}
