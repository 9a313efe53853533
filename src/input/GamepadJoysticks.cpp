/*
 * Keeps a list of the attached joysticks in step with the hardware layer and turns the raw state
 * of each into a device record that a gamepad slot points at. Enumeration opens what is new,
 * closes what has gone and moves records between the free stack and the entries. Polling then
 * reads each entry into its record, through a mapping when the record has one and in raw order
 * otherwise. Everything shares one file-wide state, and enumeration does nothing until Start has
 * made the records or once Shutdown has freed them.
 */
#include "input/GamepadJoysticks.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "core/Console.h"
#include "input/GamepadDevice.h"

namespace {

// A device the last enumeration saw; newest first, as each enumeration puts what it finds at the
// head.
struct JoystickEntry {
    int32_t id = -1;
    uint8_t guid[16] = {};
    std::string name;
    GamepadDevice* record = nullptr; // none past the eighth: never read
};

// The records are owned here alone; the free stack and the entries hold bare pointers into them. A
// record is either on the free stack or held by one entry, never both.
struct JoystickState {
    std::unique_ptr<GamepadDevice> records[kGamepadJoystickSlots];
    std::vector<GamepadDevice*> freeRecords; // the top is handed out next
    std::vector<JoystickEntry> entries;
    std::vector<GamepadHardwareDevice> listed;
    // Scratch space for ReadEntry, refilled for each joystick and kept between polls so the
    // vectors can reuse their storage.
    GamepadRawState raw;
    std::vector<float> buttons, axes;
    std::vector<int32_t> hats;
};
JoystickState s_joysticks;

constexpr uint32_t kInputLost = 0x8007001E;

// A device set up: a record when one is free, its GUID (and so its database mapping) and its
// description.
void Attach(JoystickEntry* entry)
{
    // With all eight records taken the entry stays listed and open without one, and Detach still
    // closes its hardware later.
    if (s_joysticks.freeRecords.empty()) return;
    entry->record = s_joysticks.freeRecords.back();
    s_joysticks.freeRecords.pop_back();
    entry->record->SetGuid(entry->guid);
    const GamepadMapping* mapping = entry->record->Mapping();
    // The name from the mapping wins over the one the hardware reports.
    entry->record->SetDescription(mapping != nullptr ? mapping->name.c_str() : entry->name.c_str());
}

// The record goes back on top of the stack, so the next joystick attached takes over the same
// slot.
void Detach(IGamepadHardware* hardware, JoystickEntry* entry)
{
    if (entry->record != nullptr) {
        entry->record->SetConnected(false);
        entry->record->SetDescription("");
        s_joysticks.freeRecords.push_back(entry->record);
        entry->record = nullptr;
    }
    hardware->Close(entry->id);
}

// Reads an element as a button from 0 to 1. An axis is rescaled from -1..1, so -1 gives 0, the
// centre 0.5 and 1 gives 1. Only a raw button is marked as used: an axis that acts as a button
// still shows up among the extra axes.
float ElementButton(const GamepadElement& e, const std::vector<float>& buttons, const std::vector<float>& axes,
                    const std::vector<int32_t>& hats, std::vector<bool>* usedButtons)
{
    const size_t i = size_t(e.index);
    switch (e.kind) {
    case GamepadElementKind::Button:
        if (e.index < 0 || i >= buttons.size()) return 0.0f;
        (*usedButtons)[i] = true;
        return buttons[i];
    case GamepadElementKind::Axis:
        return e.index >= 0 && i < axes.size() ? (axes[i] + 1.0f) * 0.5f : 0.0f;
    case GamepadElementKind::Hat:
        // One shared bit is enough: a hat value of 6 meets mask 4 and gives 1, while a value of 2
        // gives 0.
        return e.index >= 0 && i < hats.size() && (hats[i] & e.hatMask) != 0 ? 1.0f : 0.0f;
    default:
        return 0.0f;
    }
}

// The counterpart for axes. A button or hat can only give 0 to 1 here, so it never reaches the
// negative half, and only a raw axis is marked as used.
float ElementAxis(const GamepadElement& e, const std::vector<float>& buttons, const std::vector<float>& axes,
                  const std::vector<int32_t>& hats, std::vector<bool>* usedAxes)
{
    const size_t i = size_t(e.index);
    switch (e.kind) {
    case GamepadElementKind::Axis:
        if (e.index < 0 || i >= axes.size()) return 0.0f;
        (*usedAxes)[i] = true;
        return axes[i];
    case GamepadElementKind::Button:
        return e.index >= 0 && i < buttons.size() ? buttons[i] : 0.0f;
    case GamepadElementKind::Hat:
        return e.index >= 0 && i < hats.size() && (hats[i] & e.hatMask) != 0 ? 1.0f : 0.0f;
    default:
        return 0.0f;
    }
}

void ReadEntry(IGamepadHardware* hardware, JoystickEntry* entry)
{
    JoystickState& s = s_joysticks;
    // A failed read keeps the entry and its record paired, so a later poll that succeeds marks the
    // record connected again.
    if (!hardware->ReadRaw(entry->id, &s.raw)) {
        if (entry->record != nullptr) entry->record->SetConnected(false);
        g_DebugConsole->Output("Lost device -> %s - %08x\n", entry->name.c_str(), kInputLost);
        return;
    }
    GamepadDevice* record = entry->record;
    if (record == nullptr) return;
    s.buttons.resize(s.raw.buttons.size());
    s.axes.resize(s.raw.axes.size());
    s.hats.resize(s.raw.hats.size());
    for (size_t i = 0; i < s.buttons.size(); ++i) s.buttons[i] = s.raw.buttons[i] != 0 ? 1.0f : 0.0f;
    // The clamp is for the lowest 16-bit value: -32768 / 32767 falls just below -1.
    for (size_t i = 0; i < s.axes.size(); ++i) s.axes[i] = std::clamp(float(s.raw.axes[i]) / 32767.0f, -1.0f, 1.0f);
    for (size_t i = 0; i < s.hats.size(); ++i) s.hats[i] = s.raw.hats[i];
    if (const GamepadMapping* mapping = record->Mapping()) {
        GamepadJoysticks_ApplyMapping(record, *mapping, s.buttons, s.axes, s.hats);
    } else {
        // The update gets bare pointers without lengths, so the record has to be given its sizes
        // first.
        record->ResizeWithHats(int(s.buttons.size()), int(s.axes.size()), int(s.hats.size()));
        record->UpdateWithHats(s.buttons.data(), s.axes.data(), s.hats.data());
    }
    record->SetConnected(true);
}

} // namespace

