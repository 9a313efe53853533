// Gesture events from a packed game loaded in the test: the maps they carry (read by the
// objects through event_data), the instances their local and global events reach, and one tap
// made of real SDL finger events under the offscreen driver.

#include <SDL.h>

#include <cmath>
#include <string>
#include <vector>

#include "GestureEventScripts.h"
#include "GestureTestSupport.h"
#include "InputTestSupport.h"
#include "input/Gesture.h"
#include "input/GestureEvents.h"
#include "input/GestureInternal.h"
#include "input/InputUpdate.h"
#include "lib/DsMap.h"
#include "runner/shell/GameWindow.h"

namespace {

using Log = std::vector<std::string>;
using Keys = std::vector<std::string>;

constexpr int64_t kFrame = 16000;

const Keys kSingleFingerKeys = {"gesture",      "touch",        "posX",         "posY",          "rawposX",
                                "rawposY",      "guiposX",      "guiposY",      "diffX",         "diffY",
                                "rawdiffX",     "rawdiffY",     "guidiffX",     "guidiffY",      "rawstartposX",
                                "rawstartposY", "guistartposX", "guistartposY", "viewstartposX", "viewstartposY"};
const Keys kFingerKeys = {"gesture",  "touch1", "touch2", "posX1",    "posY1",    "rawposX1", "rawposY1", "guiposX1",
                          "guiposY1", "posX2",  "posY2",  "rawposX2", "rawposY2", "guiposX2", "guiposY2"};

Keys With(Keys keys, const Keys& more)
{
    keys.insert(keys.end(), more.begin(), more.end());
    return keys;
}

// The keys of a map made with these keys in this order, in the map's own order: equal to a
// gesture map's keys exactly when the gesture map was made in the same order.
Keys InMapOrder(const Keys& keys)
{
    const int32_t map = CreateDsMap(0);
    for (const std::string& key : keys) DsMapAddReal(map, key.c_str(), 0.0);
    Keys ordered = Gesture_MapKeys(map);
    DsMapDestroyByIndex(map);
    return ordered;
}

class GestureEvents : public GestureGame {
protected:
    void SetUp() override
    {
        GestureGame::SetUp();
        Start();
    }

    // One frame's log of the objects' events.
    Log Logged(int64_t advance, const std::vector<GestureInput>& inputs = {})
    {
        g_gestureLog.clear();
        Frame(advance, inputs);
        return g_gestureLog;
    }

