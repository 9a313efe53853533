#pragma once
// VirtualKeys: on-screen rectangles in GUI units that act as keys (or, for saved records, mouse
// buttons of device 0) while a touch contact or the left mouse button lies inside them. Each
// input update tests the frame's touch snapshot against every key in use and ORs the key's
// pressed, held and released flags into the frame copy; the visible ones are drawn as white
// rectangles at the end of the frame.
//
// Invariants: the table always has kVirtualKeyRecords records and a record count in 0..128;
// nothing writes past it, whatever a saved game says. Only records 0-31 have a bit in the hit
// mask, so later records can be shown but never react.

#include <cstdint>
#include <vector>

class IBuffer;

constexpr int kVirtualKeyRecords = 128;
constexpr uint16_t kVirtualKeyInUse = 1;
constexpr uint16_t kVirtualKeyVisible = 2;

struct VirtualKeyRecord {
    uint16_t flags = 0;
    uint16_t index = 0;
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int32_t width = 0, height = 0;
    int32_t spare[2] = {0, 0};
    int32_t keyCode = 0;
    int32_t mouseButton = 0; // 1-5 of device 0 when keyCode is 0
};

// The table's start (IO_Init): every record free, each with its own index, the count 128, no hits.
void IO_InitVirtualKeys();
// The record at a position below the record count, else null.
VirtualKeyRecord* IO_GetVirtualKey(int position);
int32_t IO_GetVirtualKeyCount();
// virtual_key_add: the handle (position + 1), or -1 when every record is in use.
int32_t IO_AddVirtualKey(int32_t x, int32_t y, int32_t width, int32_t height, int32_t keyCode);
// Frees every record (room end).
void IO_ClearVirtualKeyStates();

// s32 version tag 852, s32 record count, per record two s16 and ten s32.
void IO_SaveVirtualKeys(IBuffer* buffer);
// A saved section read whole, waiting to be installed.
struct SavedVirtualKeys {
    VirtualKeyRecord records[kVirtualKeyRecords];
    int32_t count = 0;
};
// False for another tag, a count outside 0..128, or a section that runs past the buffer's data;
// the table is not touched, so a saved game can still be refused after this section.
bool IO_ReadVirtualKeys(IBuffer* buffer, SavedVirtualKeys* saved);
// The first count records and the record count become the saved ones.
void IO_InstallVirtualKeys(const SavedVirtualKeys& saved);
// Read and install in one step.
bool IO_LoadVirtualKeys(IBuffer* buffer);

// Each input update, after the merge: touches inside a key set its flags in the frame copy.
void IO_UpdateVirtualKeys();

// One vertex of the keys' overlay (window pixels, white, texture coordinates 0), laid out as the
// device's 24-byte built-in format: texture coordinates, colour, position.
struct VirtualKeyVertex {
    float u, v;
    uint32_t colour;
    float x, y, z;
};
// Two triangles per visible key, the GUI rectangle mapped onto the window's drawing area (the
// application surface's offsets kept on both sides). A GUI size of -1 is the window's size.
std::vector<VirtualKeyVertex> IO_BuildVirtualKeyVertices(int guiWidth, int guiHeight, int windowWidth, int windowHeight,
                                                         int offsetX, int offsetY);

// At the end of each frame: the visible keys as white rectangles over the back buffer, drawn in
// clip space with the matrices standing aside. The GUI size (-1 for the window's) and the
// application surface's offsets in the window come from the shell.
void IO_DrawVirtualKeys(int guiWidth, int guiHeight, int offsetX, int offsetY);

// virtual_key_add, _delete, _show, _hide and their Pelto_ names.
void RegisterVirtualKeyFunctions();
