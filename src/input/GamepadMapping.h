#pragma once
// Hardware mappings: which raw button, axis or hat of a joystick plays each role of the standard
// pad, written as text lines "guid,name,key:value,...", and the database of them (newest first).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

enum class GamepadElementKind : int32_t { None = 0, Axis = 1, Button = 2, Hat = 3 };

struct GamepadElement {
    GamepadElementKind kind = GamepadElementKind::None;
    int32_t index = -1;
    int32_t hatMask = -1;
};

// The element slots, in the order the text form writes them.
enum GamepadElementSlot : int {
    kPadA,
    kPadB,
    kPadX,
    kPadY,
    kPadLeftShoulder,
    kPadRightShoulder,
    kPadLeftTrigger,
    kPadRightTrigger,
    kPadGuide,
    kPadStart,
    kPadLeftStick,
    kPadRightStick,
    kPadDpUp,
    kPadDpDown,
    kPadDpLeft,
    kPadDpRight,
    kPadLeftX,
    kPadLeftY,
    kPadRightX,
    kPadRightY,
    kPadBack,
    kPadElementCount
};

// Platform codes: the runner's OS type numbers.
constexpr int32_t kMappingPlatformWindows = 0;
constexpr int32_t kMappingPlatformMac = 1;
constexpr int32_t kMappingPlatformAndroid = 4;
constexpr int32_t kMappingPlatformLinux = 6;

struct GamepadMapping {
    GamepadMapping(std::string guid, std::string name);

    std::string guid;
    std::string name;
    int32_t platform;
    // Set for database entries, which no device ever frees.
    bool inDatabase = false;
    GamepadElement elements[kPadElementCount];

    // "guid,name,platform:P," then every element that is set, each followed by a comma.
    std::string ToString() const;
};

// One mapping string; null when it has fewer than two commas (nothing printed then).
std::unique_ptr<GamepadMapping> Gamepad_ParseMapping(const char* text);
// A block of lines into the database: '#' lines are comments, runs of line ends are one break, a
// line that does not parse is reported. The number of mappings added.
int Gamepad_ParseMappingText(const char* bytes, size_t length);
// The file read through the file rules (save area first, then the game's files), parsed as a
// block; 0 when it is in neither.
int Gamepad_LoadMappingFile(const char* fileName);
// Pushes a mapping at the head of the database (its database flag set); the database owns it.
GamepadMapping* Gamepad_AddMapping(std::unique_ptr<GamepadMapping> mapping);
// The newest entry for these 16 GUID bytes on the current platform, or null.
const GamepadMapping* Gamepad_FindMappingByGuid(const uint8_t guid[16]);
// Every entry, newest first.
const std::vector<std::unique_ptr<GamepadMapping>>& Gamepad_Mappings();
// The start-up fill, later sources winning: the built-in lines, "gamecontrollerdb.txt", then the
// environment's "SDL_GAMECONTROLLERCONFIG" as one mapping.
void Gamepad_FillMappingDatabase();
// Empties the database (end of a run).
void Gamepad_ClearMappings();
// The 16 bytes as 32 lower-case hexadecimal digits.
std::string Gamepad_GuidText(const uint8_t guid[16]);
