#pragma once
// The general-information chunk (GEN8): the game's names, ids, window, flags, room order and
// game speed.
//
// The chunk is one GeneralInfoRecord, from format 14 on followed by a GeneralSpeedRecord. The
// record's second byte is the format version, and the version decides how far the record goes:
// every field from a version on is present in the files of that version and later ones, and the
// record ends after the last field its version carries.

#include <vector>

#include "runner/data/format/Layout.h"

// Bits of the flags word that the runner itself reads; the rest go to the graphics device.
constexpr uint32_t GENERAL_FLAG_FULLSCREEN = 0x1;
constexpr uint32_t GENERAL_FLAG_KEEP_ASPECT = 0x10;
constexpr uint32_t GENERAL_FLAG_SHOW_CURSOR = 0x20;
constexpr uint32_t GENERAL_FLAG_RESIZABLE = 0x40;
constexpr uint32_t GENERAL_FLAG_NO_DLL_CALLS = 0x1000;
constexpr uint32_t GENERAL_FLAG_ROAMING_SAVE_AREA = 0x2000;
constexpr uint32_t GENERAL_FLAG_BORDERLESS = 0x4000;
constexpr uint32_t GENERAL_FLAG_SPLASH = 0x10000;

// The format versions from which the record carries more fields.
constexpr uint8_t GENERAL_FORMAT_WINDOW = 8; // window size, flags, build value
constexpr uint8_t GENERAL_FORMAT_DISPLAY_NAME = 10;
constexpr uint8_t GENERAL_FORMAT_KEPT_104 = 11;
constexpr uint8_t GENERAL_FORMAT_FEATURE_MASK = 12;
constexpr uint8_t GENERAL_FORMAT_KEPT_120 = 13;
constexpr uint8_t GENERAL_FORMAT_ROOM_ORDER = 14; // also the word at +124 and the speed record
// From this format version on, code is in the new format (VARI and FUNC records change shape).
constexpr uint8_t GENERAL_FORMAT_NEW_CODE = 15;

// The major version from which the game runs as the current runtime (and paces by game speed).
constexpr int32_t GENERAL_CURRENT_RUNTIME_MAJOR = 2;

struct GeneralInfoRecord {
    uint8_t debugDisabled = 0;
    uint8_t formatVersion = 0;
    const char* configName = nullptr; // none: "Default"
    uint32_t lastInstanceId = 0;
    uint32_t lastTileId = 0;
    uint32_t gameId = 0;
    const char* gameName = nullptr; // the save area's folder name
    int32_t majorVersion = 0;
    uint32_t windowWidth = 0;
    uint32_t windowHeight = 0;
    uint32_t flags = 0;
    uint64_t buildValue = 0;
    const char* displayName = nullptr;
    uint64_t kept104 = 0;
    uint64_t featureMask = ~uint64_t(0); // all bits for formats without one
    uint32_t kept120 = 0;
    uint32_t kept124 = 0;
    std::vector<uint32_t> roomOrder; // after the last field of the record's format

    template <class Self, class Visit>
    static constexpr void Fields(Self& r, Visit& visit)
    {
        visit(r.debugDisabled);
        visit(r.formatVersion);
        visit.Skip(2 + 4);
        visit(r.configName);
        visit(r.lastInstanceId);
        visit(r.lastTileId);
        visit(r.gameId);
        visit.Skip(16);
        visit(r.gameName);
        // The version was read (or set) by now. The room order follows the last field a format
        // has: +44 below format 8 (whose records end with the game's name: no major version, so
        // the legacy behaviour), +100 for formats 8 and 9, +104 for 10, +112 for 11, +120 for 12,
        // +124 for 13 and +128 from 14 on (the word at +124 comes first there).
        const uint8_t format = r.formatVersion;
        if (format < GENERAL_FORMAT_WINDOW) return visit(r.roomOrder);
        visit(r.majorVersion);
        visit.Skip(12);
        visit(r.windowWidth);
        visit(r.windowHeight);
        visit(r.flags);
        visit.Skip(20);
        visit(r.buildValue);
        if (format < GENERAL_FORMAT_DISPLAY_NAME) return visit(r.roomOrder);
        visit(r.displayName);
        if (format < GENERAL_FORMAT_KEPT_104) return visit(r.roomOrder);
        visit(r.kept104);
        if (format < GENERAL_FORMAT_FEATURE_MASK) return visit(r.roomOrder);
        visit(r.featureMask);
        if (format < GENERAL_FORMAT_KEPT_120) return visit(r.roomOrder);
        visit(r.kept120);
        if (format < GENERAL_FORMAT_ROOM_ORDER) return visit(r.roomOrder);
        visit(r.kept124);
        visit(r.roomOrder);
    }
};

// After the general information from format 14 on; only the current runtime reads it.
struct GeneralSpeedRecord {
    float gameSpeed = 0.0f; // frames per second

    template <class Self, class Visit>
    static constexpr void Fields(Self& r, Visit& visit)
    {
        visit.Skip(40);
        visit(r.gameSpeed);
    }
};
