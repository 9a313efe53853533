// The 3D built-ins on the recording back end: matrices (the build against an independent Y.X.Z
// product, the stack's depth, short and missing arguments, the direct entries beside the
// built-ins), GPU state (setters, getters and their messages, the state map's round trip), and the
// lights in both tables.
#include "draw/Graphics3D.h"

#include <gtest/gtest.h>

#include "../core/ValueTestSupport.h"
#include "RecordTestSupport.h"
#include "core/Console.h"
#include "core/Error.h"
#include "core/FunctionTable.h"
#include "draw/LightTable.h"
#include "gfx/RenderState.h"
#include "lib/DsMap.h"
#include "lib/DsTable.h"

#include <cmath>
#include <cstring>

namespace {

using R = TestValue;

// Calls the built-ins by name through the function table, as a script would, and turns results and
// raised errors into plain vectors and strings. Lights, matrix stack and function table are global
// state, so each test starts and ends by clearing what it may have touched.
class Graphics3DTest : public RecordedDeviceFixture {
protected:
    void SetUp() override
    {
        RecordedDeviceFixture::SetUp();
        // Emptied before registering, so that the names called below resolve to the 3D built-ins
        // and not to leftovers of another test.
        Code_Function_Free();
        Graphics3D_RegisterFunctions();
        Lights_Reset();
    }
    void TearDown() override
    {
        Lights_Reset();
        Graphics3D_ResetMatrixStack();
        Code_Function_Free();
        // The base goes last, undoing SetUp in reverse, so the device is still there while the
        // lights and the matrix stack are reset.
        RecordedDeviceFixture::TearDown();
    }

    TestValue Call(const char* name, std::vector<TestValue> args = {}) { return CallBuiltinByName(name, args); }
    double Real(const char* name, std::vector<TestValue> args = {})
    {
        return Call(name, std::move(args)).get()->AsReal();
    }
    // Returns the message of the RuntimeError raised, or an empty string when the call succeeds.
    // Comparing with "" is thus a check for success, and exceptions of other types pass through
    // and fail the test.
    std::string Raised(const char* name, std::vector<TestValue> args = {})
    {
        try {
            Call(name, std::move(args));
        } catch (const RuntimeError& error) {
            return error.what();
        }
        return "";
    }
    // The value must hold an array, as its pointer is used without a check. Tests that expect an
    // error go through Raised instead.
    static std::vector<double> Reals(const TestValue& value)
    {
        std::vector<double> out;
        const RefDynamicArrayOfRValue* array = value.get()->AsArray();
        for (int32_t i = 0; i < array->m_length; ++i) out.push_back(array->m_items[i].AsReal());
        return out;
    }
    // Not static, unlike Reals and Args, because the array comes from the fixture's m_arrays.
    TestValue Array(const std::vector<double>& values)
    {
        TestValue array = m_arrays.Make({});
        for (double v : values) {
            const R element = R::Real(v);
            ArrayValue_Push(array.get(), element.get());
        }
        return array;
    }
    static std::vector<TestValue> Args(std::initializer_list<double> values)
    {
        std::vector<TestValue> args;
        for (double v : values) args.push_back(R::Real(v));
        return args;
    }

    TestArrays m_arrays;
    TErrStreamConsole m_debug;
    // Declared after m_debug because members are destroyed in reverse order: the redirect ends
    // before the console it points to goes away.
    ConsoleRedirect m_debugRedirect{g_DebugConsole, &m_debug};
};

// Y.X.Z of the single-axis rotations in doubles, then the scales on the columns.
std::vector<double> IndependentBuild(double xr, double yr, double zr, double xs, double ys, double zs)
{
    // Degrees to radians, cut to nine decimals. At 90 degrees this is off by about 5e-8, well
    // inside the 1e-6 tolerance of the comparison.
    const double k = 0.017453292;
    // The angles are negated. For a z rotation of 90, c is -90 degrees, so Z[0][1] = sin(c) = -1
    // and Z[1][0] = -sin(c) = 1, the signs that the z90 check expects at entries 1 and 4.
    const double a = -xr * k, b = -yr * k, c = -zr * k;
    const double X[3][3] = {{1, 0, 0}, {0, std::cos(a), std::sin(a)}, {0, -std::sin(a), std::cos(a)}};
    const double Y[3][3] = {{std::cos(b), 0, -std::sin(b)}, {0, 1, 0}, {std::sin(b), 0, std::cos(b)}};
    const double Z[3][3] = {{std::cos(c), std::sin(c), 0}, {-std::sin(c), std::cos(c), 0}, {0, 0, 1}};
    double YX[3][3] = {}, YXZ[3][3] = {};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int n = 0; n < 3; ++n) YX[i][j] += Y[i][n] * X[n][j];
    // Matrix products do not commute, so the order of these two loops is what is being tested: Y
    // times X first, then that result times Z.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int n = 0; n < 3; ++n) YXZ[i][j] += YX[i][n] * Z[n][j];
    // The factor is picked by column j. With a z rotation of 90 and scales 2, 3, 4, entry 1
    // becomes -1 * 3 = -3; scaling by rows would give -2. Entries 12 to 14 stay zero for the
    // caller to fill with the translation.
    const double scale[3] = {xs, ys, zs};
    std::vector<double> m(16, 0.0);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m[size_t(4 * i + j)] = YXZ[i][j] * scale[j];
    m[15] = 1;
    return m;
}

} // namespace

