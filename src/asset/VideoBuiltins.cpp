/*
 * Lets scripts open, steer and show a video through plain numbers. Most of the functions only pass
 * an argument to the player or hand back a value from it; video_draw does the real work. It copies
 * the player's frame into a buffer, moves that buffer onto a surface and returns the surface's id
 * in an array. Surface and buffer are kept in s_target between calls, are rebuilt when the frame
 * size changes, and are dropped when the draw status is not 0.
 */
#include "asset/VideoBuiltins.h"

#include <cstdint>
#include <iterator>

#include "asset/VideoDecoder.h"
#include "asset/VideoPlayer.h"
#include "core/Array.h"
#include "core/ArgumentGetters.h"
#include "core/Console.h"
#include "core/FunctionTable.h"
#include "core/RValue.h"
#include "gfx/Surface.h"
#include "lib/Buffer.h"
#include "lib/BufferTable.h"
#include "sprite/TexturePage.h"

namespace {

// What video_draw made: ordinary ids that scripts may use too, so each is checked before use.
struct DrawTarget {
    // -1 means none; ForgetTarget and VideoBuiltins_Reset both go back to this state.
    int32_t surface = -1;
    int32_t buffer = -1;
    int32_t width = -1;
    int32_t height = -1;
};
DrawTarget s_target;

constexpr int32_t kFixedBuffer = 0;

// Frees what still exists and then clears the ids, so calling it again on an empty target does
// nothing.
void ForgetTarget()
{
    if (s_target.surface >= 0 && Surface_Exists(s_target.surface)) Surface_Free(s_target.surface, true);
    if (s_target.buffer >= 0 && GetIBuffer(s_target.buffer) != nullptr) BufferTable_Free(s_target.buffer);
    s_target = DrawTarget{};
}

void DeleteBuffer()
{
    if (s_target.buffer >= 0 && GetIBuffer(s_target.buffer) != nullptr) BufferTable_Free(s_target.buffer);
    s_target.buffer = -1;
}

// Has the same three-element shape as a good draw, so a script can read the first element in
// either case.
void NoFrame(RValue* result)
{
    CreateArrayOfReals(result, 3, -1.0, -1.0, -1.0);
}

// A surface without a depth buffer, whatever surface_depth_disable says.
int32_t CreateFrameSurface(int32_t width, int32_t height)
{
    const bool depth = TexturePage_GetSurfaceDepth();
    TexturePage_SetSurfaceDepth(false);
    const int32_t id = Surface_Create(width, height, -1);
    // Put back at once, so surfaces created elsewhere still follow the script's own setting.
    TexturePage_SetSurfaceDepth(depth);
    return id;
}

TWL_BUILTIN(F_VideoDraw)
{
    if (Video_GetDrawStatus() != 0.0) {
        ForgetTarget();
        return NoFrame(result);
    }
    // Starts with a 1 x 1 surface and a 4-byte buffer, also when a script has freed the surface.
    // Storing 1 x 1 as the size makes the comparison below see a change, so a 640 x 360 video gets
    // its full-size pair within the same call.
    if (s_target.surface < 0 || !Surface_Exists(s_target.surface)) {
        s_target.width = 1;
        s_target.height = 1;
        s_target.surface = CreateFrameSurface(1, 1);
        g_DebugConsole->Output("Surface Created!!! %d", s_target.surface);
        // The old buffer can outlive a freed surface, so it is dropped before its id is
        // overwritten.
        DeleteBuffer();
        s_target.buffer = CreateBuffer(4, kFixedBuffer, 1);
        g_DebugConsole->Output("CreateBuffer!!! %d", s_target.buffer);
    }
    const int32_t width = int32_t(Video_GetWidth());
    const int32_t height = int32_t(Video_GetHeight());
    // The player only reports sizes it could show; the check stays so no buffer is ever sized
    // from a bad one.
    if (width != 0 && height != 0 && Video_FrameSizeAllowed(width, height) &&
        (width != s_target.width || height != s_target.height)) {
        s_target.width = width;
        s_target.height = height;
        if (s_target.surface >= 0 && Surface_Exists(s_target.surface)) {
            Surface_Free(s_target.surface, true);
            g_DebugConsole->Output("Surface Free");
        }
        if (s_target.buffer >= 0 && GetIBuffer(s_target.buffer) != nullptr) {
            BufferTable_Free(s_target.buffer);
            g_DebugConsole->Output("Buffer delete");
        }
        s_target.surface = CreateFrameSurface(width, height);
        // Four bytes per pixel, multiplied in 64 bits: 640 x 360 needs 921600.
        const int64_t size = int64_t(width) * height * 4;
        s_target.buffer = CreateBuffer(int32_t(size), kFixedBuffer, 1);
        g_DebugConsole->Output("Surface Created!!! %d; W: %d H: %d\n", s_target.surface, width, height);
        g_DebugConsole->Output("CreateBuffer!!! %d; size: %d\n", s_target.buffer, int32_t(size));
    }
    // The buffer is looked up again by id and its size compared with the stored width and height,
    // because Video_CopyFrame writes straight into its memory.
    Buffer_Standard* buffer = s_target.buffer >= 0 ? GetIBuffer(s_target.buffer) : nullptr;
    if (buffer == nullptr || buffer->m_size < int64_t(s_target.width) * s_target.height * 4 ||
        !Video_CopyFrame(buffer->m_data, s_target.width, s_target.height))
        return NoFrame(result);
    if (s_target.surface >= 0 && Surface_Exists(s_target.surface)) buffer->SetSurface(s_target.surface, 0);
    CreateArrayOfReals(result, 3, Video_GetDrawStatus(), double(s_target.surface), -1.0);
}

TWL_BUILTIN(F_VideoOpen)
{
    // Set before the call; nothing that Video_Open does is reported through this value.
    RValue_MakeReal(result, 0.0);
    Video_Open(PTGetString(args, 0));
}

TWL_BUILTIN(F_VideoClose)
{
    RValue_MakeReal(result, 0.0);
    Video_Close();
}

TWL_BUILTIN(F_VideoSetVolume)
{
    RValue_MakeReal(result, 0.0);
    Video_SetVolume(PTGetReal(args, 0));
}

TWL_BUILTIN(F_VideoPause)
{
    RValue_MakeReal(result, 0.0);
    Video_Pause();
}

TWL_BUILTIN(F_VideoResume)
{
    RValue_MakeReal(result, 0.0);
    Video_Resume();
}

TWL_BUILTIN(F_VideoEnableLoop)
{
    RValue_MakeReal(result, 0.0);
    Video_EnableLoop(PTGetReal(args, 0));
}

TWL_BUILTIN(F_VideoSeekTo)
{
    RValue_MakeReal(result, 0.0);
    Video_SeekTo(PTGetReal(args, 0));
}

TWL_BUILTIN(F_VideoGetDuration)
{
    RValue_MakeReal(result, Video_GetDuration());
}

TWL_BUILTIN(F_VideoGetPosition)
{
    RValue_MakeReal(result, Video_GetPosition());
}

TWL_BUILTIN(F_VideoGetStatus)
{
    RValue_MakeReal(result, Video_GetStatus());
}

TWL_BUILTIN(F_VideoGetFormat)
{
    RValue_MakeReal(result, Video_GetFormat());
}

TWL_BUILTIN(F_VideoIsLooping)
{
    RValue_MakeReal(result, Video_IsLooping());
}

TWL_BUILTIN(F_VideoGetVolume)
{
    RValue_MakeReal(result, Video_GetVolume());
}

const BuiltinFunctionRow kVideoRows[] = {
    {"video_open", F_VideoOpen, 1, 0},
    {"video_close", F_VideoClose, 0, 0},
    {"video_draw", F_VideoDraw, 0, 0},
    {"video_set_volume", F_VideoSetVolume, 1, 0},
    {"video_pause", F_VideoPause, 0, 0},
    {"video_resume", F_VideoResume, 0, 0},
    {"video_enable_loop", F_VideoEnableLoop, 1, 0},
    {"video_seek_to", F_VideoSeekTo, 1, 0},
    {"video_get_duration", F_VideoGetDuration, 0, 0},
    {"video_get_position", F_VideoGetPosition, 0, 0},
    {"video_get_status", F_VideoGetStatus, 0, 0},
    {"video_get_format", F_VideoGetFormat, 0, 0},
    {"video_is_looping", F_VideoIsLooping, 0, 0},
    {"video_get_volume", F_VideoGetVolume, 0, 0},
};

} // namespace

void RegisterVideoFunctions()
{
    Function_AddTable(kVideoRows, std::size(kVideoRows));
}

void VideoBuiltins_Reset()
{
    // Unlike ForgetTarget this frees nothing, so ids left from the ended run cannot hit objects
    // that the next run creates under the same numbers.
    s_target = DrawTarget{};
}
