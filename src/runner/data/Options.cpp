/*
 * Turns the options chunk and "options.ini" into global option state. OPTN_Load edits a copy of
 * g_Options: the header picks one of two layouts, the named constants are read after it, and the
 * copy replaces the global only once every read has succeeded; the array and clock settings go out
 * after that. Options_ReadIni likewise edits copies of g_IniSettings and g_Switches and stores
 * them at its end. Switches already settled take precedence over both sources, so inAWindow keeps
 * the chunk away from fullscreen.
 */
#include "runner/data/Options.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "core/Array.h"
#include "core/Console.h"
#include "core/ErrorReport.h"
#include "platform/Clock.h"
#include "runner/data/CommandLine.h"
#include "runner/data/LayoutReader.h"
#include "lib/FileServices.h"
#include "lib/IniFile.h"

GameOptions g_Options;
IniSettings g_IniSettings;

namespace {

// A whole number in the given base (0: by its prefix) within [low, high]; never half a text.
bool ParseWhole(const char* text, int base, long long low, long long high, long long* out)
{
    // An empty text must be refused here: strtoll would return 0 with end at the terminator, which
    // the last test accepts as a number.
    if (text == nullptr || *text == '\0') return false;
    // The conversions set errno on overflow but never clear it, so an older error would reject a
    // good number.
    errno = 0;
    char* end = nullptr;
    long long value;
    if (base == 0) {
        // The colour is unsigned, and a leading minus would wrap silently.
        if (*text == '-') return false;
        // Compared while still unsigned, since a value above LLONG_MAX could turn negative in the
        // cast. With high at UINT32_MAX, "4294967295" passes and "4294967296" does not.
        const unsigned long long unsignedValue = std::strtoull(text, &end, 0);
        if (unsignedValue > (unsigned long long)high) return false;
        value = (long long)unsignedValue;
    } else {
        value = std::strtoll(text, &end, base);
    }
    // The end test refuses trailing text: "12abc" stops at the "a".
    if (errno != 0 || *end != '\0' || value < low || value > high) return false;
    *out = value;
    return true;
}

// What a chunk sets outside the option record.
struct ChunkExtras {
    std::optional<int32_t> sleepMargin;
};

bool IsSpecialConstant(const char* name)
{
    return std::strcmp(name, "@@SleepMargin") == 0 || std::strcmp(name, "@@DrawColour") == 0;
}

// A special constant whose value does not read is reported and left out; the rest of the chunk
// still applies.
void ReportSkipped(const char* name, const char* value)
{
    g_ErrorConsole->Output("Game options: \"%s\" is not a number (\"%s\"); it is skipped\n", name, value);
}

// Works in two passes over the pairs: the first applies the special constants, the second fills
// the lists with the others. When a name repeats, the last value that reads wins, and the lists
// keep each ordinary entry.
bool ReadConstants(DataReader& chunk, GameOptions* options, ChunkExtras* extras)
{
    std::vector<OptionsConstant> pairs;
    if (!Layout_Read(chunk, pairs)) return false;
    for (OptionsConstant& pair : pairs) {
        // A pair without a text keeps an empty one: offset 0 names no text.
        if (pair.name == nullptr) pair.name = "";
        if (pair.value == nullptr) pair.value = "";
    }

    // The options began as a copy of the global ones, so constants of an earlier load would
    // otherwise stay in front of these.
    options->constantNames.clear();
    options->constantValues.clear();
    for (const OptionsConstant& pair : pairs) {
        long long number = 0;
        if (std::strcmp(pair.name, "@@SleepMargin") == 0) {
            if (ParseWhole(pair.value, 10, 0, INT_MAX, &number))
                extras->sleepMargin = int32_t(number);
            else
                ReportSkipped(pair.name, pair.value);
        } else if (std::strcmp(pair.name, "@@DrawColour") == 0) {
            // Base 0 goes by the prefix: "255" and "0xFF" both give 255, while "010" is octal and
            // gives 8.
            if (ParseWhole(pair.value, 0, 0, UINT32_MAX, &number)) {
                options->drawColour = options->defaultDrawColour = uint32_t(number);
                options->drawColourFromChunk = true;
            } else {
                ReportSkipped(pair.name, pair.value);
            }
        }
    }
    for (const OptionsConstant& pair : pairs) {
        if (IsSpecialConstant(pair.name)) continue;
        // The version constants also set numbers, yet they stay in the lists like ordinary ones.
        const bool isMajor = std::strcmp(pair.name, "VersionMajor") == 0;
        if (isMajor || std::strcmp(pair.name, "VersionMinor") == 0) {
            long long number = 0;
            if (ParseWhole(pair.value, 10, INT_MIN, INT_MAX, &number))
                (isMajor ? options->versionMajor : options->versionMinor) = int32_t(number);
            else
                ReportSkipped(pair.name, pair.value);
        }
        // Both lists grow together, so one index finds a name and its value; the strings are
        // copies and do not depend on the image.
        options->constantNames.emplace_back(pair.name);
        options->constantValues.emplace_back(pair.value);
    }
    return true;
}

// Does not test the read itself: a failure leaves zeros in the caller's copy, which OPTN_Load
// discards when it sees the failed reader.
void ReadCurrentLayout(DataReader& chunk, uint8_t formatVersion, GameOptions* o)
{
    OptionsRecord record;
    Layout_Read(chunk, record);
    const uint32_t flags = record.flags;
    if (!g_Switches.inAWindow) o->fullscreen = (flags & OPTION_FULLSCREEN) != 0;
    o->audioGroups = (flags & OPTION_AUDIO_GROUPS) != 0;
    o->showCursor = (flags & OPTION_SHOW_CURSOR) != 0;
    o->altEnterFullscreen = (flags & OPTION_ALT_ENTER) != 0;
    o->freezeWhenInactive = (flags & OPTION_FREEZE_INACTIVE) != 0;
    o->errorsFatal = (flags & OPTION_ERRORS_FATAL) != 0;
    o->collisionCompatibility = (flags & OPTION_COLLISION_COMPATIBILITY) != 0;
    o->fileSandboxOff = (flags & OPTION_FILE_SANDBOX_OFF) != 0;
    o->copyOnWriteArrays = (flags & OPTION_COPY_ON_WRITE) != 0;
    uint32_t recordedMask = OPTION_RECORDED_MASK;
    if (formatVersion < 5) recordedMask &= ~OPTION_RECORDED_BIT23;
    // Takes the masked bits from the chunk and keeps the others. With mask 0110, old bits 1010 and
    // chunk bits 0101, the result is 1000 | 0100 = 1100. Before version 5, bit 23 is outside the
    // mask and so keeps its old value.
    o->recorded.flags = (o->recorded.flags & ~recordedMask) | (flags & recordedMask);
    o->recorded.value16 = record.value16;
    o->windowColour = record.windowColour;
    o->recorded.value36 = record.value36;
    o->recorded.value40 = record.value40;
    o->recorded.text52 = record.text52;
    o->recorded.value56 = record.value56 != 0;
}

void ReadOlderLayout(DataReader& chunk, uint8_t formatVersion, GameOptions* o)
{
    OptionsOlderRecord record;
    if (!Layout_Read(chunk, record)) return;
    std::array<uint32_t, 36>& words = record.words;
    if (!g_Switches.inAWindow) o->fullscreen = words[OPTIONS_OLDER_FULLSCREEN] != 0;
    o->audioGroups = words[OPTIONS_OLDER_AUDIO_GROUPS] != 0;
    o->showCursor = words[OPTIONS_OLDER_SHOW_CURSOR] != 0;
    o->windowColour = words[OPTIONS_OLDER_WINDOW_COLOUR];
    o->altEnterFullscreen = words[OPTIONS_OLDER_ALT_ENTER] != 0;
    o->freezeWhenInactive = words[OPTIONS_OLDER_FREEZE_INACTIVE] != 0;
    o->errorsFatal = words[OPTIONS_OLDER_ERRORS_FATAL] != 0;
    o->recorded.text52 = chunk.StringAt(words[OPTIONS_OLDER_TEXT52]);
    o->recorded.value56 = words[OPTIONS_OLDER_VALUE56] != 0;
    // The words are stored whole below, so before version 5 the earlier word is put in first to
    // survive the assignment.
    if (formatVersion < 5) words[OPTIONS_OLDER_KEPT34] = o->recorded.olderWords[OPTIONS_OLDER_KEPT34];
    o->recorded.olderWords = words;
    o->recorded.flags &= ~((1u << 24) | (1u << 25));
}

} // namespace

