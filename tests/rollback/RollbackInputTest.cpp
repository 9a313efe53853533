// The players' input bits: definitions from structs (and the refusals), the bits the devices are
// sampled into, and the struct a player's bits read back as, with mock members.

#include <gmock/gmock.h>

#include <cmath>
#include <string>
#include <vector>

#include "WorldTestSupport.h"
#include "core/Array.h"
#include "core/Error.h"
#include "core/GC.h"
#include "core/ObjectBase.h"
#include "core/ObjectContainer.h"
#include "core/ObjectTable.h"
#include "core/RValue.h"
#include "input/GamepadDevice.h"
#include "input/InputState.h"
#include "rollback/RollbackInput.h"

namespace {

// Follows player input from a script-style definition, through simulated devices and packed bytes,
// to the struct that a player's bits decode to. Tests define a layout, put values in g_IOFrame or
// a gamepad, and either sample them or write bytes straight into the synced buffer; advancing a
// frame moves those bytes to the last-frame buffer that is decoded. Layout, mock members, player
// count, hooks and device state are shared by the whole process, so the fixture clears them before
// and after each test. Defining inputs prints a log, which tests capture to check it or to keep it
// out of the output.
constexpr int32_t kAxisLh = 32785, kTriggerL = 32775, kFace1 = 32769;

struct Member {
    const char* name;
    std::vector<double> values; // one: a real; more (or none with isArray): an array
    bool isArray = false;
};

class RollbackInputs : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        RootHeldObjects_Forget();
        RollbackInput_Clear();
        RollbackInput_Hooks() = {};
        IO_Reset();
    }
    void TearDown() override
    {
        // A slot is given the address of a pad that is local to a test body, so the slots are
        // emptied before another test can sample through one.
        Gamepad_ClearSlots();
        RollbackInput_Clear();
        RollbackInput_Hooks() = {};
        IO_Reset();
        WorldTest::TearDown();
    }

    // Builds the kind of struct a script would pass as a definition. A single value becomes a
    // plain real unless isArray is set; anything else becomes an array, including an empty one.
    static PTObjectBase* Struct(const std::vector<Member>& members)
    {
        PTObjectBase* object = AllocObject(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
        PTObjectBase_MakePlainObject(object);
        for (const Member& member : members) {
            RValue value;
            if (member.values.size() == 1 && !member.isArray) {
                RValue_MakeReal(&value, member.values[0]);
            } else {
                RefDynamicArrayOfRValue* array = Array_Create();
                // The array is grown to its full length first because the loop writes straight
                // into m_items.
                Array_Grow(array, int32_t(member.values.size()));
                for (size_t i = 0; i < member.values.size(); ++i) RValue_MakeReal(&array->m_items[i], member.values[i]);
                RValue_MakeArray(&value, array);
            }
            object->AddValue(member.name, &value, 0);
            RValue_Free(&value);
        }
        return object;
    }
    // Returns an empty string when the definition is accepted, so accepted and refused cases can
    // share one table. A null definition may be passed and is expected to be refused.
    static std::string DefineError(PTObjectBase* definition)
    {
        try {
            RollbackInput_Define(definition);
        } catch (const RuntimeError& error) {
            return error.what();
        }
        return "";
    }
    // One player whose previous frame held `before` and whose current frame holds `now`.
    static PTObjectBase* Player(const std::vector<uint8_t>& before, const std::vector<uint8_t>& now)
    {
        // The count comes first because setting it sizes the buffers. Two advances are needed: the
        // first makes `before` the last frame, the second makes `now` the last frame and `before`
        // the one it is compared with. Both vectors should have the definition's byte size, since
        // assigning them replaces the buffer's length too.
        RollbackInput_SetPlayerCount(1);
        InputBuffer& synced = RollbackInput_GetSyncedBuffer();
        synced.bytes = before;
        RollbackInput_AdvanceFrame();
        synced.bytes = now;
        RollbackInput_AdvanceFrame();
        return RollbackInput_GetPlayerInput(0, false);
    }
    // Null for a member the object does not have.
    static const RValue* Get(PTObjectBase* object, const char* name)
    {
        // A slot that exists but is unset counts as missing, so callers need only one null check.
        const RValue* value = object->FindValueByName(name);
        return value != nullptr && value->Kind() != VALUE_UNSET ? value : nullptr;
    }
    // The fallback of -999 is a value no case here expects, so a missing member cannot pass for a
    // zero.
    static double RealOf(PTObjectBase* object, const char* name)
    {
        const RValue* value = Get(object, name);
        return value != nullptr ? value->AsReal() : -999;
    }
};

