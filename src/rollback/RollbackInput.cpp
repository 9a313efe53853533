/*
 * Turns a script's input definition into a packed bit layout, samples the local devices into it,
 * and unpacks each player's bytes into a struct for scripts. The definition comes first and fixes
 * the byte size, then RollbackInput_SetPlayerCount sizes the buffers. In each frame the synced
 * buffer is filled with all players' bytes, RollbackInput_AdvanceFrame splits it into current and
 * previous input, and RollbackInput_GetPlayerInput compares the two for presses and releases.
 * Writing and reading walk the same entries in the same order with the same widths, so nothing in
 * the bytes names an input. All of it shares one static record.
 */
#include "rollback/RollbackInput.h"

#include <map>
#include <set>
#include <unordered_map>

#include "core/Array.h"
#include "core/Console.h"
#include "core/Convert.h"
#include "core/Error.h"
#include "core/ObjectBase.h"
#include "core/ObjectTable.h"
#include "core/RValue.h"
#include "core/VariableMap.h"
#include "core/VariableNames.h"
#include "input/Gamepad.h"
#include "input/GamepadDevice.h"
#include "input/InputState.h"

namespace {

// The triggers lie among the buttons and the axes end the range, so code that tests the whole pad
// range has to pick out triggers and axes before it treats a constant as a button.
constexpr int32_t kFirstPadButton = 32769;
constexpr int32_t kTriggerLeft = 32775, kTriggerRight = 32776;
constexpr int32_t kFirstPadAxis = 32785, kLastPadAxis = 32788;

// The order of definition is the bit order. The sample holds one player's inputSize bytes; synced
// and lastFrame hold every player's, one after the other; current and previous hold one buffer for
// each player.
struct InputRecord {
    std::vector<InputDefinitionEntry> definition;
    std::map<int32_t, std::vector<InputDefinitionEntry>> mocks;
    int32_t inputSize = 0;
    int32_t playerCount = 0;
    InputBuffer sample;
    InputBuffer synced;
    InputBuffer lastFrame;
    std::vector<InputBuffer> current;
    std::vector<InputBuffer> previous;
};

InputRecord& Record()
{
    static InputRecord record;
    return record;
}

bool IsTrigger(int32_t c)
{
    return c == kTriggerLeft || c == kTriggerRight;
}
bool IsPadAxis(int32_t c)
{
    return c >= kFirstPadAxis && c <= kLastPadAxis;
}
bool IsPosition(int32_t c)
{
    return c >= kRollbackMouseRoomX && c <= kRollbackMouseWindowY;
}

// Pad input comes from slot 0 alone; null when there are no slots, which callers must check.
GamepadDevice* PadZero()
{
    return Gamepad_SlotCount() > 0 ? Gamepad_Slot(0) : nullptr;
}

void WindowMouse(int* x, int* y)
{
    IO_GetDevicePosition(0, x, y);
}

// Without a hook the window position passes through unchanged as the room position.
void WindowToRoom(int x, int y, int* roomX, int* roomY)
{
    if (RollbackInput_Hooks().windowToRoom) {
        RollbackInput_Hooks().windowToRoom(x, y, roomX, roomY);
    } else {
        *roomX = x;
        *roomY = y;
    }
}

// The encoded value of one entry from the devices, as the bit table gives it.
uint32_t SampleValue(int32_t c)
{
    if (c >= 1 && c <= 5) return IO_MouseButtonDown(c, 0) ? 1 : 0;
    if (c >= kFirstPadButton && c <= kLastPadAxis) {
        GamepadDevice* pad = PadZero();
        if (pad == nullptr) return 0;
        // A trigger from 0 to 1 becomes 0 to 250, which fits 8 bits: half pressed gives 125.
        if (IsTrigger(c)) return uint32_t(int32_t(pad->ButtonValue(Gamepad_MapButton(0, c)) * 250.0f));
        // An axis from -1 to 1 is moved to 0 to 500, which fits 9 bits: at rest it gives 250, and
        // fully positive 500.
        if (IsPadAxis(c)) return uint32_t(int32_t((pad->AxisValue(Gamepad_MapAxis(0, c)) + 1.0f) * 500.0f * 0.5f));
        return pad->ButtonDown(Gamepad_MapButton(0, c)) ? 1 : 0;
    }
    int x = 0, y = 0, roomX = 0, roomY = 0;
    switch (c) {
    case kRollbackMouseRoomX:
        WindowMouse(&x, &y);
        WindowToRoom(x, 0, &roomX, &roomY);
        // A negative room position keeps its bit pattern here; the reader casts the 32 bits back
        // to a signed number.
        return uint32_t(roomX);
    case kRollbackMouseRoomY:
        WindowMouse(&x, &y);
        WindowToRoom(0, y, &roomX, &roomY);
        return uint32_t(roomY);
    case kRollbackMouseWindowX:
        WindowMouse(&x, &y);
        return uint32_t(x);
    case kRollbackMouseWindowY:
        WindowMouse(&x, &y);
        return uint32_t(y);
    case kRollbackWheelUp:
        return IO_MouseWheelUp(0) ? 1 : 0;
    case kRollbackWheelDown:
        return IO_MouseWheelDown(0) ? 1 : 0;
    default:
        return IO_KeyDown(c) ? 1 : 0;
    }
}

// The members of a struct as the map stores them: the slot array by id, then the map's entries
// in table order.
template <class F>
void ForEachMember(PTObjectBase* object, F&& visit)
{
    // Visiting order decides where each input lands in the packed bytes, so changing it changes
    // the layout. Unset members are skipped in both stores.
    for (int32_t i = 0; i < object->m_slotCount && object->m_slots; ++i)
        if (object->m_slots[i].Kind() != VALUE_UNSET) visit(i, &object->m_slots[i]);
    VariableMap_ForEach(object->m_variables, [&](int32_t id, const RValue* value) {
        if (value->Kind() != VALUE_UNSET) visit(id, value);
    });
}

bool HasMembers(PTObjectBase* object)
{
    bool any = false;
    // A null object counts as having no members, so the define functions refuse it in the same way
    // as an empty struct.
    if (object != nullptr) ForEachMember(object, [&](int32_t, const RValue*) { any = true; });
    return any;
}

// One label's value, written only when the label has no value yet or its value is 0: the first
// non-zero value of a shared label wins.
class MemberOnceWriter {
public:
    // With "jump" on two inputs, the first up and the second down, 0 is written and then replaced
    // by 1; a third value could no longer change it. The "_pressed" and "_released" names are
    // tracked separately, so each follows the same rule by itself.
    explicit MemberOnceWriter(PTObjectBase* object) : m_object(object) {}
    void Set(const std::string& name, float value)
    {
        const auto found = m_written.find(name);
        if (found != m_written.end() && found->second != 0.0f) return;
        m_object->AddReal(name.c_str(), double(value), 0);
        m_written[name] = value;
    }

private:
    PTObjectBase* m_object;
    std::unordered_map<std::string, float> m_written;
};

void AddButtonMembers(PTObjectBase* object, const std::string& label, bool down, bool pressed, bool released)
{
    object->AddBool(label.c_str(), down, 0);
    object->AddBool((label + "_pressed").c_str(), pressed, 0);
    object->AddBool((label + "_released").c_str(), released, 0);
}

// Mock values are read straight from the devices at the time of the call, not from the synced
// bytes, so they take no part in the packed layout and keep the full precision of triggers and
// axes.
void AddMockMembers(PTObjectBase* object, const std::vector<InputDefinitionEntry>& mock)
{
    for (const InputDefinitionEntry& entry : mock) {
        const int32_t c = entry.constant;
        GamepadDevice* pad = PadZero();
        if (c >= 1 && c <= 5) {
            AddButtonMembers(object, entry.label, IO_MouseButtonDown(c, 0), IO_MouseButtonPressed(c, 0),
                             IO_MouseButtonReleased(c, 0));
        } else if (c >= kFirstPadButton && c <= kLastPadAxis) {
            // Without a pad the entry's members are not added at all, unlike synced entries, which
            // read as 0 bits.
            if (pad == nullptr) continue;
            if (IsTrigger(c)) {
                object->AddReal(entry.label.c_str(), pad->ButtonValue(Gamepad_MapButton(0, c)), 0);
            } else if (IsPadAxis(c)) {
                object->AddReal(entry.label.c_str(), pad->AxisValue(Gamepad_MapAxis(0, c)), 0);
            } else {
                const int32_t button = Gamepad_MapButton(0, c);
                AddButtonMembers(object, entry.label, pad->ButtonDown(button), pad->ButtonPressed(button),
                                 pad->ButtonReleased(button));
            }
        } else if (IsPosition(c)) {
            int x = 0, y = 0, roomX = 0, roomY = 0;
            WindowMouse(&x, &y);
            WindowToRoom(x, y, &roomX, &roomY);
            // Indexed by the distance from the first position constant, so this order has to match
            // the order of the four constants.
            const int32_t values[4] = {roomX, roomY, x, y};
            object->AddInt(entry.label.c_str(), values[c - kRollbackMouseRoomX], 0);
        } else {
            AddButtonMembers(object, entry.label, IO_KeyDown(c), IO_KeyPressed(c), IO_KeyReleased(c));
        }
    }
}

} // namespace

