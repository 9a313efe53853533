#include "runner/shell/GameLoad.h"

#include <string>
#include <vector>

#include "asset/Extension.h"
#include "gfx/RenderState.h"
#include "audio/AudioMain.h"
#include "audio/AudioSound.h"
#include "core/Console.h"
#include "core/ErrorReport.h"
#include "core/GC.h"
#include "core/ObjectBase.h"
#include "core/ObjectContainer.h"
#include "core/ObjectTable.h"
#include "layer/CameraManager.h"
#include "lib/DsMapSecure.h"
#include "lib/LoadSave.h"
#include "runner/builtins/Builtins.h"
#include "runner/data/ChunkLists.h"
#include "runner/data/Code.h"
#include "runner/data/CommandLine.h"
#include "runner/data/Container.h"
#include "runner/data/DebugInfo.h"
#include "runner/data/GameData.h"
#include "runner/data/GeneralInfo.h"
#include "runner/data/Options.h"
#include "runner/data/Session.h"
#include "runner/data/StringTable.h"
#include "runner/shell/ChunkTable.h"
#include "runner/world/Event.h"
#include "runner/world/InstanceIdIndex.h"
#include "runner/world/Object.h"
#include "runner/world/Room.h"
#include "runner/world/RoomChange.h"
#include "runner/world/RoomList.h"
#include "runner/world/Script.h"
#include "runner/world/Timeline.h"
#include "sequence/SequenceManager.h"
#include "sequence/SequencePostLoad.h"
#include "vm/CodeChunk.h"

