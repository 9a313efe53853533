// The particle step's vector trigonometry: every result within one unit in the last place of the
// C library's, in both of its forms (the AVX2 one only where the processor has it), across whole
// turns, large and negative angles, and the values that are no number; counts that leave a short
// last group.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "sim/VectorTrig.h"
#include "sim/VectorTrigKernels.h"

namespace {

// How many doubles lie between a and b (0 when equal, or both NaN).
int64_t UlpsApart(double a, double b)
{
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b) ? 0 : INT64_MAX;
    int64_t ia = 0, ib = 0;
    std::memcpy(&ia, &a, 8);
    std::memcpy(&ib, &b, 8);
    if (ia < 0) ia = INT64_MIN - ia;
    if (ib < 0) ib = INT64_MIN - ib;
    return ia > ib ? ia - ib : ib - ia;
}

std::vector<double> Angles()
{
    std::vector<double> out = {0.0,
                               -0.0,
                               1e-300,
                               M_PI / 2,
                               M_PI,
                               -M_PI,
                               2 * M_PI,
                               359.99 * M_PI / 180,
                               1e6,
                               -1e6,
                               1e15,
                               1e300,
                               std::numeric_limits<double>::infinity(),
                               std::numeric_limits<double>::quiet_NaN()};
    std::mt19937 random(5);
    std::uniform_real_distribution<double> turn(-720, 720);
    for (int i = 0; i < 2000; ++i) out.push_back(double(float(turn(random))) * (3.1415927 / 180.0));
    out.push_back(1.0); // 2,015 in all: a short last group
    return out;
}

using CosSinForm = void (*)(const double*, double*, double*, int32_t);
using Atan2Form = void (*)(const double*, const double*, double*, int32_t);

// The forms this processor runs, with their names.
std::vector<std::pair<const char*, std::pair<CosSinForm, Atan2Form>>> Forms()
{
    std::vector<std::pair<const char*, std::pair<CosSinForm, Atan2Form>>> forms = {
        {"SSE2", {&VectorTrig_CosSinSse2, &VectorTrig_Atan2Sse2}}};
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"))
        forms.push_back({"AVX2", {&VectorTrig_CosSinAvx2, &VectorTrig_Atan2Avx2}});
    return forms;
}

TEST(VectorTrig, CosinesAndSinesLieWithinOneUlpOfTheCLibrarys)
{
    const std::vector<double> angles = Angles();
    const auto n = int32_t(angles.size());
    for (const auto& [name, form] : Forms()) {
        SCOPED_TRACE(name);
        // The kernels take whole groups of four; the routine pads the last group.
        std::vector<double> padded = angles;
        padded.resize((angles.size() + 3) / 4 * 4, 0.0);
        std::vector<double> c(padded.size()), s(padded.size());
        form.first(padded.data(), c.data(), s.data(), int32_t(padded.size() / 4));
        for (int32_t i = 0; i < n; ++i) {
            SCOPED_TRACE(angles[size_t(i)]);
            EXPECT_LE(UlpsApart(c[size_t(i)], std::cos(angles[size_t(i)])), 1);
            EXPECT_LE(UlpsApart(s[size_t(i)], std::sin(angles[size_t(i)])), 1);
        }
    }
    std::vector<double> c(angles.size()), s(angles.size());
    VectorTrig_CosSin(angles.data(), c.data(), s.data(), n);
    for (int32_t i = 0; i < n; ++i) {
        SCOPED_TRACE(angles[size_t(i)]);
        EXPECT_LE(UlpsApart(c[size_t(i)], std::cos(angles[size_t(i)])), 1);
        EXPECT_LE(UlpsApart(s[size_t(i)], std::sin(angles[size_t(i)])), 1);
    }
}

TEST(VectorTrig, ArcTangentsLieWithinOneUlpOfTheCLibrarys)
{
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    // Signed zeros, the axes, the far ends and infinities of both signs, and NaN on either side.
    std::vector<double> y = {0.0, -0.0, 1.0, -1.0, 1e-300, 1e300, inf, -inf, 3.0, nan, 0.0};
    std::vector<double> x = {1.0, -1.0, 0.0, 0.0, -1e300, 1e-300, inf, -inf, -inf, 1.0, nan};
    std::mt19937 random(9);
    std::uniform_real_distribution<double> v(-3, 3);
    for (int i = 0; i < 2002; ++i) {
        y.push_back(v(random));
        x.push_back(v(random));
    }
    const auto n = int32_t(y.size());
    std::vector<double> out(y.size());
    for (const auto& [name, form] : Forms()) {
        SCOPED_TRACE(name);
        std::vector<double> py = y, px = x, po;
        py.resize((y.size() + 3) / 4 * 4, 0.0);
        px.resize(py.size(), 1.0);
        po.resize(py.size());
        form.second(py.data(), px.data(), po.data(), int32_t(py.size() / 4));
        for (int32_t i = 0; i < n; ++i) {
            SCOPED_TRACE(testing::Message() << y[size_t(i)] << ", " << x[size_t(i)]);
            EXPECT_LE(UlpsApart(po[size_t(i)], std::atan2(y[size_t(i)], x[size_t(i)])), 1);
        }
    }
    VectorTrig_Atan2(y.data(), x.data(), out.data(), n);
    for (int32_t i = 0; i < n; ++i) {
        SCOPED_TRACE(testing::Message() << y[size_t(i)] << ", " << x[size_t(i)]);
        EXPECT_LE(UlpsApart(out[size_t(i)], std::atan2(y[size_t(i)], x[size_t(i)])), 1);
    }
}

} // namespace
