/*
 * Finds the attached standard pads, gives each a slot and copies its buttons, triggers and sticks
 * into that slot's GamepadDevice record, while other joysticks are handed to GamepadJoysticks.
 * Gamepad_LoadBackEnd starts the hardware, Gamepad_Start builds the records and the slot table,
 * Gamepad_ScanXInput matches devices to slots and Gamepad_Poll refreshes the values. They share
 * s_pads, which owns the standard records; the slot table merely points at them. Gamepad_MapButton
 * and Gamepad_MapAxis turn script constants into indices of the arrays that the poll fills.
 */
#include "input/Gamepad.h"

#include <memory>

#include "core/Console.h"
#include "gfx/GraphicsDevice.h"
#include "input/GamepadDevice.h"
#include "input/GamepadJoysticks.h"
#include "platform/GamepadHardware.h"
#include "runner/data/GeneralInfo.h"

namespace {

// The game's feature bit that lets the standard pads be found and read.
constexpr uint64_t kFeatureStandardPads = 4;

// A slot is in use while its deviceIds entry is 0 or more, and its record is then connected. The
// record stays in place between pads, so a threshold or dead zone set by a script outlives a
// reconnect.
struct StandardPads {
    bool supported = false;
    bool reported = false;
    bool joysticks = false;
    std::unique_ptr<GamepadDevice> records[kGamepadStandardSlots];
    int32_t deviceIds[kGamepadStandardSlots] = {-1, -1, -1, -1};
    std::vector<GamepadHardwareDevice> listed;
};
StandardPads s_pads;

const char* Description(int subtype)
{
    switch (subtype) {
    case 1:
        return "XInput STANDARD GAMEPAD";
    case 2:
        return "XInput WHEEL";
    case 3:
        return "XInput ARCADE STICK";
    case 4:
        return "XInput FLIGHT STICK";
    case 5:
        return "XInput DANCE PAD";
    case 6:
    case 7:
    case 11:
        return "XInput GUITAR";
    case 8:
        return "XInput DRUM KIT";
    case 19:
        return "XInput ARCADE PAD";
    default:
        return "XInput device";
    }
}

// Besides a started back end, the game itself must allow the pads; the joysticks are polled
// without this test.
bool StandardPadsAllowed()
{
    return s_pads.supported && GamepadHardware_Get() != nullptr &&
           (g_GeneralInfo.featureMask & kFeatureStandardPads) != 0;
}

// The window is active until another program takes the focus (as the window's messages tell);
// a headless run has no window and stays active.
bool Focused()
{
    return g_GraphicsDevice.windowActive;
}

// The record must still be in the slot table here, because SetConnected looks up its index there
// for the lost event.
void LoseStandardPad(IGamepadHardware* hardware, int slot)
{
    GamepadDevice* record = s_pads.records[slot].get();
    record->SetDescription("");
    record->SetConnected(false);
    hardware->Close(s_pads.deviceIds[slot]);
    s_pads.deviceIds[slot] = -1;
}

bool InStandardSlot(int32_t id)
{
    for (int32_t slotId : s_pads.deviceIds)
        if (slotId == id) return true;
    return false;
}

void PollStandardPads(IGamepadHardware* hardware)
{
    for (int slot = 0; slot < kGamepadStandardSlots; ++slot) {
        GamepadDevice* record = s_pads.records[slot].get();
        if (record == nullptr || !record->connected) continue;
        GamepadStandardState state;
        if (!hardware->ReadStandard(s_pads.deviceIds[slot], &state)) {
            LoseStandardPad(hardware, slot);
            continue;
        }
        // The mask's bits become 0 or 1, then entries 10 and 11 are overwritten by the analogue
        // triggers, so those two bits have no effect. A trigger at 128 gives 0.5, which just meets
        // the default button threshold.
        float buttons[16];
        for (int i = 0; i < 16; ++i) buttons[i] = (state.buttons & (1u << i)) != 0 ? 1.0f : 0.0f;
        buttons[10] = float(state.leftTrigger) / 256.0f;
        buttons[11] = float(state.rightTrigger) / 256.0f;
        float axes[4];
        // A stick at -32768 becomes -1 and one at 16384 becomes 0.5.
        for (int i = 0; i < 4; ++i) axes[i] = float(state.sticks[i]) * (1.0f / 32768.0f);
        record->Update(buttons, axes);
        // SetVibration keeps both speeds in [0, 1], so the product fits 16 bits: 0.5 gives 32767.
        hardware->Rumble(s_pads.deviceIds[slot], uint16_t(record->vibrationLeft * 65535.0f),
                         uint16_t(record->vibrationRight * 65535.0f));
    }
}

// An inactive window reads no pad, but its motors must not keep the last speeds the game asked
// for: they are stopped on every poll until the window is active again.
void StopStandardRumble(IGamepadHardware* hardware)
{
    for (int slot = 0; slot < kGamepadStandardSlots; ++slot) {
        const GamepadDevice* record = s_pads.records[slot].get();
        if (record != nullptr && record->connected) hardware->Rumble(s_pads.deviceIds[slot], 0, 0);
    }
}

// The standard layout's buttons for gp_face1 .. gp_padr.
constexpr int32_t kStandardButtonOf[16] = {12, 13, 14, 15, 8, 9, 10, 11, 5, 4, 6, 7, 0, 1, 2, 3};
// Codes 32769 to 32784 are the sixteen buttons and 32785 to 32788 the four axes, so the two ranges
// meet without overlapping.
constexpr int32_t kFirstPadConstant = 32769;
constexpr int32_t kFirstAxisConstant = 32785;
constexpr int32_t kConstantBase = 32768;

// Every record destroyed and the slot table emptied; the devices are closed.
void CloseRecords()
{
    IGamepadHardware* hardware = GamepadHardware_Get();
    for (int slot = 0; slot < kGamepadStandardSlots; ++slot) {
        if (hardware != nullptr && s_pads.deviceIds[slot] >= 0) hardware->Close(s_pads.deviceIds[slot]);
        s_pads.deviceIds[slot] = -1;
        s_pads.records[slot].reset();
    }
    GamepadJoysticks_Shutdown(hardware);
    // The table holds plain pointers to the records just destroyed, so it has to be emptied along
    // with them.
    Gamepad_ClearSlots();
}

} // namespace

