#pragma once
// Verb function test support: the library set up with the second verbs fixture's configuration of
// six keyboard verbs (up, down, left, right on the arrow keys, jump on Z, fire on X), player 0 holding the keyboard
// in the manual source mode, and frames played as the game plays them: the keys as window
// messages, the frame's input update, then the library's tick (input_tick), which advances the
// library clock by one frame.

#include "PlayerTestSupport.h"

#include <initializer_list>

#include "InputTestSupport.h"
#include "fixtures/verbs2/Verbs2Config.h"

using inputlib_verbs2::kKeyDown;
using inputlib_verbs2::kKeyFire;
using inputlib_verbs2::kKeyJump;
using inputlib_verbs2::kKeyLeft;
using inputlib_verbs2::kKeyRight;
using inputlib_verbs2::kKeyUp;

class VerbsTest : public PlayerTest {
protected:
    void SetUp() override;

    // One frame of those messages and its library tick; the library time afterwards.
    double Frame(std::initializer_list<WindowMessage> messages = {});
    // Frames without input.
    void Frames(int count);
    static double Now();
    static twl::Value State(int player, const char* verb);
};
