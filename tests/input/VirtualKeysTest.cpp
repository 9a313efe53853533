// Virtual keys: the table's handles, touches turned into key and button edges, the overlay's
// vertices, room ends, and the saved-game section with its refusals.

#include <vector>

#include "InputTestSupport.h"
#include "core/Error.h"
#include "input/InputState.h"
#include "input/PointerEvents.h"
#include "input/VirtualKeys.h"
#include "lib/Buffer.h"
#include "runner/data/SaveValues.h"
#include "runner/world/RoomChange.h"

namespace {

// Keys are added through the script built-ins, fed one simulated touch frame at a time, and judged
// by the key and button edges left in g_IOFrame. Frame wipes the key arrays before it runs the
// update, so what tells a press from a hold has to be remembered outside them. The built-ins speak
// in handles that start at 1, while IO_GetVirtualKey takes the record index, one less. The table
// is shared between tests and is therefore emptied before each one.
class VirtualKeys : public InputTest {
protected:
    void SetUp() override
    {
        InputTest::SetUp();
        IO_InitVirtualKeys();
    }
    static double Add(int x, int y, int w, int h, int key)
    {
        return Check("virtual_key_add", {double(x), double(y), double(w), double(h), double(key)});
    }
    // One update with a contact at (x, y), or none.
    static void Frame(bool touching, int x = 0, int y = 0)
    {
        std::fill(std::begin(g_IOFrame.keyHeld), std::end(g_IOFrame.keyHeld), uint8_t(0));
        std::fill(std::begin(g_IOFrame.keyPressed), std::end(g_IOFrame.keyPressed), uint8_t(0));
        std::fill(std::begin(g_IOFrame.keyReleased), std::end(g_IOFrame.keyReleased), uint8_t(0));
        PointerEvents_ClearFrame();
        // The snapshot is cleared first, so without a contact it stays empty, which is how a
        // finger lifting is played. Entry 3 instead of 0 makes the update look past the first
        // entry.
        if (touching) g_FramePointerEvents[3] = {kPointerStateMoved, x, y, 7};
        IO_UpdateVirtualKeys();
    }
    static std::string Edges(int key)
    {
        return std::string(g_IOFrame.keyPressed[key] ? "p" : "") + (g_IOFrame.keyHeld[key] ? "h" : "") +
               (g_IOFrame.keyReleased[key] ? "r" : "");
    }
};

TEST_F(VirtualKeys, HandlesFillTheTableAndFreedSlotsAreTakenFirst)
{
    for (int i = 1; i <= kVirtualKeyRecords; ++i) ASSERT_EQ(Add(0, 0, 1, 1, 65), i);
    EXPECT_EQ(Add(0, 0, 1, 1, 65), -1);
    CallBuiltin("virtual_key_delete", {5});
    CallBuiltin("virtual_key_delete", {5}); // a free key deletes without error
    EXPECT_EQ(Add(0, 0, 1, 1, 65), 5);
    const VirtualKeyRecord* key = IO_GetVirtualKey(4);
    EXPECT_EQ(key->flags, kVirtualKeyInUse); // shown only by virtual_key_show
    EXPECT_EQ(key->index, 4);
    for (double bad : {0.0, 129.0, -3.0}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(CallBuiltin("virtual_key_show", {bad}), RuntimeError);
    }
}

TEST_F(VirtualKeys, ATouchGivesPressedHeldHeldThenReleasedEvenWhenHidden)
{
    // The rectangle takes in x and y from 10 to 29: left and top count as inside, 10 + 20 = 30
    // does not. The first three contacts lie within it, so moving about inside gives no new press.
    const double key = Add(10, 10, 20, 20, 90);
    Frame(true, 15, 29);
    EXPECT_EQ(Edges(90), "p");
    Frame(true, 10, 10);
    EXPECT_EQ(Edges(90), "h");
    Frame(true, 29, 20);
    EXPECT_EQ(Edges(90), "h");
    Frame(false);
    EXPECT_EQ(Edges(90), "r");
    Frame(true, 30, 15); // right edge is outside
    EXPECT_EQ(Edges(90), "");
    CallBuiltin("virtual_key_show", {key});
    CallBuiltin("virtual_key_hide", {key});
    Frame(true, 11, 11);
    EXPECT_EQ(Edges(90), "p");
    EXPECT_EQ(g_FramePointerEvents[3].state, 0u); // the snapshot entry is consumed
}

TEST_F(VirtualKeys, AKeyActingAsAMouseButtonSetsDeviceZerosButton)
{
    Add(0, 0, 10, 10, 0);
    IO_GetVirtualKey(0)->mouseButton = 2;
    // Frame leaves the button arrays alone, so the entry is zeroed here to prove the update sets
    // it. Button 2 is index 1.
    g_IOFrame.buttonPressed[0][1] = 0;
    Frame(true, 5, 5);
    EXPECT_EQ(g_IOFrame.buttonPressed[0][1], 1);
}

TEST_F(VirtualKeys, RecordFortyIsDrawnButNeverReacts)
{
    // Forty hidden fillers away from the touch take records 0 to 39, so handle 41 is record 40.
    // Were it to react, the second frame would read "h".
    for (int i = 0; i < 40; ++i) Add(1000, 1000, 1, 1, 1);
    const double key = Add(0, 0, 50, 50, 77);
    ASSERT_EQ(key, 41);
    CallBuiltin("virtual_key_show", {key});
    Frame(true, 5, 5);
    Frame(true, 5, 5);
    EXPECT_EQ(Edges(77), "");
    EXPECT_EQ(IO_BuildVirtualKeyVertices(-1, -1, 640, 480, 0, 0).size(), 6u);
}

TEST_F(VirtualKeys, VisibleKeysBecomeTwoWhiteTrianglesInWindowPixels)
{
    CallBuiltin("virtual_key_show", {Add(10, 20, 30, 40, 65)});
    Add(0, 0, 5, 5, 66); // hidden: not drawn
    // GUI 320 x 240 on a 700 x 480 window whose surface is inset 30 pixels on each side.
    const std::vector<VirtualKeyVertex> v = IO_BuildVirtualKeyVertices(320, 240, 700, 480, 30, 0);
    ASSERT_EQ(v.size(), 6u);
    // The horizontal scale is (700 - 2 x 30) / 320 = 2 and the vertical 480 / 240 = 2. So left is
    // 30 + 10 x 2 = 50, right 30 + 40 x 2 = 110, top 40 and bottom 120.
    const float want[6][2] = {{50, 40}, {110, 40}, {110, 120}, {110, 120}, {50, 120}, {50, 40}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(v[size_t(i)].x, want[i][0]) << i;
        EXPECT_FLOAT_EQ(v[size_t(i)].y, want[i][1]) << i;
        EXPECT_EQ(v[size_t(i)].colour, 0xFFFFFFFFu);
        EXPECT_FLOAT_EQ(v[size_t(i)].z, 0.5f);
    }
}

TEST_F(VirtualKeys, TheRoomsEndFreesEveryKey)
{
    Add(0, 0, 1, 1, 65);
    Add(0, 0, 1, 1, 66);
    ASSERT_TRUE(RoomChange_Services().roomEnded);
    RoomChange_Services().roomEnded();
    EXPECT_EQ(IO_GetVirtualKey(0)->flags, 0);
    EXPECT_EQ(Add(0, 0, 1, 1, 65), 1);
}

TEST_F(VirtualKeys, TheSavedSectionCarriesTheTable)
{
    CallBuiltin("virtual_key_show", {Add(1, 2, 3, 4, 65)});
    IO_GetVirtualKey(0)->spare[1] = 9;
    Buffer_Standard buffer(64, BUFFER_GROW, 1);
    IO_SaveVirtualKeys(&buffer);
    // Tag and count take 4 bytes each, then 44 per record; free records are written too, so the
    // size does not depend on how many keys exist.
    EXPECT_EQ(buffer.Seek(1, 0), 8 + kVirtualKeyRecords * 44);
    IO_InitVirtualKeys();
    buffer.Seek(0, 0);
    Save_ClearReadFailure();
    ASSERT_TRUE(IO_LoadVirtualKeys(&buffer));
    const VirtualKeyRecord* key = IO_GetVirtualKey(0);
    EXPECT_EQ(key->flags, kVirtualKeyInUse | kVirtualKeyVisible);
    EXPECT_EQ(key->right, 4);
    EXPECT_EQ(key->bottom, 6);
    EXPECT_EQ(key->spare[1], 9);
    EXPECT_EQ(key->keyCode, 65);
}

TEST_F(VirtualKeys, DamagedSectionsAreRefusedBeforeAnythingChanges)
{
    // In turn: a wrong tag, a count beyond the table, a negative count, and a count of 3 with data
    // for two. The last needs the records read in full before the table is touched, or key 65 in
    // record 0 would be overwritten.
    struct Section {
        int32_t tag, count, records;
    } cases[] = {{851, 1, 1}, {852, 129, 129}, {852, -1, 0}, {852, 3, 2}};
    for (const Section& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tag << " " << c.count);
        IO_InitVirtualKeys();
        Add(0, 0, 1, 1, 65);
        Buffer_Standard buffer(64, BUFFER_GROW, 1);
        Save_WriteS32(buffer, c.tag);
        Save_WriteS32(buffer, c.count);
        for (int i = 0; i < c.records; ++i)
            for (int j = 0; j < 11; ++j) Save_WriteS32(buffer, 7); // 2 x s16 + 10 x s32 = 44 bytes
        buffer.Seek(0, 0);
        Save_ClearReadFailure();
        EXPECT_FALSE(IO_LoadVirtualKeys(&buffer));
        Save_ClearReadFailure();
        EXPECT_EQ(IO_GetVirtualKeyCount(), kVirtualKeyRecords);
        EXPECT_EQ(IO_GetVirtualKey(0)->keyCode, 65);
    }
}

} // namespace
