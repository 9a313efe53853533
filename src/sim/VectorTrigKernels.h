#pragma once
// VectorTrigKernels: the forms of VectorTrig's routines, each on whole groups of four values
// (the caller pads the last group). The AVX2 forms are compiled apart (VectorTrigAvx2.cpp, with
// -mavx2 -mfma) and may only run where the processor has both.

#include <cstdint>

void VectorTrig_CosSinSse2(const double* angles, double* cosines, double* sines, int32_t groups);
void VectorTrig_Atan2Sse2(const double* y, const double* x, double* out, int32_t groups);
void VectorTrig_CosSinAvx2(const double* angles, double* cosines, double* sines, int32_t groups);
void VectorTrig_Atan2Avx2(const double* y, const double* x, double* out, int32_t groups);
