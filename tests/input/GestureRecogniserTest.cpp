// The gesture recognisers, frame by frame on a fake clock: each case is a row of frames, each
// frame the time since the last, the pointer and button messages, and the events the gesture
// step queued. The mouse is device 0; touch contacts take devices 1 and up while it is pressed.

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "GestureTestSupport.h"
#include "input/GestureInternal.h"
#include "input/GestureTouch.h"
#include "input/GestureTwoFinger.h"
#include "input/InputServices.h"

namespace {

using Events = std::vector<std::string>;

// Microseconds, like every advance here: 16 ms, close to one frame at 60 frames a second.
constexpr int64_t kFrame = 16000;
// Four of these frames add up to 160000 microseconds, the rotate time, so a turn covers that
// window in a whole number of frames.
constexpr int64_t kRotateFrame = 40000;
// 2^40 microseconds is about 12.7 days, which the fake clock never reaches in a case, and it still
// leaves plenty of room in an int64_t when a time is added to it.
constexpr int64_t kForever = int64_t(1) << 40;

// The clock advances first, then the inputs are sent in their listed order, then the gesture step
// runs. An empty expected list is a check too: the step must queue nothing in that frame.
struct FrameRow {
    int64_t advance;
    std::vector<GestureInput> inputs;
    Events expected;
};

// The settings function changes the game's gesture settings in place before the first frame. The
// frames share one running game, so each row builds on the touches and taps left by the rows above
// it.
struct RecogniserCase {
    const char* name;
    std::function<void(GestureSettings&)> settings;
    std::vector<FrameRow> frames;
};

// Leaves the settings as they are after the game has started, since a case has to supply a
// function.
void Defaults(GestureSettings&)
{}

// No single-finger drag: the two-finger cases watch only their own events and the taps at lifts.
void NoDrags(GestureSettings& s)
{
    // Both limits have to go up, because either one alone starts a drag: a long enough hold with
    // small moves, or one large move. The distance is in inches, so 100 inches at 96 DPI is 9600
    // pixels, far outside the 640 x 480 window.
    s.dragTime = kForever;
    s.dragDistance = 100.0f;
}

// The touch at `radius` pixels from (cx, cy) in the direction `degrees` from +y (towards +x).
GestureInput Around(int cx, int cy, double radius, double degrees)
{
    // Sine goes with x and cosine with y because the angle starts at +y. For example, 90 degrees
    // at radius 100 around (200, 240) gives (300, 240), and 0 degrees gives (200, 340). Rounding
    // to whole pixels makes the real turn of a frame differ slightly from the nominal step.
    const double r = degrees * std::numbers::pi / 180.0;
    return FingerMove(7, cx + int(std::lround(radius * std::sin(r))), cy + int(std::lround(radius * std::cos(r))));
}

// Two fingers: the mouse held at (200, 240) and a contact turned around it from `from` degrees
// by `step` degrees a frame, 40 ms apart, for `frames` frames; the contact radius shrinks by
// `inward` pixels a frame. The histories first cover rotateTime (160 ms) at frame 4, whose test
// sees four steps of turn (frame 3 already saw three, but not over the whole window), so a
// rotation starts at frame 5.
std::vector<FrameRow> Turn(double from, double step, int frames, double radius = 100.0, double inward = 0.0,
                           std::vector<std::pair<int, Events>> expected = {})
{
    // Used just for its coordinates: the contact has to go down where the turn begins. The finger
    // number must stay 7, the one Around moves, or the later moves would belong to another
    // contact.
    const GestureInput start = Around(200, 240, radius, from);
    std::vector<FrameRow> rows{{kFrame, {Press(200, 240), FingerDown(7, start.x, start.y)}, {}}};
    // Radius and angle are worked out from the frame number instead of from the last position, so
    // pixel rounding doesn't build up. With from 90, step 2, radius 200 and inward 12, frame 8 is
    // at 106 degrees and radius 104.
    for (int i = 1; i < frames; ++i)
        rows.push_back({kRotateFrame, {Around(200, 240, radius - inward * i, from + step * i)}, {}});
    // Frames not named here keep their empty list and so must stay silent. The index counts from
    // the press frame as 0 and must be below the number of frames, as nothing checks it.
    for (auto& [index, events] : expected) rows[size_t(index)].expected = events;
    return rows;
}

// Distances can be checked by hand at 96 DPI with a drag distance of 0.1 inch, or 9.6 pixels. A
// move from 50 to 62 is 12 pixels and drags. Two moves of 5 pixels end 10 pixels from the press
// and still tap, so the distance isn't taken from the press. Names in one list are in queue order,
// such as dragend before flick. A last row of 200000 with no events shows that no late tap
// follows.
const RecogniserCase kCases[] = {
    {"APressLiftedWithinDragTimeIsATapInTheStepOfTheLift",
     Defaults,
     {{kFrame, {Press(50, 50)}, {}}, {kFrame, {}, {}}, {kFrame, {Lift(50, 50)}, {"tap tapcount=1"}}}},
    {"SmallMovesEachWithinDragDistanceStillMakeATap",
     Defaults,
     {{kFrame, {Press(50, 50)}, {}},
      {kFrame, {Move(55, 50)}, {}},
      {kFrame, {Move(60, 50)}, {}},
      {kFrame, {Lift(60, 50)}, {"tap tapcount=1"}}}},
    {"TwoQuickTapsCountOneTwoAndADoubleTapAThirdCountsThreeWithoutASecondDouble",
     Defaults,
     {{kFrame, {Press(50, 50)}, {}},
      {kFrame, {Lift(50, 50)}, {"tap tapcount=1"}},
      {kFrame, {Press(52, 50)}, {}},
      {kFrame, {Lift(52, 50)}, {"tap tapcount=2", "double"}},
      {kFrame, {Press(50, 50)}, {}},
      {kFrame, {Lift(50, 50)}, {"tap tapcount=3"}},
      {200000, {}, {}}}},
    {"AFurtherPressTooFarAwayStartsAnotherTap",
     Defaults,
     {{kFrame, {Press(50, 50)}, {}},
      {kFrame, {Lift(50, 50)}, {"tap tapcount=1"}},
      {kFrame, {Press(80, 50)}, {}},
      {kFrame, {Lift(80, 50)}, {"tap tapcount=1"}}}},
    {"WithCountingOffTwoQuickTapsAreOnlyADoubleTap",
     [](GestureSettings& s) { s.tapCount = false; },
     {{kFrame, {Press(50, 50)}, {}},
      {kFrame, {Lift(50, 50)}, {}},
      {kFrame, {Press(52, 50)}, {}},
      {kFrame, {Lift(52, 50)}, {"double"}},
      {200000, {}, {}}}},
    {"WithCountingOffASingleTapComesDoubleTapTimeAfterTheLift",
     [](GestureSettings& s) { s.tapCount = false; },
     {{kFrame, {Press(50, 50)}, {}},
      {kFrame, {Lift(50, 50)}, {}},
      {50000, {}, {}},
      {50000, {}, {}},
      {1, {}, {"tap tapcount=1"}}}},
    {"APressHeldAfterADoubleTapBecomesADragFromTheFirstPress",
     Defaults,
     {{kFrame, {Press(50, 50)}, {}},
      {kFrame, {Lift(50, 50)}, {"tap tapcount=1"}},
      {kFrame, {Press(50, 50)}, {}},
      {kFrame, {Move(70, 50)}, {"dragstart"}}}},
    {"WithCountingOffADragAfterADoubleTapReportsTheFirstTap",
     [](GestureSettings& s) { s.tapCount = false; },
     {{kFrame, {Press(50, 50)}, {}},
      {kFrame, {Lift(50, 50)}, {}},
      {kFrame, {Press(50, 50)}, {}},
      {kFrame, {Move(70, 50)}, {"tap tapcount=1", "dragstart"}}}},
    {"AMoveBeyondDragDistanceDragsAndAFastReleaseFlicks",
     Defaults,
     {{kFrame, {Press(50, 50)}, {}},
      {kFrame, {Move(62, 50)}, {"dragstart"}},
      {kFrame, {Move(70, 50)}, {"dragging"}},
      {kFrame, {}, {}},
      {kFrame, {Move(80, 50)}, {"dragging"}},
      {kFrame, {Lift(80, 50)}, {"dragend isflick=1", "flick"}}}},
    {"AReleaseAfterTheFingerStoppedIsNoFlick",
     Defaults,
     {{kFrame, {Press(50, 50)}, {}},
      {kFrame, {Move(62, 50)}, {"dragstart"}},
      {kFrame, {}, {}},
      {kFrame, {Lift(62, 50)}, {"dragend isflick=0"}}}},
    {"ASlowDragStartsOnceDragTimeHasPassed",
     Defaults,
     {{kFrame, {Press(50, 50)}, {}},
      {50000, {Move(52, 50)}, {}},
      {50000, {Move(54, 50)}, {}},
      {50000, {Move(56, 50)}, {}},
      {50000, {Move(58, 50)}, {"dragstart"}}}},
    {"ALongMoveReleasedAMicrosecondLaterIsAFlickWithoutOverflow",
     Defaults,
     {{kFrame, {Press(0, 0)}, {}},
      {kFrame, {Move(30000, 0)}, {"dragstart"}},
      {1, {Lift(30000, 0)}, {"dragend isflick=1", "flick"}}}},
    {"OneFingerMovingTowardsTheOtherStartsAPinchThatEndsWhenItLifts",
     NoDrags,
     {{kFrame, {Press(100, 240), FingerDown(7, 300, 240)}, {}},
      {kFrame, {FingerMove(7, 288, 240)}, {}},
      {kFrame, {}, {"pinchstart"}},
      {kFrame, {FingerMove(7, 276, 240)}, {"pinchin"}},
      {kFrame, {FingerMove(7, 300, 240)}, {"pinchout"}},
      {kFrame, {}, {}},
      {kFrame, {FingerUp(7, 300, 240)}, {"pinchend", "tap tapcount=1"}}}},
    {"TwoFingersMovingTheSameWayStartNoPinch",
     NoDrags,
     {{kFrame, {Press(100, 240), FingerDown(7, 300, 240)}, {}},
      {kFrame, {Move(112, 240), FingerMove(7, 312, 240)}, {}},
      {kFrame, {Move(124, 240), FingerMove(7, 324, 240)}, {}},
      {kFrame, {}, {}}}},
    {"AThirdFingerPairedWithEitherPinchingFingerStartsNothing",
     NoDrags,
     {{kFrame, {Press(100, 240), FingerDown(7, 300, 240)}, {}},
      {kFrame, {FingerMove(7, 288, 240)}, {}},
      {kFrame, {FingerDown(8, 500, 240)}, {"pinchstart"}},
      {kFrame, {FingerMove(8, 470, 240)}, {}},
      {kFrame, {FingerMove(8, 440, 240)}, {}},
      {kFrame, {}, {}}}},
    {"ASteadyTurnAboveRotateAngleForRotateTimeStartsARotation", NoDrags,
     Turn(90, 3, 9, 100, 0, {{5, {"rotatestart"}}, {6, {"rotating"}}, {7, {"rotating"}}, {8, {"rotating"}}})},
    {"ATurnAcrossThePlusYDirectionIsMeasuredContinuously", NoDrags,
     Turn(350, 3, 9, 100, 0, {{5, {"rotatestart"}}, {6, {"rotating"}}, {7, {"rotating"}}, {8, {"rotating"}}})},
    {"ATurnBelowRotateAngleStartsNothing", NoDrags, Turn(90, 1, 10)},
    {"APinchAndARotationRunTogetherOnTheSameTwoFingers", NoDrags,
     Turn(90, 2, 9, 200, 12,
          {{2, {"pinchstart"}},
           {3, {"pinchin"}},
           {4, {"pinchin"}},
           {5, {"pinchin", "rotatestart"}},
           {6, {"pinchin", "rotating"}},
           {7, {"pinchin", "rotating"}},
           {8, {"pinchin", "rotating"}}})},
};

// Each table row runs as a test of its own with its own fixture, so one row's touches don't reach
// the next row.
class GestureRecognisers : public GestureGame, public testing::WithParamInterface<RecogniserCase> {};

TEST_P(GestureRecognisers, QueueTheirEventsFrameByFrame)
{
    // The game starts before the row's settings are applied, so whatever loading does to the
    // settings, the row's values are in place for frame 0.
    Start();
    GetParam().settings(Gesture_Settings());
    for (size_t i = 0; i < GetParam().frames.size(); ++i) {
        const FrameRow& row = GetParam().frames[i];
        // An expectation rather than an assertion, so later frames still run and report after a
        // mismatch. Frame changes the game's state and must be called exactly once for each row,
        // in order.
        EXPECT_EQ(Frame(row.advance, row.inputs), row.expected) << "frame " << i;
    }
}

// The name becomes the test's name, so it has to be unique in the table and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Rows, GestureRecognisers, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<RecogniserCase>& info) { return info.param.name; });

// The first two values describe the game to build, and tracks is the expected outcome for it.
struct TrackingCase {
    const char* name;
    int32_t majorVersion;
    bool withEvents;
    bool tracks;
};

class GestureTracking : public GestureGame, public testing::WithParamInterface<TrackingCase> {};

TEST_P(GestureTracking, OnlyGamesOfMajorVersionTwoWithGestureEventsTrackTouches)
{
    Start(GetParam().majorVersion, GetParam().withEvents);
    Frame(kFrame, {Press(50, 50)});
    Frame(kFrame);
    // Both lists are read while the button is still held, before the lift can end the touch.
    EXPECT_EQ(!Gesture_Touches().empty(), GetParam().tracks);
    EXPECT_EQ(!Gesture_Recognisers().empty(), GetParam().tracks);
    // A tracked press held this briefly gives one event, the tap. An untracked one gives none,
    // even though the same messages were sent.
    EXPECT_EQ(Frame(kFrame, {Lift(50, 50)}).size(), GetParam().tracks ? 1u : 0u);
}

// The second and third rows each change one condition of the first, so a failure points to the
// condition that was missed.
const TrackingCase kTracking[] = {{"MajorVersionTwoWithEvents", 2, true, true},
                                  {"MajorVersionOne", 1, true, false},
                                  {"NoGestureEvents", 2, false, false}};

INSTANTIATE_TEST_SUITE_P(Games, GestureTracking, testing::ValuesIn(kTracking),
                         [](const testing::TestParamInfo<TrackingCase>& info) { return info.param.name; });

} // namespace

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// The angle from +y towards +x in [0, 2π); never NaN, even where rounding puts the cosine
// past 1 (a length that underflows below its own y).
TEST(GestureAngles, FingerAnglesRunFromPlusYAndNeverComeOutNaN)
{
    // The second finger's position as seen from a first finger at the origin, and the angle
    // expected for it.
    struct Row {
        float bx, by;
        float angle;
    };
    // Its square, about 1.4019e-45, rounds in float to the smallest value above zero, about
    // 1.4013e-45. The root of that is about 3.7434e-23, less than the number itself, so y divided
    // by the length is about 1.0002 and an unclamped arc cosine would give NaN.
    const float tiny = 3.74415e-23f;
    for (const Row& row : {Row{0.0f, 1.0f, 0.0f}, Row{1.0f, 0.0f, kPi / 2}, Row{0.0f, -1.0f, kPi},
                           Row{-1.0f, 0.0f, 3 * kPi / 2}, Row{0.0f, tiny, 0.0f}, Row{0.0f, -tiny, kPi}}) {
        // Starts outside the valid range, so a call that returned true without writing the angle
        // would fail the comparison.
        float angle = -1.0f;
        ASSERT_TRUE(Gesture_FingerAngle(0.0f, 0.0f, row.bx, row.by, &angle)) << row.bx << " " << row.by;
        EXPECT_NEAR(angle, row.angle, 1e-6f) << row.bx << " " << row.by;
    }
    float angle = 0.0f;
    EXPECT_FALSE(Gesture_FingerAngle(1.0f, 1.0f, 1.0f, 1.0f, &angle)) << "coinciding fingers have no angle";
    // An angle difference is brought to the short way round: almost a full turn forwards is a
    // small turn backwards, and the next line checks the opposite direction. This keeps a turn
    // across +y continuous.
    EXPECT_NEAR(Gesture_WrapAngle(2 * kPi - 0.1f), -0.1f, 1e-6f);
    EXPECT_NEAR(Gesture_WrapAngle(0.1f - 2 * kPi), 0.1f, 1e-6f);
}

