/*
 * Keeps the latest two polls of a pad and answers reads from them: an axis with its dead zone
 * removed, or a button compared with the threshold now and one poll earlier. The back ends call
 * Update for each poll, and SetConnected when a pad comes or goes, which clears the values and
 * posts a system event. The slot table at the end maps indices to records without owning them, so
 * whoever destroys a record must also take it out of the table.
 */
#include "input/GamepadDevice.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include "core/Console.h"
#include "lib/DsMap.h"
#include "net/HttpRequestList.h"

namespace {

constexpr int32_t kSystemAsyncEvent = 75;
constexpr size_t kDescriptionLimit = 511;

std::vector<GamepadDevice*> s_slots;

// NaN is caught first because std::clamp would hand it back unchanged.
float Clamp01(float value)
{
    if (std::isnan(value)) return 0.0f;
    return std::clamp(value, 0.0f, 1.0f);
}

} // namespace

// The value vectors start as zeros and without hats, so a new record reads as a pad at rest.
GamepadDevice::GamepadDevice(int buttons, int axes)
    : m_buttonCount(buttons), m_axisCount(axes), m_buttons(size_t(buttons)), m_previousButtons(size_t(buttons)),
      m_axes(size_t(axes)), m_previousAxes(size_t(axes))
{}

float GamepadDevice::AxisValue(int32_t code) const
{
    if (code < 0) return 0.0f;
    // Code 0x1003 reads button 3 as an axis. The value is returned as it is, with neither dead
    // zone nor sign applied.
    if ((code & kGamepadCodeOther) != 0) {
        const int32_t index = code & ~kGamepadCodeOther;
        return index < m_buttonCount ? m_buttons[size_t(index)] : 0.0f;
    }
    const int32_t index = code & ~kGamepadCodeInvert;
    const float sign = (code & kGamepadCodeInvert) != 0 ? -1.0f : 1.0f;
    if (index >= m_axisCount) return 0.0f;
    const float v = m_axes[size_t(index)];
    const float d = axisDeadZone;
    if (d <= 0.0f) return v * sign;
    if (std::fabs(v) < d) return 0.0f;
    const float direction = v >= 0.0f ? 1.0f : -1.0f;
    // With a dead zone of 1 the division below would be by zero, so a fully pushed axis gives
    // plain 1 or -1.
    if (d >= 1.0f) return direction * sign;
    // The rest of the travel is stretched back to the full range, so movement starts from 0 at the
    // dead zone's edge: with a dead zone of 0.2, 0.6 gives 0.5 and 1 still gives 1.
    return (std::fabs(v) - d) / (1.0f - d) * direction * sign;
}

// Code 0x3001 is the negative half of axis 1: a reading of -0.7 gives 0.7 and any positive one
// gives 0. Unlike AxisValue, the result is not rescaled past the dead zone.
float GamepadDevice::HalfAxis(int32_t code, const std::vector<float>& axes) const
{
    const bool negative = (code & kGamepadCodeNegative) != 0;
    const int32_t index = code & ~(kGamepadCodeOther | kGamepadCodeHalfMarks | kGamepadCodeNegative);
    if (index >= m_axisCount) return 0.0f;
    const float v = axes[size_t(index)];
    if (negative) return v < -axisDeadZone ? std::fabs(v) : 0.0f;
    return v > axisDeadZone ? v : 0.0f;
}

// False means that the code names no input, which makes the three tests fail even at threshold 0.
// Both outputs are zeroed first, and ButtonValue relies on that because it ignores the return
// value.
bool GamepadDevice::ButtonNowBefore(int32_t code, float* now, float* before) const
{
    *now = *before = 0.0f;
    if (code < 0) return false;
    if ((code & kGamepadCodeOther) != 0) {
        *now = HalfAxis(code, m_axes);
        *before = HalfAxis(code, m_previousAxes);
        return true;
    }
    if (code >= m_buttonCount) return false;
    *now = m_buttons[size_t(code)];
    *before = m_previousButtons[size_t(code)];
    return true;
}

bool GamepadDevice::ButtonDown(int32_t code) const
{
    float now, before;
    return ButtonNowBefore(code, &now, &before) && now >= buttonThreshold;
}

bool GamepadDevice::ButtonPressed(int32_t code) const
{
    float now, before;
    // With a threshold of 0.5, going from 0.4 to 0.6 between two polls is a press. Both values are
    // judged by the threshold in force at the time of the read.
    return ButtonNowBefore(code, &now, &before) && now >= buttonThreshold && before < buttonThreshold;
}

bool GamepadDevice::ButtonReleased(int32_t code) const
{
    float now, before;
    return ButtonNowBefore(code, &now, &before) && now < buttonThreshold && before >= buttonThreshold;
}

float GamepadDevice::ButtonValue(int32_t code) const
{
    float now, before;
    ButtonNowBefore(code, &now, &before);
    return now;
}

int32_t GamepadDevice::HatValue(int hat) const
{
    return hat >= 0 && hat < m_hatCount ? m_hats[size_t(hat)] : 0;
}

GamepadOption* GamepadDevice::FindOption(const char* name)
{
    // Names match without regard to case.
    if (name == nullptr) return nullptr;
    for (GamepadOption& option : options)
        if (strcasecmp(option.name.c_str(), name) == 0) return &option;
    return nullptr;
}

void GamepadDevice::Update(const float* buttons, const float* axes)
{
    // The history moves on even when a null array keeps the current values, so an unchanged button
    // stops reading as pressed. A given array must hold at least m_buttonCount or m_axisCount
    // entries.
    m_previousButtons = m_buttons;
    m_previousAxes = m_axes;
    if (buttons != nullptr) m_buttons.assign(buttons, buttons + m_buttonCount);
    if (axes != nullptr) m_axes.assign(axes, axes + m_axisCount);
}