TEST_F(RollbackInputs, TheDefaultLayoutHasTwelveKeysFromBitZero)
{
    RollbackInput_DefineDefault();
    // Twelve one-bit keys round up to two whole bytes.
    EXPECT_EQ(RollbackInput_GetSize(), 2);
    ASSERT_EQ(RollbackInput_Definition().size(), 12u);
    EXPECT_EQ(RollbackInput_Definition()[0].label, "w");
    EXPECT_EQ(RollbackInput_Definition()[11].label, "right");
    g_IOFrame.keyHeld['W'] = 1;
    g_IOFrame.keyHeld[39] = 1;
    const InputBuffer& sample = RollbackInput_Sample();
    // "w" is entry 0 and sets bit 0 of the first byte, 0x01. Key 39 is "right", entry 11, which
    // falls on bit 11 - 8 = 3 of the second byte, 0x08.
    EXPECT_EQ(sample.bytes, (std::vector<uint8_t>{0x01, 0x08}));
    // A definition already there is kept.
    RollbackInput_Define(Struct({{"jump", {32}}}));
    RollbackInput_DefineDefault();
    EXPECT_EQ(RollbackInput_Definition().size(), 1u);
}

TEST_F(RollbackInputs, DefinitionsAreBuiltOrRefusedWhole)
{
    testing::internal::CaptureStdout();
    RollbackInput_Define(Struct({{"jump", {32}}, {"move", {37, 39}}}));
    const std::string log = testing::internal::GetCapturedStdout();
    // An array adds one entry for each constant under the same label: one for "jump" and two for
    // "move" make three entries, and three bits take one byte.
    EXPECT_EQ(RollbackInput_Definition().size(), 3u);
    EXPECT_EQ(RollbackInput_GetSize(), 1);
    // The map's storage order, not the script's, decides the entries' order.
    EXPECT_THAT(log, testing::HasSubstr("size 3 bits.\n"));
    // The match stops before the number because the running size depends on the order in which the
    // members are visited.
    EXPECT_THAT(log, testing::HasSubstr("Pushing 'move' with keycode '39' to input definition, size "));

    std::vector<Member> keys30, keys31;
    // 18 bytes of the wide constants, then one-bit keys up to 30 and 31 bytes.
    const std::vector<Member> wide = {{"rx", {40960}},
                                      {"ry", {40961}},
                                      {"wx", {40962}},
                                      {"wy", {40963}},
                                      {"axes", {32785, 32786, 32787, 32788}},
                                      {"triggers", {32775, 32776}}};
    // Constants 6 to 101 are 96 one-bit keys, or 12 bytes, which with the 18 wide bytes reach the
    // limit of 30 exactly.
    Member keys{"keys", {}, true};
    for (int32_t k = 0; k < 96; ++k) keys.values.push_back(6 + k);
    keys30 = wide;
    keys30.push_back(keys);
    // The 97th key needs just one more bit, but sizes are whole bytes, so the total becomes 31.
    keys.values.push_back(6 + 96);
    keys31 = wide;
    keys31.push_back(keys);
    struct Case {
        const char* name;
        PTObjectBase* definition;
        const char* error; // empty: accepted
        int32_t size;      // the size after it
    };
    // The order of the cases matters: a refused definition must leave the previous one in force,
    // so its expected size is that of the last accepted case. The 31-byte layout still reports 30,
    // and the empty ones still report 1. In the out-of-range case, 1e300, -1e300 and NaN must
    // become three different constants, or the duplicate check would refuse them; infinity and
    // 1e300 both become 2147483647 and are refused.
    const Case cases[] = {
        {"30 bytes", Struct(keys30), "", 30},
        {"31 bytes", Struct(keys31), "needs 31 bytes a player, more than the 30 bytes", 30},
        {"a constant twice", Struct({{"jump", {32}}, {"hop", {32}}}), "contains constant 32 twice", 30},
        {"a new definition", Struct({{"jump", {32}}}), "", 1},
        {"no members", Struct({}), "Empty input definition.", 1},
        {"nothing", nullptr, "Empty input definition.", 1},
        {"an empty array", Struct({{"jump", {32}}, {"none", {}, true}}), "", 1},
        // A script's numbers: held to the int range (the test build traps a conversion past it).
        {"constants past the int range and NaN",
         Struct({{"far", {1e300}}, {"near", {-1e300}}, {"nan", {std::nan("")}}}), "", 1},
        {"infinity and 1e300: the one constant", Struct({{"a", {HUGE_VAL}}, {"b", {1e300}}}),
         "contains constant 2147483647 twice", 1},
    };
    testing::internal::CaptureStdout();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string error = DefineError(c.definition);
        if (c.error[0] == '\0')
            EXPECT_EQ(error, "");
        else
            EXPECT_THAT(error, testing::HasSubstr(c.error));
        EXPECT_EQ(RollbackInput_GetSize(), c.size);
    }
    testing::internal::GetCapturedStdout();

    // A string member is refused even though "jump" beside it is valid, and the layout already in
    // force keeps its size of 1.
    PTObjectBase* text = Struct({{"jump", {32}}});
    text->AddString("say", "hi", 0);
    EXPECT_THAT(DefineError(text), testing::HasSubstr("label say is not a real value or array of reals."));
    EXPECT_EQ(RollbackInput_GetSize(), 1);
}

