/*
 * Keeps one debug level and turns texture events into console lines; both event calls go through
 * the same helper, which reads that level and looks up the group by page id.
 */
#include "asset/TextureDebug.h"

#include "core/Console.h"
#include "gfx/Texture.h"
#include "sprite/TextureGroup.h"

namespace {

int32_t s_level = 0;

void Log(const Texture* texture, const char* event)
{
    // These tests come before the group lookup, so at level 0 a call costs next to nothing.
    if (texture == nullptr || s_level == 0 || texture->id == -1) return;
    if (const TextureGroupInfo* group = TextureGroup_FindByPage(texture->id)) {
        g_DebugConsole->Output("Texture %s - Group: \"%s\", Texture ID: %d, Width: %d, Height %d\n", event, group->name,
                               texture->id, texture->width, texture->height);
    } else if (s_level > 1) {
        g_DebugConsole->Output("Texture %s - Group: None, Texture ID: %d, Width: %d, Height %d\n", event, texture->id,
                               texture->width, texture->height);
    }
}

} // namespace

void TextureDebug_SetLevel(int32_t level)
{
    s_level = level;
}

int32_t TextureDebug_Level()
{
    return s_level;
}

void TextureDebug_LogUnpacked(Texture* texture)
{
    Log(texture, "unpacked");
}

void TextureDebug_LogFlushed(Texture* texture)
{
    Log(texture, "flushed");
}
