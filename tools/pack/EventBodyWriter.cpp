/*
 * Sizes and writes an event's body, with or without its single action record.
 */
#include "EventBodyWriter.h"

#include "DataFileWriter.h"
#include "LayoutWriter.h"
#include "runner/data/format/EventFormat.h"

size_t Pack_EventBodySize(const std::optional<uint32_t>& codeIndex)
{
    // The extra 4 bytes hold the action record's offset in the table.
    return EVENT_BODY_MIN_SIZE + (codeIndex ? 4 + ACTION_RECORD_SIZE : 0);
}

void Pack_WriteEventBody(ChunkWriter& chunk, const std::optional<uint32_t>& codeIndex)
{
    if (!codeIndex) {
        Layout_WriteOffsetTable(chunk, {});
        return;
    }
    Layout_WriteOffsetTable(chunk, {ACTION_RECORD_SIZE});
    Layout_Write(chunk, ActionRecord{*codeIndex});
}