// Starts from the defaults and copies back what must survive, so a new option is reset on each
// call unless it is added to the copies here.
void Options_Reset()
{
    GameOptions fresh;
    // A reference to the global, not a snapshot: every copy has to happen before the assignment
    // below.
    const GameOptions& kept = g_Options;
    fresh.audioGroups = kept.audioGroups;
    fresh.collisionCompatibility = kept.collisionCompatibility;
    fresh.fileSandboxOff = kept.fileSandboxOff;
    fresh.copyOnWriteArrays = kept.copyOnWriteArrays;
    fresh.drawColour = kept.drawColour;
    fresh.defaultDrawColour = kept.defaultDrawColour;
    fresh.versionMajor = kept.versionMajor;
    fresh.versionMinor = kept.versionMinor;
    g_Options = std::move(fresh);
    ErrorReport_SetErrorDialogs(true);
}

bool OPTN_Load(DataReader& chunk, uint8_t formatVersion)
{
    // Starting from the current values matters for the older layout, which sets neither
    // collisionCompatibility, fileSandboxOff nor copyOnWriteArrays.
    GameOptions options = g_Options;
    ChunkExtras extras;
    OptionsHeader header;
    // A chunk too short for the header needs no test here: the zeros it leaves lead to a branch
    // that still checks the reader before returning.
    Layout_Read(chunk, header);
    if (header.marker < 0) {
        if (header.layoutVersion != OPTIONS_LAYOUT_VERSION) return !chunk.Failed();
        ReadCurrentLayout(chunk, formatVersion, &options);
    } else {
        // Without a negative marker, the bytes just read were the older layout's first words, so
        // the cursor goes back to read them again.
        chunk.Seek(chunk.Begin());
        ReadOlderLayout(chunk, formatVersion, &options);
        chunk.Seek(chunk.Begin() + OPTIONS_OLDER_CONSTANTS);
    }
    if (chunk.Failed() || !ReadConstants(chunk, &options, &extras)) return false;

    // Nothing can fail from here on, so the subsystems are never given settings of a rejected
    // chunk.
    g_Options = std::move(options);
    Array_SetCopyOnWrite(g_Options.copyOnWriteArrays);
    if (extras.sleepMargin) Clock_SetSleepMargin(*extras.sleepMargin);
    return true;
}

