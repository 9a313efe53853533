#pragma once
// The general-information chunk (GEN8, laid out in GeneralInfoFormat.h): what the packer writes.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "runner/data/format/FontFormat.h"
#include "runner/data/format/GeneralInfoFormat.h"

class DataFileWriter;

// The format this packer writes by default: the new code format, fonts with ascender fields.
constexpr uint8_t PACK_FORMAT_VERSION = FONT_RECORD_ASCENDER_FORMAT;
static_assert(PACK_FORMAT_VERSION >= GENERAL_FORMAT_NEW_CODE);

struct PackGeneral {
    uint8_t debugDisabled = 1;
    uint8_t formatVersion = PACK_FORMAT_VERSION;
    std::optional<std::string> configName; // none: the runner says "Default"
    // The counter new instance ids continue from. None: Pack_Build writes the first one past every
    // instance its rooms place (and at least the runner's base, 100000).
    std::optional<uint32_t> lastInstanceId;
    uint32_t lastTileId = 10000000;
    uint32_t gameId = 0;
    std::string name;
    int32_t majorVersion = 2;
    uint32_t windowWidth = 640;
    uint32_t windowHeight = 360;
    uint32_t flags = 0;
    uint64_t buildValue = 0;
    std::optional<std::string> displayName;
    uint64_t featureMask = ~uint64_t(0);
    std::vector<uint32_t> roomOrder; // format 14 and later
    float gameSpeed = 60.0f;         // format 14 and later
};

// The counter of instance ids when the description gives none and no room places an instance.
constexpr uint32_t PACK_BASE_INSTANCE_ID = 100000;

// Only the fields the format version carries are written; the chunk ends after the last. The
// words the runner keeps unused are written as 0; no lastInstanceId is written as the base.
void Pack_WriteGeneralInfo(DataFileWriter& file, const PackGeneral& input);
