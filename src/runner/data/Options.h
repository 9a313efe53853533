#pragma once
// Game options: the switches and values the game's author set for the whole game, from the
// options chunk (OPTN, laid out in OptionsFormat.h) and from "options.ini" beside the data file.
//
// The chunk is read in full into a fresh record before anything is applied, so a malformed
// chunk changes no option. A special constant whose value does not read ("@@SleepMargin",
// "@@DrawColour", "VersionMajor", "VersionMinor") is reported and skipped, as is a value of
// "options.ini" that is not of its kind: the rest still applies. The options that the reset does not touch (audio groups, collision
// compatibility, the file sandbox, copy-on-write arrays, the sleep margin, the draw colours, the
// version) survive from one load to the next, and so do the ones "options.ini" set before it.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "runner/data/format/OptionsFormat.h"

class DataReader;
class IniFile;

// The options the runner keeps but never reads, as the chunk had them.
struct RecordedOptions {
    // Bits of the current layout's flags word that are only recorded.
    uint32_t flags = OPTION_RECORDED_DEFAULT;
    uint32_t value16 = 100;
    uint32_t value36 = 0;
    uint32_t value40 = 0;
    uint32_t value56 = 255;
    const char* text52 = nullptr;
    // The older layout's words, kept whole.
    std::array<uint32_t, 36> olderWords{};
};

struct GameOptions {
    bool fullscreen = false;
    bool audioGroups = false;
    bool showCursor = true;
    uint32_t windowColour = 0xFFFFFF;
    bool altEnterFullscreen = true;
    bool freezeWhenInactive = false;
    bool errorsFatal = false;
    bool showErrorDialog = true;
    bool collisionCompatibility = false;
    bool fileSandboxOff = false;
    bool copyOnWriteArrays = false;
    uint32_t drawColour = 0;
    uint32_t defaultDrawColour = 0;
    // Whether the last options chunk set the draw colours: the loader then draws in it from the
    // start (the reset clears it).
    bool drawColourFromChunk = false;
    int32_t versionMajor = 0;
    int32_t versionMinor = 0;
    // The named constants, as two parallel lists of owned texts.
    std::vector<std::string> constantNames;
    std::vector<std::string> constantValues;
    RecordedOptions recorded;
};

extern GameOptions g_Options;

// The defaults, as the chunk walk starts; the error dialog is shown again.
void Options_Reset();

// Reads the chunk. A current layout of another version than 2 changes nothing and is no fault;
// false (nothing changed) only for a malformed chunk: too short, or texts outside the image. A
// special constant that is not a number is reported on the error console and skipped.
// formatVersion is the general information's (bit 23 of the flags is read from version 5 on).
bool OPTN_Load(DataReader& chunk, uint8_t formatVersion);

// Settings of "options.ini" that the data file does not carry.
struct IniSettings {
    bool orientLandscape = false;
    bool orientLandscapeFlipped = false;
    bool orientPortrait = false;
    bool orientPortraitFlipped = false;
    int32_t vertexBufferMethod = 0;
    int32_t alternateSyncMethod = 0;
};
extern IniSettings g_IniSettings;

// "options.ini": the "Windows" keys the command line did not settle, then "DEFAULT". A value
// that is not of its kind is skipped, with a line for it in skipped; the others apply.
void Options_ReadIni(const IniFile& ini, std::vector<std::string>* skipped);
