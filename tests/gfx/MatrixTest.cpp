// Matrix maths, the matrix store, the 2D view and the cull rectangles.
#include "RecordTestSupport.h"

#include "gfx/GraphicsDevice.h"
#include "gfx/Matrix.h"
#include "gfx/MatrixStore.h"

#include <cmath>
#include <cstring>

namespace {

// Row vector times matrix with w = 1, so the translation sits in m[12] to m[14]. The result is not
// divided by w; callers that need it do that themselves.
void Transform(const Matrix& m, float x, float y, float z, float out[4])
{
    const float p[4] = {x, y, z, 1};
    for (int c = 0; c < 4; ++c) out[c] = p[0] * m.m[c] + p[1] * m.m[4 + c] + p[2] * m.m[8 + c] + p[3] * m.m[12 + c];
}

// Compares bytes, so even a -0.0 in place of 0 counts as a difference.
bool IsIdentity(const Matrix& m)
{
    Matrix identity = Matrix_Identity();
    return std::memcmp(&m, &identity, sizeof m) == 0;
}

} // namespace

// With x = 1, moving first gives (1 + 10) * 2 = 22 and scaling first gives 1 * 2 + 10 = 12, so the
// two orders can't be confused.
TEST(MatrixMath, ProductAppliesTheLeftMatrixFirst)
{
    Matrix translate = Matrix_Identity();
    translate.m[12] = 10;
    Matrix scale = Matrix_Identity();
    scale.m[0] = 2;
    Matrix product;
    Matrix_Multiply(&product, &translate, &scale);
    float p[4];
    Transform(product, 1, 0, 0, p);
    EXPECT_FLOAT_EQ(p[0], 22.0f);
    EXPECT_EQ(Matrix_MultiplyInto(&product, &scale, &translate), &product);
    Transform(product, 1, 0, 0, p);
    EXPECT_FLOAT_EQ(p[0], 12.0f);
}

// A matrix that can't be inverted must come back unchanged, as the inversion works in place and
// the caller would otherwise lose its input.
TEST(MatrixMath, InvertRoundTripsAndRefusesSingularMatrices)
{
    Matrix m;
    Matrix_BuildRotationZ(&m, 30);
    m.m[12] = 5;
    m.m[13] = -3;
    Matrix inverse = m;
    ASSERT_TRUE(Matrix_Invert(&inverse));
    Matrix product;
    Matrix_Multiply(&product, &m, &inverse);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(product.m[i], Matrix_Identity().m[i], 1e-5f) << i;

    // A zero z scale makes the determinant 0.
    Matrix singular = Matrix_Identity();
    singular.m[10] = 0;
    Matrix copy = singular;
    EXPECT_FALSE(Matrix_Invert(&singular));
    EXPECT_EQ(std::memcmp(&singular, &copy, sizeof copy), 0);
}

// Near equal to far, a zero width or height and a zero angle would each divide by zero.
TEST(MatrixMath, DegenerateProjectionsGiveTheIdentity)
{
    Matrix m;
    Matrix_BuildOrtho(&m, 100, 100, 5, 5);
    EXPECT_TRUE(IsIdentity(m));
    Matrix_BuildOrtho(&m, 0, 100, 1, 5);
    EXPECT_TRUE(IsIdentity(m));
    Matrix_BuildPerspective(&m, 100, 0, 1, 5);
    EXPECT_TRUE(IsIdentity(m));
    Matrix_BuildPerspectiveFov(&m, 0, 1, 1, 5);
    EXPECT_TRUE(IsIdentity(m));

    // A 90 degree angle with aspect 2 gives m[0] = cot(45) / 2 = 0.5.
    Matrix_BuildPerspectiveFov(&m, 3.14159265f / 2, 2, 1, 101);
    float p[4];
    Transform(m, 0, 0, 1, p);
    EXPECT_NEAR(p[2] / p[3], 0.0f, 1e-6f) << "near plane at depth 0";
    Transform(m, 0, 0, 101, p);
    EXPECT_NEAR(p[2] / p[3], 1.0f, 1e-6f) << "far plane at depth 1";
    EXPECT_FLOAT_EQ(m.m[0], 0.5f);
}