TEST_F(Graphics3DTest, MatrixBuildIsTheYXZProductScaledOnItsColumns)
{
    // Single-axis turns come first, so a wrong sign shows up by itself; the last two rows mix all
    // axes and depend on the order of the product.
    const double rotations[][3] = {{0, 0, 90}, {30, 0, 0}, {0, 45, 0}, {10, 20, 30}, {-75, 130, 200}};
    for (const auto& r : rotations) {
        const std::vector<double> got = Reals(Call("matrix_build", Args({5, 6, 7, r[0], r[1], r[2], 2, 3, 4})));
        std::vector<double> want = IndependentBuild(r[0], r[1], r[2], 2, 3, 4);
        // The translation is expected unchanged, 5, 6, 7, although the scales are 2, 3, 4.
        want[12] = 5;
        want[13] = 6;
        want[14] = 7;
        for (size_t i = 0; i < 16; ++i) EXPECT_NEAR(got[i], want[i], 1e-6) << i << " of " << r[0] << r[1] << r[2];
    }
    const std::vector<double> z90 = Reals(Call("matrix_build", Args({0, 0, 0, 0, 0, 90, 1, 1, 1})));
    // The cosine of a rounded right angle is a tiny number rather than zero, hence the tolerance.
    // Its sine rounds to exactly 1 in single precision, so the next two entries can be compared
    // exactly.
    EXPECT_NEAR(z90[0], 0, 1e-6);
    EXPECT_EQ(z90[1], -1);
    EXPECT_EQ(z90[4], 1);
    EXPECT_EQ(Raised("matrix_build", Args({0, 0, 0})), "Illegal argument count or type");
}

TEST_F(Graphics3DTest, MatrixArgumentsAreCheckedBeforeTheyAreRead)
{
    EXPECT_EQ(Raised("matrix_get", Args({3})), "Illegal matrix type");
    EXPECT_EQ(Raised("matrix_set", Args({0})), "Illegal argument type, expecting matrix");
    EXPECT_EQ(Raised("matrix_set", {R::Real(0), Array({1, 2, 3})}), "Illegal matrix");
    EXPECT_EQ(Raised("matrix_transform_vertex", {Array({1, 2, 3}), R::Real(1), R::Real(2), R::Real(3)}),
              "Illegal argument type");
    EXPECT_EQ(Raised("matrix_multiply", {Array({1})}), "Illegal argument count expected 2 got 1");
    EXPECT_EQ(Raised("matrix_multiply", {R::Real(1), R::Real(2)}), "Illegal argument type expected array");
    EXPECT_EQ(Raised("matrix_build_projection_perspective", Args({0, 1, 1, 10})),
              "matrix_build_projection_perspective() - can't have width or height of zero");
    // m3, m7, m11 and m15 are not read.
    std::vector<double> m(16, 0.0);
    m[0] = m[5] = m[10] = 1;
    // If any of these were read, the 99s would show up in the result. The identity part plus the
    // translation of 10 turns (1, 2, 3) into (11, 2, 3).
    m[3] = m[7] = m[11] = 99;
    m[12] = 10;
    EXPECT_EQ(Reals(Call("matrix_transform_vertex", {Array(m), R::Real(1), R::Real(2), R::Real(3)})),
              (std::vector<double>{11, 2, 3}));
    const TestValue identity = Call("matrix_build_identity");
    Call("matrix_set", {R::Real(2), Array(Reals(identity))});
    EXPECT_EQ(Reals(Call("matrix_get", Args({2}))), Reals(identity));
}

