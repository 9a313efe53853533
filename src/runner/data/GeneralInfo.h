#pragma once
// The general information of the loaded data file (GEN8, laid out in GeneralInfoFormat.h): the
// game's names, ids, window, flags, room order and game speed.
//
// A field the format version does not carry keeps the default given here. Texts point into the
// loaded image.

#include <cstdint>
#include <vector>

#include "runner/data/format/GeneralInfoFormat.h"

class DataReader;

struct GeneralInfo : GeneralInfoRecord {
    GeneralInfo() { configName = "Default"; }

    bool hasGameSpeed = false;
    float gameSpeed = 0.0f;

    bool NewCodeFormat() const { return formatVersion >= GENERAL_FORMAT_NEW_CODE; }
    bool CurrentRuntime() const { return majorVersion >= GENERAL_CURRENT_RUNTIME_MAJOR; }
};

// Reads the chunk into out; inAWindow clears the fullscreen flag. False (out unchanged) when the
// chunk is too short for its format version or a text lies outside the image.
bool GEN8_Read(DataReader& chunk, bool inAWindow, GeneralInfo* out);

// The general information of the loaded data file.
extern GeneralInfo g_GeneralInfo;
