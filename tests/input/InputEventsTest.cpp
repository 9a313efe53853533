// The keyboard and mouse events of a packed game, frame by frame through the main loop's frame
// body: window messages, the input update, then the step's keyboard and mouse stages. The
// game's objects log every event they get (InputEventScripts.cpp).

#include <string>
#include <vector>

#include "InputEventScripts.h"
#include "InputTestSupport.h"
#include "LoaderTestSupport.h"
#include "Pack.h"
#include "input/InputState.h"
#include "runner/shell/MainLoop.h"
#include "runner/shell/WindowServices.h"
#include "runner/world/Instance.h"
#include "runner/world/InstanceIdIndex.h"
#include "runner/world/RoomChange.h"
#include "sprite/SpriteQuery.h"

namespace {

constexpr int kA = 65;
constexpr int kB = 66;
constexpr int kHoverId = 100003;

using Log = std::vector<std::string>;

class InputEvents : public LoaderTest {
protected:
    void SetUp() override
    {
        LoaderTest::SetUp();
        std::string error;
        ASSERT_TRUE(Pack_LoadManifest(TWL_CODE_MANIFEST_PATH, &m_manifest, &error)) << error;
        SpriteQuery_Set(SixteenSquareSprite);
        g_inputLog.clear();
        g_spawnHoverOnNoButton = false;
        // The window is the room's size, so window and room positions agree.
        g_WindowDisplay.windowWidth = 640;
        g_WindowDisplay.windowHeight = 480;
    }

    void TearDown() override
    {
        SpriteQuery_Set(nullptr);
        LoaderTest::TearDown();
    }

    uint32_t CodeOf(const std::string& name)
    {
        for (const CodeManifestEntry& entry : m_manifest)
            if (entry.name == name) return uint32_t(entry.index);
        ADD_FAILURE() << "no compiled code " << name;
        return 0;
    }

    PackObject Logger(const char* name, std::vector<std::pair<int32_t, int32_t>> events, int32_t sprite = -1)
    {
        PackObject object;
        object.name = name;
        object.sprite = sprite;
        for (const auto& [type, subtype] : events) {
            const bool spawns = std::string(name) == "obj_mouse" && type == 6 && subtype == 3;
            object.events.push_back(
                {type, subtype, CodeOf(std::string("twl_Object_") + name + (spawns ? "_NoButton_0" : "_Log_0"))});
        }
        return object;
    }

    // obj_keys logs the no-key, any-key, A and B events; obj_mouse, under the cursor at (0, 0),
    // the left button's and the no-button events; obj_hover, away at (100, 100), enter and leave.
    void Start(int32_t majorVersion)
    {
        PackGame game;
        game.general.name = "input_events";
        game.general.majorVersion = majorVersion;
        game.general.roomOrder = {0};
        game.general.lastInstanceId = 100003;
        game.objects = {
            Logger("obj_keys",
                   {{5, 0}, {9, 0}, {10, 0}, {5, 1}, {9, 1}, {10, 1}, {5, kA}, {9, kA}, {10, kA}, {5, kB}, {9, kB}}),
            Logger("obj_mouse", {{6, 0}, {6, 3}, {6, 4}, {6, 7}, {6, 12}, {6, 13}, {6, 50}, {6, 53}, {6, 56}}, 0),
            Logger("obj_hover", {{6, 10}, {6, 11}}, 0),
        };
        PackRoom room;
        room.name = "rm_input";
        room.instances = {{0, 0, 0, 100001}, {0, 0, 1, 100002}, {100, 100, 2, kHoverId}};
        game.rooms = {room};
        ASSERT_TRUE(Load(Pack_Build(game, m_manifest)) && PrepareGame());
        Game_Start();
        Send(MouseMove(5, 5));
    }

    // One frame of the main loop's body; what the objects logged in it.
    Log Frame()
    {
        g_inputLog.clear();
        FrameBody();
        return g_inputLog;
    }

    // The frame's log without obj_keys' no-key events, which come in every step without keys.
    Log MouseFrame()
    {
        Log mouse;
        for (const std::string& entry : Frame())
            if (entry.rfind("5,", 0) != 0 && entry.rfind("9,", 0) != 0 && entry.rfind("10,", 0) != 0)
                mouse.push_back(entry);
        return mouse;
    }

