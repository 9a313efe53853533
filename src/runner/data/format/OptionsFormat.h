#pragma once
// The options chunk (OPTN), in either of its two layouts, then the named constants.
//
// The current layout starts with a negative marker: OptionsHeader, then OptionsRecord (with
// its flags word). The older layout has no marker: OptionsOlderRecord, one word per option.
// Both end with the constants: a counted list of OptionsConstant pairs.

#include <array>

#include "runner/data/format/Layout.h"

// Bits of the current layout's flags word.
constexpr uint32_t OPTION_FULLSCREEN = 1u << 0;
constexpr uint32_t OPTION_AUDIO_GROUPS = 1u << 2;
constexpr uint32_t OPTION_SHOW_CURSOR = 1u << 4;
constexpr uint32_t OPTION_ALT_ENTER = 1u << 9;
constexpr uint32_t OPTION_FREEZE_INACTIVE = 1u << 15;
constexpr uint32_t OPTION_ERRORS_FATAL = 1u << 21;
constexpr uint32_t OPTION_RECORDED_BIT23 = 1u << 23; // recorded from format version 5 on
constexpr uint32_t OPTION_COLLISION_COMPATIBILITY = 1u << 27;
constexpr uint32_t OPTION_FILE_SANDBOX_OFF = 1u << 28;
constexpr uint32_t OPTION_COPY_ON_WRITE = 1u << 29;
// The bits the runner only records: 1, 3, 5, 6, 8, 10 to 14, 16 to 18, 20, 22 to 25.
constexpr uint32_t OPTION_RECORDED_MASK = 0x03D77D6A;
// The recorded bits a game has when nothing set them: 10 to 14, 16 and 18.
constexpr uint32_t OPTION_RECORDED_DEFAULT = 0x57C00;

// The marker the packer writes; the loader takes any negative one for the current layout.
constexpr int32_t OPTIONS_CURRENT_MARKER = -1;
// The only layout version of the current layout.
constexpr uint32_t OPTIONS_LAYOUT_VERSION = 2;

struct OptionsHeader {
    int32_t marker = OPTIONS_CURRENT_MARKER;
    uint32_t layoutVersion = OPTIONS_LAYOUT_VERSION; // current layout only

    template <class Self, class Visit>
    static constexpr void Fields(Self& r, Visit& visit)
    {
        visit(r.marker);
        if (r.marker < 0) visit(r.layoutVersion);
    }
};

// The current layout after its header. The words named by their offset in the chunk are ones
// the runner records without reading.
struct OptionsRecord {
    uint32_t flags = 0;
    uint32_t value16 = 100;
    uint32_t windowColour = 0xFFFFFF;
    uint32_t value36 = 0;
    uint32_t value40 = 0;
    const char* text52 = nullptr;
    uint32_t value56 = 255;

    template <class Self, class Visit>
    static constexpr void Fields(Self& r, Visit& visit)
    {
        visit(r.flags);
        visit.Skip(4);
        visit(r.value16);
        visit(r.windowColour);
        visit.Skip(12);
        visit(r.value36);
        visit(r.value40);
        visit.Skip(8);
        visit(r.text52);
        visit(r.value56);
    }
};

// The words of the older layout that hold options.
constexpr size_t OPTIONS_OLDER_FULLSCREEN = 0;
constexpr size_t OPTIONS_OLDER_AUDIO_GROUPS = 2;
constexpr size_t OPTIONS_OLDER_SHOW_CURSOR = 4;
constexpr size_t OPTIONS_OLDER_WINDOW_COLOUR = 8;
constexpr size_t OPTIONS_OLDER_ALT_ENTER = 15;
constexpr size_t OPTIONS_OLDER_FREEZE_INACTIVE = 22;
constexpr size_t OPTIONS_OLDER_TEXT52 = 26; // a text offset
constexpr size_t OPTIONS_OLDER_VALUE56 = 28;
constexpr size_t OPTIONS_OLDER_ERRORS_FATAL = 32;
constexpr size_t OPTIONS_OLDER_KEPT34 = 34; // recorded from format version 5 on

struct OptionsOlderRecord {
    std::array<uint32_t, 36> words{};

    template <class Self, class Visit>
    static constexpr void Fields(Self& r, Visit& visit)
    {
        visit(r.words);
    }
};

// Where the older layout's constants start.
constexpr size_t OPTIONS_OLDER_CONSTANTS = Layout_Size<OptionsOlderRecord>();
static_assert(OPTIONS_OLDER_CONSTANTS == 144);

// A named constant; a pair without a text has an empty one.
struct OptionsConstant {
    const char* name = nullptr;
    const char* value = nullptr;

    template <class Self, class Visit>
    static constexpr void Fields(Self& r, Visit& visit)
    {
        visit(r.name);
        visit(r.value);
    }
};
