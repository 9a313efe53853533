/*
 * Copies the recorded members of IOFrameInput to and from the fixed file record. One table pairs
 * each member with its place in the record, and both directions walk it, so they can't disagree on
 * the layout. Members that the table doesn't list are neither written nor changed by reading.
 */
#include "input/InputFrameRecord.h"

#include <cstring>

#include "input/InputState.h"

namespace {

// One recorded field: where it lies in the frame copy and in the record, and its element size.
struct FieldLayout {
    size_t frameOffset;
    size_t recordOffset;
    size_t elementSize; // 1 or 4
    size_t count;
};

// The count comes from the member's whole size, so two-dimensional arrays are treated as one flat
// run of elements.
#define TWL_FRAME_FIELD(member, at, size)                                                                              \
    FieldLayout                                                                                                        \
    {                                                                                                                  \
        offsetof(IOFrameInput, member), at, size, sizeof(IOFrameInput::member) / size                                  \
    }

// Rows must stay in rising record order, because decoding stops at the first one that doesn't fit.
// The record offsets are fixed numbers: if a member grows, those after it have to be moved by hand
// and older files no longer match.
const FieldLayout kFields[] = {
    TWL_FRAME_FIELD(lastChar, 0, 4),          TWL_FRAME_FIELD(inputString, 4, 4),
    TWL_FRAME_FIELD(lastKey, 4104, 4),        TWL_FRAME_FIELD(currentKey, 4108, 4),
    TWL_FRAME_FIELD(keyHeld, 4112, 1),        TWL_FRAME_FIELD(keyReleased, 4368, 1),
    TWL_FRAME_FIELD(keyPressed, 4624, 1),     TWL_FRAME_FIELD(lastButton, 4880, 4),
    TWL_FRAME_FIELD(button, 4920, 4),         TWL_FRAME_FIELD(buttonHeld, 4960, 1),
    TWL_FRAME_FIELD(buttonReleased, 5010, 1), TWL_FRAME_FIELD(buttonPressed, 5060, 1),
    TWL_FRAME_FIELD(wheelUp, 5110, 1),        TWL_FRAME_FIELD(wheelDown, 5120, 1),
    TWL_FRAME_FIELD(cursorScreen, 5130, 4),   TWL_FRAME_FIELD(mouseX, 5138, 4),
    TWL_FRAME_FIELD(mouseY, 5142, 4),
};

#undef TWL_FRAME_FIELD

static_assert(5142 + 4 == kInputFrameRecordSize);

uint32_t LoadLE32(const uint8_t* p)
{
    // Bytes 02 01 00 00 give 2 + 256 = 258 on any host.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void StoreLE32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

} // namespace

void InputFrameRecord_Encode(const IOFrameInput& frame, uint8_t (&out)[kInputFrameRecordSize])
{
    const auto* base = reinterpret_cast<const uint8_t*>(&frame);
    for (const FieldLayout& field : kFields) {
        for (size_t i = 0; i < field.count; ++i) {
            const uint8_t* from = base + field.frameOffset + i * field.elementSize;
            uint8_t* to = out + field.recordOffset + i * field.elementSize;
            if (field.elementSize == 1) {
                *to = *from;
            } else {
                uint32_t v;
                // The record side may be unaligned (5130 isn't a multiple of 4), so values are
                // moved by bytes there and by memcpy on the frame side.
                std::memcpy(&v, from, 4);
                StoreLE32(to, v);
            }
        }
    }
}

void InputFrameRecord_Decode(const uint8_t* bytes, size_t size, IOFrameInput* frame)
{
    auto* base = reinterpret_cast<uint8_t*>(frame);
    for (const FieldLayout& field : kFields) {
        // A field is taken whole or not at all. With 5120 bytes, wheelUp (ten bytes from 5110)
        // still fits, but wheelDown doesn't and reading ends there.
        if (field.recordOffset + field.count * field.elementSize > size) return;
        for (size_t i = 0; i < field.count; ++i) {
            const uint8_t* from = bytes + field.recordOffset + i * field.elementSize;
            uint8_t* to = base + field.frameOffset + i * field.elementSize;
            if (field.elementSize == 1) {
                *to = *from;
            } else {
                const uint32_t v = LoadLE32(from);
                std::memcpy(to, &v, 4);
            }
        }
    }
}