// What one entry is sent as from the devices and read back as.
TEST_F(RollbackInputs, EachKindOfInputIsSentAndReadBack)
{
    GamepadDevice pad(16, 4);
    struct Case {
        const char* name;
        int32_t constant;
        bool withPad;
        float button, axis; // the pad's button and axis value
        int32_t windowX;
        uint32_t sent;
        double read;
    };
    // The expected numbers fit a scale of 250 steps a unit. An axis is shifted by one first: at
    // rest (0 + 1) * 250 = 250, read back as 250 / 250 - 1 = 0. A trigger is not shifted: 0.5 is
    // sent as 125. Without a pad zero bits are sent, which an axis reads as -1 but a button as 0.
    // Window x 16384 is 2 to the 14th and comes back as 0. Room x may be negative, so its bits are
    // read back with their sign.
    const Case cases[] = {
        {"axis at rest", kAxisLh, true, 0, 0, 0, 250, 0.0},
        {"axis full left", kAxisLh, true, 0, -1, 0, 0, -1.0},
        {"axis without a pad", kAxisLh, false, 0, 0, 0, 0, -1.0},
        {"trigger pressed", kTriggerL, true, 1, 0, 0, 250, 1.0},
        {"trigger halfway", kTriggerL, true, 0.5f, 0, 0, 125, 0.5},
        {"face button", kFace1, true, 1, 0, 0, 1, 1.0},
        {"face button without a pad", kFace1, false, 1, 0, 0, 0, 0.0},
        {"window x", kRollbackMouseWindowX, false, 0, 0, 300, 300, 300.0},
        {"window x 16384", kRollbackMouseWindowX, false, 0, 0, 16384, 0, 0.0},
        {"negative room x", kRollbackMouseRoomX, false, 0, 0, -40, uint32_t(-80), -80.0},
    };
    // Doubling x makes a room coordinate differ from the window coordinate it came from: -40 must
    // arrive as -80.
    RollbackInput_Hooks().windowToRoom = [](int x, int y, int* roomX, int* roomY) {
        *roomX = 2 * x;
        *roomY = y;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::internal::CaptureStdout();
        if (c.withPad) {
            Gamepad_SetCount(1);
            Gamepad_SetSlot(0, &pad);
            pad.SetConnected(true);
            // One button value feeds both indices, since each case defines a single constant and
            // looks only at the input that it names.
            float buttons[16] = {};
            buttons[12] = c.button; // face 1 in the standard layout
            buttons[10] = c.button; // the left trigger
            const float axes[4] = {c.axis, 0, 0, 0};
            pad.Update(buttons, axes);
        } else {
            // Without this, a case that has no pad would still sample the pad left by the case
            // before it.
            Gamepad_ClearSlots();
        }
        g_IOFrame.deviceX[0] = c.windowX;
        // Each case gets a layout of one entry, so its bits start at position 0 of the sample.
        RollbackInput_Clear();
        RollbackInput_Define(Struct({{"in", {double(c.constant)}}}));
        testing::internal::GetCapturedStdout();
        const InputBuffer& sample = RollbackInput_Sample();
        int32_t position = 0;
        EXPECT_EQ(RollbackInput_ReadBits(sample.bytes.data(), &position, c.constant), c.sent);
        // Reading must move the position by exactly the entry's width; otherwise every later entry
        // in a longer layout would be read from the wrong bit.
        EXPECT_EQ(position, RollbackInput_BitWidth(c.constant));
        // The previous frame is all zeros and as long as the sample, so only the current frame
        // carries a value.
        PTObjectBase* player = Player(std::vector<uint8_t>(sample.bytes.size()), sample.bytes);
        EXPECT_DOUBLE_EQ(RealOf(player, "in"), c.read);
        if (c.withPad) pad.SetConnected(false);
    }
}