    std::vector<CodeManifestEntry> m_manifest;
};

TEST_F(InputEvents, KeyboardEventsOfNoKeyAnyKeyAndHeldKeys)
{
    Start(2);
    EXPECT_EQ(Frame(), (Log{"5,0", "9,0", "10,0", "6,3"}));
    Send(KeyDown(kA));
    Send(KeyDown(kB));
    // Pressed this frame: each key's keyboard event before its key-press event.
    EXPECT_EQ(Frame(), (Log{"5,65", "9,65", "5,66", "9,66", "5,1", "9,1", "10,0", "6,3"}));
    EXPECT_EQ(Frame(), (Log{"5,65", "5,66", "5,1", "9,0", "10,0", "6,3"}));
    Send(KeyUp(kA));
    Send(KeyUp(kB));
    EXPECT_EQ(Frame(), (Log{"10,65", "5,0", "9,0", "10,1", "6,3"}));
}

TEST_F(InputEvents, ALeftPressInAGameOfMajorVersionTwoRaisesThePressedEventsFirst)
{
    Start(2);
    Frame();
    Send(ButtonDown(1, 5, 5));
    EXPECT_EQ(MouseFrame(), (Log{"6,4", "6,12", "6,53", "6,0", "6,50"}));
    EXPECT_EQ(MouseFrame(), (Log{"6,0", "6,50"}));
    Send(ButtonUp(1, 5, 5));
    EXPECT_EQ(MouseFrame(), (Log{"6,3", "6,7", "6,13", "6,56"}));
}

TEST_F(InputEvents, ALeftPressInAnOlderGameRaisesTheButtonEventsFirst)
{
    Start(1);
    Frame();
    Send(ButtonDown(1, 5, 5));
    EXPECT_EQ(MouseFrame(), (Log{"6,0", "6,50", "6,4", "6,12", "6,53"}));
}

TEST_F(InputEvents, OnlyTheFourthButtonIsNoButton)
{
    Start(2);
    Frame();
    Send(ButtonDown(4, 5, 5));
    EXPECT_EQ(MouseFrame(), (Log{"6,3"}));
    EXPECT_TRUE(IO_MouseButtonDown(4, 0));
}

TEST_F(InputEvents, AnInstanceMovedUnderAStillCursorGetsMouseEnterInTheNextStep)
{
    Start(2);
    EXPECT_EQ(MouseFrame(), (Log{"6,3"}));
    CInstance* hover = FindInstanceById(kHoverId);
    ASSERT_NE(hover, nullptr);
    hover->SetPosition(0.0f, 0.0f);
    EXPECT_EQ(MouseFrame(), (Log{"6,3", "6,10#3"}));
    EXPECT_EQ(MouseFrame(), (Log{"6,3"}));
    hover->SetPosition(100.0f, 100.0f);
    EXPECT_EQ(MouseFrame(), (Log{"6,3", "6,11#3"}));
    EXPECT_EQ(MouseFrame(), (Log{"6,3"}));
}

TEST_F(InputEvents, AnInstanceMadeInTheStepIsFirstTestedInTheNext)
{
    Start(2);
    g_spawnHoverOnNoButton = true; // made under the cursor by the no-button event
    EXPECT_EQ(MouseFrame(), (Log{"6,3"}));
    EXPECT_EQ(MouseFrame(), (Log{"6,3", "6,10#4"}));
}

} // namespace

namespace {

// A room change clears the input: a key held into it is not held in the next room until it goes
// down again.
TEST_F(InputEvents, ARoomChangeClearsTheKeysHeldIntoIt)
{
    Start(2);
    Frame();
    Send(KeyDown(kA));
    Frame();
    ASSERT_TRUE(IO_KeyDown(kA));
    g_PendingRoomRequest = 0;
    EXPECT_FALSE(ApplyPendingRoomRequest());
    EXPECT_FALSE(IO_KeyDown(kA));
    EXPECT_EQ(Frame(), (Log{"5,0", "9,0", "10,0", "6,3"}));
}

} // namespace
