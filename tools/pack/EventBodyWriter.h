#pragma once
// The body of an event (EventFormat.h), shared by every chunk that holds events (objects,
// timelines): the action count and offsets, then the one action record that names the event's
// code.

#include <cstddef>
#include <cstdint>
#include <optional>

class ChunkWriter;

// None: a body without action records.
size_t Pack_EventBodySize(const std::optional<uint32_t>& codeIndex);
// Writes the body at the end of the chunk; its action record follows it at once.
void Pack_WriteEventBody(ChunkWriter& chunk, const std::optional<uint32_t>& codeIndex);