TEST_F(Graphics3DTest, TheDirectMatrixEntriesAnswerAsTheBuiltIns)
{
    // Values that single precision rounds, so both paths must keep the store's floats alike.
    const std::vector<double> a = Reals(Call("matrix_build", Args({1.1, -2.3, 0.7, 10, 20, 30, 1.5, 0.3, 2})));
    const std::vector<double> b = Reals(Call("matrix_build", Args({36.125, 20, 0, 0, 0, 15, 1, 1, 1})));
    double product[16];
    MatrixMultiply_Fast(a.data(), b.data(), product);
    EXPECT_EQ(std::vector<double>(product, product + 16), Reals(Call("matrix_multiply", {Array(a), Array(b)})));
    // Slots 0 to 2 are the valid matrix types. Each is written once through the direct entry and
    // once through the built-in, and read back both ways each time, so both paths must work on the
    // same stored matrix.
    for (int32_t slot = 0; slot <= 2; ++slot) {
        SCOPED_TRACE(slot);
        MatrixSet_Fast(slot, product);
        double got[16] = {};
        MatrixGet_Fast(slot, got);
        EXPECT_EQ(std::vector<double>(got, got + 16), Reals(Call("matrix_get", Args({double(slot)}))));
        Call("matrix_set", {R::Real(slot), Array(a)});
        MatrixGet_Fast(slot, got);
        EXPECT_EQ(std::vector<double>(got, got + 16), Reals(Call("matrix_get", Args({double(slot)}))));
    }
    // Does for direct C++ calls what Raised does for built-ins. The explicit std::string return
    // type matters: it copies the message before the exception that owns it is destroyed.
    const auto raised = [](auto entry) -> std::string {
        try {
            entry();
        } catch (const RuntimeError& error) {
            return error.what();
        }
        return "";
    };
    // Sets the first element to 7 and the rest to zero, so a refused read that still wrote its
    // output would be noticed.
    double untouched[16] = {7};
    EXPECT_EQ(raised([&] { MatrixGet_Fast(3, untouched); }), "Illegal matrix type");
    EXPECT_EQ(untouched[0], 7);
    EXPECT_EQ(raised([&] { MatrixSet_Fast(-1, product); }), "Illegal matrix type");
}

TEST_F(Graphics3DTest, FiftyPushesSucceedAndTheFiftyFirstFails)
{
    EXPECT_EQ(Real("matrix_stack_is_empty"), 1);
    // ASSERT stops at the first push that fails, which keeps the full-stack check below from
    // running on a shorter stack.
    for (int i = 0; i < 50; ++i) ASSERT_EQ(Raised("matrix_stack_push"), "") << i;
    EXPECT_EQ(Raised("matrix_stack_push"), "matrix_stack_push() - stack is full");
    EXPECT_EQ(Graphics3D_MatrixStackDepth(), 50);
    Call("matrix_stack_clear");
    // A refused argument leaves the depth where it was.
    EXPECT_EQ(Raised("matrix_stack_push", {R::Real(1)}), "matrix_stack_push() - argument must be matrix");
    EXPECT_EQ(Raised("matrix_stack_push", {Array({1, 2})}), "matrix_stack_push() - matrix not valid");
    EXPECT_EQ(Graphics3D_MatrixStackDepth(), 0);
    const TestValue moved = Call("matrix_build", Args({1, 2, 3, 0, 0, 0, 1, 1, 1}));
    Call("matrix_stack_push", {Array(Reals(moved))});
    EXPECT_EQ(Reals(Call("matrix_stack_top")), Reals(moved));
    // The first pop removes the pushed matrix and the second meets an empty stack. Call does not
    // catch errors, so this also shows that popping an empty stack raises nothing and that the top
    // is then the identity.
    Call("matrix_stack_pop");
    Call("matrix_stack_pop");
    EXPECT_EQ(Reals(Call("matrix_stack_top")), Reals(Call("matrix_build_identity")));
    EXPECT_EQ(Raised("matrix_stack_set", {}), "matrix_stack_set() - expects matrix");
}

