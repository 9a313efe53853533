// The title and loss screens' controllers on the packed game, keys and buttons sent through the
// game window's procedure: the fade-in, the press and the fade-out to the game room with the
// master gain lowered step by step and set back, the loss screen's reset of the globals once its
// fade completes; each for both controllers, with audio and without it (where the gain has no
// value and its step is left out). Their sounds and draws, and the rooms that place them.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "GameTestSupport.h"
#include "ScopedBuiltin.h"
#include "core/FunctionTable.h"
#include "core/RValue.h"
#include "runner/data/CommandLine.h"
#include "runner/world/RoomRequest.h"

using namespace twl;
using namespace game;

namespace {

TWL_NAME(room);

constexpr int kSpace = 32;
constexpr int kLeft = 1;

// The gains audio_set_master_gain was asked for, and how often mouse_check_button_pressed ran.
std::vector<double> s_gainsSet;
int s_mouseChecks = 0;
BuiltinFunction s_setGain = nullptr;
BuiltinFunction s_mouseCheck = nullptr;

TWL_BUILTIN(F_RecordedSetGain)
{
    s_gainsSet.push_back(args[1].AsReal());
    s_setGain(result, self, other, argc, args);
}

TWL_BUILTIN(F_CountedMouseCheck)
{
    ++s_mouseChecks;
    s_mouseCheck(result, self, other, argc, args);
}

// One of the twins.
struct Screen {
    const char* name;
    double object;
    double sound;
    bool resets;
};
const Screen kScreens[] = {
    {"title", kObjTitleController, kSndTitle, false},
    {"loss", kObjLossController, kSndLossScreen, true},
};

class Screens : public GameTest {
protected:
    // The spies go in once the game's start-up has registered the built-ins, and out before the
    // runtime is reset.
    void SetUp() override
    {
        GameTest::SetUp();
        InputFrame();
        s_gainsSet.clear();
        s_mouseChecks = 0;
        m_setGain.emplace("audio_set_master_gain", F_RecordedSetGain);
        m_mouseCheck.emplace("mouse_check_button_pressed", F_CountedMouseCheck);
        s_setGain = m_setGain->Own();
        s_mouseCheck = m_mouseCheck->Own();
    }
    void TearDown() override
    {
        g_Switches.audio = true;
        m_setGain.reset();
        m_mouseCheck.reset();
        GameTest::TearDown();
    }

    // Each screen, with audio and without it: body(screen) with a fresh controller, made with
    // audio as the case has it, the master gain at 1 and no room asked for.
    template <class Body>
    void ForEachCase(Body body)
    {
        for (const Screen& screen : kScreens)
            for (const bool audio : {true, false}) {
                SCOPED_TRACE(std::string(screen.name) + (audio ? "" : ", without audio"));
                g_Switches.audio = true;
                Call(f_audio_set_master_gain, nullptr, nullptr, Real(0), Real(1));
                g_Switches.audio = audio;
                g_PendingRoomRequest = ROOM_REQUEST_NONE;
                s_gainsSet.clear();
                m_audio = audio;
                m_controller = Create(screen.object, 0, 0);
                body(screen);
                Call(f_instance_destroy, nullptr, nullptr, m_controller);
                SetGlobal(n_gold, Real(200));
                SetGlobal(n_score, Real(0));
                SetGlobal(n_loss, Bool(false));
                SetGlobal(n_towers, NewStartGrid());
            }
    }

    // One step of the controller, a key or a button pressed in its frame or not.
    void StepWith(int key = 0, int button = 0)
    {
        if (key != 0) KeyDown(key);
        if (button != 0) ButtonDown(button);
        InputFrame();
        Step(m_controller);
        if (key != 0) KeyUp(key);
        if (button != 0) ButtonUp(button);
        if (key != 0 || button != 0) InputFrame();
    }
    // count quiet steps; the step at which the game room was asked for (0: not asked).
    int QuietSteps(int count)
    {
        for (int step = 1; step <= count; ++step) {
            StepWith();
            if (g_PendingRoomRequest != ROOM_REQUEST_NONE) return step;
        }
        return 0;
    }

    double Alpha() const { return Number(m_controller, n_alpha); }
    bool FadingOut() const { return bool(Get(m_controller, n_fadeout)); }
    // The master gain as a script reads it (with audio).
    static double Gain()
    {
        const bool audio = g_Switches.audio;
        g_Switches.audio = true;
        const double gain = Call(f_audio_get_master_gain, nullptr, nullptr, Real(0)).ToReal();
        g_Switches.audio = audio;
        return gain;
    }
    // The gains the fade-out set before it put the gain back to 1 (that last one apart).
    static std::vector<double> LoweredGains()
    {
        EXPECT_FALSE(s_gainsSet.empty());
        if (s_gainsSet.empty()) return {};
        EXPECT_EQ(s_gainsSet.back(), 1) << "the gain is set back to 1";
        return std::vector<double>(s_gainsSet.begin(), s_gainsSet.end() - 1);
    }

