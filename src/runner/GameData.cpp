/*
 * Loads a game's data file into one memory block, walks its chunks twice and takes everything down
 * again. RunnerLoadGame finds the image, linked in or on disk, along with the optional settings
 * and debug files beside it. ReadChunkHeaders then reads what start-up needs, LoadGameData runs
 * the table's reader for each non-empty chunk that has one, and PrepareGame readies scripts, time
 * lines and event lists. The steps must run in that order and share s_loader: its image is what
 * the walk reads, and its headerPassSound flag tells LoadChunks whether the header pass succeeded.
 * FreeGameData ends the cycle.
 */
#include "runner/GameData.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <vector>

#include "core/Console.h"
#include "core/Error.h"
#include "core/ErrorReport.h"
#include "core/GC.h"
#include "core/MemoryManager.h"
#include "core/ObjectBase.h"
#include "core/ObjectContainer.h"
#include "core/ObjectTable.h"
#include "core/Path.h"
#include "core/VariableNames.h"
#include "platform/MessageBox.h"
#include "runner/Builtins.h"
#include "runner/ChunkLists.h"
#include "runner/ChunkTable.h"
#include "runner/Code.h"
#include "runner/CommandLine.h"
#include "runner/Container.h"
#include "runner/DebugInfo.h"
#include "runner/Event.h"
#include "runner/GeneralInfo.h"
#include "runner/IniFile.h"
#include "runner/InstanceIdIndex.h"
#include "runner/Object.h"
#include "runner/Options.h"
#include "runner/RoomChange.h"
#include "runner/RoomList.h"
#include "runner/Script.h"
#include "runner/StringTable.h"
#include "runner/Timeline.h"

namespace {

// The blocks come from MemoryManager::Alloc, so they must go back through MemoryManager::Free and
// not delete.
struct ImageFree {
    void operator()(uint8_t* block) const { MemoryManager::Free(block); }
};

// block owns the bytes and image is only a view of them, so the two must change together.
// FreeGameData keeps the paths, but not the block, the view or the flag.
struct LoaderState {
    std::unique_ptr<uint8_t, ImageFree> block;
    DataImage image;
    std::string path;
    std::string directory;
    std::string iniPath;
    bool headerPassSound = false;
};

LoaderState s_loader;

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};

