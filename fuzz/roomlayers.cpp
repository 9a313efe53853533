// Fuzz target: a room's layers as a saved game holds them, read block by block as the saved
// room's load does (Room_RestoreLayers). A room whose read succeeds must be written again and
// read back into a fresh room with the same layer count, and stand its per-step layer animation
// and the layer walk of a depth change.
//
// Seeds: "-write_seeds=<folder>" writes no layers, one layer of each element kind that is saved
// (background, tilemap, sprite, tile) with a named and a dynamic layer, and a tilemap of 3 x 2
// cells (the fuzz build runs it; fuzz/README.md).

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "layer/Layer.h"
#include "layer/LayerData.h"
#include "layer/LayerSave.h"
#include "lib/Buffer.h"
#include "runner/data/CommandLine.h"
#include "runner/data/SaveValues.h"
#include "runner/shell/Startup.h"
#include "runner/world/Room.h"

namespace {

std::vector<uint8_t> Serialised(CRoom& room)
{
    Buffer_Standard buffer(512, BUFFER_GROW, 1);
    Room_SerialiseLayers(&room, buffer);
    return std::vector<uint8_t>(buffer.m_data, buffer.m_data + buffer.m_cursor);
}

// The layer count, then that many blocks; false when the read failed.
bool Restore(CRoom& room, const std::vector<uint8_t>& bytes, int32_t* count)
{
    std::vector<uint8_t> copy = bytes;
    Buffer_Standard buffer(copy.data(), int32_t(copy.size()), BUFFER_FIXED, 1, false);
    buffer.m_usedSize = int32_t(copy.size());
    Save_ClearReadFailure();
    *count = Save_ReadCount(buffer, kSavedLayerBlockBytes);
    for (int32_t i = 0; i < *count && !Save_ReadFailed(); ++i) Room_RestoreLayers(&room, buffer, true);
    return !Save_ReadFailed();
}

int32_t LayerCount(CRoom& room)
{
    int32_t count = 0;
    if (RoomLayers* list = Room_LayersIfAny(&room))
        for (CLayer* layer = list->first; layer != nullptr; layer = layer->next) ++count;
    return count;
}

void Add(CRoom& room, CLayer* layer, int32_t kind, void (*fill)(CLayerElement&))
{
    std::unique_ptr<CLayerElement> element = LayerElement_Make(kind);
    fill(*element);
    Room_AddElementToLayer(&room, layer, element.release(), false);
}

void WriteSeeds(const std::string& folder)
{
    {
        CRoom empty;
        Fuzz_WriteFile(folder + "/none.lay", Serialised(empty));
    }
    CRoom room;
    CLayer* named = Room_CreateLayer(&room, 100, "Backgrounds");
    named->hspeed = 1.5f;
    Add(room, named, kLayerElementBackground, [](CLayerElement& e) {
        e.background->visible = true;
        e.background->sprite = 0;
        e.background->htiled = true;
        e.background->imageSpeed = 0.5f;
    });
    CLayer* assets = Room_CreateLayer(&room, 0, "Assets");
    Add(room, assets, kLayerElementSprite, [](CLayerElement& e) {
        e.name = "sprite";
        e.sprite.sprite = 1;
        e.sprite.x = 16;
    });
    Add(room, assets, kLayerElementTile, [](CLayerElement& e) {
        e.tile.visible = true;
        e.tile.sprite = 0;
        e.tile.width = 8;
        e.tile.height = 8;
    });
    CLayer* dynamic = Room_CreateDynamicLayer(&room, -50);
    Add(room, dynamic, kLayerElementTilemap, [](CLayerElement& e) {
        e.name = "map";
        e.tilemap.tileset = 0;
        e.tilemap.width = 3;
        e.tilemap.height = 2;
        e.tilemap.cells = {1, 2, 0x30000005, 0x40000005, 0, 7};
    });
    Fuzz_WriteFile(folder + "/every_kind.lay", Serialised(room));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    Fuzz_QuietConsoles();
    g_Switches = RunnerSwitches{};
    g_Switches.headless = true;
    Runner_EarlyInit(); // the wiring: rooms reach their layers through it
    Fuzz_WriteSeedsIfAsked(*argc, *argv, WriteSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size)
{
    if (size > (1 << 20)) return 0;
    Layers_Reset();
    {
        CRoom room;
        int32_t count = 0;
        if (Restore(room, std::vector<uint8_t>(input, input + size), &count)) {
            Room_UpdateLayers(&room);
            if (RoomLayers* list = Room_LayersIfAny(&room))
                if (CLayer* first = list->first) {
                    const int32_t depth = first->depth;
                    Room_SetLayerDepth(&room, first, depth > INT32_MIN ? depth - 1 : depth + 1, true);
                }
            CRoom again;
            int32_t countAgain = 0;
            if (!Restore(again, Serialised(room), &countAgain) || countAgain != LayerCount(room)) std::abort();
        }
    }
    Layers_Reset();
    return 0;
}