// A DPI of 0 or less, or not finite, counts as 96: no inch measure divides by zero.
TEST(GestureDpi, AnUnusableDpiCountsAsNinetySix)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // NaN needs its own case because it compares false with everything, so a test for 0 or less
    // would let it through.
    for (const float reported : {0.0f, -5.0f, nan, inf, -inf}) EXPECT_EQ(Gesture_UsableDpi(reported), 96.0f);
    EXPECT_EQ(Gesture_UsableDpi(120.0f), 120.0f);
}

class GestureDisplay : public GestureGame {};

TEST_F(GestureDisplay, TheStepMeasuresInchesWithTheDisplaysDpiReadOnceAStep)
{
    Start();
    // Static so that the lambda can read it without a capture while the test changes it between
    // frames.
    static float s_reported = 0.0f;
    Input_Services().displayDpi = [](float* x, float* y) {
        *x = *y = s_reported;
        // Reports success even for unusable values, so the fallback to 96 has to come from
        // checking the number and not from a failed query.
        return true;
    };
    Frame(kFrame, {Press(50, 50)});
    EXPECT_EQ(Gesture_DpiX(), 96.0f);
    // 12 pixels: beyond 0.1 inch at 96, within it at 240.
    s_reported = 240.0f;
    // 12 / 240 is 0.05 inch, within the limit. The same 12 pixels would start a drag if the 96 of
    // the first frame were still in use.
    EXPECT_EQ(Frame(kFrame, {Move(62, 50)}), Events{});
    EXPECT_EQ(Gesture_DpiY(), 240.0f);
    s_reported = std::numeric_limits<float>::infinity();
    // Infinity counts as 96 again, so this move of 12 pixels is 0.125 inch and starts the drag.
    EXPECT_EQ(Frame(kFrame, {Move(74, 50)}), Events{"dragstart"});
}

} // namespace
