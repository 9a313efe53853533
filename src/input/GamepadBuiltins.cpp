/*
 * Exposes the gamepad slots to scripts: the built-ins look up the record named by a slot argument,
 * ask it for a value or change a setting, and write the answer to result. Button and axis reads
 * first translate the script's code with Gamepad_MapButton or Gamepad_MapAxis, since one constant
 * has different indices on standard and joystick slots. An index without a record gives a default,
 * not an error. Another group works on the hardware mapping database and takes no slot.
 * RegisterGamepadFunctions ties it together by adding the name table, filling that database and
 * starting the back end.
 */
#include "input/GamepadBuiltins.h"

#include <cmath>
#include <string>

#include "core/ArgumentGetters.h"
#include "core/Console.h"
#include "core/Error.h"
#include "core/FunctionTable.h"
#include "core/OwnedValue.h"
#include "core/RValue.h"
#include "input/Gamepad.h"
#include "input/GamepadDevice.h"
#include "input/GamepadMapping.h"

namespace {

// The slot named by argument 0, or null (the built-in then gives its default).
GamepadDevice* Device(const RValue* args)
{
    // Null comes back for an index outside the table and for an empty slot. A record whose pad is
    // unplugged is still returned, and its values read as zero.
    return Gamepad_Slot(PTGetInt32(args, 0));
}

// The reading built-ins: the missing subsystem is reported once, then the read goes on.
GamepadDevice* ReadingDevice(const RValue* args)
{
    Gamepad_CheckSupported();
    return Device(args);
}

// A threshold or dead zone from 0 to 1; anything else (NaN too) is refused with the message.
bool InUnitRange(float value)
{
    return value >= 0.0f && value <= 1.0f;
}

// Shared body of the three button tests, with the GamepadDevice method chosen at compile time. The
// result is set to 0 first, so the early return for a missing record already has its answer.
template <bool (GamepadDevice::*Test)(int32_t) const>
void ButtonTest(RValue* result, const RValue* args)
{
    RValue_MakeReal(result, 0);
    GamepadDevice* device = ReadingDevice(args);
    if (device == nullptr) return;
    // The slot index is needed again here because it decides which family's button numbering
    // applies.
    const int32_t code = Gamepad_MapButton(PTGetInt32(args, 0), PTGetInt32(args, 1));
    RValue_MakeReal(result, (device->*Test)(code) ? 1 : 0);
}

// Goes through Device, not ReadingDevice, so asking for a count does not print the
// missing-subsystem message. The counts themselves are 0 while the pad is not connected.
template <int (GamepadDevice::*Count)() const>
void CountOf(RValue* result, const RValue* args)
{
    GamepadDevice* device = Device(args);
    RValue_MakeReal(result, device != nullptr ? (device->*Count)() : 0);
}

} // namespace

TWL_BUILTIN(F_GamepadIsSupported)
{
    RValue_MakeReal(result, Gamepad_IsSupported() ? 1 : 0);
}

TWL_BUILTIN(F_GamepadGetDeviceCount)
{
    // This is the size of the slot table, not the number of pads plugged in: 12 or 4 after
    // Gamepad_Start, 0 before it.
    RValue_MakeReal(result, Gamepad_SlotCount());
}

TWL_BUILTIN(F_GamepadIsConnected)
{
    GamepadDevice* device = Device(args);
    RValue_MakeReal(result, device != nullptr && device->connected ? 1 : 0);
}

TWL_BUILTIN(F_GamepadGetDescription)
{
    GamepadDevice* device = Device(args);
    // A standard pad's description is emptied when it is lost, so an unplugged slot gives the same
    // empty text as a missing one.
    RValue_MakeString(result, device != nullptr ? device->description.c_str() : "");
}

TWL_BUILTIN(F_GamepadGetButtonThreshold)
{
    GamepadDevice* device = Device(args);
    RValue_MakeReal(result, device != nullptr ? device->buttonThreshold : 0);
}

TWL_BUILTIN(F_GamepadSetButtonThreshold)
{
    RValue_MakeReal(result, 0);
    GamepadDevice* device = Device(args);
    if (device == nullptr) return;
    const float threshold = PTGetFloat(args, 1);
    // A refused value leaves the old threshold in force. Both ends are accepted; at 0 a released
    // button of value 0 also counts as down, because the test is value >= threshold.
    if (!InUnitRange(threshold)) return PTError("Button threshold is outside the accepted range");
    device->buttonThreshold = threshold;
}

TWL_BUILTIN(F_GamepadGetAxisDeadzone)
{
    GamepadDevice* device = Device(args);
    RValue_MakeReal(result, device != nullptr ? device->axisDeadZone : 0);
}

TWL_BUILTIN(F_GamepadSetAxisDeadzone)
{
    RValue_MakeReal(result, 0);
    GamepadDevice* device = Device(args);
    if (device == nullptr) return;
    const float deadZone = PTGetFloat(args, 1);
    // A dead zone of exactly 1 is allowed, and AxisValue has a branch for it that avoids dividing
    // by zero.
    if (!InUnitRange(deadZone)) return PTError("Axis dead zone is outside the accepted range");
    device->axisDeadZone = deadZone;
}