// Vendor 0x1234 and product 0x5678 start the GUID with bytes 34 12 78 56, and its text form is
// 34127856000000000000504944564944, which is what mapping lines are matched against.
void GamepadJoysticks_ProductGuid(uint16_t vendor, uint16_t product, uint8_t guid[16])
{
    std::memset(guid, 0, 16);
    guid[0] = uint8_t(vendor & 0xFF);
    guid[1] = uint8_t(vendor >> 8);
    guid[2] = uint8_t(product & 0xFF);
    guid[3] = uint8_t(product >> 8);
    std::memcpy(guid + 10, "PIDVID", 6);
}

void GamepadJoysticks_Start(IGamepadHardware* hardware)
{
    JoystickState& s = s_joysticks;
    s.freeRecords.clear();
    // Counting down leaves record 0 on top of the stack, so the first joystick attached lands in
    // slot 4.
    for (int i = kGamepadJoystickSlots - 1; i >= 0; --i) {
        s.records[i] = std::make_unique<GamepadDevice>(128, 40);
        s.freeRecords.push_back(s.records[i].get());
    }
    // The slots are filled once; joysticks coming and going change which entry uses a record, not
    // which slot holds it.
    for (int i = 0; i < kGamepadJoystickSlots; ++i) Gamepad_SetSlot(kGamepadStandardSlots + i, s.records[i].get());
    GamepadJoysticks_Enumerate(hardware);
}

