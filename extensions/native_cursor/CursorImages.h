#pragma once
// Where a cursor's frames come from: pixels that scripts hand over (RGBA bytes, as a surface is
// read into a buffer) and cursor files (a PNG is one frame, an X11 cursor file all the frames of
// one of its sizes).
//
// A file is read only when it is a regular file of at most kMaxFileBytes: it is opened without
// waiting, so a FIFO or a device that a script names is refused at once and never blocks the game.

#include <cstdint>
#include <string>
#include <vector>

#include "NativeCursor.h"

namespace native_cursor {

constexpr int64_t kMaxFileBytes = 16 * 1024 * 1024;

// width x height RGBA pixels, rows of width x 4 bytes from the top, as a premultiplied frame with
// its hot spot. The caller has checked the sides and that the bytes hold them.
Frame FrameFromRgba(const uint8_t* rgba, int32_t width, int32_t height, int32_t hotX, int32_t hotY);

// The file's bytes; false for a path that names no regular file of at most kMaxFileBytes.
bool ReadCursorFile(const char* path, std::vector<uint8_t>* bytes);

// A cursor file's frames and its rate (frames per second; 0 for a still cursor). An X11 cursor
// file gives the frames of the size nearest nominalSize, its rate from the first frame's delay.
// False, with nothing changed, for bytes that are neither, or that hold a frame outside 1 to 256
// pixels a side.
struct CursorFile {
    std::vector<Frame> frames;
    double rate = 0;
};
bool DecodeCursorFile(const std::vector<uint8_t>& bytes, int nominalSize, CursorFile* out);

} // namespace native_cursor
