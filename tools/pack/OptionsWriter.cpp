/*
 * Writes the options chunk in one of two layouts, chosen by olderLayout, and then the named
 * constants, which both layouts share. The on/off options become separate words in the older
 * layout and bits of one flags word in the current one.
 */
#include "OptionsWriter.h"

#include "DataFileWriter.h"
#include "LayoutWriter.h"
#include "runner/data/format/ContainerFormat.h"
#include "runner/data/format/OptionsFormat.h"

namespace {

uint32_t Bit(bool on, uint32_t bit)
{
    return on ? bit : 0u;
}

// Each switch fills a word of its own with 1 or 0. Collision compatibility, the file sandbox and
// copy-on-write are not passed on here, so setting them has no effect in this layout.
OptionsOlderRecord OlderRecord(const PackOptions& input)
{
    OptionsOlderRecord record;
    record.words[OPTIONS_OLDER_FULLSCREEN] = input.fullscreen;
    record.words[OPTIONS_OLDER_AUDIO_GROUPS] = input.audioGroups;
    record.words[OPTIONS_OLDER_SHOW_CURSOR] = input.showCursor;
    record.words[OPTIONS_OLDER_WINDOW_COLOUR] = input.windowColour;
    record.words[OPTIONS_OLDER_ALT_ENTER] = input.altEnterFullscreen;
    record.words[OPTIONS_OLDER_FREEZE_INACTIVE] = input.freezeWhenInactive;
    record.words[OPTIONS_OLDER_ERRORS_FATAL] = input.errorsFatal;
    return record;
}

OptionsRecord CurrentRecord(const PackOptions& input)
{
    OptionsRecord record;
    // The mask lets recordedFlags add only the recorded bits; any other bit set there is dropped.
    record.flags = Bit(input.fullscreen, OPTION_FULLSCREEN) | Bit(input.audioGroups, OPTION_AUDIO_GROUPS) |
                   Bit(input.showCursor, OPTION_SHOW_CURSOR) | Bit(input.altEnterFullscreen, OPTION_ALT_ENTER) |
                   Bit(input.freezeWhenInactive, OPTION_FREEZE_INACTIVE) | Bit(input.errorsFatal, OPTION_ERRORS_FATAL) |
                   Bit(input.collisionCompatibility, OPTION_COLLISION_COMPATIBILITY) |
                   Bit(input.fileSandboxOff, OPTION_FILE_SANDBOX_OFF) |
                   Bit(input.copyOnWriteArrays, OPTION_COPY_ON_WRITE) | (input.recordedFlags & OPTION_RECORDED_MASK);
    record.windowColour = input.windowColour;
    return record;
}

} // namespace

void Pack_WriteOptions(DataFileWriter& file, const PackOptions& input)
{
    ChunkWriter& chunk = file.Chunk(CHUNK_OPTN);
    if (input.olderLayout) {
        Layout_Write(chunk, OlderRecord(input));
    } else {
        Layout_Write(chunk, OptionsHeader{OPTIONS_CURRENT_MARKER, input.layoutVersion});
        Layout_Write(chunk, CurrentRecord(input));
    }
    std::vector<OptionsConstant> constants;
    // The records borrow the strings' characters from input, which outlives the write below.
    for (const auto& [name, value] : input.constants) constants.push_back({name.c_str(), value.c_str()});
    Layout_Write(chunk, constants);
}
