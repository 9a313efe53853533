/*
 * Turns numeric event types, subtypes and key codes into readable names. GetEventName picks a
 * wording by type and fills in the subtype's name from the other functions, which look in a fixed
 * table first and then try numbered ranges. Composed names live in static buffers, so a returned
 * pointer may change its text at a later call: copy it to keep it, and do not call from several
 * threads at once.
 */
#include "input/EventNames.h"

#include <cstdio>

#include "runner/world/Object.h"

namespace {

constexpr const char* kUnknown = "<unknown>";

// The buffers are separate because an event name is formatted from a key or subtype name; snprintf
// must not read from the buffer it writes to.
char s_eventName[512];
char s_keyName[64];
char s_subtypeName[64];

struct NameRow {
    int32_t code;
    const char* name;
};

// Holds the keys with irregular names; digits, letters, the numeric keypad's digits and the
// function keys are computed in GetKeyName.
constexpr NameRow kKeyNames[] = {
    {0, "<no key>"},   {1, "<any key>"},    {8, "<Backspace>"}, {9, "<Tab>"},      {13, "<Enter>"},
    {16, "<Shift>"},   {17, "<Ctrl>"},      {18, "<Alt>"},      {27, "<Escape>"},  {32, "<Space>"},
    {33, "<Page Up>"}, {34, "<Page Down>"}, {35, "<End>"},      {36, "<Home>"},    {37, "<Left>"},
    {38, "<Up>"},      {39, "<Right>"},     {40, "<Down>"},     {45, "<Insert>"},  {46, "<Delete>"},
    {106, "Keypad *"}, {107, "Keypad +"},   {109, "Keypad -"},  {110, "Keypad ."}, {111, "Keypad /"},
};

// The gaps at 21-28 and 36-43 are the joystick buttons, which GetMouseEventName numbers itself.
constexpr NameRow kMouseNames[] = {
    {0, "Left Button"},           {1, "Right Button"},         {2, "Middle Button"},       {3, "No Button"},
    {4, "Left Pressed"},          {5, "Right Pressed"},        {6, "Middle Pressed"},      {7, "Left Released"},
    {8, "Right Released"},        {9, "Middle Released"},      {10, "Mouse Enter"},        {11, "Mouse Leave"},
    {16, "Joystick 1 Left"},      {17, "Joystick 1 Right"},    {18, "Joystick 1 Up"},      {19, "Joystick 1 Down"},
    {31, "Joystick 2 Left"},      {32, "Joystick 2 Right"},    {33, "Joystick 2 Up"},      {34, "Joystick 2 Down"},
    {50, "Glob Left Button"},     {51, "Glob Right Button"},   {52, "Glob Middle Button"}, {53, "Glob Left Pressed"},
    {54, "Glob Right Pressed"},   {55, "Glob Middle Pressed"}, {56, "Glob Left Released"}, {57, "Glob Right Released"},
    {58, "Glob Middle Released"}, {60, "Mouse Wheel Up"},      {61, "Mouse Wheel Down"},
};

// Codes 10-25, 40-47 and 50-57 are missing here because GetOtherEventName numbers them; 58 lies
// just past the last of those ranges.
constexpr NameRow kOtherNames[] = {
    {0, "Outside Room"}, {1, "Intersect Boundary"}, {2, "Game Start"},    {3, "Game End"},
    {4, "Room Start"},   {5, "Room End"},           {6, "No More Lives"}, {7, "Animation End"},
    {8, "End Of Path"},  {9, "No More Health"},     {30, "Close Button"}, {58, "Animation Update"},
};

// The draw events' own names, beside "Draw Event", which names them all alike.
constexpr NameRow kDrawNames[] = {
    {0, "Draw"},          {64, "Draw GUI"}, {65, "Window Resize"},
    {72, "Draw Begin"},   {73, "Draw End"}, {74, "Draw GUI Begin"},
    {75, "Draw GUI End"}, {76, "Pre-Draw"}, {77, "Post-Draw"},
};

// Kept apart from the draw names because the codes overlap: 72 is "Save-Load" here but "Draw
// Begin" there.
constexpr NameRow kAsyncNames[] = {
    {60, "Image Loaded"}, {61, "Sound Loaded"},    {62, "HTTP"},           {63, "Dialog"},       {66, "IAP"},
    {67, "Cloud"},        {68, "Networking"},      {69, "Steam"},          {70, "Social"},       {71, "Push"},
    {72, "Save-Load"},    {73, "Audio Recording"}, {74, "Audio Playback"}, {75, "System Event"},
};

// The array's length is deduced from the argument, so a table can grow without a change here. Null
// tells the caller to try something else.
template <size_t N>
const char* Find(const NameRow (&rows)[N], int32_t code)
{
    for (const NameRow& row : rows)
        if (row.code == code) return row.name;
    return nullptr;
}

// "<prefix> <n>" for codes first..first+count-1, numbered from base; null outside.
const char* Numbered(int32_t code, int32_t first, int32_t count, const char* format, int32_t base)
{
    if (code < first || code >= first + count) return nullptr;
    // Shifts the code to the range's own numbering: with first 21 and base 1, code 21 becomes 1
    // and code 28 becomes 8.
    std::snprintf(s_subtypeName, sizeof s_subtypeName, format, code - first + base);
    return s_subtypeName;
}

const char* OrUnknown(const char* name)
{
    return name != nullptr ? name : kUnknown;
}

} // namespace

