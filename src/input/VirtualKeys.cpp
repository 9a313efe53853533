/*
 * Turns pointer contacts into key and button flags through one static table of records, which
 * script built-ins fill, saves store and the overlay draws. Scripts name a record by a handle, its
 * position plus one, and the same position picks its bit in the hit mask. IO_UpdateVirtualKeys
 * builds a new mask and compares it with s_hitMask, the mask of the update before, to tell a press
 * from a hold. Loading reads into a separate copy, and the table changes only when that copy is
 * installed. Drawing just reads the table.
 */
#include "input/VirtualKeys.h"

#include <array>
#include <climits>
#include <cmath>
#include <cstring>

#include "core/ArgumentGetters.h"
#include "core/Error.h"
#include "core/FunctionTable.h"
#include "core/IBuffer.h"
#include "core/RValue.h"
#include "gfx/Frame.h"
#include "gfx/GraphicsDevice.h"
#include "gfx/MatrixStore.h"
#include "gfx/RenderState.h"
#include "gfx/RenderTarget.h"
#include "gfx/VertexBatch.h"
#include "input/InputState.h"
#include "input/PointerEvents.h"
#include "input/WindowToGui.h"
#include "runner/data/SaveValues.h"

namespace {

constexpr int32_t kVirtualKeysTag = 852;
constexpr int kMaskBits = 32;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr float kOverlayDepth = 0.5f;

// Gives each record its index even before IO_InitVirtualKeys runs; the state is the same as after
// it.
std::array<VirtualKeyRecord, kVirtualKeyRecords> s_keys = [] {
    std::array<VirtualKeyRecord, kVirtualKeyRecords> keys{};
    for (int i = 0; i < kVirtualKeyRecords; ++i) keys[size_t(i)].index = uint16_t(i);
    return keys;
}();
int32_t s_count = kVirtualKeyRecords;
// Bit i is set when key i was hit in the last update.
uint32_t s_hitMask = 0;

// Truncates toward zero, saturating at the ends of the range; false for NaN.
bool TruncateToInt32(float value, int32_t* out)
{
    // Converting NaN or an out-of-range float to an integer is undefined, so both are caught
    // before the cast. INT32_MAX has no exact float, hence the test against 2147483648. Truncation
    // takes -0.5 to 0, so such a point still hits a key whose left edge is 0.
    if (std::isnan(value)) return false;
    if (value <= -2147483648.0f)
        *out = INT32_MIN;
    else if (value >= 2147483648.0f)
        *out = INT32_MAX;
    else
        *out = int32_t(value);
    return true;
}

uint32_t MaskBit(int position)
{
    // Shifting a 32-bit value by 32 or more is undefined. Position 31 gives 0x80000000 and
    // position 32 gives 0, which ORs nothing into the mask and tests as not hit.
    return position < kMaskBits ? 1u << position : 0u;
}

// The record a script's handle names; a position outside the count raises.
VirtualKeyRecord* FromHandle(const RValue* args)
{
    // Handle 1 is position 0; handle 0 becomes -1, which the lookup answers with null.
    const int32_t position = PTGetInt32(args, 0) - 1;
    VirtualKeyRecord* key = IO_GetVirtualKey(position);
    if (key == nullptr) PTError("Illegal virtual key handle");
    return key;
}

// One edge of a key: pressed when it is hit now and was not, held while it stays hit, released
// when it stops.
void ApplyEdge(uint8_t* held, uint8_t* pressed, uint8_t* released, bool hit, bool changed)
{
    // Flags are only set here, never cleared, so what a physical key put in the frame stays. A
    // contact that hits in two updates and is gone in the third gives pressed, then held, then
    // released; the first update does not set held.
    if (hit && changed)
        *pressed = 1;
    else if (hit)
        *held = 1;
    else if (changed)
        *released = 1;
}

int16_t ReadS16(IBuffer& buffer)
{
    RValue value;
    RValue_MakeUndefined(&value);
    // A failed read yields 0 and marks the whole load as failed, which IO_ReadVirtualKeys checks
    // after its loop.
    int16_t result = 0;
    if (buffer.Read(BUFFER_S16, &value) < 0)
        Save_MarkReadFailed();
    else
        result = int16_t(value.AsInt32());
    RValue_Free(&value);
    return result;
}

void WriteS16(IBuffer& buffer, int32_t v)
{
    RValue value;
    RValue_MakeReal(&value, double(v));
    buffer.Write(BUFFER_S16, &value);
}

TWL_BUILTIN(F_VirtualKeyAdd)
{
    RValue_MakeReal(result, double(IO_AddVirtualKey(PTGetInt32(args, 0), PTGetInt32(args, 1), PTGetInt32(args, 2),
                                                    PTGetInt32(args, 3), PTGetInt32(args, 4))));
}

TWL_BUILTIN(F_VirtualKeyDelete)
{
    // Clearing both flags frees the record for the next add, which may hand out the same handle
    // again. The update skips free records, so a key deleted while hit reports no release.
    if (VirtualKeyRecord* key = FromHandle(args)) key->flags = 0;
}

TWL_BUILTIN(F_VirtualKeyShow)
{
    if (VirtualKeyRecord* key = FromHandle(args)) key->flags |= kVirtualKeyVisible;
}

TWL_BUILTIN(F_VirtualKeyHide)
{
    if (VirtualKeyRecord* key = FromHandle(args)) key->flags &= uint16_t(~kVirtualKeyVisible);
}

// Both spellings of a name share one function, and the 5 and 1 match the arguments it reads.
const BuiltinFunctionRow kVirtualKeyFunctions[] = {
    {"Pelto_AddVirtualKey", F_VirtualKeyAdd, 5, 0},   {"Pelto_DeleteVirtualKey", F_VirtualKeyDelete, 1, 0},
    {"Pelto_ShowVirtualKey", F_VirtualKeyShow, 1, 0}, {"Pelto_HideVirtualKey", F_VirtualKeyHide, 1, 0},
    {"virtual_key_add", F_VirtualKeyAdd, 5, 0},       {"virtual_key_delete", F_VirtualKeyDelete, 1, 0},
    {"virtual_key_show", F_VirtualKeyShow, 1, 0},     {"virtual_key_hide", F_VirtualKeyHide, 1, 0},
};

} // namespace