// A buffer already of the right size keeps its contents; any other size gives new zeroed bytes and
// drops the old ones. A negative size counts as 0.
void InputBuffer_Resize(InputBuffer& buffer, int32_t size)
{
    if (size < 0) size = 0;
    if (InputBuffer_Size(buffer) == size) return;
    std::vector<uint8_t>(size_t(size), 0).swap(buffer.bytes);
}

RollbackInputHooks& RollbackInput_Hooks()
{
    static RollbackInputHooks hooks;
    return hooks;
}

// The one table of widths for sizing, writing and reading. 8 bits hold a trigger's 250 steps, 9
// bits an axis's 500, and 14 bits a window position up to 16383; keys and buttons take one bit.
int32_t RollbackInput_BitWidth(int32_t c)
{
    if (IsTrigger(c)) return 8;
    if (IsPadAxis(c)) return 9;
    if (c == kRollbackMouseRoomX || c == kRollbackMouseRoomY) return 32;
    if (c == kRollbackMouseWindowX || c == kRollbackMouseWindowY) return 14;
    return 1;
}

void RollbackInput_Define(PTObjectBase* definition)
{
    if (!HasMembers(definition)) {
        PTError("Empty input definition.");
        return;
    }
    // Built aside, so that a refused definition leaves the previous one whole.
    std::vector<InputDefinitionEntry> entries;
    std::set<int32_t> seen;
    int32_t bits = 0;
    // Adds one constant and its width to the running total. The set spans all labels, so a
    // constant may not come back under another label either.
    auto push = [&](const char* label, const RValue& value) {
        // A script's number: held to the int range, where a constant past it names no input.
        const int32_t constant = Convert_ClampToInt32(value.AsReal());
        if (!seen.insert(constant).second)
            PTError("Input definition contains constant %d twice which is not allowed.", constant);
        bits += RollbackInput_BitWidth(constant);
        g_DebugConsole->Output("Pushing '%s' with keycode '%d' to input definition, size %d bits.\n", label, constant,
                               bits);
        entries.push_back({label, constant});
    };
    ForEachMember(definition, [&](int32_t id, const RValue* value) {
        const char* label = Code_Variable_GetName(definition, id);
        if (value->Kind() == VALUE_REAL) {
            push(label, *value);
        } else if (value->Kind() == VALUE_ARRAY) {
            // An array puts several inputs under one label, each with its own bits; a null array
            // adds none.
            RefDynamicArrayOfRValue* array = value->AsArray();
            const int32_t length = array != nullptr ? Array_Length(array) : 0;
            for (int32_t i = 0; i < length; ++i) {
                const RValue& element = *Array_Element(array, i);
                if (element.Kind() == VALUE_REAL)
                    push(label, element);
                else
                    PTError("Input definition with label %s is not a real value or array of reals.", label);
            }
        } else {
            PTError("Input definition with label %s is not a real value or array of reals.", label);
        }
    });
    // Rounded up to whole bytes: 12 keys need 12 bits, and (12 + 7) / 8 gives 2 bytes.
    const int32_t size = (bits + 7) / 8;
    if (size > kRollbackMaxInputBytes) {
        PTError("Input definition needs %d bytes a player, more than the %d bytes a frame carries.", size,
                kRollbackMaxInputBytes);
        return;
    }
    // The buffers keep their old sizes here, so RollbackInput_SetPlayerCount has to run after a
    // new definition for them to fit it.
    Record().definition = std::move(entries);
    Record().inputSize = size;
}