bool FileExists(const std::string& path)
{
    struct stat info;
    // stat follows symbolic links, so a link to a regular file counts, while a directory or an
    // empty path does not.
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The whole file into a new image block of its own size (and one byte more, so that an empty
// file still has a block); null when it cannot be read or exceeds limit bytes.
std::unique_ptr<uint8_t, ImageFree> ReadWholeFile(const char* path, size_t limit, size_t* size)
{
    std::unique_ptr<FILE, FileCloser> file(std::fopen(path, "rb"));
    if (!file) return nullptr;
    struct stat info;
    // Asking the open file, not the path, makes the size belong to what is read. The regular-file
    // test matters because fopen can open a directory for reading.
    if (fstat(fileno(file.get()), &info) != 0 || !S_ISREG(info.st_mode) || uint64_t(info.st_size) > limit)
        return nullptr;
    *size = size_t(info.st_size);
    std::unique_ptr<uint8_t, ImageFree> block(
        static_cast<uint8_t*>(MemoryManager::Alloc(*size + 1, __FILE__, __LINE__, false)));
    // A short read counts as failure, and the block is then freed on return; *size is meaningful
    // only with a non-null result.
    if (!block || std::fread(block.get(), 1, *size, file.get()) != *size) return nullptr;
    return block;
}

void ShowFailure(const char* text)
{
    // The text goes in as an argument, not as the format, so a percent sign in a path is printed
    // as it is.
    g_ErrorConsole->Output("%s\n", text);
    const MessageBoxButton ok{0, "OK"};
    MessageBox_Show(MessageBoxKind::Error, "Error", text, &ok, 1);
}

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
    // The larger count wins: globalCount 40 and instanceCount 25 give 40 slots, and so do 25 and
    // 40.
    const uint32_t slots = link.globalCount > link.instanceCount ? link.globalCount : link.instanceCount;
    GlobalObject = AllocObject(int32_t(slots), VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    ObjectContainer_CreateRoot();
    GC_Init();
}

} // namespace

bool GameData_ReadFile(const char* path)
{
    size_t size = 0;
    // Offsets inside the file are 32-bit. The file is read straight into the image: never copied.
    std::unique_ptr<uint8_t, ImageFree> block = ReadWholeFile(path, UINT32_MAX, &size);
    if (!block) return false;
    // The view is taken before the move, which leaves block null. A failed read has returned by
    // now, with the previous image still in place.
    s_loader.image = DataImage{block.get(), size};
    s_loader.block = std::move(block);
    return true;
}

void GameData_SetImage(const uint8_t* bytes, size_t size)
{
    // One byte more than the file, so that an empty file still has a block.
    auto* block = static_cast<uint8_t*>(MemoryManager::Alloc(size + 1, __FILE__, __LINE__, false));
    if (size > 0) std::memcpy(block, bytes, size);
    // The old block is freed only after the copy, so bytes may point into the image being
    // replaced.
    s_loader.block.reset(block);
    s_loader.image = DataImage{block, size};
}

const DataImage& GameData_Image()
{
    return s_loader.image;
}

const std::string& GameData_Path()
{
    return s_loader.path;
}

const std::string& GameData_Directory()
{
    return s_loader.directory;
}

const std::string& GameData_IniPath()
{
    return s_loader.iniPath;
}

// "game.dat" gives "game.ptdebug". In "games/v1.2/data" the last dot is at 8 and the last
// separator at 10, so the suffix is appended: "games/v1.2/data.ptdebug".
std::string GameData_DebugPath(const std::string& dataPath)
{
    const size_t dot = dataPath.rfind('.');
    const size_t separator = dataPath.find_last_of("/\\");
    // A dot before the last separator belongs to a directory, not to the file's extension.
    if (dot == std::string::npos || (separator != std::string::npos && dot < separator))
        return dataPath + ".ptdebug";
    return dataPath.substr(0, dot) + ".ptdebug";
}

// A backslash counts only when the path has no slash: "a/b\c.dat" gives "a/options.ini". A bare
// file name gives an empty string, on which RunnerLoadGame skips the settings.
std::string GameData_IniPathFor(const std::string& dataPath)
{
    size_t separator = dataPath.rfind('/');
    if (separator == std::string::npos) separator = dataPath.rfind('\\');
    if (separator == std::string::npos) return {};
    return dataPath.substr(0, separator) + "/options.ini";
}

// Only a game image that is not given or cannot be read fails this step; settings and debug files
// that are absent or rejected are at most logged. The bytes are loaded here but their chunks are
// not read yet.
bool RunnerLoadGame()
{
    const std::string path = g_Switches.gamePath;
    g_RunnerLogConsole->Output("RunnerLoadGame: %s\n", path.c_str());
    Code_FillLink();
    const CompiledCodeLink& link = Code_Link();

    // With a linked image an empty path is allowed, because no file is opened for the game itself.
    // A missing file is only logged here; the read further down reports the failure.
    if (link.image == nullptr) {
        if (path.empty()) {
            // Asking for a file needs a dialog the runner does not have: as if it were cancelled.
            ShowFailure("No game file was given");
            return false;
        }
        if (!FileExists(path)) g_RunnerLogConsole->Output("not in bundle\n");
        g_RunnerLogConsole->Output("RunnerLoadGame() - %s\n", path.c_str());
    }
    s_loader.path = path;
    s_loader.directory = Path_GetDirectory(path, true);
    g_RunnerLogConsole->Output("Game file: %s\n", path.c_str());

    s_loader.iniPath = GameData_IniPathFor(path);
    if (!s_loader.iniPath.empty()) {
        g_RunnerLogConsole->Output("Checking if INIFile exists at %s\n", s_loader.iniPath.c_str());
        if (FileExists(s_loader.iniPath)) {
            g_RunnerLogConsole->Output("INIFile %s Exists, loading....\n", s_loader.iniPath.c_str());
            std::unique_ptr<IniFile> ini = IniFile::Load(s_loader.iniPath.c_str());
            std::string error;
            if (!ini) {
                g_ErrorConsole->Output("%s could not be read; its settings are not used\n", s_loader.iniPath.c_str());
            } else if (!Options_ReadIni(*ini, &error)) {
                g_ErrorConsole->Output("%s; its settings are not used\n", error.c_str());
            }
        }
    }

    const std::string debugPath = GameData_DebugPath(path);
    size_t debugSize = 0;
    const std::unique_ptr<uint8_t, ImageFree> debugBlock =
        FileExists(debugPath) ? ReadWholeFile(debugPath.c_str(), UINT32_MAX, &debugSize) : nullptr;
    if (debugBlock) {
        std::string error;
        if (!DebugInfo_Load(std::vector<uint8_t>(debugBlock.get(), debugBlock.get() + debugSize), &error))
            g_ErrorConsole->Output("Debug file %s is not used: %s\n", debugPath.c_str(), error.c_str());
    }

    g_RunnerLogConsole->Output("Reading File %s\n", path.c_str());
    bool loaded = false;
    if (link.image != nullptr) {
        GameData_SetImage(link.image, link.imageSize);
        loaded = true;
    } else {
        loaded = GameData_ReadFile(path.c_str());
    }
    if (!loaded) {
        g_ErrorConsole->Output("FAILED to load File %s\n", path.c_str());
        char text[1200];
        // snprintf cuts a path too long for the array and still ends the text with a zero.
        std::snprintf(text, sizeof text, "Unable to find game!!: %s", path.c_str());
        ShowFailure(text);
        return false;
    }
    g_RunnerLogConsole->Output("Loaded File %s(%d)\n", path.c_str(), int(s_loader.image.size));
    if (Container_HasMagic(s_loader.image)) g_RunnerLogConsole->Output("IFF wad found\n");
    return true;
}

bool ReadChunkHeaders(uint8_t* image, size_t size)
{
    // Lowered first and raised only just before the successful return, so each early return below
    // leaves it false.
    s_loader.headerPassSound = false;
    const DataImage data{image, size};
    if (!Container_SizeIsValid(data)) {
        PTError("Error attempting to load wad file with unexpected size %d szFORM %d\n", int(size),
                int(Container_SizeWord(data)));
        return false;
    }
    std::vector<ChunkHeader> chunks;
    std::string error;
    if (!Container_List(data, &chunks, &error)) {
        g_ErrorConsole->Output("Data file error: %s\n", error.c_str());
        return false;
    }
    // The variable references need the format version, whichever comes first in the file.
    bool general = false;
    for (const ChunkHeader& header : chunks) {
        // An empty chunk is passed over, so a GEN8 of length 0 does not count as general
        // information and the check after the loop fails.
        if (header.length == 0) continue;
        DataReader chunk = Container_ChunkReader(data, header);
        bool sound = true;
        if (header.tag == Chunk_Tag("STRG")) {
            g_RunnerLogConsole->Output("ID_STRG\n");
            sound = STRG_Load(chunk);
        } else if (header.tag == Chunk_Tag("GEN8") || header.tag == Chunk_Tag("GEN7") || header.tag == Chunk_Tag("GENL")) {
            sound = ReadHeaderGeneralInfo(chunk);
            general = true;
        } else if (header.tag == Chunk_Tag("CODE")) {
            g_RunnerLogConsole->Output("Code_Load()\n");
            Code_SetCodeChunkPresent(true);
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
            // VARI_Load's result and the state of the DataReader are separate; the malformed
            // message is given only when the DataReader itself failed and has an error text.
            if (chunk.Failed()) ReportMalformed(header, chunk);
            return false;
        }
        ErrorReport_SetVariableTablesExist(true);
    }
    s_loader.headerPassSound = true;
    return true;
}

bool LoadGameData()
{
    g_RunnerLogConsole->Output("LoadGameData()\n");
    return LoadChunks(s_loader.image.base, s_loader.image.size);
}

// ReadChunkHeaders must have succeeded for the same image: the flag records the last header pass
// and does not know which image it was for. An unknown chunk also gives false, but only after the
// remaining chunks are read.
bool LoadChunks(uint8_t* image, size_t size)
{
    g_RunnerLogConsole->Output("initialise everything! %p, %u\n", static_cast<void*>(image), unsigned(size));
    Script_Init();
    TimeLine_Init();
    ChunkLists_Clear();
    Options_Reset();
    Code_BindGlobalLinks();
    // Made before the global object, so that object too is born in the oldest generation; the
    // destructor resets births on each return.
    const LoadGenerationScope generation;
    MakeGlobalObject();

    // A container the header pass refused is never walked, and that is a failed load.
    const DataImage data{image, size};
    std::vector<ChunkHeader> chunks;
    std::string error;
    if (!s_loader.headerPassSound || !Container_List(data, &chunks, &error)) {
        // error is empty when the flag alone stopped the load, since Container_List was then not
        // called.
        if (!error.empty()) g_ErrorConsole->Output("Data file error: %s\n", error.c_str());
        return false;
    }
    bool unknown = false;
    for (const ChunkHeader& header : chunks) {
        // The factor is 1/1048576: 3145728 bytes are shown as 3.00MB. Empty chunks are logged too,
        // then skipped.
        g_RunnerLogConsole->Output("Process Chunk: %s   %u  (%4.2fMB)\n", header.name, header.length,
                                   header.length * 9.536743e-7);
        if (header.length == 0) continue;
        const ChunkReaderRow* row = ChunkTable_Find(header.tag);
        if (row == nullptr) {
            g_DebugConsole->Output("unknown Chunk %s:%d\n", header.name, int32_t(header.tag));
            // The walk goes on, so later unknown chunks are logged as well, but the load can no
            // longer succeed.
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
    Code_BindRemainingLinks();
    return !unknown;
}

// Stops at the first failure, so the event lists are built only after both the scripts and the
// time lines are ready.
bool PrepareGame()
{
    g_RunnerLogConsole->Output("Script_Prepare() \n");
    if (!Script_Prepare()) {
        ShowFailure("Failed to compile the scripts.");
        return false;
    }
    g_RunnerLogConsole->Output("TimeLine_Prepare() \n");
    if (!TimeLine_PrepareAll()) {
        ShowFailure("Failed to compile the actions in the time lines.");
        return false;
    }
    Object_LogCount();
    BuildObjectEventLists();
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
    TimeLine_FreeAll();
    Script_Free();
    Code_Free();
    ChunkLists_Clear();
    StringTable_Clear();
    DebugInfo_Free();
    g_GeneralInfo = GeneralInfo{};
    // The image goes after the tables loaded from it. Clearing the view and the flag as well means
    // a new load has to pass ReadChunkHeaders again before LoadChunks walks anything.
    s_loader.block.reset();
    s_loader.image = DataImage{};
    s_loader.headerPassSound = false;
}
