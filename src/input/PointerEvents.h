#pragma once
// The pointer-event tables: touch contacts as the window reports them (pending) and the copy a
// frame reads (frame). The main loop copies the pending table over the frame table before each
// frame; the virtual-key update reads the frame table and clears the state words it used.
//
// Invariant: in the pending table a record's state has bit 31 set from a contact's press to its
// release (the frame copy's state is what the reader consumes); a free record has state 0. Only
// the main thread touches either table.

#include <cstdint>

constexpr int kPointerEventRecords = 128;
// Records 0 to 9 also drive the touch devices of the same number.
constexpr int kPointerTouchDevices = 10;
constexpr uint32_t kPointerStatePending = 0x80000000u;
constexpr uint32_t kPointerStatePressed = 0x80000003u;
constexpr uint32_t kPointerStateMoved = 0x80000002u;

struct PointerEventRecord {
    uint32_t state = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t pointerId = 0;
};

extern PointerEventRecord g_PendingPointerEvents[kPointerEventRecords];
extern PointerEventRecord g_FramePointerEvents[kPointerEventRecords];

void PointerEvents_ClearPending();
void PointerEvents_ClearFrame();
// The frame table becomes a copy of the pending table.
void PointerEvents_CopyPendingToFrame();

// A contact begins: the first record not in contact takes it; the record index, or -1 when all
// 128 are in contact (the contact is dropped).
int PointerEvents_Down(int pointerId, int x, int y);
// The record in contact with that id, or -1 when there is none (the event is dropped).
int PointerEvents_Update(int pointerId, int x, int y);
int PointerEvents_Up(int pointerId, int x, int y);