    const GestureEvent& Only()
    {
        EXPECT_EQ(GestureEventList_Events().size(), 1u);
        return GestureEventList_Events().front();
    }
};

TEST_F(GestureEvents, ATapMapHasItsTwentyKeysInOrderAndTheTapCount)
{
    Frame(kFrame, {Press(105, 106)});
    Frame(kFrame, {Move(107, 109)});
    EXPECT_EQ(Logged(kFrame, {Lift(107, 109)}), (Log{"L0#1", "L0#2", "G0#3"}));
    const GestureEvent& tap = Only();
    EXPECT_EQ(Gesture_MapKeys(tap.map), InMapOrder(With(kSingleFingerKeys, {"tapcount"})));
    // Window, room and GUI agree here; a first tap's differences are 0, from its own position.
    for (const auto& [key, value] : {std::pair{"touch", 0.0},
                                     {"posX", 107.0},
                                     {"posY", 109.0},
                                     {"rawposX", 107.0},
                                     {"guiposY", 109.0},
                                     {"diffX", 0.0},
                                     {"rawdiffY", 0.0},
                                     {"guidiffX", 0.0},
                                     {"rawstartposX", 105.0},
                                     {"rawstartposY", 106.0},
                                     {"guistartposX", 105.0},
                                     {"viewstartposY", 106.0},
                                     {"tapcount", 1.0}})
        EXPECT_EQ(Gesture_MapValue(tap.map, key), value) << key;
    // The watch read the same map through event_data, which is -1 again afterwards.
    ASSERT_EQ(g_gestureEventData.size(), 3u);
    EXPECT_EQ(g_gestureEventData, (std::vector<double>(3, tap.map)));
    EXPECT_EQ(g_gestureMaps.back().size(), 21u);
    EXPECT_EQ(Gesture_EventData(), -1);
    // The next step destroys it.
    const int32_t map = tap.map;
    Frame(kFrame);
    EXPECT_TRUE(Gesture_MapKeys(map).empty());
}

TEST_F(GestureEvents, TheInstanceWhereADragBeganGetsAllFourDragEventsAndTheFlicksEndPointTheFlick)
{
    Frame(kFrame, {Press(105, 105)});
    // The tapper defines only the local tap and drag start: it is hit, but gets only the start.
    EXPECT_EQ(Logged(kFrame, {Move(150, 150)}), (Log{"L2#1", "L2#2", "G2#3"}));
    EXPECT_EQ(Logged(kFrame, {Move(250, 250)}), (Log{"L3#1", "G3#3"}));
    EXPECT_EQ(Logged(kFrame, {Move(305, 305)}), (Log{"L3#1", "G3#3"}));
    EXPECT_EQ(Logged(kFrame, {Lift(305, 305)}), (Log{"L4#1", "G4#3", "L5#1", "L5#4", "G5#3"}));
    const std::vector<GestureEvent>& events = GestureEventList_Events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(Gesture_MapKeys(events[0].map), InMapOrder(With(kSingleFingerKeys, {"isflick"})));
    EXPECT_EQ(Gesture_MapValue(events[0].map, "isflick"), 1.0);
    EXPECT_EQ(Gesture_MapValue(events[0].map, "diffX"), 55.0);
    EXPECT_EQ(Gesture_MapValue(events[1].map, "rawstartposX"), 105.0);
    EXPECT_EQ(events[1].instances, (std::vector<int32_t>{kPadId, kTapperId, kFarPadId}));
}

TEST_F(GestureEvents, AnInstanceMadeDuringTheDispatchGetsNeitherEventOfIt)
{
    g_spawnWatchOnTap = true;
    Frame(kFrame, {Press(105, 105)});
    EXPECT_EQ(Logged(kFrame, {Lift(105, 105)}), (Log{"L0#1", "L0#2", "G0#3"}));
    Frame(200000);
    Frame(kFrame, {Press(105, 105)});
    EXPECT_EQ(Logged(kFrame, {Lift(105, 105)}), (Log{"L0#1", "L0#2", "G0#3", "G0#5"}));
}

// Two quick taps queue the second tap and the double tap in one step; the second tap's global
// event destroys the pads, so the double tap skips its pad while its global event runs.
TEST_F(GestureEvents, AnInstanceDestroyedBeforeItsEventIsSkippedAndTheGlobalEventStillRuns)
{
    Frame(kFrame, {Press(105, 105)});
    Frame(kFrame, {Lift(105, 105)});
    Frame(kFrame, {Press(105, 105)});
    g_destroyPadsOnTap = true;
    EXPECT_EQ(Logged(kFrame, {Lift(105, 105)}), (Log{"L0#1", "L0#2", "G0#3", "G1#3"}));
    ASSERT_EQ(GestureEventList_Events().size(), 2u);
    EXPECT_EQ(GestureEventList_Events()[1].instances, std::vector<int32_t>{kPadId});
}

TEST_F(GestureEvents, PinchAndRotateMapsHaveTheirTwentyThreeKeysInOrder)
{
    Gesture_Settings().dragDistance = 100.0f;
    Gesture_Settings().dragTime = int64_t(1) << 40;
    Frame(kFrame, {Press(100, 240), FingerDown(7, 300, 240)});
    Frame(kFrame, {FingerMove(7, 288, 240)});
    EXPECT_EQ(Logged(kFrame), (Log{"G6#3"}));
    const GestureEvent& start = Only();
    EXPECT_EQ(Gesture_MapKeys(start.map),
              InMapOrder(With(kFingerKeys, {"midpointX", "midpointY", "rawmidpointX", "rawmidpointY", "guimidpointX",
                                            "guimidpointY", "relativescale", "absolutescale"})));
    for (const auto& [key, value] : {std::pair{"touch1", 0.0},
                                     {"touch2", 1.0},
                                     {"rawposX1", 100.0},
                                     {"posX2", 288.0},
                                     {"rawmidpointX", 194.0},
                                     {"relativescale", 1.0},
                                     {"absolutescale", 1.0}})
        EXPECT_EQ(Gesture_MapValue(start.map, key), value) << key;
    // 188 pixels apart at the start, 94 after the move: the scales are exact halves.
    Frame(kFrame, {FingerMove(7, 194, 240)});
    EXPECT_EQ(Gesture_MapValue(Only().map, "relativescale"), 0.5);
    EXPECT_EQ(Gesture_MapValue(Only().map, "rawmidpointX"), 194.0);
    Frame(kFrame, {FingerMove(7, 288, 240)});
    EXPECT_EQ(Gesture_MapValue(Only().map, "relativescale"), 2.0);
    EXPECT_EQ(Gesture_MapValue(Only().map, "absolutescale"), 1.0);
    // Lifting the mouse ends the pinch with both scales 1 (and taps on the mouse).
    Frame(kFrame, {Lift(100, 240)});
    ASSERT_EQ(GestureEventList_Events().size(), 2u);
    const GestureEvent& end = GestureEventList_Events()[0];
    EXPECT_EQ(end.kind, 9);
    EXPECT_EQ(Gesture_MapValue(end.map, "relativescale"), 1.0);
    EXPECT_EQ(Gesture_MapValue(end.map, "absolutescale"), 1.0);

    // The contact turned around the mouse in 8 steps of 9 degrees, 40 ms apart.
    Frame(200000, {Lift(100, 240), FingerUp(7, 288, 240)});
    Frame(kFrame, {Press(200, 240), FingerDown(7, 300, 240)});
    std::vector<GestureEvent> rotations;
    for (int i = 1; i <= 8; ++i) {
        const double r = i * 9.0 * 3.14159265358979 / 180.0;
        Frame(40000,
              {FingerMove(7, 200 + int(std::lround(100 * std::cos(r))), 240 - int(std::lround(100 * std::sin(r))))});
        for (const GestureEvent& event : GestureEventList_Events())
            if (event.kind >= 10) rotations.push_back(event);
    }
    ASSERT_GE(rotations.size(), 2u);
    EXPECT_EQ(rotations[0].kind, 10);
    const GestureEvent& turning = rotations.back();
    EXPECT_EQ(turning.kind, 11);
    EXPECT_EQ(Gesture_MapKeys(turning.map),
              InMapOrder(With(kFingerKeys, {"pivotX", "pivotY", "rawpivotX", "rawpivotY", "guipivotX", "guipivotY",
                                            "relativeangle", "absoluteangle"})));
    // Turning from +x towards -y on the screen (up) raises the angle from +y: 9 degrees a step.
    EXPECT_NEAR(Gesture_MapValue(turning.map, "relativeangle"), 9.0, 1.0);
    EXPECT_NEAR(Gesture_MapValue(turning.map, "absoluteangle"), 27.0, 1.5);
}

class GestureSdlFingers : public GestureEvents {
protected:
    void SetUp() override
    {
        GestureEvents::SetUp();
        UseOffscreenWindow();
    }