void IO_InitVirtualKeys()
{
    for (int i = 0; i < kVirtualKeyRecords; ++i) {
        s_keys[size_t(i)] = VirtualKeyRecord{};
        // The default record has index 0, so the index has to be set again.
        s_keys[size_t(i)].index = uint16_t(i);
    }
    s_count = kVirtualKeyRecords;
    s_hitMask = 0;
}

VirtualKeyRecord* IO_GetVirtualKey(int position)
{
    // The bound is the current count, not the table size: after loading a save with 10 records,
    // position 10 gives null.
    return position >= 0 && position < s_count ? &s_keys[size_t(position)] : nullptr;
}

int32_t IO_GetVirtualKeyCount()
{
    return s_count;
}

int32_t IO_AddVirtualKey(int32_t x, int32_t y, int32_t width, int32_t height, int32_t keyCode)
{
    for (int i = 0; i < s_count; ++i) {
        VirtualKeyRecord& key = s_keys[size_t(i)];
        // A record with either flag set is taken; the first one with none is reused.
        if (key.flags != 0) continue;
        key.left = x;
        key.top = y;
        key.width = width;
        key.height = height;
        // Wrapping as the 32-bit sum does, without the overflow of signed arithmetic.
        key.right = int32_t(uint32_t(x) + uint32_t(width));
        key.bottom = int32_t(uint32_t(y) + uint32_t(height));
        key.keyCode = keyCode;
        // The new key reacts at once but is not drawn until it is shown.
        key.flags = kVirtualKeyInUse;
        key.spare[0] = 0;
        key.mouseButton = 0;
        return i + 1;
    }
    return -1;
}

void IO_ClearVirtualKeyStates()
{
    // Runs over the whole table rather than the count, so records beyond a smaller loaded count
    // are freed too. The rectangles stay, but without flags nothing reads them.
    for (VirtualKeyRecord& key : s_keys) key.flags = 0;
}

void IO_SaveVirtualKeys(IBuffer* buffer)
{
    Save_WriteS32(*buffer, kVirtualKeysTag);
    Save_WriteS32(*buffer, s_count);
    for (int i = 0; i < s_count; ++i) {
        const VirtualKeyRecord& key = s_keys[size_t(i)];
        // The buffer type is signed, so the bits are reinterpreted: 65535 goes out as -1, and the
        // cast on reading makes it 65535 again.
        WriteS16(*buffer, int16_t(key.flags));
        WriteS16(*buffer, int16_t(key.index));
        // This order is the saved layout and must match the list in IO_ReadVirtualKeys.
        for (int32_t v : {key.left, key.top, key.right, key.bottom, key.width, key.height, key.spare[0], key.spare[1],
                          key.keyCode, key.mouseButton})
            Save_WriteS32(*buffer, v);
    }
}