const char* GetKeyName(int32_t code)
{
    if (const char* name = Find(kKeyNames, code)) return name;
    // Letters are matched by their upper-case codes. 65 gives "A-key", whereas 97, a lower-case
    // "a" in ASCII, falls in the keypad range and gives "Keypad-1".
    if ((code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z')) {
        std::snprintf(s_keyName, sizeof s_keyName, "%c-key", char(code));
    } else if (code >= 96 && code <= 105) {
        std::snprintf(s_keyName, sizeof s_keyName, "Keypad-%d", code - 96);
    } else if (code >= 112 && code <= 123) {
        // 112 gives F1 and 123 gives F12.
        std::snprintf(s_keyName, sizeof s_keyName, "F%d", code - 111);
    } else {
        return kUnknown;
    }
    return s_keyName;
}

const char* GetMouseEventName(int32_t subtype)
{
    if (const char* name = Find(kMouseNames, subtype)) return name;
    // The ranges do not overlap, so the order of these attempts does not affect the name.
    if (const char* name = Numbered(subtype, 21, 8, "Joystick 1 Button %d", 1)) return name;
    return OrUnknown(Numbered(subtype, 36, 8, "Joystick 2 Button %d", 1));
}

const char* GetOtherEventName(int32_t subtype)
{
    if (const char* name = Find(kOtherNames, subtype)) return name;
    // User events count from 0: code 10 is "User Defined 0" and code 25 is "User Defined 15".
    if (const char* name = Numbered(subtype, 10, 16, "User Defined %d", 0)) return name;
    if (const char* name = Numbered(subtype, 40, 8, "Outside View %d", 0)) return name;
    return OrUnknown(Numbered(subtype, 50, 8, "Boundary View %d", 0));
}

const char* GetAsyncEventName(int32_t subtype)
{
    return OrUnknown(Find(kAsyncNames, subtype));
}

const char* GetEventName(int32_t type, int32_t subtype)
{
    // The formatted cases share this buffer and its size; snprintf cuts a longer text, such as one
    // with a very long object name, and still terminates it.
    char* out = s_eventName;
    const size_t size = sizeof s_eventName;
    switch (type) {
    case 0:
        return "Create Event";
    case 1:
        return "Destroy Event";
    case 2:
        std::snprintf(out, size, "Alarm Event for alarm %d", subtype);
        break;
    case 3:
        std::snprintf(out, size, " Step Event%d", subtype);
        break;
    case 4:
        // For this type the subtype is an object index, so the object's name is looked up.
        std::snprintf(out, size, " Step Event%s", Object_GetName(subtype));
        break;
    case 5:
        std::snprintf(out, size, "Keyboard Event for %s Key", GetKeyName(subtype));
        break;
    case 6:
        std::snprintf(out, size, "Mouse Event for %s", GetMouseEventName(subtype));
        break;
    case 7:
        // Type 7 covers two families, split at 60: 58 is "Other Event: Animation Update", 62 is
        // "Async Event: HTTP", and 64, which has no row, is "Async Event: <unknown>".
        if (subtype >= 60)
            std::snprintf(out, size, "Async Event: %s", GetAsyncEventName(subtype));
        else
            std::snprintf(out, size, "Other Event: %s", GetOtherEventName(subtype));
        break;
    case 8:
        // Find returns null for an unlisted subtype, and null must not reach a %s, so OrUnknown
        // replaces it.
        std::snprintf(out, size, "Draw Event (%s)", OrUnknown(Find(kDrawNames, subtype)));
        break;
    case 9:
        std::snprintf(out, size, "Key Press Event for %s Key", GetKeyName(subtype));
        break;
    case 10:
        std::snprintf(out, size, "Key Release Event for %s Key", GetKeyName(subtype));
        break;
    case 14:
        return "PreCreate Event";
    default:
        return "<Unknown Event>";
    }
    return out;
}
