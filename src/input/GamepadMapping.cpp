/*
 * Parses joystick mapping lines into objects, keeps them in a list with the newest first and looks
 * them up by GUID and platform. Text from the built-in lines, a file or the environment goes
 * through one parser, which splits it at commas and hands each key and value to the field reader.
 * Since each addition goes to the head and the search stops at its first match, a later mapping
 * overrides an earlier one for the same GUID and platform without removing it.
 */
#include "input/GamepadMapping.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "core/Console.h"
#include "input/GamepadMappingDatabase.h"
#include "lib/LoadSave.h"
#include "platform/Env.h"
#include "platform/OsType.h"

namespace {

// Indexed by GamepadElementSlot, so the order must match that enum. Both the parser and ToString
// use it.
constexpr const char* kElementKeys[kPadElementCount] = {
    "a",     "b",     "x",         "y",          "leftshoulder", "rightshoulder", "lefttrigger", "righttrigger",
    "guide", "start", "leftstick", "rightstick", "dpup",         "dpdown",        "dpleft",      "dpright",
    "leftx", "lefty", "rightx",    "righty",     "back",
};

// Holding pointers keeps each mapping at a fixed address while insertions shift the list, so
// pointers handed out stay good until the database is cleared.
std::vector<std::unique_ptr<GamepadMapping>> s_database; // newest first

// The view need not end in a null character, so the lengths are compared first and the comparison
// is bounded by the size.
bool EqualNoCase(std::string_view a, const char* b)
{
    return a.size() == std::strlen(b) && strncasecmp(a.data(), b, a.size()) == 0;
}

int32_t PlatformCode(std::string_view value)
{
    if (EqualNoCase(value, "mac os x")) return kMappingPlatformMac;
    if (EqualNoCase(value, "linux")) return kMappingPlatformLinux;
    if (EqualNoCase(value, "android")) return kMappingPlatformAndroid;
    return kMappingPlatformWindows; // "windows" and every platform not known here
}

// The decimal digits at the start of text; false when there are none or the number does not fit
// 32 bits.
bool ReadNumber(std::string_view text, int32_t* out)
{
    int64_t value = 0;
    size_t n = 0;
    while (n < text.size() && text[n] >= '0' && text[n] <= '9') {
        value = value * 10 + (text[n] - '0');
        // Testing after every digit keeps the 64-bit value far from overflow, however long the run
        // of digits is.
        if (value > INT32_MAX) return false;
        ++n;
    }
    if (n == 0) return false;
    *out = int32_t(value);
    // Text after the digits is ignored: "2~" reads as 2, and "0.4" as 0.
    return true;
}

// "b3", "a2", "+a2", "a2~", "h0.4": the element, or false when the value cannot be read.
bool ParseElementValue(std::string_view value, GamepadElement* out)
{
    // A leading sign is dropped and a trailing "~" is never looked at, so "+a2", "-a2" and "a2~"
    // all read as the whole of axis 2.
    if (!value.empty() && (value[0] == '+' || value[0] == '-')) value.remove_prefix(1);
    if (value.empty()) return false;
    const char kind = value[0];
    const std::string_view number = value.substr(1);
    // Filled in locally and copied out only on success, so a bad value leaves the slot as it was.
    GamepadElement element;
    if (kind == 'a' || kind == 'A')
        element.kind = GamepadElementKind::Axis;
    else if (kind == 'b' || kind == 'B')
        element.kind = GamepadElementKind::Button;
    else if (kind == 'h' || kind == 'H')
        element.kind = GamepadElementKind::Hat;
    else
        return false;
    if (!ReadNumber(number, &element.index)) return false;
    if (element.kind == GamepadElementKind::Hat) {
        // "h0.4": the mask starts three characters after the letter.
        if (number.size() < 3 || !ReadNumber(number.substr(2), &element.hatMask)) return false;
    }
    *out = element;
    return true;
}

void ParseField(GamepadMapping* mapping, std::string_view key, std::string_view value)
{
    // Handled before the test for an empty value, so "platform:" with nothing after it sets the
    // Windows code.
    if (EqualNoCase(key, "platform")) {
        mapping->platform = PlatformCode(value);
        return;
    }
    // An empty value is skipped quietly, without the message for one that cannot be read.
    if (value.empty()) return;
    // A key that is not in the table falls out of the loop unreported. When a key is repeated, the
    // last readable value stays.
    for (int slot = 0; slot < kPadElementCount; ++slot) {
        if (!EqualNoCase(key, kElementKeys[slot])) continue;
        if (!ParseElementValue(value, &mapping->elements[slot]))
            g_DebugConsole->Output("Unable to parse gamepad mapping value - %.*s\n", int(value.size()), value.data());
        return;
    }
}

// For "g,n,a:b0," the GUID is "g", the name "n" and the rest "a:b0,". The first pass reads button
// 0 into the slot for "a"; the second finds an empty field without a colon and stops.
std::unique_ptr<GamepadMapping> ParseMapping(std::string_view text)
{
    const size_t first = text.find(',');
    if (first == std::string_view::npos) return nullptr;
    const size_t second = text.find(',', first + 1);
    if (second == std::string_view::npos) return nullptr;
    auto mapping = std::make_unique<GamepadMapping>(std::string(text.substr(0, first)),
                                                    std::string(text.substr(first + 1, second - first - 1)));
    std::string_view rest = text.substr(second + 1);
    while (true) {
        // A missing comma gives npos, the largest size, so the minimum turns it into the end of
        // the text.
        const size_t end = std::min(rest.find(','), rest.size());
        const std::string_view field = rest.substr(0, end);
        const size_t colon = field.find(':');
        // The first field without a colon ends the parsing, and anything after it is dropped; the
        // mapping read so far is still returned.
        if (colon == std::string_view::npos) break;
        ParseField(mapping.get(), field.substr(0, colon), field.substr(colon + 1));
        // Without this stop, removing end + 1 characters would run past the end of the view.
        if (end == rest.size()) break;
        rest.remove_prefix(end + 1);
    }
    return mapping;
}

// The reverse of PlatformCode, which ignores case, so each name written here reads back as its own
// code. A code not listed is written as Windows.
const char* PlatformName(int32_t platform)
{
    switch (platform) {
    case kMappingPlatformMac:
        return "Mac OS X";
    case kMappingPlatformAndroid:
        return "android";
    case kMappingPlatformLinux:
        return "linux";
    default:
        return "Windows";
    }
}

} // namespace

