// The input script of the test tree: a few lines turned into record frames, the frames equal to
// what the live update makes of the same window messages, and bad lines refused with their line.

#include <cstring>
#include <vector>

#include "InputScript.h"
#include "InputTestSupport.h"
#include "input/InputFrameRecord.h"
#include "input/InputState.h"
#include "input/InputUpdate.h"

namespace {

// Records lie back to back, so frame 2 starts at 2 * kInputFrameRecordSize. The frame must be
// below script.frames, as the index is not checked here.
IOFrameInput FrameOf(const InputScript& script, uint64_t frame)
{
    IOFrameInput decoded{};
    InputFrameRecord_Decode(&script.records[frame * kInputFrameRecordSize], kInputFrameRecordSize, &decoded);
    return decoded;
}

// Every case from the runner's reset and wiring, as the input tests run.
class InputScriptTest : public InputTest {};

// A failed conversion is reported with its error text but does not stop the test; lead is the
// number of empty frames put in front.
InputScript Converted(const char* text, uint64_t lead = 0)
{
    InputScript script;
    std::string error;
    EXPECT_TRUE(InputScript_Convert(text, lead, &script, &error)) << error;
    return script;
}

// The last line names frame 4, so this makes frames 0 to 4. No line names frame 0, and two lines
// share each of frames 2 and 3.
constexpr const char* kClickAndEscape = R"(# a click and an Escape
window 100 50
1 mouse 10 20
2 press left     # the button and the key in one frame
2 press key escape
3 mouse 12 22
3 release left
4 release key escape
)";

TEST_F(InputScriptTest, AScriptsLinesBecomeFramesWithTheLiveFlags)
{
    const InputScript script = Converted(kClickAndEscape);
    EXPECT_EQ(script.windowX, 100);
    EXPECT_EQ(script.windowY, 50);
    ASSERT_EQ(script.frames, 5u);
    ASSERT_EQ(script.records.size(), 5 * kInputFrameRecordSize);

    // Before the first mouse line the pointer is at (0, 0) in the window, so the screen cursor is
    // at the window's own position.
    const IOFrameInput first = FrameOf(script, 0);
    EXPECT_EQ(first.mouseX, 0);
    EXPECT_EQ(first.cursorScreen[0], 100);
    EXPECT_EQ(first.cursorScreen[1], 50);
    const IOFrameInput moved = FrameOf(script, 1);
    EXPECT_EQ(moved.mouseX, 10);
    EXPECT_EQ(moved.mouseY, 20);
    // The screen position is window plus mouse: 100 + 10 and 50 + 20.
    EXPECT_EQ(moved.cursorScreen[0], 110);
    EXPECT_EQ(moved.cursorScreen[1], 70);
    EXPECT_EQ(moved.buttonHeld[0][0], 0);

    const IOFrameInput down = FrameOf(script, 2);
    EXPECT_EQ(down.buttonHeld[0][0], 1);
    EXPECT_EQ(down.buttonPressed[0][0], 1);
    EXPECT_EQ(down.button[0], 1);
    EXPECT_EQ(down.lastButton[0], 1);
    EXPECT_EQ(down.keyHeld[27], 1);
    EXPECT_EQ(down.keyPressed[27], 1);
    EXPECT_EQ(down.currentKey, 27);
    EXPECT_EQ(down.lastKey, 27);

    // Edges last one frame: the press flag is gone and the release flag is set. button drops to 0
    // while lastButton keeps 1, and the key, not yet released, stays held.
    const IOFrameInput up = FrameOf(script, 3);
    EXPECT_EQ(up.buttonHeld[0][0], 0);
    EXPECT_EQ(up.buttonPressed[0][0], 0);
    EXPECT_EQ(up.buttonReleased[0][0], 1);
    EXPECT_EQ(up.button[0], 0);
    EXPECT_EQ(up.lastButton[0], 1);
    EXPECT_EQ(up.keyHeld[27], 1);
    EXPECT_EQ(up.keyPressed[27], 0);
    EXPECT_EQ(up.cursorScreen[0], 112);

    const IOFrameInput last = FrameOf(script, 4);
    EXPECT_EQ(last.buttonReleased[0][0], 0);
    EXPECT_EQ(last.keyHeld[27], 0);
    EXPECT_EQ(last.keyReleased[27], 1);
    // currentKey falls to 0 once no key is held; lastKey keeps 27.
    EXPECT_EQ(last.currentKey, 0);
    EXPECT_EQ(last.lastKey, 27);

    // Lead frames come first, without input; the script's frames follow unchanged.
    const InputScript led = Converted(kClickAndEscape, 3);
    ASSERT_EQ(led.frames, 8u);
    for (uint64_t frame = 0; frame < 3; ++frame) {
        const IOFrameInput empty = FrameOf(led, frame);
        EXPECT_EQ(empty.cursorScreen[0], 100);
        EXPECT_EQ(empty.mouseX, 0);
    }
    // Frame 3 of the led script is frame 0 of the plain one, so the comparison skips three
    // records.
    EXPECT_EQ(std::memcmp(&led.records[3 * kInputFrameRecordSize], script.records.data(), script.records.size()), 0);
}