TEST_F(RollbackInputs, OneBitInputsArePressedAndReleasedAgainstThePreviousFrame)
{
    testing::internal::CaptureStdout();
    RollbackInput_Define(Struct({{"jump", {32}}}));
    testing::internal::GetCapturedStdout();
    struct Case {
        uint8_t before, now;
        double held, pressed, released;
    };
    // Pressed means down now and up before; released is the reverse. 0 then 1 gives held 1 and
    // pressed 1, while 1 then 1 gives held alone.
    const Case cases[] = {{1, 1, 1, 0, 0}, {0, 1, 1, 1, 0}, {1, 0, 0, 0, 1}, {0, 0, 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.before) << " then " << int(c.now));
        PTObjectBase* player = Player({c.before}, {c.now});
        EXPECT_EQ(RealOf(player, "jump"), c.held);
        EXPECT_EQ(RealOf(player, "jump_pressed"), c.pressed);
        EXPECT_EQ(RealOf(player, "jump_released"), c.released);
        // Regular members are reals even for one-bit keys; the mock members tested further down
        // are booleans.
        EXPECT_EQ(Get(player, "jump")->Kind(), VALUE_REAL);
    }
}

TEST_F(RollbackInputs, TheFirstNonZeroValueOfASharedLabelWins)
{
    testing::internal::CaptureStdout();
    RollbackInput_Define(Struct({{"move", {37, 39}}}));
    testing::internal::GetCapturedStdout();
    // 0b10 is the telling case: the first entry reads 0, and the later entry's 1 must not be lost
    // to it. 0b11 still gives 1, so the entries are not added up.
    const struct {
        uint8_t bits;
        double move;
    } cases[] = {{0b00, 0}, {0b01, 1}, {0b10, 1}, {0b11, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.bits));
        EXPECT_EQ(RealOf(Player({0}, {c.bits}), "move"), c.move);
    }
}

TEST_F(RollbackInputs, PlayerNumbersOutsideTheCountAreRefused)
{
    RollbackInput_DefineDefault();
    RollbackInput_SetPlayerCount(2);
    // With a count of 2 the valid numbers are 0 and 1, so these are the nearest numbers on either
    // side and one far beyond.
    for (const int32_t player : {-1, 2, 1000}) {
        SCOPED_TRACE(player);
        try {
            RollbackInput_GetPlayerInput(player, false);
            // Reached only when the call returned instead of throwing.
            ADD_FAILURE() << "not refused";
        } catch (const RuntimeError& error) {
            EXPECT_THAT(error.what(),
                        testing::HasSubstr("Input player_id " + std::to_string(player) + " is out of range."));
        }
    }
    EXPECT_NE(RollbackInput_GetPlayerInput(1, false), nullptr);
}