// The platform starts as the running system's, so a line without a platform field still matches in
// Gamepad_FindMappingByGuid.
GamepadMapping::GamepadMapping(std::string guidText, std::string nameText)
    : guid(std::move(guidText)), name(std::move(nameText)), platform(OS_GetType())
{}

std::string GamepadMapping::ToString() const
{
    std::string text = guid + "," + name + ",platform:" + PlatformName(platform) + ",";
    for (int slot = 0; slot < kPadElementCount; ++slot) {
        const GamepadElement& e = elements[slot];
        switch (e.kind) {
        case GamepadElementKind::None:
            // Continues the loop, not just the switch, so an unset element adds no comma either.
            continue;
        case GamepadElementKind::Axis:
            text += std::string(kElementKeys[slot]) + ":a" + std::to_string(e.index);
            break;
        case GamepadElementKind::Button:
            text += std::string(kElementKeys[slot]) + ":b" + std::to_string(e.index);
            break;
        case GamepadElementKind::Hat:
            text += std::string(kElementKeys[slot]) + ":h" + std::to_string(e.index) + "." + std::to_string(e.hatMask);
            break;
        }
        text += ",";
    }
    return text;
}

std::unique_ptr<GamepadMapping> Gamepad_ParseMapping(const char* text)
{
    // A string view cannot be built from a null pointer.
    if (text == nullptr) return nullptr;
    return ParseMapping(text);
}