    std::optional<ScopedBuiltin> m_setGain;
    std::optional<ScopedBuiltin> m_mouseCheck;
    Value m_controller;
    bool m_audio = true;
};

TEST_F(Screens, CreatedTheyStartCoveredAndPlayTheirSound)
{
    for (const Screen& screen : kScreens) {
        SCOPED_TRACE(screen.name);
        const Value controller = Create(screen.object, 0, 0);
        EXPECT_EQ(Number(controller, n_alpha), 1);
        EXPECT_FALSE(Get(controller, n_fadeout));
        EXPECT_EQ(TakeSounds(), (std::vector<int32_t>{int32_t(screen.sound)}));
        EXPECT_TRUE(Playing(int32_t(screen.sound)));
        Call(f_instance_destroy, nullptr, nullptr, controller);
    }
    g_Switches.audio = false;
    for (const Screen& screen : kScreens) {
        SCOPED_TRACE(std::string(screen.name) + ", without audio");
        const Value controller = Create(screen.object, 0, 0);
        EXPECT_EQ(Number(controller, n_alpha), 1);
        EXPECT_TRUE(TakeSounds().empty());
    }
}

// Without input the overlay falls by 0.01 a step: clear after 100 steps, and it stays clear.
TEST_F(Screens, WithoutInputTheOverlayClearsIn100Steps)
{
    ForEachCase([&](const Screen&) {
        EXPECT_EQ(QuietSteps(99), 0);
        EXPECT_GT(Alpha(), 0);
        EXPECT_NEAR(Alpha(), 0.01, 1e-9);
        StepWith();
        EXPECT_EQ(Alpha(), 0);
        EXPECT_EQ(QuietSteps(50), 0);
        EXPECT_EQ(Alpha(), 0);
        EXPECT_FALSE(FadingOut());
        EXPECT_TRUE(s_gainsSet.empty());
    });
}

// A press while the picture is clear: alpha stays 0 in the step of the press, and the game room
// is asked for in the 100th step after it, the gain lowered 99 times and then set back to 1.
TEST_F(Screens, APressAtZeroChangesTheRoomOnThe100thStepAfterIt)
{
    for (const auto& [key, button] : {std::pair{kSpace, 0}, std::pair{0, kLeft}}) {
        SCOPED_TRACE(key != 0 ? "a key" : "a button");
        ForEachCase([&](const Screen&) {
            QuietSteps(100);
            StepWith(key, button);
            EXPECT_EQ(Alpha(), 0);
            EXPECT_TRUE(FadingOut());
            EXPECT_EQ(QuietSteps(99), 0);
            EXPECT_NEAR(Alpha(), 0.99, 1e-9);
            EXPECT_EQ(QuietSteps(1), 1);
            EXPECT_EQ(g_PendingRoomRequest, int32_t(kRoomGame));
            if (m_audio) {
                EXPECT_EQ(LoweredGains().size(), 100u);
                EXPECT_EQ(Gain(), 1);
            } else {
                EXPECT_EQ(s_gainsSet, (std::vector<double>{1})) << "only the gain set back";
            }
        });
    }
}

// A press in a step that begins at 0.6: the fade-in lowers it to 0.59 first; the fade-out then
// takes 41 steps, the gain 0.41 lower before it is set back to 1.
TEST_F(Screens, APressAt06FadesOutIn41StepsWithTheGain041Lower)
{
    ForEachCase([&](const Screen&) {
        Set(m_controller, n_alpha, Real(0.6));
        StepWith(kSpace);
        EXPECT_NEAR(Alpha(), 0.59, 1e-9);
        EXPECT_TRUE(FadingOut());
        EXPECT_EQ(QuietSteps(41), 41);
        if (!m_audio) {
            EXPECT_EQ(s_gainsSet, (std::vector<double>{1}));
            return;
        }
        const std::vector<double> lowered = LoweredGains();
        ASSERT_EQ(lowered.size(), 41u);
        for (size_t i = 0; i < lowered.size(); ++i) EXPECT_NEAR(lowered[i], 1 - 0.01 * double(i + 1), 1e-6) << i;
        EXPECT_NEAR(lowered.back(), 0.59, 1e-6);
        EXPECT_EQ(Gain(), 1);
    });
}

// From a gain of 0.05 the fade-out lowers it to 0 and holds it there.
TEST_F(Screens, TheGainNeverFallsBelowZero)
{
    ForEachCase([&](const Screen&) {
        const bool audio = g_Switches.audio;
        g_Switches.audio = true;
        Call(f_audio_set_master_gain, nullptr, nullptr, Real(0), Real(0.05));
        g_Switches.audio = audio;
        s_gainsSet.clear();
        QuietSteps(100);
        StepWith(kSpace);
        EXPECT_EQ(QuietSteps(100), 100);
        if (!m_audio) {
            EXPECT_EQ(s_gainsSet, (std::vector<double>{1}));
            return;
        }
        const std::vector<double> lowered = LoweredGains();
        ASSERT_EQ(lowered.size(), 100u);
        for (size_t i = 0; i < lowered.size(); ++i) EXPECT_GE(lowered[i], 0) << i;
        EXPECT_NEAR(lowered[3], 0.01, 1e-6);
        EXPECT_EQ(lowered[5], 0);
        EXPECT_EQ(lowered.back(), 0);
        EXPECT_EQ(Gain(), 1);
    });
}

// The mouse is asked only when no key was pressed; presses once fading out change nothing.
TEST_F(Screens, TheMouseIsAskedOnlyWhenNoKeyWasPressed)
{
    ForEachCase([&](const Screen&) {
        s_mouseChecks = 0;
        StepWith();
        EXPECT_EQ(s_mouseChecks, 1) << "no key: the mouse is asked";
        StepWith(kSpace);
        EXPECT_EQ(s_mouseChecks, 1) << "a key: it is not";
        EXPECT_TRUE(FadingOut());
        const double alpha = Alpha();
        StepWith(0, kLeft);
        EXPECT_EQ(s_mouseChecks, 2);
        StepWith(kSpace, kLeft);
        EXPECT_EQ(s_mouseChecks, 2);
        EXPECT_TRUE(FadingOut());
        EXPECT_NEAR(Alpha(), alpha + 0.02, 1e-9) << "the fade-out goes on at its pace";
    });
}

// The loss screen keeps the end of the game (its score line shows the final score) until the
// step in which its fade-out completes; then gold 200, score 0, loss false and the start grid.
// The title screen leaves them as they are.
TEST_F(Screens, TheLossScreenResetsTheGameOnlyWhenItsFadeCompletes)
{
    ForEachCase([&](const Screen& screen) {
        SetGlobal(n_gold, Real(35));
        SetGlobal(n_score, Real(17));
        SetGlobal(n_loss, Bool(true));
        Value row = GetGlobal(n_towers).At(0);
        row.SetAt(0, kOnager);
        const auto endOfGame = [] {
            EXPECT_EQ(GlobalNumber(n_gold), 35);
            EXPECT_EQ(GlobalNumber(n_score), 17);
            EXPECT_TRUE(GetGlobal(n_loss));
            EXPECT_TRUE(GetGlobal(n_towers).At(0).At(0) == kOnager);
        };
        QuietSteps(100);
        StepWith(kSpace);
        EXPECT_EQ(QuietSteps(99), 0);
        endOfGame();
        EXPECT_EQ(QuietSteps(1), 1);
        if (!screen.resets) {
            endOfGame();
            return;
        }
        EXPECT_EQ(GlobalNumber(n_gold), 200);
        EXPECT_EQ(GlobalNumber(n_score), 0);
        EXPECT_FALSE(GetGlobal(n_loss));
        const Value grid = GetGlobal(n_towers);
        for (int r = 0; r < kGridRows; ++r)
            for (int c = 0; c < kGridColumns; ++c) {
                SCOPED_TRACE(std::to_string(r) + ", " + std::to_string(c));
                const Value cell = grid.At(r).At(c);
                if ((r == 1 || r == 2) && c == 2)
                    EXPECT_TRUE(cell == kScorpion);
                else
                    EXPECT_TRUE(cell.IsUndefined());
            }
    });
}

// The draws: the picture, the texts through draw_text_typeset, the credit icon on the title, the
// overlay last over the whole view at the controller's alpha.
class ScreenDraws : public NullDeviceGameTest {};

TEST_F(ScreenDraws, ThePictureTheTextsAndTheOverlayOnTop)
{
    const std::string prompt = "[fnt_title][fa_center][fa_middle][#cdbeac]PRESS ANY BUTTON TO CONTINUE";
    const std::string credit = "[fnt_regular_small][fa_left][fa_middle][#cdbeac] MADE BY THE LANE DEFENCE TEAM";
    SetGlobal(n_score, Real(42));
    const std::string score = "[fnt_title][fa_center][fa_middle][#cdbeac]42 'MESSAGES'";
    const struct {
        const char* name;
        double object;
        std::vector<int32_t> sprites;
        std::vector<std::string> texts;
    } cases[] = {
        {"title", kObjTitleController, {int32_t(kSprTitle), int32_t(kSprCredit), int32_t(kSprFade)}, {prompt, credit}},
        {"loss", kObjLossController, {int32_t(kSprLoss), int32_t(kSprFade)}, {score, prompt}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Value controller = Create(c.object, 0, 0);
        Set(controller, n_alpha, Real(0.25));
        RecordDraws();
        Draw(controller);
        const std::vector<DrawnSprite> draws = TakeDraws();
        ASSERT_EQ(draws.size(), c.sprites.size());
        for (size_t i = 0; i < draws.size(); ++i) EXPECT_EQ(draws[i].sprite, c.sprites[i]) << i;
        EXPECT_EQ(draws[0].x, 320);
        EXPECT_EQ(draws[0].y, 180);
        EXPECT_EQ(draws[0].alpha, 1);
        if (c.object == kObjTitleController) {
            EXPECT_EQ(draws[1].x, 8);
            EXPECT_EQ(draws[1].y, 20);
        }
        const DrawnSprite& overlay = draws.back();
        EXPECT_EQ(overlay.x, 0);
        EXPECT_EQ(overlay.y, 0);
        EXPECT_EQ(overlay.xscale, 10);
        EXPECT_EQ(overlay.yscale, 5.625f);
        EXPECT_EQ(overlay.colour & 0xFFFFFF, 0xFFFFFF);
        EXPECT_EQ(overlay.alpha, 0.25f);
        for (const std::string& text : c.texts) EXPECT_TRUE(TextDrawnNow(text)) << text;
        Call(f_instance_destroy, nullptr, nullptr, controller);
    }
}

// Room 0, the title, places the title controller, and room 2 the loss controller; the rooms play
// in the order 0, 1, 2. A key on the title starts the game room; a click on the loss screen
// starts it again with the start of a game.
class ScreenRooms : public NullDeviceGameTest {
protected:
    void TearDown() override
    {
        g_Switches.audio = true;
        NullDeviceGameTest::TearDown();
    }

    // The screen's room entered and faded in (the frame of the room change and 100 more), its
    // controller there and clear; then a press of the key or the button (whichever is not 0) in
    // one frame: the room stays until the 100th frame after it, whose end starts the game room.
    void PressThroughToTheGameRoom(double room, double controller, int key, int button)
    {
        Call(f_room_goto, nullptr, nullptr, Real(room));
        RunFrames(101);
        EXPECT_EQ(GlobalNumber(n_room), room);
        ASSERT_EQ(InstanceCount(controller), 1);
        EXPECT_EQ(Number(NthInstance(controller, 0), n_alpha), 0);
        key != 0 ? KeyDown(key) : ButtonDown(button);
        RunFrames(1);
        key != 0 ? KeyUp(key) : ButtonUp(button);
        RunFrames(98);
        EXPECT_EQ(GlobalNumber(n_room), room);
        RunFrames(2);
        EXPECT_EQ(GlobalNumber(n_room), kRoomGame);
    }
};

TEST_F(ScreenRooms, TheTitleLeadsToTheGameAndTheLossScreenStartsItAgain)
{
    for (const bool audio : {true, false}) {
        SCOPED_TRACE(audio ? "with audio" : "without audio");
        g_Switches.audio = audio;
        PressThroughToTheGameRoom(kRoomTitle, kObjTitleController, kSpace, 0);
        EXPECT_EQ(InstanceCount(kObjController), 1);
        EXPECT_EQ(InstanceCount(kObjPlayer), 1);

        SetGlobal(n_gold, Real(5));
        SetGlobal(n_score, Real(9));
        SetGlobal(n_loss, Bool(true));
        PressThroughToTheGameRoom(kRoomLoss, kObjLossController, 0, kLeft);
        EXPECT_EQ(GlobalNumber(n_gold), 200);
        EXPECT_EQ(GlobalNumber(n_score), 0);
        EXPECT_FALSE(GetGlobal(n_loss));
        EXPECT_EQ(InstanceCount(kObjTower), 2);
        const Value weapon = NthInstance(kObjPlayer, 0);
        EXPECT_EQ(StateOf(weapon), "idle") << "a new weapon";
    }
}

} // namespace
