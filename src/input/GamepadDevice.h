#pragma once
// One gamepad record: the values of its latest and previous polls, the reads that turn them into
// script results (dead zone, threshold, pressed and released), its mapping, GUID and settings.
// Records live in the slot table; connecting and losing one posts the system event.
//
// Input codes: below 0 nothing; bit 0x8000 inverts an axis; bit 0x1000 makes an axis read take a
// button, and a button read take half of an axis (bit 0x2000 the negative half).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/OwnedValue.h"
#include "input/GamepadMapping.h"

constexpr int32_t kGamepadCodeInvert = 0x8000;
constexpr int32_t kGamepadCodeOther = 0x1000;
constexpr int32_t kGamepadCodeNegative = 0x2000;
constexpr int32_t kGamepadCodeHalfMarks = 0x4000;

// Hat masks.
constexpr int32_t kHatUp = 1, kHatRight = 2, kHatDown = 4, kHatLeft = 8;

struct GamepadOption {
    std::string name;
    OwnedValue value;
    bool set = false;
};

class GamepadDevice {
public:
    GamepadDevice(int buttons, int axes);

    bool connected = false;
    float buttonThreshold = 0.5f;
    float axisDeadZone = 0.0f;
    float vibrationLeft = 0.0f;
    float vibrationRight = 0.0f;
    std::string description; // at most 511 bytes
    std::vector<GamepadOption> options;

    int ButtonCount() const { return connected ? m_buttonCount : 0; }
    int AxisCount() const { return connected ? m_axisCount : 0; }
    int HatCount() const { return connected ? m_hatCount : 0; }
    float AxisValue(int32_t code) const;
    bool ButtonDown(int32_t code) const;
    bool ButtonPressed(int32_t code) const;
    bool ButtonReleased(int32_t code) const;
    float ButtonValue(int32_t code) const;
    int32_t HatValue(int hat) const;
    const std::string* Guid() const { return m_guid.empty() ? nullptr : &m_guid; }
    const GamepadMapping* Mapping() const { return m_mapping; }
    GamepadOption* FindOption(const char* name);

    // The previous values become the current ones, the given arrays (null: kept) the current.
    void Update(const float* buttons, const float* axes);
    void UpdateWithHats(const float* buttons, const float* axes, const int32_t* hats);
    void Resize(int buttons, int axes);
    void ResizeWithHats(int buttons, int axes, int hats);
    // Posts "gamepad discovered" or "gamepad lost" when the flag changes; a record not connected
    // reads zeros and its options are reset.
    void SetConnected(bool flag);
    void SetDescription(const char* text);
    // The GUID's text, and the database mapping for it (the device's own one dropped).
    void SetGuid(const uint8_t guid[16]);
    // The text's mapping becomes the device's own (none when it does not parse).
    void TestMapping(const char* text);
    void RemoveMapping();
    // Each clamped to [0, 1]; NaN stores 0.
    void SetVibration(float left, float right);
    bool SetOption(const char* name, const RValue* value);

private:
    float HalfAxis(int32_t code, const std::vector<float>& axes) const;
    bool ButtonNowBefore(int32_t code, float* now, float* before) const;
    void ZeroValues();

    int m_buttonCount;
    int m_axisCount;
    int m_hatCount = 0;
    std::vector<float> m_buttons, m_previousButtons;
    std::vector<float> m_axes, m_previousAxes;
    std::vector<int32_t> m_hats, m_previousHats;
    const GamepadMapping* m_mapping = nullptr; // the database's or m_ownMapping
    std::unique_ptr<GamepadMapping> m_ownMapping;
    std::string m_guid;
};

// The slot table: 12 slots (0-3 standard pads, 4-11 joysticks), or 4 under -nodirectinput.
int Gamepad_SlotCount();
// Prints the change; new slots are empty, slots past n are forgotten (not destroyed).
void Gamepad_SetCount(int n);
// No slot at all (shutdown), without a word.
void Gamepad_ClearSlots();
GamepadDevice* Gamepad_Slot(int index);
void Gamepad_SetSlot(int index, GamepadDevice* device);
// The slot holding the record, or -1.
int Gamepad_SlotOf(const GamepadDevice* device);
// The system event for a slot: "gamepad discovered" or "gamepad lost" with its "pad_index".
void Gamepad_PostConnectionEvent(bool discovered, int index);
// "gamepad discovered" for every connected slot in index order (a restarted game).
void Gamepad_PostDiscoveredEvents();
