#pragma once
// The native cursor extension's own model: cursors made of frames (images with a hot spot), kept
// in a table under handles of the extension's own, and the frame a cursor has reached at its rate.
//
// Invariants:
// - Handles are numbers from a counter that starts at 1 and never repeats; 0 is no cursor. A
//   handle that scripts hand back is looked up, never taken for an address.
// - Every frame is 1 to 256 pixels a side, its pixels premultiplied ARGB (0xAARRGGBB), rows
//   from the top.
// - A rate that is no positive finite number is stored as 0: a still cursor.
// - The frame index kept is always within the frame count (0 when there are no frames).
// Main thread only, as every call of the game's scripts.

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace native_cursor {

constexpr int32_t kMaxSide = 256;

struct Frame {
    int32_t width = 0;
    int32_t height = 0;
    int32_t hotX = 0;
    int32_t hotY = 0;
    std::vector<uint32_t> pixels;
};

struct Cursor {
    std::vector<Frame> frames;
    double rate = 0;
    // The frame the cursor stood at when its clock started, and when that was (microseconds of
    // the extension's clock); without a start it stays at the frame.
    int64_t baseFrame = 0;
    int64_t clockStart = 0;
    bool clockRunning = false;
};

// The rate a cursor keeps for a rate given: 0 unless it is a positive finite number.
double StoredRate(double rate);
// Whether frames advance at the rate.
inline bool Animates(const Cursor& cursor)
{
    return cursor.rate > 0 && cursor.frames.size() > 1;
}
// index wrapped into 0 to count - 1; 0 for no frames.
int64_t WrapFrame(int64_t index, size_t count);
// The frame reached at now: the base frame advanced by the whole frames the rate gives since the
// clock started.
int64_t FrameAt(const Cursor& cursor, int64_t now);
// The cursor's clock starts again at now from the frame it reached.
void Restart(Cursor& cursor, int64_t now);

// The microseconds of the extension's clock: a steady clock, or the one a test put in.
int64_t Now();
using ClockFunction = int64_t (*)();
void SetClock(ClockFunction clock);

class CursorTable {
public:
    // A new cursor under a new handle.
    uint64_t Add(Cursor cursor);
    // Null for a handle that names no live cursor.
    Cursor* Find(uint64_t handle);
    // False for a handle that names no live cursor.
    bool Remove(uint64_t handle);
    size_t Count() const { return m_cursors.size(); }

private:
    std::map<uint64_t, Cursor> m_cursors;
    uint64_t m_next = 1;
};

} // namespace native_cursor