// Without a device the set is dropped, so the world matrix still reads as the zeros the reset
// left, not as the identity.
TEST(MatrixStore, NothingChangesWithoutADevice)
{
    ASSERT_EQ(GR_D3D_Device, nullptr);
    GR_MatrixStore_Reset();
    Matrix identity = Matrix_Identity();
    GR_SetMatrix(eMatrixWorld, &identity);
    Matrix world;
    GR_GetMatrix(eMatrixWorld, &world);
    Matrix zero{};
    EXPECT_EQ(std::memcmp(&world, &zero, sizeof world), 0);
}

// A 100-unit square turned by 45 degrees about its centre (50, 50) is bounded by a box 100 *
// sqrt(2) = 141.42 wide.
TEST(MatrixStore, CullRectangles)
{
    GR_SetCullRect(0, 0, 100, 100, 45);
    CullRect r = GR_GetViewCullRect();
    EXPECT_NEAR(r.right - r.left, 141.42f, 0.01f);
    EXPECT_NEAR((r.left + r.right) / 2, 50.0f, 1e-4f);
    EXPECT_NEAR((r.top + r.bottom) / 2, 50.0f, 1e-4f);
    // So small an angle counts as none, and the unrotated rectangle is widened by 0.999 on each
    // side.
    GR_SetCullRect(0, 0, 100, 100, 0.0005f);
    r = GR_GetViewCullRect();
    EXPECT_FLOAT_EQ(r.left, -0.999f);
    EXPECT_FLOAT_EQ(r.right, 100.999f);
}

class MatrixStoreWithDevice : public RecordedDeviceFixture {};

// Room y runs down and clip y up, so the top left corner lands on (-1, 1) and the bottom right on
// (1, -1). Depth must lie strictly inside 0 to 1, or sprites at z = 0 would sit on a clip plane.
TEST_F(MatrixStoreWithDevice, View2DMapsTheRoomRectangleToClipSpace)
{
    GR_SetView2D(0, 0, 640, 360, 0);
    Matrix wvp;
    GR_GetMatrix(eMatrixWorldViewProjection, &wvp);
    float p[4];
    Transform(wvp, 0, 0, 0, p);
    EXPECT_NEAR(p[0] / p[3], -1.0f, 1e-5f);
    EXPECT_NEAR(p[1] / p[3], 1.0f, 1e-5f);
    Transform(wvp, 640, 360, 0, p);
    EXPECT_NEAR(p[0] / p[3], 1.0f, 1e-5f);
    EXPECT_NEAR(p[1] / p[3], -1.0f, 1e-5f);
    EXPECT_GT(p[2], 0.0f);
    EXPECT_LT(p[2], 1.0f);
}

TEST_F(MatrixStoreWithDevice, WorldCullRectangleFollowsTheInverseWorld)
{
    GR_SetView2D(0, 0, 640, 360, 0);
    Matrix scale = Matrix_Identity();
    scale.m[0] = scale.m[5] = 2;
    GR_SetMatrixAndInvalidate(eMatrixWorld, &scale);
    // Takes the view rectangle back through the inverse of the world matrix: 640.999 / 2 =
    // 320.4995, stored as 320.
    GR_CullRect_Update();
    CullRect r = GR_GetWorldCullRect();
    // (-0.999, -0.999, 640.999, 360.999) halved and truncated toward zero.
    EXPECT_EQ(r.left, 0.0f);
    EXPECT_EQ(r.top, 0.0f);
    EXPECT_EQ(r.right, 320.0f);
    EXPECT_EQ(r.bottom, 180.0f);

    Matrix world;
    GR_GetMatrix(eMatrixWorld, &world);
    Matrix wv;
    GR_GetMatrix(eMatrixWorldView, &wv);
    Matrix view;
    GR_GetMatrix(eMatrixView, &view);
    Matrix expected;
    // World times view, in that order; the stored product must match to the bit.
    Matrix_Multiply(&expected, &world, &view);
    EXPECT_EQ(std::memcmp(&wv, &expected, sizeof wv), 0);
}
