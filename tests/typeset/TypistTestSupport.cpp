/*
 * Swaps three audio built-ins for spies that write to one log, and supplies two script callbacks
 * that write to another, so a test can compare both with expected lines. SetUp lets the element
 * fixture start first, then installs the spies and resets the shared state; TearDown undoes this
 * in reverse. In between, a test draws frames and calls the Take functions, which empty a log as
 * they return it. PauseAt and SoundLength hand out references to values the callback and a spy
 * read, so a test changes them by assignment.
 */
#include "TypistTestSupport.h"

#include <cstdio>

#include "core/RValue.h"
#include "runner/world/FrameClock.h"

using namespace twl;
using namespace typeset;

namespace {

Lines g_callbacks;
Lines g_sounds;
double g_pauseAt = -1;
double g_soundLength = 0.5;
int g_instances = 0;

// The %g form drops trailing zeros, so 3.0 is logged as "3" and 1.5 as "1.5". It keeps six
// significant digits.
std::string Number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

TWL_BUILTIN(Spy_audio_play_sound)
{
    g_sounds.push_back("play " + Number(RValue_ToReal(&args[0])) + " priority " + Number(RValue_ToReal(&args[1])));
    // Successive plays answer 100000, 100001 and so on, so two sounds started in one test never
    // share an instance number.
    RValue_MakeReal(result, double(100000 + g_instances++));
}
TWL_BUILTIN(Spy_audio_sound_pitch)
{
    g_sounds.push_back("pitch " + Number(RValue_ToReal(&args[1])));
    RValue_MakeUndefined(result);
}
TWL_BUILTIN(Spy_audio_sound_length)
{
    RValue_MakeReal(result, g_soundLength);
}

const std::pair<const char*, BuiltinFunction> kSpies[] = {
    {"audio_play_sound", Spy_audio_play_sound},
    {"audio_sound_pitch", Spy_audio_sound_pitch},
    {"audio_sound_length", Spy_audio_sound_length},
};

} // namespace

// The per-character callback: the index it is given logged; at PauseAt() the typist paused.
TWL_SCRIPT(typeset_test_typist_per_char)
{
    const Value index = frame.Arg(1), typist = frame.Arg(2);
    g_callbacks.push_back("char " + Number(index.ToReal()));
    // The index is logged before this check, so the character that pauses the typist still shows
    // in the log. The comparison is exact.
    if (index.ToReal() == g_pauseAt) CallMember(typist, n_pause, self);
    return Undefined();
}

// A custom event's callback: the event's position and data logged.
TWL_SCRIPT(typeset_test_typist_event)
{
    const Value data = frame.Arg(1), position = frame.Arg(2);
    std::string text = "event at " + Number(position.ToReal()) + ":";
    const int32_t length = Call(f_array_length, self, other, data).ToInt32();
    for (int32_t i = 0; i < length; ++i) text += " " + Call(f_string, self, other, data.At(i)).ToText();
    g_callbacks.push_back(text);
    return Undefined();
}

Value TypistTest::NewTypist()
{
    return Run(twl_Script_typeset_typist);
}

void TypistTest::DrawFrames(const Value& element, const Value& typist, int frames)
{
    for (int i = 0; i < frames; ++i) {
        NextFrame();
        DrawAgain(element, typist);
    }
}

void TypistTest::DrawAgain(const Value& element, const Value& typist)
{
    Method(element, n_draw, Real(0), Real(0), typist);
}

double TypistTest::Head(const Value& typist)
{
    return Get(typist, n___window_array).At(Get(typist, n___window_index)).ToReal();
}

std::vector<double> TypistTest::Windows(const Value& typist)
{
    std::vector<double> windows;
    // The entries are three pairs of head and tail. Head reads the pair __window_index points at,
    // so at index 2 the head is entry 2 and its tail entry 3.
    for (int32_t i = 0; i < 6; ++i) windows.push_back(Get(typist, n___window_array).At(i).ToReal());
    return windows;
}

Value TypistTest::PerCharacterCallback()
{
    return twl::Method(twl_Script_typeset_test_typist_per_char);
}

Value TypistTest::EventCallback()
{
    return twl::Method(twl_Script_typeset_test_typist_event);
}

Lines TypistTest::TakeCallbacks()
{
    Lines lines;
    lines.swap(g_callbacks);
    return lines;
}

double& TypistTest::PauseAt()
{
    return g_pauseAt;
}

Lines TypistTest::TakeSounds()
{
    Lines lines;
    lines.swap(g_sounds);
    return lines;
}

double& TypistTest::SoundLength()
{
    return g_soundLength;
}

int32_t TypistTest::CharacterCount(const Value& element)
{
    const Value model = Method(element, n___get_model, Bool(true));
    const Value pages = Get(model, n___pages_array);
    return Get(pages.At(Get(element, n___page)), n___character_count).ToInt32();
}

void TypistTest::SetUp()
{
    ElementTest::SetUp();
    for (const auto& [name, spy] : kSpies) {
        FunctionEntry* entry = nullptr;
        ASSERT_TRUE(Code_Function_GetEntry(Function_FindBuiltin(name), &entry)) << name;
        // The original must be saved before the replacement, or TearDown would put the spy back in
        // place of the real function.
        m_originals.emplace_back(name, entry->function);
        Function_Replace(name, spy);
    }
    g_callbacks.clear();
    g_sounds.clear();
    g_pauseAt = -1;
    g_soundLength = 0.5;
    g_instances = 0;
    // Reset for each test because a test may change it, as the 8333 case of the tick tests does.
    g_FrameClock.deltaTime = 16666;
}

void TypistTest::TearDown()
{
    for (const auto& [name, original] : m_originals) Function_Replace(name, original);
    m_originals.clear();
    ElementTest::TearDown();
}