void GamepadDevice::UpdateWithHats(const float* buttons, const float* axes, const int32_t* hats)
{
    Update(buttons, axes);
    m_previousHats = m_hats;
    if (hats != nullptr) m_hats.assign(hats, hats + m_hatCount);
}

// Current and previous vectors keep equal lengths, since ButtonNowBefore checks an index once and
// uses it on both. Surviving values are kept and added ones start at 0.
void GamepadDevice::Resize(int buttons, int axes)
{
    if (buttons != m_buttonCount) {
        m_buttonCount = buttons;
        m_buttons.resize(size_t(buttons));
        m_previousButtons.resize(size_t(buttons));
    }
    if (axes != m_axisCount) {
        m_axisCount = axes;
        m_axes.resize(size_t(axes));
        m_previousAxes.resize(size_t(axes));
    }
}

void GamepadDevice::ResizeWithHats(int buttons, int axes, int hats)
{
    Resize(buttons, axes);
    if (hats != m_hatCount) {
        m_hatCount = hats;
        m_hats.resize(size_t(hats));
        m_previousHats.resize(size_t(hats));
    }
}

// The previous values are cleared too, so a button already held when the pad returns reads as
// pressed at its first poll.
void GamepadDevice::ZeroValues()
{
    for (std::vector<float>* values : {&m_buttons, &m_previousButtons, &m_axes, &m_previousAxes})
        std::fill(values->begin(), values->end(), 0.0f);
    std::fill(m_hats.begin(), m_hats.end(), 0);
    std::fill(m_previousHats.begin(), m_previousHats.end(), 0);
}

void GamepadDevice::SetConnected(bool flag)
{
    const bool changed = flag != connected;
    connected = flag;
    // The index is looked up in the slot table, so a record not placed there would post -1.
    if (changed) Gamepad_PostConnectionEvent(flag, Gamepad_SlotOf(this));
    if (connected) return;
    ZeroValues();
    // The options stay in the list under their names; just their values and set marks are reset.
    for (GamepadOption& option : options) {
        RValue undefined;
        RValue_MakeUndefined(&undefined);
        OwnedValue(&undefined).MoveTo(option.value.get());
        option.set = false;
    }
}

void GamepadDevice::SetDescription(const char* text)
{
    if (text == nullptr) return;
    const std::string_view wanted(text, std::min(std::strlen(text), kDescriptionLimit));
    if (wanted != description) description.assign(wanted);
}

// The database's mapping is borrowed, so this pointer must not be used after the database is
// cleared.
void GamepadDevice::SetGuid(const uint8_t guid[16])
{
    m_ownMapping.reset();
    m_guid = Gamepad_GuidText(guid);
    m_mapping = Gamepad_FindMappingByGuid(guid);
}

void GamepadDevice::TestMapping(const char* text)
{
    // The assignment destroys the former own mapping, so m_mapping is redirected straight after
    // it.
    m_ownMapping = Gamepad_ParseMapping(text);
    m_mapping = m_ownMapping.get();
}

void GamepadDevice::RemoveMapping()
{
    m_ownMapping.reset();
    m_mapping = nullptr;
}

void GamepadDevice::SetVibration(float left, float right)
{
    vibrationLeft = Clamp01(left);
    vibrationRight = Clamp01(right);
}

bool GamepadDevice::SetOption(const char* name, const RValue* value)
{
    GamepadOption* option = FindOption(name);
    // Options are not created here: a name must already be in the list to be set.
    if (option == nullptr) return false;
    OwnedValue(value).MoveTo(option->value.get());
    option->set = true;
    return true;
}

int Gamepad_SlotCount()
{
    return int(s_slots.size());
}

void Gamepad_SetCount(int n)
{
    g_DebugConsole->Output("Attempting to set gamepadcount to %d\n", n);
    // The attempt is printed even when a negative or unchanged count leaves the table alone.
    if (n < 0 || size_t(n) == s_slots.size()) return;
    s_slots.resize(size_t(n), nullptr);
}

void Gamepad_ClearSlots()
{
    s_slots.clear();
}

GamepadDevice* Gamepad_Slot(int index)
{
    return index >= 0 && size_t(index) < s_slots.size() ? s_slots[size_t(index)] : nullptr;
}

void Gamepad_SetSlot(int index, GamepadDevice* device)
{
    if (index >= 0 && size_t(index) < s_slots.size()) s_slots[size_t(index)] = device;
}

int Gamepad_SlotOf(const GamepadDevice* device)
{
    for (size_t i = 0; i < s_slots.size(); ++i)
        if (s_slots[i] == device) return int(i);
    return -1;
}

void Gamepad_PostConnectionEvent(bool discovered, int index)
{
    // Each of the two entries is a key, a number and a text: the event type uses the text, the
    // index uses the number with a null text. If no map could be made, no event is posted.
    const int32_t map = CreateDsMap(2, "event_type", 0.0, discovered ? "gamepad discovered" : "gamepad lost",
                                    "pad_index", double(index), nullptr);
    if (map >= 0) Async_CreateEventRequest(map, kSystemAsyncEvent);
}

void Gamepad_PostDiscoveredEvents()
{
    // Posted directly, because SetConnected stays silent for pads whose flag does not change.
    for (size_t i = 0; i < s_slots.size(); ++i)
        if (s_slots[i] != nullptr && s_slots[i]->connected) Gamepad_PostConnectionEvent(true, int(i));
}
