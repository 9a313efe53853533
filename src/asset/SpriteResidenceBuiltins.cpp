// Prefetch and flush of a sprite's pages. A missing sprite is logged and skipped; a vector sprite
// has no pages of its own and ends the call; a skeleton sprite's atlas pages are handled and end
// the call too, so a script can tell by the result (-1) that not every entry was a bitmap sprite.
#include "asset/SpriteResidenceBuiltins.h"

#include <vector>

#include "core/ArgumentGetters.h"
#include "core/Array.h"
#include "core/Console.h"
#include "core/Convert.h"
#include "core/RValue.h"
#include "gfx/VertexBatch.h"
#include "runner/data/format/SpriteFormat.h"
#include "runner/data/format/TextureFormat.h"
#include "sprite/Sprite.h"
#include "sprite/SpriteBody.h"
#include "sprite/SpriteTable.h"
#include "sprite/TextureGroup.h"
#include "sprite/TexturePage.h"

namespace {

enum class Outcome { Handled, Stopped };

struct Residence {
    const char* name; // the built-in, which starts each of its lines
    bool flush;
};

// The page a frame lies on: its entry's page for a data-file sprite, its own page for one made at
// run time; -1 for none.
int32_t FramePage(const CSprite& sprite, int32_t frame)
{
    if (!sprite.m_entries.empty()) {
        const TexturePageEntry* entry = size_t(frame) < sprite.m_entries.size() ? sprite.m_entries[size_t(frame)]
                                                                                : nullptr;
        return entry != nullptr ? entry->page : -1;
    }
    return size_t(frame) < sprite.m_textureIds.size() ? sprite.m_textureIds[size_t(frame)] : -1;
}

// Prefetch: the page fetched (loading on demand) and made ready when it is its own; its group, or
// -1. Flush: the device objects of a page in use released; -1.
int32_t HandlePage(const Residence& how, int32_t id)
{
    if (how.flush) {
        TexturePage_ReleaseDevice(id);
        return -1;
    }
    const TexturePage* page = TexturePage_Prefetch(id);
    return page != nullptr ? page->group : -1;
}

void HandleAtlas(const Residence& how, const CSprite& sprite, int32_t id)
{
    if (sprite.m_body == nullptr) {
        g_DebugConsole->Output("%s: spine sprite does not have skeleton (sprite id %d)\n", how.name, id);
        return;
    }
    std::vector<int32_t> pages;
    sprite.m_body->Pages(&pages);
    for (int32_t page : pages) {
        if (page == -1) {
            g_DebugConsole->Output("%s: spine sprite atlas texture not valid (sprite id %d)\n", how.name, id);
            continue;
        }
        const int32_t group = HandlePage(how, page);
        if (!how.flush && group != -1) TextureGroup_Prefetch(group);
    }
}

void HandleFrames(const Residence& how, const CSprite& sprite)
{
    int32_t lastGroup = -1;
    for (int32_t frame = 0; frame < sprite.m_frameCount; ++frame) {
        const int32_t page = FramePage(sprite, frame);
        if (page == -1) continue;
        const int32_t group = HandlePage(how, page);
        if (group != -1) lastGroup = group;
    }
    if (!how.flush) TextureGroup_Prefetch(lastGroup);
}

// A missing sprite is handled (logged, nothing to do); flushBatch: the open batch is drawn first
// once the sprite is found, as the single flush does.
Outcome HandleSprite(const Residence& how, int32_t id, bool flushBatch)
{
    const CSprite* sprite = Sprite_Get(id);
    if (sprite == nullptr) {
        g_DebugConsole->Output("%s: Sprite id %d not found\n", how.name, id);
        return Outcome::Handled;
    }
    if (flushBatch) GR_VB_Flush();
    switch (sprite->m_type) {
    case SPRITE_TYPE_VECTOR:
        g_DebugConsole->Output("%s: not supported for vector sprites (sprite id %d)\n", how.name, id);
        return Outcome::Stopped;
    case SPRITE_TYPE_SKELETON:
        HandleAtlas(how, *sprite, id);
        return Outcome::Stopped;
    default:
        HandleFrames(how, *sprite);
        return Outcome::Handled;
    }
}

void Single(const Residence& how, RValue* result, const RValue* args)
{
    RValue_MakeReal(result, -1);
    if (HandleSprite(how, PTGetInt32(args, 0), how.flush) == Outcome::Handled) RValue_MakeReal(result, 0);
}

void Multi(const Residence& how, RValue* result, const RValue* args)
{
    RValue_MakeReal(result, -1);
    if (args[0].Kind() != VALUE_ARRAY) {
        g_DebugConsole->Output("%s: parameter should be array of sprite indices\n", how.name);
        return;
    }
    const RefDynamicArrayOfRValue* array = args[0].AsArray();
    if (array == nullptr) {
        g_DebugConsole->Output("%s: array parameter invalid\n", how.name);
        return;
    }
    if (how.flush) GR_VB_Flush();
    for (int32_t i = 0; i < array->m_length; ++i)
        if (HandleSprite(how, RValue_ToInt32(&array->m_items[i]), false) == Outcome::Stopped) return;
    RValue_MakeReal(result, 0);
}

} // namespace

TWL_BUILTIN(F_SpritePrefetch)
{
    Single({"sprite_prefetch", false}, result, args);
}

TWL_BUILTIN(F_SpritePrefetchMulti)
{
    Multi({"sprite_prefetch_multi", false}, result, args);
}

TWL_BUILTIN(F_SpriteFlush)
{
    Single({"sprite_flush", true}, result, args);
}

TWL_BUILTIN(F_SpriteFlushMulti)
{
    Multi({"sprite_flush_multi", true}, result, args);
}
