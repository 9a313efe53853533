/*
 * Puts the library into a known state for verb tests and then steps it frame by frame. SetUp plays
 * one update and tick itself, the same pair Frame uses, so a test's first messages arrive in a
 * library that is already running.
 */
#include "VerbsTestSupport.h"

#include "input/InputUpdate.h"

using namespace twl;
using namespace inputlib;

void VerbsTest::SetUp()
{
    PlayerTest::SetUp();
    EmptyGlobals();
    UseConfig(inputlib_verbs2::Verbs2Config());
    Initialize();
    SetGlobal(n___input_source_mode, Int64(kSourceModeManual));
    Do(Player(0), n___source_add, GetGlobal(n___input_source_keyboard));
    Do(Player(0), n___profile_set, "keyboard_and_mouse"_s);
    IO_UpdateFrame(); // the first update drops what came before it, as the runner's first frame does
    Run(twl_Script_input_tick, Bool(true));
    // Lines logged during the setup are dropped, so a test reads only its own.
    NewLines();
}

double VerbsTest::Frame(std::initializer_list<WindowMessage> messages)
{
    for (const WindowMessage& message : messages) Send(message);
    IO_UpdateFrame();
    Run(twl_Script_input_tick, Bool(true));
    return Now();
}

void VerbsTest::Frames(int count)
{
    for (int i = 0; i < count; ++i) Frame();
}

double VerbsTest::Now()
{
    return GetGlobal(n___input_frame).ToReal();
}

// Looks the verb up by name in the player's own verb state dictionary.
Value VerbsTest::State(int player, const char* verb)
{
    return GetByName(Get(Player(player), n___verb_state_dict), String(verb));
}
