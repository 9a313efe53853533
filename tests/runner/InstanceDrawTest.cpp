// An instance's default drawing: the view of its image settings handed to the sprite, and an
// instance without a sprite drawing nothing.
#include "runner/world/InstanceDraw.h"

#include <gtest/gtest.h>

#include "WorldTestSupport.h"
#include "runner/world/Instance.h"
#include "sprite/SpriteInstanceView.h"

namespace {

// Covers the two halves of default drawing: Instance_SpriteView copies an instance's position and
// image settings into a view, and Instance_DrawDefault must cope with having nothing to draw.
class InstanceDrawing : public WorldTest {};

TEST_F(InstanceDrawing, TheViewCarriesTheInstancesImageSettings)
{
    AddObject(0);
    CInstance* instance = MakeInstance(0, 100001, 12.5f, -3.0f);
    instance->m_imageIndex = 2.75f;
    instance->SetImageXScale(-2.0f);
    instance->SetImageYScale(0.5f);
    instance->SetImageAngle(30.0f);
    instance->m_imageBlend = 0x123456;
    instance->m_imageAlpha = 0.25f;
    // Each setting has a different value, so two fields swapped in the view would be noticed.
    const SpriteInstanceView view = Instance_SpriteView(instance);
    EXPECT_EQ(view.instance, instance);
    EXPECT_FLOAT_EQ(view.imageIndex, 2.75f);
    EXPECT_FLOAT_EQ(view.x, 12.5f);
    EXPECT_FLOAT_EQ(view.y, -3.0f);
    EXPECT_FLOAT_EQ(view.xscale, -2.0f);
    EXPECT_FLOAT_EQ(view.yscale, 0.5f);
    EXPECT_FLOAT_EQ(view.angle, 30.0f);
    EXPECT_EQ(view.colour, 0x123456u);
    EXPECT_FLOAT_EQ(view.alpha, 0.25f);
}

TEST_F(InstanceDrawing, NoSpriteOrNoInstanceDrawsNothing)
{
    AddObject(0);
    CInstance* instance = MakeInstance(0, 100001);
    // Covers a negative index, index 0 while the test has added no sprite, and one far above any
    // real count.
    for (const int32_t sprite : {-1, 0, 1 << 30}) {
        instance->m_spriteIndex = sprite;
        Instance_DrawDefault(instance);
        // The current instance must not stay set after the call, even when nothing was drawn.
        EXPECT_EQ(Draw_CurrentInstance, nullptr);
    }
    Instance_DrawDefault(nullptr);
    EXPECT_EQ(Draw_CurrentInstance, nullptr);
}

} // namespace