void Gamepad_LoadBackEnd()
{
    IGamepadHardware* hardware = GamepadHardware_Get();
    s_pads.supported = hardware != nullptr && hardware->Start();
    s_pads.reported = false;
}

bool Gamepad_IsSupported()
{
    return s_pads.supported;
}

void Gamepad_CheckSupported()
{
    // Reading built-ins come here on each call; the flag keeps the console to one line until the
    // back end is loaded again.
    if (s_pads.supported || s_pads.reported) return;
    s_pads.reported = true;
    g_DebugConsole->Output("!!!!! %s not found. Gamepad support disabled\n", "SDL game controller subsystem");
}

void Gamepad_Start(bool joysticks)
{
    // A repeated start closes the devices of the previous one first, while their ids are still
    // known.
    CloseRecords();
    IGamepadHardware* hardware = GamepadHardware_Get();
    s_pads.joysticks = joysticks;
    Gamepad_SetCount(kGamepadStandardSlots + (joysticks ? kGamepadJoystickSlots : 0));
    for (int slot = 0; slot < kGamepadStandardSlots; ++slot) {
        s_pads.records[slot] = std::make_unique<GamepadDevice>(16, 4);
        s_pads.deviceIds[slot] = -1;
        // Placed in the table before the scan below, since connecting a pad posts an event with
        // the index found there.
        Gamepad_SetSlot(slot, s_pads.records[slot].get());
    }
    if (joysticks) GamepadJoysticks_Start(hardware);
    Gamepad_ScanXInput();
}

