#include "runner/shell/ChunkTable.h"

#include "asset/Extension.h"
#include "asset/Language.h"
#include "asset/TagManager.h"
#include "font/FontTable.h"
#include "audio/AudioGroup.h"
#include "audio/AudioSound.h"
#include "core/Console.h"
#include "draw/EffectsManager.h"
#include "draw/ShaderAsset.h"
#include "gfx/DrawState.h"
#include "layer/CameraManager.h"
#include "runner/builtins/RoomBuiltins.h"
#include "runner/data/AnimCurveLoad.h"
#include "runner/data/ChunkLists.h"
#include "runner/data/Code.h"
#include "runner/data/CommandLine.h"
#include "runner/data/Container.h"
#include "runner/data/GeneralInfo.h"
#include "runner/world/Object.h"
#include "runner/world/PathTable.h"
#include "runner/data/Options.h"
#include "runner/shell/WindowServices.h"
#include "runner/world/RoomList.h"
#include "runner/world/Script.h"
#include "runner/world/Timeline.h"
#include "sequence/SequenceLoad.h"
#include "sim/ParticleDraw.h"
#include "sprite/Background.h"
#include "sprite/EmbeddedImage.h"
#include "sprite/SpriteTable.h"
#include "sprite/TextureGroup.h"
#include "sprite/TexturePage.h"
#include "sprite/TexturePageEntry.h"

namespace {

// The game's own particle shapes are among the embedded images.
bool ReadEmbeddedImages(DataReader& chunk)
{
    if (!EMBI_Load(chunk)) return false;
    Particle_BindShapeTextures();
    return true;
}

bool ReadGeneralInfo(DataReader& chunk)
{
    if (!GEN8_Read(chunk, g_Switches.inAWindow, &g_GeneralInfo)) return false;
    Instance_SetLastId(g_GeneralInfo.lastInstanceId);
    Tile_SetLastId(g_GeneralInfo.lastTileId);
    Room_LoadOrder(g_GeneralInfo.roomOrder);
    return true;
}

// A game whose options give a draw colour draws in it from the start, not only after a restart.
bool ReadOptions(DataReader& chunk)
{
    if (!OPTN_Load(chunk, g_GeneralInfo.formatVersion)) return false;
    Window_SetColour(g_Options.windowColour);
    if (g_Options.drawColourFromChunk) GR_Draw_SetColour(g_Options.drawColour);
    return true;
}

// The list is handed to the game's end as it is read: it runs from there once per process.
bool ReadGameEndScripts(DataReader& chunk)
{
    if (!TWEN_Load(chunk)) return false;
    const std::vector<int32_t>& list = ChunkLists_GameEndScripts();
    GameEnd_SetCodeList(list.data(), int32_t(list.size()));
    return true;
}

bool ReadFunctionReferences(DataReader& chunk)
{
    return FUNC_Load(chunk, g_GeneralInfo.NewCodeFormat());
}

// The data file's own audio data are those of group 0.
bool ReadAudioData(DataReader& chunk)
{
    return Audio_WAVs(chunk, 0);
}

// New cameras go above those the room definitions made (none outside the camera mode).
bool ReadRooms(DataReader& chunk)
{
    if (!ROOM_Load(chunk)) return false;
    CameraManager_Get().SetFirstReusableSlotFromLastHit();
    return true;
}

// Newer files carry more fields in a sprite's record.
bool ReadSprites(DataReader& chunk)
{
    return SPRT_Load(chunk, g_GeneralInfo.majorVersion);
}

bool ReadBackgrounds(DataReader& chunk)
{
    return BGND_Load(chunk, g_GeneralInfo.majorVersion);
}

// The fonts of an earlier load go first; their sheets name the entries read before.
bool ReadFonts(DataReader& chunk)
{
    Font_Reset();
    return FONT_Load(chunk, g_GeneralInfo.formatVersion);
}

bool ReadNineSlices(DataReader&)
{
    g_DebugConsole->Output("Nine-slice resource type not handled yet\n");
    return true;
}

// In file order of a packed data file: scripts come before the function references, which
// name them.
const ChunkReaderRow kChunkReaders[] = {
    {"GEN8", ReadGeneralInfo},
    {"OPTN", ReadOptions},
    {"SCPT", SCPT_Load},
    {"GLOB", GLOB_Load},
    {"TWEN", ReadGameEndScripts},
    {"FUNC", ReadFunctionReferences},
    {"FEAT", FEAT_Load},
    {"EXTN", EXTN_Load},
    {"TMLN", TMLN_Load},
    {"OBJT", OBJT_Load},
    // Before ROOM, whose reader makes the layers of the sequences rooms list; curves before
    // sequences, whose keys name them.
    {"ACRV", AnimCurve_Load},
    {"SEQN", Sequence_LoadChunk},
    {"ROOM", ReadRooms},
    {"NINE", ReadNineSlices},
    {"SOND", Audio_Load},
    // Before AUDO, whose reader keeps a sound's group only when the game has groups.
    {"AGRP", AudioGroup_Load},
    {"AUDO", ReadAudioData},
    // Groups and entries before the pages, whose reader turns their TXTR indices into page ids.
    {"TGIN", TGIN_Load},
    {"TPAG", TPAG_Load},
    {"EMBI", ReadEmbeddedImages},
    {"TXTR", TXTR_Load},
    // After the entries its frames name.
    {"SPRT", ReadSprites},
    {"BGND", ReadBackgrounds},
    {"SHDR", SHDR_Load},
    {"FEDS", FEDS_Load},
    {"FONT", ReadFonts},
    {"PATH", PATH_Load},
    // Tags name assets by kind and index only; nothing is looked up while they are read.
    {"TAGS", TAGS_Load},
    {"LANG", LANG_Load},
    // Read by the header pass, or kept for tools: nothing to do here.
    {"STRG", nullptr},
    {"CODE", nullptr},
    {"VARI", nullptr},
    {"DAFL", nullptr},
    {"HELP", nullptr},
    {"STAT", nullptr},
    {"RASP", nullptr},
    {"PSPS", nullptr},
};

} // namespace

const ChunkReaderRow* ChunkTable_Find(uint32_t tag)
{
    for (const ChunkReaderRow& row : kChunkReaders)
        if (Chunk_Tag(row.tag) == tag) return &row;
    return nullptr;
}