TEST_F(InputScriptTest, AScriptsFramesEqualTheLiveUpdatesOfTheSameMessages)
{
    const InputScript script = Converted(R"(window -20 7
0 mouse 5 5
0 press key b     # dropped by the first update, as live
1 press right
1 press key a
2 press key f12   # a second key: the current one until it goes up
2 release right
3 release key f12
3 press middle
3 release middle
4 release key a
4 mouse 300 -4
)");
    // The converter leaves the input state as a new run has it; the live frames start there.
    const std::vector<std::vector<WindowMessage>> messages = {
        {MouseMove(5, 5), KeyDown('B')},   {ButtonDown(2, 5, 5), KeyDown('A')},
        {KeyDown(123), ButtonUp(2, 5, 5)}, {KeyUp(123), ButtonDown(3, 5, 5), ButtonUp(3, 5, 5)},
        {KeyUp('A'), MouseMove(300, -4)},
    };
    // Checked first, as the loop below indexes the script's records by message frame.
    ASSERT_EQ(script.frames, messages.size());
    for (size_t frame = 0; frame < messages.size(); ++frame) {
        // All of a frame's messages go out before its one update, so the press and release of the
        // middle button in frame 3 fall into the same update.
        for (const WindowMessage& message : messages[frame]) Send(message);
        IO_UpdateFrame();
        IOFrameInput live = g_IOFrame;
        // The messages do not move the desktop cursor, so the live copy gets the position the
        // converter computes, window plus mouse. In the last frame that is -20 + 300 = 280 and 7 -
        // 4 = 3.
        live.cursorScreen[0] = -20 + live.mouseX;
        live.cursorScreen[1] = 7 + live.mouseY;
        uint8_t want[kInputFrameRecordSize];
        InputFrameRecord_Encode(live, want);
        EXPECT_EQ(std::memcmp(want, &script.records[frame * kInputFrameRecordSize], sizeof want), 0)
            << "frame " << frame;
    }
    // The first update drops the key but keeps the mouse position sent with it.
    EXPECT_EQ(FrameOf(script, 0).keyHeld['B'], 0);
    EXPECT_EQ(FrameOf(script, 0).mouseX, 5);
}

TEST_F(InputScriptTest, KeyNames)
{
    const struct {
        const char* name;
        int code;
    } cases[] = {{"escape", 27}, {"enter", 13}, {"space", 32}, {"backspace", 8}, {"down", 40}, {"a", 65},
                 {"z", 90},      {"0", 48},     {"9", 57},     {"f1", 112},      {"f12", 123}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One press on frame 1 gives two frames, 0 and 1. Letters are named in lower case but give
        // the upper-case code, such as 65 for a.
        const InputScript script = Converted((std::string("window 0 0\n1 press key ") + c.name).c_str());
        ASSERT_EQ(script.frames, 2u);
        EXPECT_EQ(FrameOf(script, 1).keyPressed[c.code], 1);
        EXPECT_EQ(FrameOf(script, 1).lastKey, c.code);
    }
}

TEST_F(InputScriptTest, ABadLineIsRefusedWithItsNumberAndTheResultIsLeftAsItWas)
{
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"# nothing\n", "line 1: the script has no window line"},
        {"0 mouse 1 2\n", "line 1: the window line must come before the first frame"},
        {"window 0\n", "line 1: expected: window <x> <y>"},
        {"window 0 0\nwindow 1 1\n", "line 2: a second window line"},
        {"window 0 0\nx mouse 1 2\n", "line 2: 'x' is neither window nor a frame number"},
        {"window 0 0\n-1 mouse 1 2\n", "line 2: '-1' is neither window nor a frame number"},
        {"window 0 0\n5 mouse 1 2\n\n3 press left\n", "line 4: frame 3 comes after frame 5"},
        {"window 0 0\n1 jump\n", "line 2: unknown action 'jump' (mouse, press or release)"},
        {"window 0 0\n1\n", "line 2: frame 1 names no action (mouse, press or release)"},
        {"window 0 0\n1 mouse 1\n", "line 2: expected: <frame> mouse <x> <y>"},
        {"window 0 0\n1 mouse 1 2.5\n", "line 2: expected: <frame> mouse <x> <y>"},
        {"window 0 0\n1 press thumb\n",
         "line 2: expected: <frame> press left|right|middle, or <frame> press key <name>"},
        {"window 0 0\n# c\n1 release key f13\n", "line 3: unknown key 'f13'"},
        {"window 0 0\n1 press key Escape\n", "line 2: unknown key 'Escape'"},
        {"window 0 0\n36000 mouse 0 0\n", "line 2: frame 36000 lies past the last frame a script may name (35999)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        InputScript script;
        // A value that none of these texts would produce, so a frame count written before the
        // refusal would show.
        script.frames = 77;
        std::string error;
        EXPECT_FALSE(InputScript_Convert(c.text, 0, &script, &error));
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(script.frames, 77u);
    }
    InputScript script;
    std::string error;
    // A file that cannot be read has no line to name, so the error gives the path instead.
    EXPECT_FALSE(InputScript_ConvertFile("no/such/script.input", 0, &script, &error));
    EXPECT_EQ(error, "cannot read the input script no/such/script.input");
}

} // namespace
