#pragma once
// The options chunk (OPTN, laid out in OptionsFormat.h), in the current layout (a negative marker,
// then the flags word) or the older one (one word per option).

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "runner/data/format/OptionsFormat.h"

class DataFileWriter;

struct PackOptions {
    bool olderLayout = false;
    uint32_t layoutVersion = OPTIONS_LAYOUT_VERSION; // current layout only
    bool fullscreen = false;
    // The audio system's switch (the runner's "audio groups" option); game.json's games start
    // with it on.
    bool audioGroups = false;
    bool showCursor = true;
    bool altEnterFullscreen = true;
    bool freezeWhenInactive = false;
    bool errorsFatal = false;
    bool collisionCompatibility = false; // current layout only
    bool fileSandboxOff = false;         // current layout only
    bool copyOnWriteArrays = false;      // current layout only
    uint32_t windowColour = 0xFFFFFF;
    // The recorded flag bits of the current layout (OPTION_RECORDED_MASK); the defaults the
    // runner resets to.
    uint32_t recordedFlags = OPTION_RECORDED_DEFAULT;
    // Named constants in file order, "@@SleepMargin" and "@@DrawColour" among them.
    std::vector<std::pair<std::string, std::string>> constants;
};

void Pack_WriteOptions(DataFileWriter& file, const PackOptions& input);
