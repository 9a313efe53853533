// The legacy joystick stage: joysticks 1 and 2 raise mouse events for their directions and
// buttons, each joystick from its own base subtype (16 for joystick 1, 31 for joystick 2):
// base + 0 to 3 left, right, up, down; base + 5 to 12 buttons 1 to 8.

#include "platform/Joystick.h"
#include "runner/data/CommandLine.h"
#include "runner/world/Event.h"
#include "input/LegacyJoystick.h"
#include "input/InputEvents.h"
#include "runner/world/StepStages.h"

namespace {

constexpr int kJoysticks = 2;
constexpr int32_t kBaseSubtype[kJoysticks] = {16, 31};
constexpr int32_t kDirections = 4;
constexpr int32_t kButtons = 8;
constexpr int32_t kFirstButtonOffset = 5;
// The two limits bound a dead band: the tests against them are strict, so readings from 20000 to
// 44000 inclusive raise no direction.
constexpr uint32_t kAxisLow = 20000;
constexpr uint32_t kAxisHigh = 44000;

// What a run keeps between steps. Presence starts with the reread bit alone, so neither joystick
// counts as present until the first read.
struct LegacyJoystickState {
    uint32_t presence = LEGACY_JOYSTICK_REREAD;
    bool eventsUsed = false;
    bool computed = false;
};
LegacyJoystickState s_state;

bool AnyObjectListed(int32_t first, int32_t last)
{
    for (int32_t subtype = first; subtype <= last; ++subtype)
        if (!Event_ObjectList(EVENT_MOUSE, subtype).empty()) return true;
    return false;
}

bool JoystickEventsUsed()
{
    // The object lists are searched once and the answer is kept until the reset, whatever is
    // listed later.
    if (!s_state.computed) {
        s_state.computed = true;
        for (int32_t base : kBaseSubtype)
            s_state.eventsUsed = s_state.eventsUsed || AnyObjectListed(base, base + kDirections - 1) ||
                                 AnyObjectListed(base + kFirstButtonOffset, base + kFirstButtonOffset + kButtons - 1);
    }
    return s_state.eventsUsed;
}

void ReadPresence()
{
    // Each joystick's bit is set or cleared by itself, so the reread bit in the same word is left
    // as it was.
    for (int j = 0; j < kJoysticks; ++j) {
        JoystickPosition position;
        const uint32_t bit = 1u << j;
        if (Joystick_GetPos(uint32_t(j), &position))
            s_state.presence |= bit;
        else
            s_state.presence &= ~bit;
    }
}

void RaiseJoystickEvents(int j)
{
    JoystickPosition position;
    // A failed read skips this step only: the presence bit stays, and the next step tries again.
    if (!Joystick_GetPosEx(uint32_t(j), &position)) return;
    const int32_t base = kBaseSubtype[j];
    // The axes are tested separately, so a diagonal raises two events: x 10000 with y 50000 on
    // joystick 1 raises 16 and 19.
    if (position.x < kAxisLow) PerformMouseEvent(base);
    if (position.x > kAxisHigh) PerformMouseEvent(base + 1);
    if (position.y < kAxisLow) PerformMouseEvent(base + 2);
    if (position.y > kAxisHigh) PerformMouseEvent(base + 3);
    // Button n is bit n - 1 of the mask. Button 1 of joystick 2 raises 31 + 4 + 1 = 36, button 8
    // raises 43.
    for (int32_t n = 1; n <= kButtons; ++n)
        if ((position.buttons & (1u << (n - 1))) != 0) PerformMouseEvent(base + 4 + n);
}

} // namespace

uint32_t LegacyJoystick_Presence()
{
    return s_state.presence;
}

void LegacyJoystick_Reset()
{
    s_state = LegacyJoystickState{};
}

void ProcessLegacyJoystickEvents()
{
    if (g_Switches.noDirectInput || !JoystickEventsUsed()) return;
    if ((s_state.presence & LEGACY_JOYSTICK_REREAD) != 0) {
        s_state.presence &= ~LEGACY_JOYSTICK_REREAD;
        ReadPresence();
    }
    for (int j = 0; j < kJoysticks; ++j)
        if ((s_state.presence & (1u << j)) != 0) RaiseJoystickEvents(j);
}

void Joystick_RefreshPresence()
{
    // Reads the kept answer without starting the search. Before the stage's first call it is false
    // and nothing is read; the reread bit covers that first read.
    if (s_state.eventsUsed) ReadPresence();
}
