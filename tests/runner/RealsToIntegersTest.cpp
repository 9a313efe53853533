// Reals that a script or a data file may make anything (past the int range, infinite, NaN) where
// the runner makes integers of them: a sequence's text box and spacings through the runner's own
// wiring, the game speed, an instance's depth and the layer it carries into a room and an added room
// instance's position. The test build traps a conversion past the range, so each
// case passing is the conversion checked; the values are those of the range's ends (NaN as 0).

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "WorldTestSupport.h"
#include "draw/SimpleEffects.h"
#include "layer/Layer.h"
#include "layer/LayerInstances.h"
#include "runner/data/GeneralInfo.h"
#include "runner/world/FrameClock.h"
#include "sequence/SequenceDraw.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct Extreme {
    const char* what;
    double value;
    int32_t asInt; // the value held to the int range, NaN as 0
};

const Extreme kExtremes[] = {
    {"3.7e19, a box a keyframe gave", 3.7e19, INT32_MAX},
    {"1e300", 1e300, INT32_MAX},
    {"-1e300", -1e300, INT32_MIN},
    {"infinity", kInf, INT32_MAX},
    {"minus infinity", -kInf, INT32_MIN},
    {"NaN", kNaN, 0},
};

class RealsToIntegers : public WorldTest {
protected:
    void TearDown() override
    {
        g_GameSpeed = FrameRateTimer{};
        g_GeneralInfo = GeneralInfo{};
        WorldTest::TearDown();
    }
};

TEST_F(RealsToIntegers, ASequenceTextsBoxAndSpacingsMeasureInsideTheIntRange)
{
    SequenceDrawServices& draw = SequenceDraw_Services();
    ASSERT_TRUE(draw.layOutText && draw.endText);
    struct Size {
        int32_t width = -1, height = -1;
        bool operator==(const Size&) const = default;
    };
    const auto layOut = [&](double box, double characterSpacing, double lineSpacing, bool wrap) {
        Size size;
        draw.layOutText({"ab cd\nef", -1, 0x0101, wrap, float(box), float(box), float(characterSpacing),
                         float(lineSpacing), 0.0f, 0xFFFFFF, 1.0f},
                        &size.width, &size.height);
        draw.endText();
        return size;
    };
    // Wrapped in a box wider than the text, and in one of no width (a word a line).
    const Size plain = layOut(100, 0, 0, true), narrow = layOut(0, 0, 0, true);
    ASSERT_EQ(plain, layOut(100, 0, 0, false));
    ASSERT_GT(narrow.height, plain.height);
    constexpr int32_t kPlain = -2;  // as the plain layout gives it
    constexpr int32_t kNarrow = -3; // as the box of no width gives it
    const struct {
        const char* what;
        double box, characterSpacing, lineSpacing;
        int32_t width, height;
    } cases[] = {
        {"a box of 3.7e19, as a keyframe gave", 3.7e19, 0, 0, kPlain, kPlain},
        {"a box of 1e300", 1e300, 0, 0, kPlain, kPlain},
        {"an infinite box", kInf, 0, 0, kPlain, kPlain},
        {"a box of -1e300: no width", -1e300, 0, 0, kNarrow, kNarrow},
        {"a box of minus infinity", -kInf, 0, 0, kNarrow, kNarrow},
        {"a box of NaN: no width", kNaN, 0, 0, kNarrow, kNarrow},
        {"characters 3.7e19 apart: the widest line past the range", 100, 3.7e19, 0, INT32_MAX, kPlain},
        {"characters infinitely apart", 100, kInf, 0, INT32_MAX, kPlain},
        {"lines 3.7e19 apart: the height past the range", 100, 0, 3.7e19, kPlain, INT32_MAX},
        {"lines -3.7e19 apart", 100, 0, -3.7e19, kPlain, INT32_MIN},
        {"lines infinitely apart: a height of infinity less infinity, NaN", 100, 0, kInf, kPlain, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Size size = layOut(c.box, c.characterSpacing, c.lineSpacing, c.box != 100);
        const auto expected = [&](int32_t value, int32_t Size::*part) {
            return value == kPlain ? plain.*part : value == kNarrow ? narrow.*part : value;
        };
        EXPECT_EQ(size.width, expected(c.width, &Size::width));
        EXPECT_EQ(size.height, expected(c.height, &Size::height));
    }
}

TEST_F(RealsToIntegers, TheGameSpeedPacesAndScalesEffectsInsideTheIntRange)
{
    g_GeneralInfo.majorVersion = 2;
    ASSERT_TRUE(g_GeneralInfo.CurrentRuntime());
    const Extreme speeds[] = {{"1e300 frames a second", 1e300, INT32_MAX},
                              {"1e-300 frames a second", 1e-300, 0},
                              {"infinitely many", kInf, INT32_MAX},
                              {"NaN", kNaN, 0}};
    for (const Extreme& s : speeds) {
        SCOPED_TRACE(s.what);
        g_GameSpeed.Set(s.value);
        g_GameSpeed.Update(); // the next frame's time, a step of 1e306 microseconds at 1e-300
        g_GameSpeed.Update();
        EXPECT_GE(g_GameSpeed.lastStep, 0);
        // The speed factor of the simple effects compares the rate, as an int, with 30.
        const float factor = Effect_GetSpeedFactor();
        EXPECT_TRUE(factor > 0.0f && factor <= 1.0f) << factor;
    }
}

TEST_F(RealsToIntegers, AnInstancesDepthAndTheLayerItCarriesAreHeldToTheIntRange)
{
    g_GeneralInfo.majorVersion = 2;
    AddObject(0);
    CInstance* instance = MakeInstance(0, 100001);
    ASSERT_TRUE(Layer_InUse());
    for (const Extreme& e : kExtremes) {
        SCOPED_TRACE(e.what);
        instance->m_depth = float(e.value);
        EXPECT_EQ(instance->GetDepthInt(), e.asInt);
        const std::string name = std::string("carried ") + e.what;
        const int32_t id = Room_CarriedLayer(&m_room, name, instance->m_depth);
        const CLayer* layer = Room_FindLayerById(&m_room, id);
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->depth, e.asInt);
    }
}

TEST_F(RealsToIntegers, AnAddedRoomInstancesPositionIsHeldToTheIntRange)
{
    AddObject(0);
    CRoom room;
    for (const Extreme& e : kExtremes) {
        SCOPED_TRACE(e.what);
        room.AddInstanceRecord(float(e.value), float(-e.value), 0);
        const RoomInstanceRecord& entry = room.m_record->instances.back();
        EXPECT_EQ(entry.x, e.asInt);
        EXPECT_EQ(entry.y, std::isnan(e.value) ? 0 : e.asInt == INT32_MAX ? INT32_MIN : INT32_MAX);
    }
}

} // namespace