TEST_F(RollbackInputs, MockMembersAreLiveBooleansAndIntegers)
{
    RollbackInput_DefineDefault();
    testing::internal::CaptureStdout();
    RollbackInput_DefineMock(0, Struct({{"fire", {32}}, {"px", {double(kRollbackMouseWindowX)}}}));
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_THAT(log,
                testing::HasSubstr("Pushing 'px' with keycode '40962' to mock input definition for player_id 0.\n"));
    // The device state is written directly and neither sampled nor advanced, so the values
    // expected below can only come from reading the devices at the time of the call.
    g_IOFrame.keyHeld[32] = 1;
    g_IOFrame.keyPressed[32] = 1;
    g_IOFrame.deviceX[0] = 77;
    RollbackInput_SetPlayerCount(1);
    PTObjectBase* mocked = RollbackInput_GetPlayerInput(0, true);
    ASSERT_NE(Get(mocked, "fire"), nullptr);
    EXPECT_EQ(Get(mocked, "fire")->Kind(), VALUE_BOOL);
    EXPECT_TRUE(Get(mocked, "fire_pressed")->AsReal() != 0);
    EXPECT_FALSE(Get(mocked, "fire_released")->AsReal() != 0);
    ASSERT_NE(Get(mocked, "px"), nullptr);
    EXPECT_EQ(Get(mocked, "px")->AsReal(), 77);          // an integer, stored as the adders store one
    // "space" comes from the default layout: asking for mock members adds them to the regular ones
    // and does not replace them.
    EXPECT_EQ(Get(mocked, "space")->Kind(), VALUE_REAL); // the regular members
    // With the flag false, the same player's struct must not contain the mock member.
    EXPECT_EQ(Get(RollbackInput_GetPlayerInput(0, false), "fire"), nullptr);

    // An empty mock definition is refused just as an empty regular one is.
    EXPECT_THROW(RollbackInput_DefineMock(1, Struct({})), RuntimeError);
}

TEST_F(RollbackInputs, FramesMoveThroughTheLastFrameBuffer)
{
    RollbackInput_DefineDefault();
    RollbackInput_SetPlayerCount(2);
    // Two players at two bytes each make four.
    EXPECT_EQ(InputBuffer_Size(RollbackInput_GetSyncedBuffer()), 4);
    EXPECT_EQ(InputBuffer_Size(RollbackInput_GetLastFrameBuffer()), 4);
    // Players' bytes lie one after another: the first two belong to player 0, whose bit 0 is "w",
    // and the next two to player 1, whose 0x02 is bit 1, "a".
    RollbackInput_GetSyncedBuffer().bytes = {0x01, 0, 0x02, 0};
    RollbackInput_AdvanceFrame();
    EXPECT_EQ(RollbackInput_GetLastFrameBuffer().bytes, (std::vector<uint8_t>{0x01, 0, 0x02, 0}));
    // The same count keeps the bytes; another count zero-fills them.
    RollbackInput_SetPlayerCount(2);
    EXPECT_EQ(RollbackInput_GetLastFrameBuffer().bytes[0], 0x01);
    EXPECT_EQ(RealOf(RollbackInput_GetPlayerInput(0, false), "w"), 1);
    EXPECT_EQ(RealOf(RollbackInput_GetPlayerInput(1, false), "a"), 1);
    RollbackInput_SetPlayerCount(3);
    // Three players at two bytes each make six bytes, all zero, so no player inherits bits that
    // were stored for another count.
    EXPECT_EQ(RollbackInput_GetLastFrameBuffer().bytes, std::vector<uint8_t>(6));
    RollbackInput_Clear();
    EXPECT_EQ(RollbackInput_GetSize(), 0);
    // Clearing drops the player count along with the layout, so both must be set again before any
    // input is read.
    EXPECT_EQ(RollbackInput_GetPlayerCount(), 0);
}

} // namespace