void RollbackInput_DefineMock(int32_t player, PTObjectBase* definition)
{
    if (!HasMembers(definition)) {
        PTError("Empty mock input definition for player_id %d.", player);
        return;
    }
    // Neither repeated constants nor the total size are checked, as mock entries are never packed
    // into the frame's bytes. A second definition for the same player replaces the first.
    std::vector<InputDefinitionEntry> entries;
    ForEachMember(definition, [&](int32_t id, const RValue* value) {
        const char* label = Code_Variable_GetName(definition, id);
        if (value->Kind() != VALUE_REAL) PTError("Mock definition contains non-real value.");
        const int32_t constant = Convert_ClampToInt32(RValue_ToReal(value));
        g_DebugConsole->Output("Pushing '%s' with keycode '%d' to mock input definition for player_id %d.\n", label,
                               constant, player);
        entries.push_back({label, constant});
    });
    Record().mocks[player] = std::move(entries);
}

void RollbackInput_DefineDefault()
{
    InputRecord& record = Record();
    // A definition already made by the script is kept.
    if (!record.definition.empty()) return;
    static const InputDefinitionEntry kDefault[] = {{"w", 87},  {"a", 65},    {"s", 83},    {"d", 68},
                                                    {"z", 90},  {"x", 88},    {"c", 67},    {"space", 32},
                                                    {"up", 38}, {"left", 37}, {"down", 40}, {"right", 39}};
    record.definition.assign(std::begin(kDefault), std::end(kDefault));
    // Set by hand for the table above: 12 keys at one bit each fill 2 bytes. It has to grow with
    // the table once that passes 16 bits.
    record.inputSize = 2;
}

