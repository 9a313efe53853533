#pragma once
// The options chunk (OPTN), in the current layout (a negative marker, then the flags word) or
// the older one (one word per option).

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class DataFileWriter;

struct PackOptions {
    bool olderLayout = false;
    uint32_t layoutVersion = 2; // current layout only
    bool fullscreen = false;
    bool audioGroups = false;
    bool showCursor = true;
    bool altEnterFullscreen = true;
    bool freezeWhenInactive = false;
    bool errorsFatal = false;
    bool collisionCompatibility = false; // current layout only
    bool fileSandboxOff = false;          // current layout only
    bool copyOnWriteArrays = false;       // current layout only
    uint32_t windowColour = 0xFFFFFF;
    // The recorded flag bits of the current layout (bits 1, 3, 5, 6, 8, 10 to 14, 16 to 18, 20,
    // 22 to 25); the defaults the runner resets to.
    uint32_t recordedFlags = 0x57C00;
    // Named constants in file order, "@@SleepMargin" and "@@DrawColour" among them.
    std::vector<std::pair<std::string, std::string>> constants;
};

void Pack_WriteOptions(DataFileWriter& file, const PackOptions& input);