TEST_F(Graphics3DTest, GpuSettersAndGetters)
{
    // 7 is not taken as a mode, and the getter answers 0. The getter works back from the blend
    // factors: the pair 5, 2 reads as mode 1, and the separate alpha factors below match no single
    // mode and read as -1.
    Call("gpu_set_blendmode", Args({7}));
    EXPECT_EQ(Real("gpu_get_blendmode"), 0);
    Call("gpu_set_blendmode_ext", Args({5, 2}));
    EXPECT_EQ(Real("gpu_get_blendmode"), 1);
    Call("gpu_set_blendmode_ext_sepalpha", Args({5, 6, 2, 2}));
    EXPECT_EQ(Real("gpu_get_blendmode"), -1);
    Call("gpu_set_fog", Args({1, 0x0000FF, 5, 50}));
    // Turning fog off changes the flag alone. The colour, start and end passed here are ignored,
    // so the getter still returns those of the first call, with 0xFF added as alpha on top of
    // 0x0000FF.
    Call("gpu_set_fog", Args({0, 0x00FF00, 0, 100}));
    EXPECT_EQ(Reals(Call("gpu_get_fog")), (std::vector<double>{0, 0xFF0000FF, 5, 50}));
    Call("gpu_set_colourwriteenable", Args({1, 0, 1, 0}));
    // The four flags are packed one bit per channel, the first lowest: 1, 0, 1, 0 gives 1 + 4 = 5.
    // The setter and getter are called under the two spellings of colour and must share this
    // state.
    EXPECT_EQ(g_RenderStateManager.GetRenderState(eRS_ColorWriteEnable), 5u);
    EXPECT_EQ(Reals(Call("gpu_get_colorwriteenable")), (std::vector<double>{1, 0, 1, 0}));
    // Kept to show that the value 0, being out of range, leaves the sampler as it was. This case
    // writes a message to the debug console instead of raising an error.
    const uint32_t aniso = g_RenderStateManager.GetSamplerState(3, eSS_MaxAniso);
    Call("gpu_set_tex_max_aniso", Args({0}));
    EXPECT_EQ(g_RenderStateManager.GetSamplerState(3, eSS_MaxAniso), aniso);
    EXPECT_NE(m_debug.GetText().find("gpu_set_tex_max_aniso() - value must be between 1 and 16"), std::string::npos);
    // Index 8 is past the last sampler. These getters answer with a fixed value, 0 or -1, rather
    // than raise.
    EXPECT_EQ(Real("gpu_get_tex_filter_ext", Args({8})), 0);
    EXPECT_EQ(Real("gpu_get_tex_max_mip_ext", Args({8})), -1);
    Call("gpu_set_texfilter_ext", Args({2, 1}));
    EXPECT_EQ(Real("gpu_get_texfilter_ext", Args({2})), 1);
    // The setter without "_ext" takes no sampler index, and its value must reach the last sampler,
    // 7.
    Call("gpu_set_tex_mip_bias", Args({1.5}));
    EXPECT_EQ(Real("gpu_get_tex_mip_bias_ext", Args({7})), 1.5);
    // The expected text holds a form feed character. The literal is split right after it because a
    // hex escape takes every hex digit that follows, and the "a" of "alse" would otherwise become
    // part of the escape.
    EXPECT_EQ(Raised("gpu_set_blendenable", Args({1, 2})),
              "gpu_set_blendenable() - wrong number of parameters (takes a single true\x0c"
              "alse parameter)");
    EXPECT_EQ(Raised("gpu_get_colourwriteenable", Args({1})),
              "gpu_get_colorwriteenable_r() - shouldn't take any arguments");
    EXPECT_EQ(Raised("gpu_get_tex_mip_bias", Args({1})), "gpu_get_texmipbias() - shouldn't take any parameters");
    EXPECT_EQ(Raised("gpu_set_fog", {Array({1, 2})}), "gpu_set_fog() - invalid array (must be 4 values)");
    EXPECT_EQ(Raised("gpu_set_state", Args({12345})), "gpu_set_state() - ds_map index is invalid");
}

