// The 3D registration routine and the two flushes.
#include "draw/Graphics3D.h"

#include "core/DebuggerHooks.h"
#include "core/FunctionTable.h"
#include "core/RValue.h"
#include "draw/LightTable.h"
#include "gfx/DrawState.h"
#include "gfx/GraphicsDevice.h"
#include "gfx/VertexBatch.h"
#include "sprite/TexturePage.h"

namespace {

// Flushing hands the batched vertices on, and the texture flush does that before it drops textures
// the batch may still need. Registration adds the matrix rows, then the flushes, then the sections
// that depend on the data format. Row order decides function ids, so the steps must not be
// swapped.
TWL_BUILTIN(F_DrawFlush)
{
    GR_VB_Flush();
    RValue_MakeReal(result, 0.0);
}

TWL_BUILTIN(F_DrawTextureFlush)
{
    GR_VB_Flush();
    Texture_FlushAll(false);
    RValue_MakeReal(result, 0.0);
    Debugger_QueueOutput(kDebuggerOutputSurface, "Flushed all textures");
}

const BuiltinFunctionRow kFlushFunctions[] = {
    {"draw_texture_flush", F_DrawTextureFlush, 0, 0},
    {"draw_flush", F_DrawFlush, 0, 0},
};

} // namespace

void Graphics3D_RegisterFunctions()
{
    Graphics3D_RegisterMatrixFunctions();
    Function_AddTable(kFlushFunctions);
    if (!g_GraphicsDevice.newDataFormat) return;
    GR_Draw_SetColour(0xFFFFFFFF);
    Graphics3D_RegisterMatrixStackFunctions();
    Graphics3D_RegisterGpuStateFunctions();
    size_t count = 0;
    const BuiltinFunctionRow* lights = Lights_BuiltinRows(&count);
    Function_AddTable(lights, count);
    // Only this branch registers the stack functions, so the stack gets its identity base here.
    Graphics3D_ResetMatrixStack();
}
