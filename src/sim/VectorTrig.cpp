/*
 * Computes sines, cosines and arctangents over arrays of doubles with SIMD kernels that work in
 * groups of four. The two functions that take a count pass whole groups straight to the kernel
 * chosen for the processor, then run the last 1 to 3 values through the same kernel in a padded
 * buffer.
 */
#include "sim/VectorTrig.h"

#include <emmintrin.h>
#include <sleef.h>

#include <algorithm>

#include "sim/VectorTrigKernels.h"

namespace {

struct Kernels {
    void (*cosSin)(const double*, double*, double*, int32_t);
    void (*atan2)(const double*, const double*, double*, int32_t);
};

Kernels Choose()
{
    __builtin_cpu_init();
    // Both features are required before the AVX2 kernels may run; a processor lacking either gets
    // the SSE2 ones.
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"))
        return {&VectorTrig_CosSinAvx2, &VectorTrig_Atan2Avx2};
    return {&VectorTrig_CosSinSse2, &VectorTrig_Atan2Sse2};
}

const Kernels& Chosen()
{
    // Chosen at the first call and kept for the rest of the run.
    static const Kernels kernels = Choose();
    return kernels;
}

} // namespace

void VectorTrig_CosSinSse2(const double* angles, double* cosines, double* sines, int32_t groups)
{
    for (int32_t i = 0; i < 4 * groups; i += 2) {
        // Sleef returns the sine in x and the cosine in y.
        const Sleef___m128d_2 r = Sleef_sincosd2_u10(_mm_loadu_pd(angles + i));
        _mm_storeu_pd(sines + i, r.x);
        _mm_storeu_pd(cosines + i, r.y);
    }
}

void VectorTrig_Atan2Sse2(const double* y, const double* x, double* out, int32_t groups)
{
    for (int32_t i = 0; i < 4 * groups; i += 2)
        _mm_storeu_pd(out + i, Sleef_atan2d2_u10(_mm_loadu_pd(y + i), _mm_loadu_pd(x + i)));
}

void VectorTrig_CosSin(const double* angles, double* cosines, double* sines, int32_t count)
{
    if (count <= 0) return;
    const Kernels& k = Chosen();
    // 7 values make one whole group and a rest of 3.
    const int32_t whole = count / 4, rest = count - 4 * whole;
    k.cosSin(angles, cosines, sines, whole);
    if (rest == 0) return;
    double a[4] = {}, c[4], s[4];
    std::copy_n(angles + 4 * whole, rest, a);
    k.cosSin(a, c, s, 1);
    std::copy_n(c, rest, cosines + 4 * whole);
    std::copy_n(s, rest, sines + 4 * whole);
}

void VectorTrig_Atan2(const double* y, const double* x, double* out, int32_t count)
{
    if (count <= 0) return;
    const Kernels& k = Chosen();
    const int32_t whole = count / 4, rest = count - 4 * whole;
    k.atan2(y, x, out, whole);
    if (rest == 0) return;
    // Unused lanes compute atan2(0, 1), which is 0, and are not copied out.
    double ys[4] = {}, xs[4] = {1, 1, 1, 1}, o[4];
    std::copy_n(y + 4 * whole, rest, ys);
    std::copy_n(x + 4 * whole, rest, xs);
    k.atan2(ys, xs, o, 1);
    std::copy_n(o, rest, out + 4 * whole);
}