TWL_BUILTIN(F_GamepadButtonCount)
{
    CountOf<&GamepadDevice::ButtonCount>(result, args);
}

TWL_BUILTIN(F_GamepadButtonCheck)
{
    ButtonTest<&GamepadDevice::ButtonDown>(result, args);
}

TWL_BUILTIN(F_GamepadButtonCheckPressed)
{
    // True for the span of one poll: the next Update moves the high value into the previous ones,
    // and the button then reads as held.
    ButtonTest<&GamepadDevice::ButtonPressed>(result, args);
}

TWL_BUILTIN(F_GamepadButtonCheckReleased)
{
    // Losing the pad clears the current and previous values together, so a button held at that
    // moment gives no release.
    ButtonTest<&GamepadDevice::ButtonReleased>(result, args);
}

TWL_BUILTIN(F_GamepadButtonValue)
{
    RValue_MakeReal(result, 0);
    GamepadDevice* device = ReadingDevice(args);
    if (device == nullptr) return;
    // The value is returned without the threshold, so a half-pulled trigger gives 0.5.
    RValue_MakeReal(result, device->ButtonValue(Gamepad_MapButton(PTGetInt32(args, 0), PTGetInt32(args, 1))));
}

TWL_BUILTIN(F_GamepadAxisCount)
{
    CountOf<&GamepadDevice::AxisCount>(result, args);
}

TWL_BUILTIN(F_GamepadAxisValue)
{
    RValue_MakeReal(result, 0);
    GamepadDevice* device = ReadingDevice(args);
    if (device == nullptr) return;
    // The dead zone and the inversion are applied inside AxisValue, after the constant has been
    // turned into an index and its flag bits.
    RValue_MakeReal(result, device->AxisValue(Gamepad_MapAxis(PTGetInt32(args, 0), PTGetInt32(args, 1))));
}

TWL_BUILTIN(F_GamepadHatValue)
{
    RValue_MakeReal(result, 0);
    GamepadDevice* device = ReadingDevice(args);
    if (device == nullptr) return;
    // The hat index goes in unmapped, as there are no script constants for hats here. Records of
    // the standard slots are built without hats and give 0.
    RValue_MakeReal(result, device->HatValue(PTGetInt32(args, 1)));
}

TWL_BUILTIN(F_GamepadHatCount)
{
    CountOf<&GamepadDevice::HatCount>(result, args);
}

TWL_BUILTIN(F_GamepadRemoveMapping)
{
    RValue_MakeUndefined(result);
    if (GamepadDevice* device = Device(args)) device->RemoveMapping();
}

TWL_BUILTIN(F_GamepadTestMapping)
{
    RValue_MakeUndefined(result);
    // Changes this record alone and leaves the database as it is. Text that does not parse leaves
    // the record with no mapping, even if it had one.
    if (GamepadDevice* device = Device(args)) device->TestMapping(PTGetString(args, 1));
}

TWL_BUILTIN(F_GamepadGetMapping)
{
    GamepadDevice* device = Device(args);
    // A missing record and a record without a mapping are told apart by text alone, so scripts
    // have to compare the returned string.
    if (device == nullptr) return RValue_MakeString(result, "device index out of range");
    const GamepadMapping* mapping = device->Mapping();
    RValue_MakeString(result, mapping != nullptr ? mapping->ToString().c_str() : "no mapping");
}

TWL_BUILTIN(F_GamepadGetGuid)
{
    GamepadDevice* device = Device(args);
    if (device == nullptr) return RValue_MakeString(result, "device index out of range");
    // The GUID exists once SetGuid has run on the record. The standard pads' code does not call
    // it, so those slots answer "none".
    const std::string* guid = device->Guid();
    RValue_MakeString(result, guid != nullptr ? guid->c_str() : "none");
}

TWL_BUILTIN(F_GamepadSetVibration)
{
    RValue_MakeReal(result, 0);
    // This just stores the clamped speeds; a standard pad's motors receive them at the next poll
    // made with the focus.
    if (GamepadDevice* device = ReadingDevice(args)) device->SetVibration(PTGetFloat(args, 1), PTGetFloat(args, 2));
}

TWL_BUILTIN(F_GamepadAddHardwareMappingFromString)
{
    RValue_MakeUndefined(result);
    const char* text = PTGetString(args, 0);
    // The parsed mapping is handed over to the database by the move, and a null result means that
    // nothing is added.
    if (std::unique_ptr<GamepadMapping> mapping = Gamepad_ParseMapping(text))
        Gamepad_AddMapping(std::move(mapping));
    else
        g_DebugConsole->Output("Unable to parse mapping string - %s\n", text);
}

TWL_BUILTIN(F_GamepadAddHardwareMappingFromFile)
{
    RValue_MakeReal(result, Gamepad_LoadMappingFile(PTGetString(args, 0)));
}

