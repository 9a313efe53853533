/*
 * Tracks touch contacts in a fixed table that the window's events write, and copies it whole for
 * the frame to read. A press takes a record, moves and the release find it again by contact id,
 * and the release frees it, so a contact keeps one index for as long as it lasts.
 */
#include "input/PointerEvents.h"

#include <algorithm>
#include <iterator>

PointerEventRecord g_PendingPointerEvents[kPointerEventRecords];
PointerEventRecord g_FramePointerEvents[kPointerEventRecords];

namespace {

// A released record keeps id 0, which is also a valid contact id: only records in contact match.
int RecordOf(int pointerId)
{
    for (int i = 0; i < kPointerEventRecords; ++i) {
        const PointerEventRecord& record = g_PendingPointerEvents[i];
        if ((record.state & kPointerStatePending) != 0 && record.pointerId == pointerId) return i;
    }
    return -1;
}

} // namespace

void PointerEvents_ClearPending()
{
    std::fill(std::begin(g_PendingPointerEvents), std::end(g_PendingPointerEvents), PointerEventRecord{});
}

void PointerEvents_ClearFrame()
{
    std::fill(std::begin(g_FramePointerEvents), std::end(g_FramePointerEvents), PointerEventRecord{});
}

void PointerEvents_CopyPendingToFrame()
{
    // The pending table is left as it is, so a contact still held appears in the next frame's copy
    // as well.
    std::copy(std::begin(g_PendingPointerEvents), std::end(g_PendingPointerEvents), std::begin(g_FramePointerEvents));
}

int PointerEvents_Down(int pointerId, int x, int y)
{
    for (int i = 0; i < kPointerEventRecords; ++i) {
        PointerEventRecord& record = g_PendingPointerEvents[i];
        if ((record.state & kPointerStatePending) != 0) continue;
        record = PointerEventRecord{kPointerStatePressed, x, y, pointerId};
        return i;
    }
    return -1;
}

int PointerEvents_Update(int pointerId, int x, int y)
{
    const int i = RecordOf(pointerId);
    if (i < 0) return -1;
    PointerEventRecord& record = g_PendingPointerEvents[i];
    record.x = x;
    record.y = y;
    // Bit 31 stays set, so the record remains taken and later events still find it.
    record.state = kPointerStateMoved;
    return i;
}

int PointerEvents_Up(int pointerId, int x, int y)
{
    const int i = RecordOf(pointerId);
    if (i < 0) return -1;
    // State 0 frees the record, but the release position stays readable until a new press takes
    // the record or the table is cleared.
    g_PendingPointerEvents[i] = PointerEventRecord{0, x, y, 0};
    return i;
}