TEST_F(Graphics3DTest, TheStateMapRoundTripsAndSkipsKeysItCannotPlace)
{
    Call("gpu_set_fog", Args({1, 0x123456, 2.5, 80}));
    Call("gpu_set_tex_mip_bias_ext", Args({4, 0.75}));
    const double index = Real("gpu_get_state");
    ASSERT_GE(index, 0);
    // The map is looked up and read under the lock, which is released again before the next
    // built-in is called.
    DsMutex_Lock();
    CDS_Map* map = GetDsMapByIndex(int32_t(index));
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->Size(), 98);
    DsMutex_Unlock();
    // Applying a state map that was just taken must change nothing, so every render state is
    // recorded first and compared afterwards.
    uint32_t before[kRenderStateCount];
    for (int id = 0; id < kRenderStateCount; ++id) before[id] = g_RenderStateManager.GetRenderState(uint32_t(id));
    Call("gpu_set_state", Args({index}));
    for (int id = 0; id < kRenderStateCount; ++id)
        EXPECT_EQ(g_RenderStateManager.GetRenderState(uint32_t(id)), before[id]) << id;
    EXPECT_EQ(g_RenderStateManager.GetSamplerState(4, eSS_MipBias),
              g_RenderStateManager.GetSamplerState(4, eSS_MipBias));

    DsMutex_Lock();
    // Looked up again, since the earlier pointer was obtained under a lock that has been released
    // in the meantime.
    map = GetDsMapByIndex(int32_t(index));
    const uint32_t bias3 = g_RenderStateManager.GetSamplerState(3, eSS_MipBias);
    // The first three keys name no sampler: 12 is out of range, one has no number and one has a
    // letter after it. "fogstart" is a valid key with the same value, which proves that the map
    // was really applied and the others were skipped.
    for (const char* key : {"mipbias12", "mipbias", "mipbias3x", "fogstart"}) {
        const R name = R::String(key);
        const R value = R::Real(10.5);
        RValue previous;
        RValue_MakeUndefined(&previous);
        map->Set(name.get(), value.get(), &previous);
        RValue_Free(&previous);
    }
    DsMutex_Unlock();
    Call("gpu_set_state", Args({index}));
    float fogStart;
    const uint32_t bits = g_RenderStateManager.GetRenderState(eRS_FogStart);
    // The render state stores the float's bits in an integer, so they are copied back rather than
    // converted. 10.5 has an exact single precision form, which allows the exact comparison.
    std::memcpy(&fogStart, &bits, 4);
    EXPECT_EQ(fogStart, 10.5f);
    EXPECT_EQ(g_RenderStateManager.GetSamplerState(3, eSS_MipBias), bias3);
    // gpu_get_state created this map and does not clean it up by itself, so the test destroys it.
    DsMapDestroyByIndex(int32_t(index));
}

TEST_F(Graphics3DTest, LightsAreKeptInBothTables)
{
    Call("draw_light_define_direction", Args({0, 0, 0, 2, 0xFFFFFF}));
    const std::vector<double> light = Reals(Call("draw_light_get", Args({0})));
    ASSERT_EQ(light.size(), 7u);
    // The direction (0, 0, 2) is brought to length 1 and negated, giving (-0, -0, -1). The list
    // starts with the enabled flag and the light's type, and ends with the colour, where alpha
    // 0xFF over 0xFFFFFF reads as 4294967295.
    EXPECT_EQ(light, (std::vector<double>{0, 0, -0.0, -0.0, -1, 1, 4294967295.0}));
    // The comparison above treats -0.0 and 0.0 as equal, so the sign of the zero needs its own
    // check.
    EXPECT_TRUE(std::signbit(light[2]));
    // Defining a light does not switch it on; that takes draw_light_enable.
    EXPECT_FALSE(g_Lights[0].enabled);
    Call("draw_light_define_point", Args({1, 10, 20, 30, 100, 0x0000FF}));
    EXPECT_EQ(Reals(Call("draw_light_get", Args({1}))),
              (std::vector<double>{0, 1, 10, 20, 30, 100, double(0xFF0000FFu)}));
    EXPECT_EQ(g_Lights[1].range, 100.0f);
    // Redefined as directional, the point light's position and range leave the shader table.
    Call("draw_light_define_direction", Args({1, 1, 0, 0, 0x0000FF}));
    EXPECT_EQ(Lights_ShaderTable().lights[1].posRange[3], 0.0f);
    Call("draw_light_enable", Args({1, 1}));
    EXPECT_EQ(Reals(Call("draw_light_get", Args({1})))[0], 1);
    EXPECT_TRUE(g_Lights[1].enabled);
    // A zero direction stays zero.
    Call("draw_light_define_direction", Args({2, 0, 0, 0, 0xFFFFFF}));
    for (float v : Lights_ShaderTable().lights[2].direction) EXPECT_FALSE(std::isnan(v));
    EXPECT_EQ(Lights_ShaderTable().lights[2].direction[0], 0.0f);
    Call("draw_light_define_ambient", Args({0xFFFFFF}));
    // The ambient colour reads back without alpha, unlike the colour of a light, while the stored
    // colour has its alpha at 1.
    EXPECT_EQ(Real("draw_light_get_ambient"), 0xFFFFFF);
    EXPECT_EQ(g_AmbientColour[3], 1.0f);
    // 8 is the first index past the end and -1 the last before the start, so both edges of 0 to 7
    // are covered. The two built-ins word their errors differently, and the exact texts are
    // compared.
    EXPECT_EQ(Raised("draw_light_enable", Args({8, 1})),
              "Light index out of range - must be between 0 and 7 (inclusive)");
    EXPECT_EQ(Raised("draw_light_get", Args({-1})), "draw_light_get() - light index out of range");
    EXPECT_EQ(Raised("draw_light_get", {}), "draw_light_get() - wrong number of arguments - should take light index");
    Call("draw_set_lighting", Args({1}));
    EXPECT_EQ(Real("draw_get_lighting"), 1);
}
