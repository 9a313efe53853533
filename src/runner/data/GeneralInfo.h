#pragma once
// The general-information chunk (GEN8): the game's names, ids, window, flags, room order and
// game speed, as read from the data file.
//
// Fields depend on the format version (the chunk's second byte); a field the version does not
// carry keeps the default given here. Texts point into the loaded image.

#include <cstdint>
#include <vector>

class DataReader;

// Bits of the flags word that the runner itself reads; the rest go to the graphics device.
constexpr uint32_t GENERAL_FLAG_FULLSCREEN = 0x1;
constexpr uint32_t GENERAL_FLAG_KEEP_ASPECT = 0x10;
constexpr uint32_t GENERAL_FLAG_SHOW_CURSOR = 0x20;
constexpr uint32_t GENERAL_FLAG_RESIZABLE = 0x40;
constexpr uint32_t GENERAL_FLAG_NO_DLL_CALLS = 0x1000;
constexpr uint32_t GENERAL_FLAG_ROAMING_SAVE_AREA = 0x2000;
constexpr uint32_t GENERAL_FLAG_BORDERLESS = 0x4000;
constexpr uint32_t GENERAL_FLAG_SPLASH = 0x10000;

// From this format version on, code is in the new format (VARI and FUNC records change shape).
constexpr uint8_t GENERAL_FORMAT_NEW_CODE = 15;

struct GeneralInfo {
    uint8_t debugDisabled = 0;
    uint8_t formatVersion = 0;
    const char* configName = "Default";
    uint32_t lastInstanceId = 0;
    uint32_t lastTileId = 0;
    uint32_t gameId = 0;
    const char* gameName = nullptr;
    int32_t majorVersion = 0;
    uint32_t windowWidth = 0;
    uint32_t windowHeight = 0;
    uint32_t flags = 0;
    uint64_t buildValue = 0;
    const char* displayName = nullptr;
    uint64_t kept104 = 0;
    uint64_t featureMask = ~uint64_t(0);
    uint32_t kept120 = 0;
    uint32_t kept124 = 0;
    std::vector<uint32_t> roomOrder; // format 14 and later; older formats keep it for the rooms
    bool hasGameSpeed = false;
    float gameSpeed = 0.0f;

    bool NewCodeFormat() const { return formatVersion >= GENERAL_FORMAT_NEW_CODE; }
    bool CurrentRuntime() const { return majorVersion >= 2; }
};

// Reads the chunk into out; inAWindow clears the fullscreen flag. False (out unchanged) when the
// chunk is too short for its format version or a text lies outside the image.
bool GEN8_Read(DataReader& chunk, bool inAWindow, GeneralInfo* out);

// The general information of the loaded data file.
extern GeneralInfo g_GeneralInfo;
