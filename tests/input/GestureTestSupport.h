#pragma once
// Gesture test support: a packed game with gesture events loaded in the test (see
// GestureEventScripts.h), frames driven on a fake clock (pointer and button messages through the
// window procedure, the input update, the gesture step), and the queued events described.
//
// The room and the window are both 640 x 480, so window, room and GUI positions agree; the
// display reports no DPI, so an inch is 96 pixels. Pads sit at (100, 100) and (300, 300).

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <atomic>

#include "LoaderTestSupport.h"
#include "Pack.h"
#include "platform/Clock.h"
#include "platform/Window.h"

struct GestureEvent;

// One message of a frame: the mouse (device 0) or a touch contact (its pointer id).
struct GestureInput {
    enum Kind { Press, Move, Lift, FingerDown, FingerMove, FingerUp } kind;
    int x = 0;
    int y = 0;
    int finger = 0;
};
inline GestureInput Press(int x, int y)
{
    return {GestureInput::Press, x, y};
}
inline GestureInput Move(int x, int y)
{
    return {GestureInput::Move, x, y};
}
inline GestureInput Lift(int x, int y)
{
    return {GestureInput::Lift, x, y};
}
inline GestureInput FingerDown(int finger, int x, int y)
{
    return {GestureInput::FingerDown, x, y, finger};
}
inline GestureInput FingerMove(int finger, int x, int y)
{
    return {GestureInput::FingerMove, x, y, finger};
}
inline GestureInput FingerUp(int finger, int x, int y)
{
    return {GestureInput::FingerUp, x, y, finger};
}

constexpr int32_t kPadId = 100001;
constexpr int32_t kTapperId = 100002;
constexpr int32_t kWatchId = 100003;
constexpr int32_t kFarPadId = 100004;

// "tap tapcount=1", "dragend isflick=0", "pinchout": the kind's name and its extra key.
std::string Gesture_Describe(const GestureEvent& event);
// The map's keys in its order, and one value (NaN when the map or key is missing).
std::vector<std::string> Gesture_MapKeys(int32_t map);
double Gesture_MapValue(int32_t map, const char* key);

// Time that moves only when the test moves it. The runner's own threads (the collector's, the
// job workers, the audio mixer) wait on the clock too: their waits sleep for real and leave the
// time alone, where a fake that advanced by every wait would move the frames' time under them.
class StepClock final : public IClockSource {
public:
    int64_t NowMicroseconds() override { return m_now.load(); }
    void WaitMicroseconds(int64_t microseconds) override;
    void Advance(int64_t microseconds) { m_now += microseconds; }

private:
    std::atomic<int64_t> m_now{0};
};

class GestureGame : public LoaderTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Loads and starts the test game; withEvents false leaves every gesture event out.
    void Start(int32_t majorVersion = 2, bool withEvents = true);
    // One frame, advance microseconds after the last: the messages, the input update and the
    // gesture step. The events the step queued, described.
    std::vector<std::string> Frame(int64_t advance, const std::vector<GestureInput>& inputs = {});

    StepClock m_clock;
    std::optional<ScopedClockSource> m_clockScope;
    std::vector<CodeManifestEntry> m_manifest;
};