int32_t RollbackInput_GetSize()
{
    return Record().inputSize;
}

int32_t RollbackInput_GetPlayerCount()
{
    return Record().playerCount;
}

const std::vector<InputDefinitionEntry>& RollbackInput_Definition()
{
    return Record().definition;
}

// Uses the current inputSize, so the definition comes first. With 2 bytes of input and 4 players,
// each player's buffers get 2 bytes and the two shared ones 8.
void RollbackInput_SetPlayerCount(int32_t count)
{
    InputRecord& record = Record();
    if (count < 0) count = 0;
    record.playerCount = count;
    InputBuffer_Resize(record.sample, record.inputSize);
    record.current.resize(size_t(count));
    record.previous.resize(size_t(count));
    for (int32_t p = 0; p < count; ++p) {
        InputBuffer_Resize(record.current[size_t(p)], record.inputSize);
        InputBuffer_Resize(record.previous[size_t(p)], record.inputSize);
    }
    InputBuffer_Resize(record.lastFrame, record.inputSize * count);
    InputBuffer_Resize(record.synced, record.inputSize * count);
}

// Writes the value's highest bit first but fills each byte from its lowest bit. Value 6 (binary
// 110) with width 3 at position 0 sets bits 0 and 1, so the byte becomes 3. Bits of the value
// above the width are dropped, and position moves on by the width.
void RollbackInput_WriteBits(uint8_t* bytes, int32_t* position, int32_t width, uint32_t value)
{
    for (int32_t b = width - 1; b >= 0; --b, ++*position)
        if ((value >> b) & 1u) bytes[*position / 8] |= uint8_t(1u << (*position % 8));
}

// The reverse of RollbackInput_WriteBits: a byte of 3 read with width 3 builds 1, 3, then 6. The
// caller makes sure that the bits lie inside the buffer.
uint32_t RollbackInput_ReadBits(const uint8_t* bytes, int32_t* position, int32_t constant)
{
    uint32_t value = 0;
    for (int32_t b = RollbackInput_BitWidth(constant); b > 0; --b, ++*position)
        value = value * 2 + ((bytes[*position / 8] >> (*position % 8)) & 1u);
    return value;
}

InputBuffer& RollbackInput_Sample()
{
    InputRecord& record = Record();
    InputBuffer_Resize(record.sample, record.inputSize);
    // RollbackInput_WriteBits only sets bits, so without this a key released since the last sample
    // would still read as held.
    std::fill(record.sample.bytes.begin(), record.sample.bytes.end(), 0);
    int32_t position = 0;
    for (const InputDefinitionEntry& entry : record.definition)
        RollbackInput_WriteBits(InputBuffer_Data(record.sample), &position, RollbackInput_BitWidth(entry.constant),
                                SampleValue(entry.constant));
    return record.sample;
}

