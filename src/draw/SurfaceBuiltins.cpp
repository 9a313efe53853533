// The surface built-ins of scripts: making, resizing and freeing surfaces, their targets, pixel
// reads and PNG saves of a surface's rectangle. The surface records and the stack are the
// device's; these check the scripts' arguments first.
#include "draw/SpriteDrawBuiltins.h"

#include <cstring>
#include <string>

#include "core/ArgumentGetters.h"
#include "core/DebuggerHooks.h"
#include "core/Error.h"
#include "core/FunctionTable.h"
#include "core/MemoryManager.h"
#include "core/RValue.h"
#include "gfx/ReadBack.h"
#include "gfx/RenderState.h"
#include "gfx/Surface.h"
#include "layer/FrameDraw.h"
#include "lib/LoadSave.h"
#include "sprite/TexturePage.h"
#include "sprite/WritePNG.h"

namespace {

// Carries out the surface calls of scripts: arguments are checked here, the work is passed to the
// Surface_ and TexturePage_ functions, and answers go back through Real. Handlers that refuse a
// call mostly return without writing a result. Setting a target and copying share one target
// stack, so pushes and pops must stay balanced. Saving and pixel reading both go through
// ReadRectangle, whose buffer the caller frees.
constexpr int32_t kMaxSide = kScriptReadBackMaxSide;

const char kNoSurface[] = "Trying to use non-existing surface.";

// True means the error is already raised; the caller stops there.
bool Missing(int32_t id)
{
    if (Surface_Exists(id)) return false;
    PTError(kNoSurface);
    return true;
}

void Real(RValue* result, double value)
{
    RValue_MakeReal(result, value);
}

TWL_BUILTIN(F_SurfaceCreate)
{
    const int32_t width = PTGetInt32(args, 0);
    const int32_t height = PTGetInt32(args, 1);
    // A zero or negative side, such as 0 by 64, raises the error, creates nothing and leaves the
    // result unwritten.
    if (width <= 0 || height <= 0) {
        PTError("Can't create a surface with either a width or height with a value less than or equal to zero");
        return;
    }
    const int32_t id = Surface_Create(width, height, -1);
    Real(result, id);
    Debugger_QueueOutput(kDebuggerOutputSurface, "Create %ix%i surface (id %i)", width, height, id);
}

TWL_BUILTIN(F_SurfaceCreateExt)
{
    // The script's answer is put in place before the error is raised; no argument is read.
    Real(result, -1);
    PTError("surface_create_ext() not supported");
}

TWL_BUILTIN(F_SurfaceResize)
{
    const int32_t id = PTGetInt32(args, 0);
    const int32_t width = PTGetInt32(args, 1);
    const int32_t height = PTGetInt32(args, 2);
    // Both sides must lie in 1 to 8192: 8192 is accepted, 8193 is not. This comes before any look
    // at the id, so a bad size is reported even for a surface that does not exist.
    if (width < 1 || width > kMaxSide || height < 1 || height > kMaxSide) {
        PTError("Invalid surface dimensions");
        return;
    }
    // The application surface is remade at the new size by the next frame, not here.
    if (id >= 0 && id == Surface_GetApplicationSurface()) {
        // The 1 returned below says the request was passed on, not that the size has changed.
        // Surface_Exists is not asked on this path.
        AppSurface_RequestResize(width, height);
        Real(result, 1);
        return;
    }
    if (!Surface_Exists(id)) {
        PTError("Surface does not exist");
        return;
    }
    // A failed resize raises no error at this point; the result stays unwritten and the debugger
    // gets no line.
    if (!Surface_Resize(id, width, height)) return;
    Real(result, 1);
    Debugger_QueueOutput(kDebuggerOutputSurface, "Resize surface to %ix%i (id %i)", width, height, id);
}

TWL_BUILTIN(F_SurfaceFree)
{
    const int32_t id = PTGetInt32(args, 0);
    // Negative ids are dropped silently, so a script may free a variable still holding -1.
    if (id < 0) return;
    // A surface on the target stack has to stay: freeing it would leave the stack referring to a
    // target that is gone.
    if (Surface_IsOnStack(id)) {
        PTError("Surface in use via surface_set_target(). It can not be freed until it has been removed from the "
                "surface stack.");
        return;
    }
    Surface_Free(id, false);
    Debugger_QueueOutput(kDebuggerOutputSurface, "Free surface (id %i)", id);
}

TWL_BUILTIN(F_SurfaceExists)
{
    Real(result, Surface_Exists(PTGetInt32(args, 0)) ? 1 : 0);
}

TWL_BUILTIN(F_SurfaceGetWidth)
{
    const int32_t id = PTGetInt32(args, 0);
    // A missing surface gives -1 without an error, unlike the pixel, save and copy calls, which
    // report it.
    Real(result, Surface_Exists(id) ? Surface_GetWidth(id) : -1);
}

TWL_BUILTIN(F_SurfaceGetHeight)
{
    const int32_t id = PTGetInt32(args, 0);
    Real(result, Surface_Exists(id) ? Surface_GetHeight(id) : -1);
}

TWL_BUILTIN(F_SurfaceGetTexture)
{
    const int32_t id = PTGetInt32(args, 0);
    // The value is a texture page number carried in a pointer, not an address, and must not be
    // dereferenced. Copy hands the same kind of number to TexturePage_GetTexture. A missing
    // surface gives -1 in pointer form.
    const intptr_t page = Surface_Exists(id) ? Surface_GetTexture(id) : -1;
    RValue_MakePtr(result, reinterpret_cast<void*>(page));
}

TWL_BUILTIN(F_SurfaceGetTarget)
{
    Real(result, Surface_GetTarget());
}

TWL_BUILTIN(F_SurfaceGetTargetExt)
{
    Real(result, Surface_GetTargetExt(PTGetInt32(args, 0)));
}

TWL_BUILTIN(F_SurfaceSetTarget)
{
    // Uses slot 0, where the ext form lets the script choose. The id is not checked here; the
    // push's own success becomes 1 or 0.
    Real(result, Surface_PushTarget(0, PTGetInt32(args, 0)) ? 1 : 0);
}

TWL_BUILTIN(F_SurfaceSetTargetExt)
{
    const int32_t slot = PTGetInt32(args, 0);
    Real(result, Surface_PushTarget(slot, PTGetInt32(args, 1)) ? 1 : 0);
}

TWL_BUILTIN(F_SurfaceResetTarget)
{
    // Undoes one push, whichever of the two set calls made it, and gives 0 when the pop fails.
    Real(result, Surface_PopTarget() ? 1 : 0);
}

// Surfaces made from now on get a depth buffer or none.
TWL_BUILTIN(F_SurfaceDepthDisable)
{
    // The stored flag means depth wanted, the reverse of the script's argument: true here stores
    // false, and surface_get_depth_disable turns it back to 1.
    TexturePage_SetSurfaceDepth(!PTGetBool(args, 0));
}

TWL_BUILTIN(F_SurfaceGetDepthDisable)
{
    Real(result, TexturePage_GetSurfaceDepth() ? 0 : 1);
}

// The rectangle's pixels, R, G, B, A in memory (memory manager; the caller frees them), or null.
uint8_t* ReadRectangle(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height)
{
    // Bounds the size before the read allocates: at most 8192 by 8192 pixels of four bytes, which
    // is 256 MiB.
    if (width < 1 || width > kMaxSide || height < 1 || height > kMaxSide) return nullptr;
    return Surface_GetPixels(id, x, y, width, height);
}

TWL_BUILTIN(F_SurfaceGetPixelExt)
{
    const int32_t id = PTGetInt32(args, 0);
    if (Missing(id)) return;
    // Written before the read, so a failed read answers 0. A missing surface returns earlier and
    // leaves the result alone.
    Real(result, 0);
    uint8_t* pixels = ReadRectangle(id, PTGetInt32(args, 1), PTGetInt32(args, 2), 1, 1);
    if (pixels == nullptr) return;
    uint32_t pixel;
    // Copies the bytes in memory order, so on a little-endian machine red is the low byte: R 0x10,
    // G 0x20, B 0x30, A 0xFF gives 0xFF302010. memcpy also avoids any alignment demand on the
    // buffer.
    std::memcpy(&pixel, pixels, 4);
    MemoryManager::Free(pixels);
    Real(result, pixel);
}

TWL_BUILTIN(F_SurfaceGetPixel)
{
    F_SurfaceGetPixelExt(result, self, other, argc, args);
    // Drops the alpha byte, so 0xFF302010 becomes 0x302010. The kind is tested because the ext
    // call can return without having written a number.
    if (result->Kind() == VALUE_REAL) Real(result, double(uint32_t(result->AsReal()) & 0xFFFFFF));
}

// A PNG of the rectangle under the save area's write rules; sides outside 1..8192 write nothing.
void Save(int32_t id, const char* name, int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (width < 1 || width > kMaxSide || height < 1 || height > kMaxSide) return;
    // Tested before the read so that a refused name costs no pixel transfer. Draw_WritePng
    // resolves the name again because it can be called on its own.
    if (LoadSave_ResolveWritePath(name).empty()) return;
    uint8_t* pixels = ReadRectangle(id, x, y, width, height);
    if (pixels == nullptr) return;
    Draw_WritePng(name, pixels, width, height);
    // The buffer still belongs to this function after the write; Draw_WritePng just reads it.
    MemoryManager::Free(pixels);
}

TWL_BUILTIN(F_SurfaceSave)
{
    const int32_t id = PTGetInt32(args, 0);
    if (Missing(id)) return;
    // The whole surface is subject to the same limit: one wider or higher than 8192 writes no file
    // and raises no error.
    Save(id, PTGetString(args, 1), 0, 0, Surface_GetWidth(id), Surface_GetHeight(id));
}

TWL_BUILTIN(F_SurfaceSavePart)
{
    const int32_t id = PTGetInt32(args, 0);
    if (Missing(id)) return;
    Save(id, PTGetString(args, 1), PTGetInt32(args, 2), PTGetInt32(args, 3), PTGetInt32(args, 4), PTGetInt32(args, 5));
}

// A copy replaces the destination's rectangle whatever the destination's id: blending and the
// depth test are off inside a pushed state level.
void Copy(int32_t destination, int32_t x, int32_t y, int32_t source, const int32_t* part)
{
    // At most one error is raised, and the destination's comes first when both are missing.
    if (Missing(destination) || Missing(source)) return;
    // Without a part the rectangle is the whole source, from 0, 0 to its width and height. With
    // one, the four values are used as given, without clipping here.
    const int32_t rect[4] = {part ? part[0] : 0, part ? part[1] : 0, part ? part[2] : Surface_GetWidth(source),
                             part ? part[3] : Surface_GetHeight(source)};
    // Must leave before the pop below when the push fails, or that pop would take off a level some
    // other call had pushed.
    if (!Surface_PushTarget(0, destination)) return;
    g_RenderStateManager.PushStates();
    g_RenderStateManager.SetRenderState(eRS_ZEnable, 0);
    g_RenderStateManager.SetRenderState(eRS_AlphaBlendEnable, 0);
    GR_D3D_CopySurface(TexturePage_GetTexture(Surface_GetTexture(destination)), x, y,
                       TexturePage_GetTexture(Surface_GetTexture(source)), rect[0], rect[1], rect[2], rect[3]);
    // Undone in the reverse order of the setup: the render states come back first, then the
    // target. A return added between push and pop would leave both changed for later drawing.
    g_RenderStateManager.PopStates();
    Surface_PopTarget();
}

TWL_BUILTIN(F_SurfaceCopy)
{
    Copy(PTGetInt32(args, 0), PTGetInt32(args, 1), PTGetInt32(args, 2), PTGetInt32(args, 3), nullptr);
}

TWL_BUILTIN(F_SurfaceCopyPart)
{
    // The source rectangle follows the four arguments both copy calls share: destination, x, y,
    // source. It can live on the stack because Copy reads it before returning.
    const int32_t part[4] = {PTGetInt32(args, 4), PTGetInt32(args, 5), PTGetInt32(args, 6), PTGetInt32(args, 7)};
    Copy(PTGetInt32(args, 0), PTGetInt32(args, 1), PTGetInt32(args, 2), PTGetInt32(args, 3), part);
}

// The first number is the argument count a script passes; surface_create_ext keeps its 3 although
// its handler reads none of them.
const BuiltinFunctionRow kRows[] = {
    {"surface_create", F_SurfaceCreate, 2, 0},
    {"surface_create_ext", F_SurfaceCreateExt, 3, 0},
    {"surface_resize", F_SurfaceResize, 3, 0},
    {"surface_free", F_SurfaceFree, 1, 0},
    {"surface_exists", F_SurfaceExists, 1, 0},
    {"surface_get_width", F_SurfaceGetWidth, 1, 0},
    {"surface_get_height", F_SurfaceGetHeight, 1, 0},
    {"surface_get_texture", F_SurfaceGetTexture, 1, 0},
    {"surface_get_target", F_SurfaceGetTarget, 0, 0},
    {"surface_set_target", F_SurfaceSetTarget, 1, 0},
    {"surface_get_target_ext", F_SurfaceGetTargetExt, 1, 0},
    {"surface_set_target_ext", F_SurfaceSetTargetExt, 2, 0},
    {"surface_reset_target", F_SurfaceResetTarget, 0, 0},
    {"surface_depth_disable", F_SurfaceDepthDisable, 1, 0},
    {"surface_get_depth_disable", F_SurfaceGetDepthDisable, 0, 0},
};

// Kept apart from kRows so that the surface drawing rows can be registered between the two tables.
const BuiltinFunctionRow kReadRows[] = {
    {"surface_save", F_SurfaceSave, 2, 0},         {"surface_save_part", F_SurfaceSavePart, 6, 0},
    {"surface_getpixel", F_SurfaceGetPixel, 3, 0}, {"surface_getpixel_ext", F_SurfaceGetPixelExt, 3, 0},
    {"surface_copy", F_SurfaceCopy, 4, 0},         {"surface_copy_part", F_SurfaceCopyPart, 8, 0},
};

} // namespace

void Draw_WritePng(const char* name, const uint8_t* pixels, int32_t width, int32_t height)
{
    const std::string path = LoadSave_ResolveWritePath(name);
    // An empty path means the name was refused and nothing is written. The outcome of the write is
    // not passed back, so callers cannot tell whether a file was made.
    if (!path.empty()) write_png_file(path.c_str(), pixels, width, height);
}

void RegisterSurfaceFunctions()
{
    Function_AddTable(kRows);
    RegisterSurfaceDrawFunctions();
    Function_AddTable(kReadRows);
}

void Surface_ResetBuiltinState()
{
    // Has the same effect as a script calling surface_depth_disable with false.
    TexturePage_SetSurfaceDepth(true);
}