namespace {

// Whether the header pass found a sound container; the main pass never walks one it refused.
bool s_headerPassSound = false;

void ReportMalformed(const ChunkHeader& header, const DataReader& chunk)
{
    g_ErrorConsole->Output("Data file chunk %s is malformed: %s\n", header.name, chunk.Error().c_str());
}

// The header pass's view of the general information: what start-up needs before the window.
bool ReadHeaderGeneralInfo(DataReader& chunk)
{
    g_RunnerLogConsole->Output("Get Header Information\n");
    if (!GEN8_Read(chunk, g_Switches.inAWindow, &g_GeneralInfo)) return false;
    // Turned on here, never off: the command line may have asked for it already.
    if (g_GeneralInfo.flags & GENERAL_FLAG_NO_DLL_CALLS) g_Switches.noDllCalls = true;
    g_RunnerLogConsole->Output("InitTWLFunctions\n");
    Console_SetLateStandardOutput(g_GeneralInfo.CurrentRuntime());
    // The save area is known now that the game has its name; the registration reads the
    // high-score table from it.
    LoadSave_SetDirectories(GetDataFileDirectory().c_str(), GetSaveDirectory().c_str());
    DsMapSecure_SetGameName(g_GeneralInfo.gameName);
    RegisterAllFunctions();
    return true;
}

// Collectable objects made while the data file loads live for the run, so they are born in the
// oldest generation; births go back to the youngest however the walk ends.
class LoadGenerationScope {
public:
    LoadGenerationScope() { GC_SetAllocGeneration(GC_GENERATIONS - 1); }
    ~LoadGenerationScope() { GC_SetAllocGeneration(0); }
    LoadGenerationScope(const LoadGenerationScope&) = delete;
    LoadGenerationScope& operator=(const LoadGenerationScope&) = delete;
};

void MakeGlobalObject()
{
    if (GlobalObject != nullptr) return;
    const CompiledCodeLink& link = Code_Link();
    const uint32_t slots = link.globalCount > link.instanceCount ? link.globalCount : link.instanceCount;
    GlobalObject = AllocObject(int32_t(slots), VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    ObjectContainer_CreateRoot();
    GC_Init();
}

} // namespace

bool ReadChunkHeaders(uint8_t* image, size_t size)
{
    s_headerPassSound = false;
    const DataImage data{image, size};
    std::vector<ChunkHeader> chunks;
    std::string error;
    // A file that is no data file, or whose size word is wrong, is a load failure: reported as
    // such, not raised as a script error (no script is running yet).
    if (!Container_List(data, &chunks, &error)) {
        g_ErrorConsole->Output("Data file error: %s\n", error.c_str());
        return false;
    }
    // The variable references need the format version, whichever comes first in the file.
    bool general = false;
    for (const ChunkHeader& header : chunks) {
        if (header.length == 0) continue;
        DataReader chunk = Container_ChunkReader(data, header);
        bool sound = true;
        if (header.tag == Chunk_Tag("STRG")) {
            g_RunnerLogConsole->Output("ID_STRG\n");
            sound = STRG_Load(chunk);
        } else if (header.tag == Chunk_Tag("GEN8") || header.tag == Chunk_Tag("GEN7") ||
                   header.tag == Chunk_Tag("GENL")) {
            sound = ReadHeaderGeneralInfo(chunk);
            general = true;
        } else if (header.tag == Chunk_Tag("CODE")) {
            g_RunnerLogConsole->Output("Code_Load()\n");
            std::string mismatch;
            sound = CODE_Load(chunk, &mismatch);
            if (!mismatch.empty()) {
                g_ErrorConsole->Output("Data file error: %s; the data file was packed for another program, or before "
                                       "this program's code changed: pack it again with this program's code "
                                       "manifest\n",
                                       mismatch.c_str());
                return false;
            }
        }
        if (!sound) {
            ReportMalformed(header, chunk);
            return false;
        }
    }
    // Every later reader depends on the format version and the window; without them there is
    // no game to run, whatever else the file holds.
    if (!general) {
        g_ErrorConsole->Output("Data file error: it has no general information (GEN8)\n");
        return false;
    }
    for (const ChunkHeader& header : chunks) {
        if (header.length == 0 || header.tag != Chunk_Tag("VARI")) continue;
        g_RunnerLogConsole->Output("VARI_Load()\n");
        DataReader chunk = Container_ChunkReader(data, header);
        if (!VARI_Load(chunk, g_GeneralInfo.NewCodeFormat())) {
            if (chunk.Failed()) ReportMalformed(header, chunk);
            return false;
        }
        ErrorReport_SetVariableTablesExist(true);
    }
    s_headerPassSound = true;
    return true;
}

bool LoadGameData()
{
    g_RunnerLogConsole->Output("LoadGameData()\n");
    return LoadChunks(GameData_Image().base, GameData_Image().size);
}

bool LoadChunks(uint8_t* image, size_t size)
{
    g_RunnerLogConsole->Output("initialise everything! %p, %u\n", static_cast<void*>(image), unsigned(size));
    Script_Init();
    TimeLine_Init();
    ChunkLists_Clear();
    Options_Reset();
    Code_BindGlobalLinks();
    const LoadGenerationScope generation;
    MakeGlobalObject();
    // The camera mode's default camera takes the first slot; the rooms' view cameras follow it.
    if (g_GeneralInfo.CurrentRuntime()) {
        CameraManager_Get().Clear();
        CameraManager_Get().CreateDefaultCamera();
    }

    // A container the header pass refused is never walked, and that is a failed load.
    const DataImage data{image, size};
    std::vector<ChunkHeader> chunks;
    std::string error;
    if (!s_headerPassSound || !Container_List(data, &chunks, &error)) {
        if (!error.empty()) g_ErrorConsole->Output("Data file error: %s\n", error.c_str());
        return false;
    }
    bool unknown = false;
    for (const ChunkHeader& header : chunks) {
        g_RunnerLogConsole->Output("Process Chunk: %s   %u  (%4.2fMB)\n", header.name, header.length,
                                   header.length * 9.536743e-7);
        if (header.length == 0) continue;
        const ChunkReaderRow* row = ChunkTable_Find(header.tag);
        if (row == nullptr) {
            g_DebugConsole->Output("unknown Chunk %s:%d\n", header.name, int32_t(header.tag));
            unknown = true;
            continue;
        }
        if (row->read == nullptr) continue;
        DataReader chunk = Container_ChunkReader(data, header);
        if (!row->read(chunk)) {
            if (chunk.Failed()) ReportMalformed(header, chunk);
            return false;
        }
    }
    // The rooms are read before the backgrounds their entries may stretch over.
    for (int32_t i = 0; i < Room_Count(); ++i)
        if (CRoom* room = Room_GetByIndex(i)) room->StretchBackgrounds();
    Code_BindRemainingLinks();
    // Once every reference is bound into the code: the bytecode is verified, then made runnable.
    if (Code_IsBytecodeFile()) {
        std::string fault;
        if (!g_GeneralInfo.NewCodeFormat()) {
            fault = "its bytecode is of format " + std::to_string(g_GeneralInfo.formatVersion) +
                    ", older than this runner reads";
        } else if (CodeChunk_Load(data, &fault)) {
            fault.clear();
        }
        if (!fault.empty()) {
            g_ErrorConsole->Output("Data file error: %s\n", fault.c_str());
            return false;
        }
    }
    return !unknown;
}

bool PrepareGame()
{
    // After the chunks, before scripts: the sound assets were read, the device opens now.
    Audio_Init();
    g_RunnerLogConsole->Output("Extension_Prepare() \n");
    if (!Extension_Prepare()) {
        GameData_ShowFailure("Failed to prepare extension packages.");
        return false;
    }
    g_RunnerLogConsole->Output("Script_Prepare() \n");
    if (!Script_Prepare()) {
        GameData_ShowFailure("Failed to compile the scripts.");
        return false;
    }
    g_RunnerLogConsole->Output("TimeLine_Prepare() \n");
    if (!TimeLine_PrepareAll()) {
        GameData_ShowFailure("Failed to compile the actions in the time lines.");
        return false;
    }
    if (!Sequence_PostLoad()) {
        GameData_ShowFailure("Failed to prepare Sequences");
        return false;
    }
    Object_LogCount();
    BuildObjectEventLists();
    Audio_PrepareAll();
    // The prepared render state, which every game start and restart goes back to.
    g_RenderStateManager.PushStates();
    g_RunnerLogConsole->Output("Finished PrepareGame() \n");
    return true;
}

void FreeGameData()
{
    Room_FreeAll(); // before the id index deletes the instances the rooms hold
    Run_FreeCarriedInstances();
    InstanceHash_Free();
    ObjectEventLists_Free();
    Object_FreeAll();
    Sequence_Shutdown();
    TimeLine_Shutdown();
    Script_Free();
    Code_Free();
    ChunkLists_Clear();
    StringTable_Clear();
    DebugInfo_Free();
    g_GeneralInfo = GeneralInfo{};
    GameData_FreeImage();
    s_headerPassSound = false;
}
