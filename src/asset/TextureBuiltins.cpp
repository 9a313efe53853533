// The texture built-ins. Unknown groups and bad arguments log one line and return the preset;
// only the lists' argument count raises.
#include "asset/TextureBuiltins.h"

#include <vector>

#include "asset/TextureDebug.h"
#include "core/ArgumentGetters.h"
#include "core/Array.h"
#include "core/Console.h"
#include "core/Error.h"
#include "core/FunctionTable.h"
#include "core/RValue.h"
#include "gfx/DebugOverlay.h"
#include "gfx/Texture.h"
#include "runner/data/CommandLine.h"
#include "sprite/SpriteTable.h"
#include "sprite/TextureGroup.h"
#include "sprite/TextureLoadManager.h"
#include "sprite/TexturePage.h"

namespace {

// Chooses between the two meanings of the first argument: true sends the caller down the group
// path, false (no arguments, or a value of another kind) down the page-index path or to an early
// return.
bool IsName(const RValue* args, int argc)
{
    return argc >= 1 && args[0].Kind() == VALUE_STRING;
}

// The group the first argument names, with its index; null after the built-in's not-found line.
TextureGroupInfo* NamedGroup(const char* builtin, const RValue* args, int32_t* index)
{
    const char* name = args[0].AsString();
    // index may be null when the caller needs only the group, as in texture_is_ready; the other
    // callers start it at -1 and use it only after a non-null return.
    TextureGroupInfo* group = TextureGroup_Find(name, index);
    if (group == nullptr) g_DebugConsole->Output("%s(): Texture group %s not found\n", builtin, name);
    return group;
}

// A page counts only if it exists, is not substituted, and its texture exists with
// kTextureDeviceMade set; the null tests must stay ahead of the reads they protect.
bool Registered(const TexturePage* page)
{
    return page != nullptr && !page->substituted && page->texture != nullptr &&
           (page->texture->flags & kTextureDeviceMade) != 0;
}

// Every page is looked at, none skipped once one is found wanting.
TWL_BUILTIN(F_TextureIsReady)
{
    // Set before any exit, so an unknown group reads as not ready.
    RValue_MakeReal(result, 0);
    if (!IsName(args, argc)) {
        RValue_MakeReal(result, Registered(TexturePage_GetIfUsed(PTGetInt32(args, 0))) ? 1 : 0);
        return;
    }
    const TextureGroupInfo* group = NamedGroup("texture_is_ready", args, nullptr);
    if (group == nullptr) return;
    bool ready = true;
    // Registered stands to the left of &&, so it is called even when ready is already false. A
    // group with no pages gives 1.
    for (int32_t id : group->pages) ready = Registered(TexturePage_GetIfUsed(id)) && ready;
    RValue_MakeReal(result, ready ? 1 : 0);
}

TWL_BUILTIN(F_TexturePrefetch)
{
    RValue_MakeReal(result, -1);
    if (!IsName(args, argc)) {
        // A page index also prefetches the group that the page belongs to; when no page comes
        // back, nothing more is done. The result is -1 either way.
        if (const TexturePage* page = TexturePage_Prefetch(PTGetInt32(args, 0))) TextureGroup_Prefetch(page->group);
        return;
    }
    // The group's prefetch fetches and uploads every page of its list itself.
    int32_t index = -1;
    if (NamedGroup("texture_prefetch", args, &index) != nullptr) TextureGroup_Prefetch(index);
}

TWL_BUILTIN(F_TextureFlush)
{
    RValue_MakeReal(result, -1);
    TextureLoadManager& manager = TextureLoadManager_Get();
    if (!IsName(args, argc)) {
        const int32_t id = PTGetInt32(args, 0);
        manager.FlushPage(id, true);
        // The manager's flush goes first and the page's device side is released after it; the
        // group path keeps the same order.
        TexturePage_ReleaseDevice(id);
        return;
    }
    int32_t index = -1;
    const TextureGroupInfo* group = NamedGroup("texture_flush", args, &index);
    if (group == nullptr) return;
    manager.FlushGroup(index, true);
    // The list is read after FlushGroup, so that call must leave the group's entry and its pages
    // in place.
    for (int32_t id : group->pages) TexturePage_ReleaseDevice(id);
}

// One of a group's lists as an array of reals; an unknown name, or an argument that is no name,
// gives an empty array, silently.
template <std::vector<int32_t> TextureGroupInfo::*List>
void GroupList(RValue* result, int argc, const RValue* args, const char* builtin)
{
    if (argc != 1) return PTError("%s() - needs the name of the texture group", builtin);
    // Made before the tests below, so each later return leaves the caller an array.
    RValue_MakeArray(result, Array_Create());
    if (!IsName(args, argc)) return;
    // Calls TextureGroup_Find directly, because NamedGroup would log an unknown name.
    const TextureGroupInfo* group = TextureGroup_Find(args[0].AsString(), nullptr);
    if (group == nullptr) return;
    const std::vector<int32_t>& ids = group->*List;
    RefDynamicArrayOfRValue* array = result->AsArray();
    // Items are written only once Array_Grow has made room for them; if it fails, the function
    // returns without touching any. A group whose list is {4, 7} gives the array [4, 7].
    if (ids.empty() || !Array_Grow(array, int64_t(ids.size()))) return;
    for (size_t i = 0; i < ids.size(); ++i) RValue_MakeReal(&array->m_items[i], ids[i]);
}

TWL_BUILTIN(F_TextureGroupGetTextures)
{
    GroupList<&TextureGroupInfo::pages>(result, argc, args, "texturegroup_get_textures");
}

TWL_BUILTIN(F_TextureGroupGetSprites)
{
    GroupList<&TextureGroupInfo::sprites>(result, argc, args, "texturegroup_get_sprites");
}

TWL_BUILTIN(F_TextureGroupGetFonts)
{
    GroupList<&TextureGroupInfo::fonts>(result, argc, args, "texturegroup_get_fonts");
}

TWL_BUILTIN(F_TextureGroupGetTilesets)
{
    GroupList<&TextureGroupInfo::tilesets>(result, argc, args, "texturegroup_get_tilesets");
}

TWL_BUILTIN(F_TextureGroupGetStatus)
{
    RValue_MakeReal(result, -1);
    if (!IsName(args, argc)) return;
    int32_t index = -1;
    const TextureGroupInfo* group = NamedGroup("texturegroup_get_status", args, &index);
    if (group == nullptr) return;
    const int32_t status = TextureGroup_GetStatus(index);
    // The result stays -1, as for an unknown group; only the console line tells the two cases
    // apart.
    if (status == -1) {
        g_DebugConsole->Output("texturegroup_get_status(): Texture group %s status can't be determined\n", group->name);
        return;
    }
    RValue_MakeReal(result, status);
}

// 0 only when the group is loaded at once; a queued request, a loaded group and a pending request
// all give -1.
TWL_BUILTIN(F_TextureGroupLoad)
{
    RValue_MakeReal(result, -1);
    if (!IsName(args, argc)) return;
    int32_t index = -1;
    if (NamedGroup("texturegroup_load", args, &index) == nullptr) return;
    // Leaving out the second argument counts as true, so a call with the name alone passes
    // prefetch on.
    const bool prefetch = argc >= 2 ? PTGetBool(args, 1) : true;
    TextureLoadManager& manager = TextureLoadManager_Get();
    if (manager.LoadGroup(index, prefetch, manager.asynchronous)) RValue_MakeReal(result, 0);
}

TWL_BUILTIN(F_TextureGroupUnload)
{
    RValue_MakeReal(result, -1);
    if (!IsName(args, argc)) return;
    int32_t index = -1;
    if (NamedGroup("texturegroup_unload", args, &index) == nullptr) return;
    // An unknown group and an UnloadGroup that returns false both leave the -1 set at the start.
    if (TextureLoadManager_Get().UnloadGroup(index)) RValue_MakeReal(result, 0);
}

// The debug switch shows the texture-group panel alone: the other overlay bits are cleared.
TWL_BUILTIN(F_TextureGroupSetMode)
{
    RValue_MakeReal(result, -1);
    TextureLoadManager& manager = TextureLoadManager_Get();
    // Each argument is optional, and a missing one leaves its setting alone. The first is stored
    // inverted: true turns automaticLoading off.
    if (argc >= 1) manager.automaticLoading = !PTGetBool(args, 0);
    if (argc >= 2) {
        manager.debug = PTGetBool(args, 1);
        g_Switches.debugOverlayFlags = manager.debug ? kOverlayTextureGroups : 0;
    }
    if (argc >= 3) {
        int32_t sprite = PTGetInt32(args, 2);
        if (!Sprite_Exists(sprite)) {
            g_DebugConsole->Output("texturegroup_mode: Specified sprite %d does not exist, switching back to default\n",
                                   sprite);
            // -1 is stored in place of the missing sprite, so an id that failed the test is not
            // kept.
            sprite = -1;
        }
        manager.fallbackSprite = sprite;
    }
}

TWL_BUILTIN(F_TextureDebugMessages)
{
    RValue_MakeReal(result, -1);
    TextureDebug_SetLevel(PTGetInt32(args, 0));
}

// The two rows with -1 belong to the built-ins that take optional arguments and test argc
// themselves. texture_debug_messages reads its argument without such a test.
constexpr BuiltinFunctionRow kTextureFunctions[] = {
    {"texture_is_ready", F_TextureIsReady, 1, 0},
    {"texture_prefetch", F_TexturePrefetch, 1, 0},
    {"texture_flush", F_TextureFlush, 1, 0},
    {"texturegroup_get_textures", F_TextureGroupGetTextures, 1, 0},
    {"texturegroup_get_sprites", F_TextureGroupGetSprites, 1, 0},
    {"texturegroup_get_fonts", F_TextureGroupGetFonts, 1, 0},
    {"texturegroup_get_tilesets", F_TextureGroupGetTilesets, 1, 0},
    {"texturegroup_load", F_TextureGroupLoad, -1, 0},
    {"texturegroup_unload", F_TextureGroupUnload, 1, 0},
    {"texturegroup_get_status", F_TextureGroupGetStatus, 1, 0},
    {"texturegroup_set_mode", F_TextureGroupSetMode, -1, 0},
    {"texture_debug_messages", F_TextureDebugMessages, 1, 0},
};

} // namespace

void RegisterTextureFunctions()
{
    Function_AddTable(kTextureFunctions);
}
