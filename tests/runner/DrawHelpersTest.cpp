#include "draw/DrawHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

#include "gfx/Matrix.h"
#include "gfx/RenderState.h"
#include "gfx/ViewState.h"

namespace {

TEST(DrawHelpers, DepthsAreClampedTo16000EitherWay)
{
    const struct {
        float depth;
        float expected;
    } cases[] = {
        {20000, 16000}, {-20000, -16000}, {16000, 16000}, {-16000, -16000}, {0, 0}, {-123.5f, -123.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.depth);
        EXPECT_EQ(ClampDepth(c.depth), c.expected);
        Graphics_SetDrawDepth(c.depth);
        EXPECT_EQ(GR_GetDrawDepth(), c.expected);
    }
    Graphics_SetDrawDepth(0);
}

// A look-at view keeps the up vector in its second column: (m[1], m[5], m[9]).
void ExpectUp(const Matrix& view, float x, float y)
{
    EXPECT_NEAR(view.m[1], x, 1e-6f);
    EXPECT_NEAR(view.m[5], y, 1e-6f);
    EXPECT_NEAR(view.m[9], 0.0f, 1e-6f);
}

TEST(DrawHelpers, View2DLooksAtTheRectanglesCentreTurnedByTheAngle)
{
    Matrix view;
    Matrix projection;
    Graphics_BuildView2D(10, 20, 200, 100, 0, 1, &view, &projection);
    // Angle 0: up is (0, 1, 0), so the view is a plain translation of the centre (110, 70) to
    // the origin and of the eye at -16000 to depth 0.
    const float expected[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -110, -70, 16000, 1};
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(view.m[i], expected[i], 1e-3f) << "element " << i;
    Matrix ortho;
    Matrix_BuildOrtho(&ortho, 200, -100, 1, 32000);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(projection.m[i], ortho.m[i]) << "element " << i;

    // 90 degrees turns up to (sin -90, cos -90) = (-1, 0).
    Graphics_BuildView2D(0, 0, 64, 64, 90, 1, &view, &projection);
    ExpectUp(view, -1, 0);

    // A flipped target flips the projection's height.
    Graphics_BuildView2D(0, 0, 200, 100, 0, -1, &view, &projection);
    Matrix_BuildOrtho(&ortho, 200, 100, 1, 32000);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(projection.m[i], ortho.m[i]) << "element " << i;
}

TEST(DrawHelpers, SetView2DRecordsTheTwoDProjection)
{
    const uint32_t savedDirty = g_DeviceDirty;
    g_DeviceDirty = 0;
    GR_SetProjectionState(ProjectionState{false, 0, 0});
    Graphics_SetView2D(0, 0, 320, 240, 0);
    const ProjectionState state = GR_GetProjectionState();
    EXPECT_TRUE(state.is2D);
    EXPECT_EQ(state.zNear, 1.0f);
    EXPECT_EQ(state.zFar, 32000.0f);
    EXPECT_TRUE(g_DeviceDirty & kDirtyMatrices);
    g_DeviceDirty = savedDirty;
}

} // namespace
