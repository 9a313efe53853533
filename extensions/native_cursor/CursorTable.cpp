/*
 * Computes the frame a cursor stands at on demand from its base frame, rate and clock start, so
 * nothing ticks between calls, and keeps cursors in a map by handle. Restart folds elapsed time
 * into the base frame; Now supplies the time, from a source SetClock can swap.
 */
#include "NativeCursor.h"

#include <chrono>
#include <cmath>
#include <utility>

namespace native_cursor {

namespace {

int64_t SteadyMicroseconds()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

ClockFunction s_clock = SteadyMicroseconds;

} // namespace

double StoredRate(double rate)
{
    return std::isfinite(rate) && rate > 0 ? rate : 0;
}

int64_t WrapFrame(int64_t index, size_t count)
{
    if (count == 0) return 0;
    const int64_t n = int64_t(count);
    const int64_t wrapped = index % n;
    // C++ remainders take the dividend's sign: -1 of 3 frames gives -1, then 2.
    return wrapped < 0 ? wrapped + n : wrapped;
}

int64_t FrameAt(const Cursor& cursor, int64_t now)
{
    if (!cursor.clockRunning || !Animates(cursor) || now <= cursor.clockStart)
        return WrapFrame(cursor.baseFrame, cursor.frames.size());
    // In doubles, wrapped before the integer step: a long run at a high rate stays in range.
    const double steps = std::floor(double(now - cursor.clockStart) / 1e6 * cursor.rate);
    // At rate 10 with 3 frames, 0.75 s gives 7 steps, so 1; from base 2 that wraps to 0.
    const double advanced = std::fmod(steps, double(cursor.frames.size()));
    return WrapFrame(cursor.baseFrame + int64_t(advanced), cursor.frames.size());
}

void Restart(Cursor& cursor, int64_t now)
{
    // Must precede the new clockStart, which FrameAt reads; the part of a frame already elapsed is
    // dropped.
    cursor.baseFrame = FrameAt(cursor, now);
    cursor.clockStart = now;
    cursor.clockRunning = true;
}

int64_t Now()
{
    return s_clock();
}

void SetClock(ClockFunction clock)
{
    s_clock = clock != nullptr ? clock : SteadyMicroseconds;
}

uint64_t CursorTable::Add(Cursor cursor)
{
    const uint64_t handle = m_next++;
    m_cursors.emplace(handle, std::move(cursor));
    return handle;
}

Cursor* CursorTable::Find(uint64_t handle)
{
    const auto found = m_cursors.find(handle);
    // Map nodes stay put, so the pointer survives later Adds until this handle is removed.
    return found != m_cursors.end() ? &found->second : nullptr;
}

bool CursorTable::Remove(uint64_t handle)
{
    return m_cursors.erase(handle) != 0;
}

} // namespace native_cursor
