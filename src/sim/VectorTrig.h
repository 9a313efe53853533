#pragma once
// VectorTrig: cosines, sines and arc tangents of whole arrays of doubles, four at a time, through
// Debian's SLEEF (its 1.0-ulp functions): the particle step's trigonometry. Each result lies
// within one unit in the last place of the exact value, as the C library's do, though the two
// may differ in that last bit. The AVX2 routines run where the processor has AVX2 and FMA, the
// SSE2 ones (SLEEF picks their best form) elsewhere. Any thread.

#include <cstdint>

// cosines[i], sines[i] = cos, sin of angles[i] (radians), for i below count.
void VectorTrig_CosSin(const double* angles, double* cosines, double* sines, int32_t count);
// out[i] = atan2(y[i], x[i]), for i below count.
void VectorTrig_Atan2(const double* y, const double* x, double* out, int32_t count);