bool IO_ReadVirtualKeys(IBuffer* buffer, SavedVirtualKeys* saved)
{
    if (Save_ReadS32(*buffer) != kVirtualKeysTag || Save_ReadFailed()) return false;
    const int32_t count = Save_ReadS32(*buffer);
    // The count is checked before the loop, since it bounds the writes into the fixed records
    // array.
    if (Save_ReadFailed() || count < 0 || count > kVirtualKeyRecords) return false;
    for (int i = 0; i < count && !Save_ReadFailed(); ++i) {
        VirtualKeyRecord& key = saved->records[i];
        key.flags = uint16_t(ReadS16(*buffer));
        key.index = uint16_t(ReadS16(*buffer));
        for (int32_t* v : {&key.left, &key.top, &key.right, &key.bottom, &key.width, &key.height, &key.spare[0],
                           &key.spare[1], &key.keyCode, &key.mouseButton})
            *v = Save_ReadS32(*buffer);
    }
    if (Save_ReadFailed()) return false;
    // Set last, so after a failed read the count is unchanged, though some records may already be
    // filled.
    saved->count = count;
    return true;
}

void IO_InstallVirtualKeys(const SavedVirtualKeys& saved)
{
    // Relies on a count within 0..128, as IO_ReadVirtualKeys ensures. Records past it keep their
    // contents but are out of reach of lookups, updates and drawing.
    for (int i = 0; i < saved.count; ++i) s_keys[size_t(i)] = saved.records[i];
    s_count = saved.count;
}

bool IO_LoadVirtualKeys(IBuffer* buffer)
{
    SavedVirtualKeys saved;
    if (!IO_ReadVirtualKeys(buffer, &saved)) return false;
    IO_InstallVirtualKeys(saved);
    return true;
}

// Works in two passes: the first collects every hit key in a mask, the second applies edges. Two
// contacts on one key therefore count as one hit.
void IO_UpdateVirtualKeys()
{
    uint32_t mask = 0;
    for (PointerEventRecord& touch : g_FramePointerEvents) {
        if ((touch.state & kPointerStatePending) == 0) continue;
        float fx = 0.0f, fy = 0.0f;
        Window_ToGUI(float(touch.x), float(touch.y), &fx, &fy);
        int32_t gx = 0, gy = 0;
        const bool mapped = TruncateToInt32(fx, &gx) && TruncateToInt32(fy, &gy);
        // The contact is consumed whether or not it lies on a key or could be mapped.
        touch.state = 0;
        if (!mapped) continue;
        for (int i = 0; i < s_count; ++i) {
            const VirtualKeyRecord& key = s_keys[size_t(i)];
            if ((key.flags & kVirtualKeyInUse) == 0) continue;
            // Right and bottom edges are outside: with left 10 and width 30, x from 10 to 39 hits
            // and 40 does not, so neighbours sharing an edge never both react. Overlapping keys
            // all do.
            if (key.left <= gx && gx < key.right && key.top <= gy && gy < key.bottom) mask |= MaskBit(i);
        }
    }
    if (s_count < 1) {
        s_hitMask = mask;
        return;
    }
    // With a previous mask of binary 011 and a new one of 110, changed is 101: key 0 is released,
    // key 1 held and key 2 pressed.
    const uint32_t changed = mask ^ s_hitMask;
    IOFrameInput& f = g_IOFrame;
    for (int i = 0; i < s_count; ++i) {
        const VirtualKeyRecord& key = s_keys[size_t(i)];
        if ((key.flags & kVirtualKeyInUse) == 0) continue;
        const uint32_t bit = MaskBit(i);
        const bool hit = (mask & bit) != 0, change = (changed & bit) != 0;
        if (key.keyCode != 0) {
            // The code indexes the frame's key arrays, so one outside them is skipped. A nonzero
            // code also takes precedence over the mouse button.
            if (key.keyCode < 0 || key.keyCode >= kInputKeys) continue;
            const int k = key.keyCode;
            ApplyEdge(&f.keyHeld[k], &f.keyPressed[k], &f.keyReleased[k], hit, change);
        } else if (key.mouseButton >= 1 && key.mouseButton <= kInputButtons) {
            const int b = key.mouseButton - 1;
            ApplyEdge(&f.buttonHeld[0][b], &f.buttonPressed[0][b], &f.buttonReleased[0][b], hit, change);
        }
    }
    s_hitMask = mask;
}