namespace {

// "True" and "False", else a whole decimal number (not 0: true).
bool ParseIniBool(const char* text, bool* out)
{
    // The words are matched with their case: "true" is neither word nor number and is refused,
    // while "-1" counts as true.
    long long number = 0;
    if (std::strcmp(text, "True") == 0) {
        number = 1;
    } else if (std::strcmp(text, "False") == 0) {
        number = 0;
    } else if (!ParseWhole(text, 10, LLONG_MIN, LLONG_MAX, &number)) {
        return false;
    }
    *out = number != 0;
    return true;
}

// The upper bound and a low of at least INT_MIN keep the cast exact. On failure out is untouched,
// so the setting keeps its earlier value.
bool ParseIniInt(const char* text, long long low, int32_t* out)
{
    long long number = 0;
    if (!ParseWhole(text, 10, low, INT_MAX, &number)) return false;
    *out = int32_t(number);
    return true;
}

} // namespace

void Options_ReadIni(const IniFile& ini, std::vector<std::string>* skipped)
{
    IniSettings settings = g_IniSettings;
    RunnerSwitches switches = g_Switches;
    auto skip = [&](const char* section, const char* key, const char* text) {
        skipped->push_back(std::string("options.ini: the value of ") + section + "/" + key + " (\"" + text +
                           "\") is not of its kind; it is skipped");
    };
    // True when the key is there and its value read.
    auto readInt = [&](const char* section, const char* key, long long low, int32_t* out) {
        // A missing key is silent; only a value that is present and does not read gets a line in
        // skipped, which must not be null.
        const char* text = ini.Read(section, key);
        if (text == nullptr) return false;
        if (ParseIniInt(text, low, out)) return true;
        skip(section, key, text);
        return false;
    };

    if (switches.vertexBuffer == VertexBufferChoice::Unset)
        readInt("Windows", "VertexBufferMethod", INT_MIN, &settings.vertexBufferMethod);
    if (!switches.manualVsync) readInt("Windows", "AlternateSyncMethod", INT_MIN, &settings.alternateSyncMethod);
    // Read by the platform's keys below, which pass over a value that does not read.
    if (!switches.sleepMarginGiven) {
        // The number is dropped: this read only gets a bad value reported.
        int32_t margin = 0;
        readInt("Windows", "SleepMargin", INT_MIN, &margin);
    }

    const struct {
        const char* key;
        bool* value;
    } orientations[] = {
        {"OrientLandscape", &settings.orientLandscape},
        {"OrientLandscapeFlipped", &settings.orientLandscapeFlipped},
        {"OrientPortrait", &settings.orientPortrait},
        {"OrientPortraitFlipped", &settings.orientPortraitFlipped},
    };
    for (const auto& orientation : orientations) {
        const char* text = ini.Read("DEFAULT", orientation.key);
        if (text != nullptr && !ParseIniBool(text, orientation.value)) skip("DEFAULT", orientation.key, text);
    }
    int32_t debug = 0;
    // A present key overrides debugMode both ways, but 0 does not take back the overlay flag or
    // the physics asserts.
    if (readInt("DEFAULT", "Debug", INT_MIN, &debug)) {
        switches.debugMode = debug != 0;
        if (debug != 0) {
            switches.debugOverlayFlags |= DEBUG_OVERLAY_ON;
            switches.physicsAssertsReported = true;
        }
    }
    int32_t trace = 0;
    if (readInt("DEFAULT", "Trace", INT_MIN, &trace)) switches.scriptTrace = trace != 0;

    // The platform's keys (the sleep margin, the pre-graphics hook) first, as the file services
    // read them.
    ReadWindowsOptions(&ini, switches.sleepMarginGiven);
    // These replace both globals whole, so a direct change to either one since the copies were
    // taken would be lost.
    g_IniSettings = settings;
    g_Switches = std::move(switches);
}