int Gamepad_ParseMappingText(const char* bytes, size_t length)
{
    if (bytes == nullptr) return 0;
    const std::string_view text(bytes, length);
    int added = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t end = std::min(text.find_first_of("\r\n", pos), text.size());
        const std::string_view line = text.substr(pos, end - pos);
        // Skips the whole run of line ends: in "A\r\n\nB" the first line ends at 1 and the next
        // starts at 4.
        pos = std::min(text.find_first_not_of("\r\n", end), text.size());
        if (!line.empty() && line[0] == '#') continue;
        std::unique_ptr<GamepadMapping> mapping = ParseMapping(line);
        if (mapping == nullptr) {
            g_DebugConsole->Output("Unable to parse mapping string - %.*s\n", int(line.size()), line.data());
            continue;
        }
        // Each line goes to the head in turn, so within one block the last line for a GUID wins.
        Gamepad_AddMapping(std::move(mapping));
        ++added;
    }
    return added;
}

int Gamepad_LoadMappingFile(const char* fileName)
{
    if (fileName == nullptr) return 0;
    int64_t size = 0;
    // The block can be freed on return because each mapping keeps its GUID and name in strings of
    // its own.
    std::unique_ptr<uint8_t, LoadSaveBlockFree> block(LoadSave_ReadSaveOrBundleFile(fileName, &size));
    if (block == nullptr) return 0;
    return Gamepad_ParseMappingText(reinterpret_cast<const char*>(block.get()), size_t(size));
}

// The mapping must not be null. The returned pointer is only borrowed from the database.
GamepadMapping* Gamepad_AddMapping(std::unique_ptr<GamepadMapping> mapping)
{
    mapping->inDatabase = true;
    s_database.insert(s_database.begin(), std::move(mapping));
    return s_database.front().get();
}

const GamepadMapping* Gamepad_FindMappingByGuid(const uint8_t guid[16])
{
    const std::string digits = Gamepad_GuidText(guid);
    // Case is ignored, so lines may write the GUID in capitals, but it must have all 32 digits to
    // match.
    for (const std::unique_ptr<GamepadMapping>& mapping : s_database)
        if (mapping->platform == OS_GetType() && EqualNoCase(mapping->guid, digits.c_str())) return mapping.get();
    return nullptr;
}

const std::vector<std::unique_ptr<GamepadMapping>>& Gamepad_Mappings()
{
    return s_database;
}

void Gamepad_FillMappingDatabase()
{
    Gamepad_ParseMappingText(kGamepadBuiltinMappings, kGamepadBuiltinMappingsLength);
    Gamepad_LoadMappingFile("gamecontrollerdb.txt");
    // The returned text is owned here and released with free.
    std::unique_ptr<char, decltype(&std::free)> config(Env_GetVariableUTF8("SDL_GAMECONTROLLERCONFIG"), &std::free);
    if (config == nullptr) return;
    // Taken as a single mapping, with no splitting into lines, and a string that does not parse is
    // passed over without a message.
    if (std::unique_ptr<GamepadMapping> mapping = Gamepad_ParseMapping(config.get()))
        Gamepad_AddMapping(std::move(mapping));
}

// Frees the mappings themselves, so pointers obtained from Gamepad_AddMapping or
// Gamepad_FindMappingByGuid must not be used afterwards.
void Gamepad_ClearMappings()
{
    s_database.clear();
}

std::string Gamepad_GuidText(const uint8_t guid[16])
{
    static const char kHex[] = "0123456789abcdef";
    std::string text;
    for (int i = 0; i < 16; ++i) {
        // High half first, in the order the bytes are stored: 0x5e becomes "5e".
        text += kHex[guid[i] >> 4];
        text += kHex[guid[i] & 15];
    }
    return text;
}