std::vector<VirtualKeyVertex> IO_BuildVirtualKeyVertices(int guiWidth, int guiHeight, int windowWidth, int windowHeight,
                                                         int offsetX, int offsetY)
{
    std::vector<VirtualKeyVertex> out;
    // The -1 must be replaced before the test for empty sizes, which would otherwise reject it.
    if (guiWidth == -1) guiWidth = windowWidth;
    if (guiHeight == -1) guiHeight = windowHeight;
    if (guiWidth <= 0 || guiHeight <= 0) return out;
    // The offset is taken off both sides: a window 1280 wide with offset 100 and a GUI 540 wide
    // gives scale 2, so x = 10 lands at 10 * 2 + 100 = 120.
    const float sx = float(windowWidth - 2 * offsetX) / float(guiWidth);
    const float sy = float(windowHeight - 2 * offsetY) / float(guiHeight);
    auto vertex = [&](int32_t x, int32_t y) {
        return VirtualKeyVertex{
            0.0f, 0.0f, kWhite, float(x) * sx + float(offsetX), float(y) * sy + float(offsetY), kOverlayDepth};
    };
    for (int i = 0; i < s_count; ++i) {
        const VirtualKeyRecord& key = s_keys[size_t(i)];
        if ((key.flags & kVirtualKeyVisible) == 0) continue;
        // Two triangles sharing the diagonal from left top to right bottom, both wound the same
        // way.
        for (const auto& [x, y] : {std::pair{key.left, key.top},
                                   {key.right, key.top},
                                   {key.right, key.bottom},
                                   {key.right, key.bottom},
                                   {key.left, key.bottom},
                                   {key.left, key.top}})
            out.push_back(vertex(x, y));
    }
    return out;
}

void IO_DrawVirtualKeys(int guiWidth, int guiHeight, int offsetX, int offsetY)
{
    const int width = g_GraphicsDevice.backBufferWidth;
    const int height = g_GraphicsDevice.backBufferHeight;
    if (width <= 0 || height <= 0) return;
    std::vector<VirtualKeyVertex> vertices = IO_BuildVirtualKeyVertices(guiWidth, guiHeight, width, height, offsetX,
                                                                        offsetY);
    if (vertices.empty()) return;
    for (VirtualKeyVertex& v : vertices) {
        // Window pixels to clip space: at width 1280, x = 0, 640 and 1280 become -1, 0 and 1. y is
        // reversed because clip space points up, so the top row becomes 1.
        v.x = v.x / float(width) * 2.0f - 1.0f;
        v.y = 1.0f - v.y / float(height) * 2.0f;
    }
    const ClipSpaceMatrices clipSpace;
    GR_SetViewport(0, 0, width, height);
    // Plain white whatever the game left set: no lighting, culling or depth test, blended as 2D.
    GR_VB_Flush();
    GR_D3D_SaveStateBlock();
    g_StateBlock.lighting = 0;
    g_StateBlock.cullMode = 0;
    g_StateBlock.depthEnable = 0;
    g_StateBlock.alphaTestEnable = 0;
    g_StateBlock.blendEnable = 1;
    g_StateBlock.colorWriteMask = 15;
    g_DeviceDirty |= kDirtyBlend | kDirtyDepthStencil | kDirtyRasterizer | kDirtyPixelMaterial | kDirtyVertexMaterial;
    // The vertices are copied as raw bytes, so the struct must match the format exactly.
    static_assert(sizeof(VirtualKeyVertex) == 24, "the position, colour and texture-coordinate format");
    // At most 6 x 128 vertices: one request, textured with plain white.
    if (void* out = GR_VB_AllocVerts(ePrimTriangleList, GR_D3D_GetWhiteTexture(), sizeof(VirtualKeyVertex),
                                     int(vertices.size())))
        std::memcpy(out, vertices.data(), vertices.size() * sizeof(VirtualKeyVertex));
    // The rectangles must be drawn before the restore, or they would take the game's state.
    GR_VB_Flush();
    GR_D3D_RestoreStateBlock();
}

void RegisterVirtualKeyFunctions()
{
    Function_AddTable(kVirtualKeyFunctions);
}
