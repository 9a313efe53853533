#pragma once
// The typist's tests: the element tests' game and shader recording, typists made by
// typeset_typist and drawn with elements frame by frame (delta_time 16,666 µs, the library's frame
// counter raised before each draw), the play calls of the audio built-ins recorded instead of made
// ("play 0 priority 0", "pitch 1.1"), and two compiled callbacks that log what they are given: the
// per-character one ("char 3") and the custom events' one ("event ping at 2: data").

#include <string>
#include <vector>

#include "ElementTestSupport.h"

class TypistTest : public ElementTest {
public:
    static twl::Value NewTypist();
    // The element drawn with the typist in a new library frame, frames times.
    static void DrawFrames(const twl::Value& element, const twl::Value& typist, int frames = 1);
    // The element drawn with the typist in the current frame.
    static void DrawAgain(const twl::Value& element, const twl::Value& typist);
    // The typist's current head, and its six window entries.
    static double Head(const twl::Value& typist);
    static std::vector<double> Windows(const twl::Value& typist);
    // The callbacks, as method values, and what they logged since the last call. The per-character
    // callback pauses the typist it is given when the index is PauseAt().
    static twl::Value PerCharacterCallback();
    static twl::Value EventCallback();
    static Lines TakeCallbacks();
    static double& PauseAt();
    // The audio calls since the last call, and the length in seconds audio_sound_length answers.
    static Lines TakeSounds();
    static double& SoundLength();
    // The page count of the element's model and its page's character count.
    static int32_t CharacterCount(const twl::Value& element);

protected:
    void SetUp() override;
    void TearDown() override;

private:
    std::vector<std::pair<const char*, BuiltinFunction>> m_originals;
};