void GamepadJoysticks_Enumerate(IGamepadHardware* hardware)
{
    JoystickState& s = s_joysticks;
    if (hardware == nullptr || s.records[0] == nullptr) return;
    hardware->List(&s.listed);
    // Entries still attached are moved back out of this list one by one, so whatever is left in it
    // at the end has gone.
    std::vector<JoystickEntry> old = std::move(s.entries);
    s.entries.clear();
    // Newest first: the enumeration's last device heads the list.
    for (auto it = s.listed.rbegin(); it != s.listed.rend(); ++it) {
        if (it->controller) continue; // a standard pad's slot serves it
        auto found = std::find_if(old.begin(), old.end(), [&](const JoystickEntry& e) { return e.id == it->id; });
        // A known id keeps its entry and record, and so its slot. Erasing the moved entry keeps it
        // from being closed below.
        if (found != old.end()) {
            s.entries.push_back(std::move(*found));
            old.erase(found);
            continue;
        }
        // A joystick that does not open gets no entry, so the next enumeration tries it again.
        if (!hardware->Open(it->id)) continue;
        JoystickEntry entry;
        entry.id = it->id;
        entry.name = it->name;
        GamepadJoysticks_ProductGuid(it->vendor, it->product, entry.guid);
        // When a first enumeration lists ids 0 and 1, the backward walk meets 1 first: it gets
        // slot 4, and 0 gets slot 5.
        Attach(&entry);
        s.entries.push_back(std::move(entry));
    }
    // This comes after the new joysticks are attached, so records given back here serve a later
    // enumeration.
    for (JoystickEntry& gone : old) Detach(hardware, &gone);
}

void GamepadJoysticks_Poll(IGamepadHardware* hardware, bool focused)
{
    // Without the focus the records keep their values, as when access is refused.
    if (hardware == nullptr || !focused) return;
    for (JoystickEntry& entry : s_joysticks.entries) ReadEntry(hardware, &entry);
}

void GamepadJoysticks_Shutdown(IGamepadHardware* hardware)
{
    JoystickState& s = s_joysticks;
    if (hardware != nullptr)
        for (JoystickEntry& entry : s.entries) hardware->Close(entry.id);
    s.entries.clear();
    s.freeRecords.clear();
    // The entries and the free stack, which point into the records, are emptied before this. A
    // null first record is also what stops Enumerate until the next Start.
    for (std::unique_ptr<GamepadDevice>& record : s.records) record.reset();
}

void GamepadJoysticks_ApplyMapping(GamepadDevice* record, const GamepadMapping& mapping,
                                   const std::vector<float>& buttons, const std::vector<float>& axes,
                                   const std::vector<int32_t>& hats)
{
    constexpr int kStandardButtons = 17;
    constexpr int kStandardAxes = 4;
    std::vector<bool> usedButtons(buttons.size()), usedAxes(axes.size());
    std::vector<float> outButtons(kStandardButtons), outAxes(kStandardAxes);
    // Relies on the enum order: slots kPadA to kPadDpRight are 0 to 15 and serve directly as
    // output indexes. kPadBack comes after the axes in the enum, so it is placed at 16 by hand.
    for (int slot = kPadA; slot <= kPadDpRight; ++slot)
        outButtons[size_t(slot)] = ElementButton(mapping.elements[slot], buttons, axes, hats, &usedButtons);
    outButtons[16] = ElementButton(mapping.elements[kPadBack], buttons, axes, hats, &usedButtons);
    for (int a = 0; a < kStandardAxes; ++a)
        outAxes[size_t(a)] = ElementAxis(mapping.elements[kPadLeftX + a], buttons, axes, hats, &usedAxes);
    // With 12 raw buttons of which the mapping uses 10, the other two follow as buttons 17 and 18,
    // in raw order.
    for (size_t i = 0; i < buttons.size(); ++i)
        if (!usedButtons[i]) outButtons.push_back(buttons[i]);
    for (size_t i = 0; i < axes.size(); ++i)
        if (!usedAxes[i]) outAxes.push_back(axes[i]);
    record->Resize(int(outButtons.size()), int(outAxes.size()));
    record->Update(outButtons.data(), outAxes.data());
}
