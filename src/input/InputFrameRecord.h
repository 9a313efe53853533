#pragma once
// InputFrameRecord: the fixed 5,146-byte record of one frame in the -record / -playback file,
// little-endian and without padding, encoded field by field so the layout never depends on the
// compiler's struct layout.

#include <cstddef>
#include <cstdint>

struct IOFrameInput;

constexpr size_t kInputFrameRecordSize = 5146;

// The frame copy's recorded fields into out.
void InputFrameRecord_Encode(const IOFrameInput& frame, uint8_t (&out)[kInputFrameRecordSize]);
// The fields that lie whole within the first size bytes into frame; the rest keep their values
// (a short read at the end of a file).
void InputFrameRecord_Decode(const uint8_t* bytes, size_t size, IOFrameInput* frame);
