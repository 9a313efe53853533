#pragma once
// Player test support: the library set up over the runner's gamepad slots on the scripted back
// end; the game's verbs and default profiles built as the library's finalisation builds them;
// gamepad structs in the library's slots whose outputs are logged before the library's own
// gamepad methods handle them; players and sources by index.

#include <cstdint>

#include "GamepadTestSupport.h"
#include "InputLibTestSupport.h"

// A fixed run of pseudo-random numbers from a seed, for long runs of readings.
class Draws {
public:
    explicit Draws(uint32_t seed) : m_state(seed) {}
    uint32_t Next(uint32_t below)
    {
        m_state = m_state * 1664525u + 1013904223u;
        return (m_state >> 8) % below;
    }

private:
    uint32_t m_state;
};

class PlayerTest : public InputLibTest {
protected:
    void SetUp() override;
    void TearDown() override;

    static twl::Value Player(int index);
    static twl::Value DefaultPlayer();
    static twl::Value KeyboardSource();
    static twl::Value GamepadSource(int slot);

    // The basic verbs, in order (the finalisation's verb arrays).
    static void UseVerbs(std::initializer_list<const char*> verbs);
    // This game's default profiles, as the finalisation leaves them: the verbs select, refund and
    // cancel; keyboard_and_mouse and gamepad ensured on the template player and the four players;
    // on the template player select on the left mouse button, refund on the right, cancel on
    // Escape. The traces on the way are read.
    void UseGameProfiles();
    // The usual start of a test that plays frames: the first input update (which drops what came
    // before it, as the runner's first frame does), the game's profiles, and sources given to
    // players by hand.
    void StartManualPlay();

    // A standard pad attached to the runner in each of the next count slots; every pad attached
    // taken away again.
    void ConnectPads(int count);
    void DisconnectPads();
    // A gamepad struct in the library's slot: its description, XInput flag and mapping (a struct
    // from a control's constant, as text, to its mapping), and the three output methods, which
    // log and then run the library's own. __trigger_effect_apply answers the struct's
    // apply_answer when it holds one.
    static twl::Value PutGamepad(int slot, bool xinput = true, const twl::Value& mapping = twl::Struct({}));
    // The gamepad outputs logged since the last call, one line each: "color <slot> <colour>",
    // "vibration <slot> <left> <right>", "trigger <slot> <trigger> <effect kind> <strength>".
    static Lines TakeGamepadLog();

private:
    FakeGamepadHardware m_pads;
};

// A test trigger effect of a kind (its __mode_name).
twl::Value TestEffect(const char* kind);