TWL_BUILTIN(F_GamepadGetHardwareMappings)
{
    std::string text;
    // One line per mapping, each ended by a newline; an empty database gives an empty text.
    for (const std::unique_ptr<GamepadMapping>& mapping : Gamepad_Mappings()) text += mapping->ToString() + "\n";
    RValue_MakeString(result, text.c_str());
}

// No light bar on these pads: the colour is read and nothing else happens.
TWL_BUILTIN(F_GamepadSetColour)
{
    RValue_MakeReal(result, 0);
    if (ReadingDevice(args) != nullptr) PTGetInt32(args, 1);
}

TWL_BUILTIN(F_GamepadSetOption)
{
    RValue_MakeBool(result, false);
    const int32_t index = PTGetInt32(args, 0);
    GamepadDevice* device = ReadingDevice(args);
    if (device == nullptr) return;
    // A name that is not a string becomes null, which FindOption and SetOption treat as unknown,
    // so it ends in the message below with an empty name.
    const char* name = args[1].Kind() == VALUE_STRING ? args[1].AsString() : nullptr;
    if (device->SetOption(name, &args[2])) return RValue_MakeBool(result, true);
    g_DebugConsole->Output("Failed to set option '%s' for gamepad %d.\n", name != nullptr ? name : "", index);
}

TWL_BUILTIN(F_GamepadGetOption)
{
    RValue_MakeUndefined(result);
    const int32_t index = PTGetInt32(args, 0);
    GamepadDevice* device = ReadingDevice(args);
    if (device == nullptr) return;
    const char* name = args[1].Kind() == VALUE_STRING ? args[1].AsString() : nullptr;
    // An option that exists but was reset when its pad was lost gives undefined without a message;
    // the message is for unknown names.
    if (GamepadOption* option = device->FindOption(name)) return OwnedValue(option->value.get()).MoveTo(result);
    g_DebugConsole->Output("Could not get option '%s' for gamepad %d.\n", name != nullptr ? name : "", index);
}

namespace {

// The number after each function is how many arguments its code reads, for example 3 for
// gamepad_set_vibration with args 0 to 2. Keep it in step with the highest index used. Both
// spellings of the colour built-in share one function.
const BuiltinFunctionRow kGamepadFunctions[] = {
    {"gamepad_is_supported", F_GamepadIsSupported, 0, 0},
    {"gamepad_get_device_count", F_GamepadGetDeviceCount, 0, 0},
    {"gamepad_is_connected", F_GamepadIsConnected, 1, 0},
    {"gamepad_get_description", F_GamepadGetDescription, 1, 0},
    {"gamepad_get_button_threshold", F_GamepadGetButtonThreshold, 1, 0},
    {"gamepad_set_button_threshold", F_GamepadSetButtonThreshold, 2, 0},
    {"gamepad_get_axis_deadzone", F_GamepadGetAxisDeadzone, 1, 0},
    {"gamepad_set_axis_deadzone", F_GamepadSetAxisDeadzone, 2, 0},
    {"gamepad_button_count", F_GamepadButtonCount, 1, 0},
    {"gamepad_button_check", F_GamepadButtonCheck, 2, 0},
    {"gamepad_button_check_pressed", F_GamepadButtonCheckPressed, 2, 0},
    {"gamepad_button_check_released", F_GamepadButtonCheckReleased, 2, 0},
    {"gamepad_button_value", F_GamepadButtonValue, 2, 0},
    {"gamepad_axis_count", F_GamepadAxisCount, 1, 0},
    {"gamepad_axis_value", F_GamepadAxisValue, 2, 0},
    {"gamepad_hat_value", F_GamepadHatValue, 2, 0},
    {"gamepad_hat_count", F_GamepadHatCount, 1, 0},
    {"gamepad_remove_mapping", F_GamepadRemoveMapping, 1, 0},
    {"gamepad_test_mapping", F_GamepadTestMapping, 2, 0},
    {"gamepad_get_mapping", F_GamepadGetMapping, 1, 0},
    {"gamepad_get_guid", F_GamepadGetGuid, 1, 0},
    {"gamepad_set_vibration", F_GamepadSetVibration, 3, 0},
    {"gamepad_add_hardware_mapping_from_string", F_GamepadAddHardwareMappingFromString, 1, 0},
    {"gamepad_add_hardware_mapping_from_file", F_GamepadAddHardwareMappingFromFile, 1, 0},
    {"gamepad_get_hardware_mappings", F_GamepadGetHardwareMappings, 0, 0},
    {"gamepad_set_color", F_GamepadSetColour, 2, 0},
    {"gamepad_set_colour", F_GamepadSetColour, 2, 0},
    {"gamepad_set_option", F_GamepadSetOption, 3, 0},
    {"gamepad_get_option", F_GamepadGetOption, 2, 0},
};

} // namespace

// The back end starts here but the slots appear in Gamepad_Start, so until that runs
// gamepad_is_supported may be true while the device count is 0.
void RegisterGamepadFunctions()
{
    Function_AddTable(kGamepadFunctions);
    Gamepad_FillMappingDatabase();
    Gamepad_LoadBackEnd();
}