void Gamepad_Poll()
{
    IGamepadHardware* hardware = GamepadHardware_Get();
    // No slots means that Gamepad_Start has not run or that the records were closed.
    if (hardware == nullptr || Gamepad_SlotCount() == 0) return;
    hardware->Update();
    const bool focused = Focused();
    if (s_pads.joysticks) GamepadJoysticks_Poll(hardware, focused);
    if (!StandardPadsAllowed()) return;
    // Without the focus Update is not called, so the standard records keep the values of their
    // last poll.
    if (focused)
        PollStandardPads(hardware);
    else
        StopStandardRumble(hardware);
}

void Gamepad_Shutdown()
{
    // Records go before the mappings, as a record may point into the mapping database, and devices
    // are closed before the hardware stops.
    CloseRecords();
    Gamepad_ClearMappings();
    if (IGamepadHardware* hardware = GamepadHardware_Get()) hardware->Stop();
    s_pads.supported = false;
}

void Gamepad_ScanXInput()
{
    IGamepadHardware* hardware = GamepadHardware_Get();
    // Gamepad_Start makes the four records together, so the first one tells whether they exist.
    if (!StandardPadsAllowed() || s_pads.records[0] == nullptr) return;
    hardware->List(&s_pads.listed);
    // Lost pads are dropped before new ones are placed, so a slot freed here can be filled in the
    // same scan. A pad that is still listed keeps its slot.
    for (int slot = 0; slot < kGamepadStandardSlots; ++slot) {
        if (s_pads.deviceIds[slot] < 0) continue;
        bool present = false;
        for (const GamepadHardwareDevice& device : s_pads.listed)
            present = present || (device.controller && device.id == s_pads.deviceIds[slot]);
        if (!present) LoseStandardPad(hardware, slot);
    }
    for (const GamepadHardwareDevice& device : s_pads.listed) {
        if (!device.controller || InStandardSlot(device.id)) continue;
        // The lowest free slot is taken: with 0 and 2 in use, the new pad gets 1.
        int slot = 0;
        while (slot < kGamepadStandardSlots && s_pads.deviceIds[slot] >= 0) ++slot;
        if (slot == kGamepadStandardSlots) break; // a fifth pad gets no slot
        // A pad that fails to open leaves the slot free for the next one in the list.
        if (!hardware->Open(device.id)) continue;
        s_pads.deviceIds[slot] = device.id;
        GamepadDevice* record = s_pads.records[slot].get();
        record->SetConnected(true);
        record->SetDescription(Description(device.subtype));
    }
}

void Gamepad_EnumerateDirectInput()
{
    if (s_pads.joysticks) GamepadJoysticks_Enumerate(GamepadHardware_Get());
}

int32_t Gamepad_MapButton(int slot, int32_t code)
{
    if (code < kConstantBase) return code;
    const bool known = code >= kFirstPadConstant && code < kFirstPadConstant + 16;
    // Constant 32775 is entry 6 of the table and gives 10, the left trigger. An unknown constant
    // becomes button 0 on a standard slot but passes unchanged on a joystick slot, where the known
    // ones become 0 to 15 in order.
    if (slot < kGamepadStandardSlots) return known ? kStandardButtonOf[code - kFirstPadConstant] : 0;
    return known ? code - kFirstPadConstant : code;
}

int32_t Gamepad_MapAxis(int slot, int32_t code)
{
    if (code < kConstantBase) return code;
    const bool known = code >= kFirstAxisConstant && code < kFirstAxisConstant + 4;
    if (slot < kGamepadStandardSlots) {
        if (!known) return 0;
        // The vertical sticks read inverted: the standard layout's y is up, the scripts' down.
        constexpr int32_t kStandardAxisOf[4] = {0, 1 | 0x8000, 2, 3 | 0x8000};
        // Constant 32786 gives axis 1 with the invert bit, so with no dead zone a stick at 0.5
        // reaches the script as -0.5.
        return kStandardAxisOf[code - kFirstAxisConstant];
    }
    return known ? code - kFirstAxisConstant : code;
}