// Expects inputSize bytes for each player in player order, written before
// RollbackInput_AdvanceFrame splits them.
InputBuffer& RollbackInput_GetSyncedBuffer()
{
    return Record().synced;
}

// The next advance takes every player's previous input from here, so changing these bytes changes
// which presses and releases that frame reports.
InputBuffer& RollbackInput_GetLastFrameBuffer()
{
    return Record().lastFrame;
}

void RollbackInput_AdvanceFrame()
{
    InputRecord& record = Record();
    const size_t size = size_t(record.inputSize);
    // Buffers sized for another count or size (a definition after the count was set) move nothing.
    if (record.synced.bytes.size() != size * record.current.size() ||
        record.lastFrame.bytes.size() != record.synced.bytes.size())
        return;
    // Player p's bytes start at p * size: with 2 bytes each, player 1 has bytes 2 and 3. Previous
    // is taken from lastFrame and not from current, so the result rests on the two shared buffers
    // alone.
    for (size_t p = 0; p < record.current.size(); ++p) {
        if (record.current[p].bytes.size() != size || record.previous[p].bytes.size() != size) continue;
        std::copy_n(record.lastFrame.bytes.begin() + ptrdiff_t(p * size), size, record.previous[p].bytes.begin());
        std::copy_n(record.synced.bytes.begin() + ptrdiff_t(p * size), size, record.current[p].bytes.begin());
    }
    // Comes after the loop: done earlier, previous would equal current and no press or release
    // would be seen.
    record.lastFrame.bytes = record.synced.bytes;
}

PTObjectBase* RollbackInput_GetPlayerInput(int32_t player, bool includeMock)
{
    InputRecord& record = Record();
    PTObjectBase* result = AllocObject(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    PTObjectBase_MakePlainObject(result);
    if (player < 0 || player >= record.playerCount || size_t(player) >= record.current.size()) {
        PTError("Input player_id %d is out of range.", player);
        return result;
    }
    const InputBuffer& now = record.current[size_t(player)];
    const InputBuffer& before = record.previous[size_t(player)];
    MemberOnceWriter writer(result);
    int32_t position = 0;
    for (const InputDefinitionEntry& entry : record.definition) {
        const int32_t c = entry.constant;
        // Stops when the definition asks for more bits than the buffer holds, as after a longer
        // definition whose buffers are not resized yet; the remaining labels get no members.
        if (position + RollbackInput_BitWidth(c) > InputBuffer_Size(now) * 8) break;
        const int32_t at = position;
        const uint32_t value = RollbackInput_ReadBits(now.bytes.data(), &position, c);
        if (IsPosition(c)) {
            // Room positions are signed and may be negative; window positions are read as
            // unsigned.
            writer.Set(entry.label, c <= kRollbackMouseRoomY ? float(int32_t(value)) : float(value));
        } else if (IsTrigger(c)) {
            writer.Set(entry.label, float(value) / 250.0f);
        } else if (IsPadAxis(c)) {
            // Undoes the sampling scale: 250 gives 0, 500 gives 1 and 0 gives -1.
            writer.Set(entry.label, float(value) / 500.0f * 2.0f - 1.0f);
        } else {
            int32_t beforeAt = at;
            // The same bit is read from the frame before, through a copy of the position so that
            // the main walk is not moved. If the two buffers differ in size the input counts as
            // not held before.
            const uint32_t was = InputBuffer_Size(before) == InputBuffer_Size(now)
                                     ? RollbackInput_ReadBits(before.bytes.data(), &beforeAt, c)
                                     : 0;
            writer.Set(entry.label, float(value));
            // Held now and not before is a press; a key held through both frames gives 0 for both
            // members.
            writer.Set(entry.label + "_pressed", value && !was ? 1.0f : 0.0f);
            writer.Set(entry.label + "_released", !value && was ? 1.0f : 0.0f);
        }
    }
    if (includeMock) {
        const auto mock = record.mocks.find(player);
        if (mock != record.mocks.end()) AddMockMembers(result, mock->second);
    }
    return result;
}

// With no players every player number is out of range, and with no definition
// RollbackInput_DefineDefault takes effect again, until a new definition and player count are set.
void RollbackInput_Clear()
{
    InputRecord& record = Record();
    record.definition.clear();
    record.mocks.clear();
    record.current.clear();
    record.previous.clear();
    record.inputSize = 0;
    record.playerCount = 0;
}