    // A finger event of the offscreen window at a fraction of its size.
    static void Push(uint32_t type, int64_t finger, float x, float y)
    {
        SDL_Event event{};
        event.type = type;
        event.tfinger.touchId = 1;
        event.tfinger.fingerId = finger;
        event.tfinger.x = x;
        event.tfinger.y = y;
        for (uint32_t id = 1; id < 64 && event.tfinger.windowID == 0; ++id)
            if (SDL_GetWindowFromID(id) != nullptr) event.tfinger.windowID = id;
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }

    std::vector<std::string> PumpedFrame()
    {
        m_clock.Advance(kFrame);
        ProcessMessages();
        IO_UpdateFrame();
        Gesture_Step();
        std::vector<std::string> described;
        for (const GestureEvent& event : GestureEventList_Events()) described.push_back(Gesture_Describe(event));
        return described;
    }
};

// The first contact is the primary pointer, which the mouse's button stands for; the second is
// device 1, whose press and lift end in a tap at its position in the 64 x 48 window.
TEST_F(GestureSdlFingers, RealFingerEventsEndInATap)
{
    Push(SDL_FINGERDOWN, 11, 0.25f, 0.25f);
    Push(SDL_FINGERDOWN, 12, 0.5f, 0.5f);
    EXPECT_EQ(PumpedFrame(), std::vector<std::string>{});
    Push(SDL_FINGERUP, 12, 0.5f, 0.5f);
    EXPECT_EQ(PumpedFrame(), std::vector<std::string>{"tap tapcount=1"});
    const GestureEvent& tap = Only();
    EXPECT_EQ(Gesture_MapValue(tap.map, "touch"), 1.0);
    EXPECT_EQ(Gesture_MapValue(tap.map, "rawposX"), 32.0);
    EXPECT_EQ(Gesture_MapValue(tap.map, "rawposY"), 24.0);
    Push(SDL_FINGERUP, 11, 0.25f, 0.25f);
    PumpedFrame();
}

} // namespace
