/*
 * Finds, reads and owns the game's data file, and brings in the settings and debug files that lie
 * beside it. RunnerLoadGame settles the path first, then reads options.ini, then the debug file,
 * and last the image, which comes from the linked program when there is one and from disk
 * otherwise. Trouble with either side file is logged and the load goes on; a missing path or an
 * unreadable data file shows a message and returns false. The result stays in one static
 * LoaderState until it is replaced or GameData_FreeImage drops it.
 */
#include "runner/data/GameData.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "core/Console.h"
#include "core/MemoryManager.h"
#include "core/Path.h"
#include "lib/IniFile.h"
#include "platform/MessageBox.h"
#include "runner/data/Code.h"
#include "runner/data/CommandLine.h"
#include "runner/data/Container.h"
#include "runner/data/DebugInfo.h"
#include "runner/data/Options.h"

namespace {

// Image blocks come from MemoryManager::Alloc, so they must go back through its Free and not
// through delete.
struct ImageFree {
    void operator()(uint8_t* block) const { MemoryManager::Free(block); }
};

struct LoaderState {
    std::unique_ptr<uint8_t, ImageFree> block;
    // A plain view of block without ownership, so the two must change together.
    DataImage image;
    std::string path;
    std::string directory;
    std::string iniPath;
};

LoaderState s_loader;

// Closes the descriptor on every way out of ReadWholeFile. It is made after open has succeeded, so
// it holds a valid descriptor.
struct FdCloser {
    int fd;
    ~FdCloser() { close(fd); }
};

bool FileExists(const std::string& path)
{
    struct stat info;
    // Symbolic links are followed, so a link to a regular file counts, while a directory does not.
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string Unreadable(int error)
{
    return std::string("is unreadable (") + std::strerror(error) + ")";
}

// The whole file into a new image block of its own size (and one byte more, so that an empty
// file still has a block); null, with the reason, when it cannot be read or exceeds limit bytes.
// The file is opened without blocking and its kind checked before any read: opening a FIFO for
// reading would otherwise wait for a writer for ever, and a device could give bytes for ever.
std::unique_ptr<uint8_t, ImageFree> ReadWholeFile(const char* path, size_t limit, size_t* size, std::string* reason)
{
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *reason = Unreadable(errno);
        return nullptr;
    }
    const FdCloser closer{fd};
    struct stat info;
    if (fstat(fd, &info) != 0) {
        *reason = Unreadable(errno);
        return nullptr;
    }
    if (!S_ISREG(info.st_mode)) {
        *reason = "is not a regular file";
        return nullptr;
    }
    // Checked before the allocation, so an oversized file costs no memory. The limit itself is
    // still accepted.
    if (uint64_t(info.st_size) > limit) {
        *reason = "is too large";
        return nullptr;
    }
    *size = size_t(info.st_size);
    std::unique_ptr<uint8_t, ImageFree> block(
        static_cast<uint8_t*>(MemoryManager::Alloc(*size + 1, __FILE__, __LINE__, false)));
    if (!block) {
        *reason = "does not fit in memory";
        return nullptr;
    }
    // A read may return less than asked, so the loop goes on until the measured size is reached.
    // Bytes added to the file after fstat are not read.
    for (size_t have = 0; have < *size;) {
        const ssize_t got = read(fd, block.get() + have, *size - have);
        // A signal broke off the call before any byte came, so it is tried again.
        if (got < 0 && errno == EINTR) continue;
        // Zero means the end came before the measured size. Accepting that would leave the rest of
        // the block unfilled.
        if (got <= 0) {
            *reason = got < 0 ? Unreadable(errno) : "became shorter while it was read";
            return nullptr;
        }
        have += size_t(got);
    }
    return block;
}

} // namespace

void GameData_ShowFailure(const char* text)
{
    // The text may hold a path with percent signs, so it is passed as an argument and not as the
    // format.
    g_ErrorConsole->Output("%s\n", text);
    const MessageBoxButton ok{0, "OK"};
    MessageBox_Show(MessageBoxKind::Error, "Error", text, &ok, 1);
}

bool GameData_ReadFile(const char* path, std::string* reason)
{
    size_t size = 0;
    std::string why;
    // Offsets inside the file are 32-bit. The file is read straight into the image: never copied.
    std::unique_ptr<uint8_t, ImageFree> block = ReadWholeFile(path, UINT32_MAX, &size, &why);
    // On failure the image loaded before, if any, stays in place; reason may be null for callers
    // that do not want it.
    if (!block) {
        if (reason != nullptr) *reason = why;
        return false;
    }
    // The pointer must be taken before the move, which leaves block empty. The assignment after it
    // frees the former image, so pointers into that one end here.
    s_loader.image = DataImage{block.get(), size};
    s_loader.block = std::move(block);
    return true;
}

// Copies the bytes, since the image is writable and is freed by its owner, while the source is
// constant and stays with the caller. The old block is released only after the copy.
void GameData_SetImage(const uint8_t* bytes, size_t size)
{
    // One byte more than the file, so that an empty file still has a block.
    auto* block = static_cast<uint8_t*>(MemoryManager::Alloc(size + 1, __FILE__, __LINE__, false));
    if (size > 0) std::memcpy(block, bytes, size);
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

// "/games/x.dat" gives "/games/x.ptdebug", and "/a.b/game", whose dot belongs to the directory,
// gives "/a.b/game.ptdebug".
std::string GameData_DebugPath(const std::string& dataPath)
{
    const size_t dot = dataPath.rfind('.');
    const size_t separator = dataPath.find_last_of("/\\");
    // A dot before the last separator belongs to a directory, not to the file's extension.
    if (dot == std::string::npos || (separator != std::string::npos && dot < separator)) return dataPath + ".ptdebug";
    return dataPath.substr(0, dot) + ".ptdebug";
}

std::string GameData_IniPathFor(const std::string& dataPath)
{
    size_t separator = dataPath.rfind('/');
    // A backslash counts only when there is no slash at all. A bare file name gives an empty path,
    // which makes RunnerLoadGame skip the settings.
    if (separator == std::string::npos) separator = dataPath.rfind('\\');
    if (separator == std::string::npos) return {};
    return dataPath.substr(0, separator) + "/options.ini";
}

std::string GameData_DefaultPath()
{
    char self[PATH_MAX];
    // readlink writes no terminator, so one byte of the buffer is held back for it.
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return {};
    self[length] = '\0';
    return Path_GetDirectory(self, true) + GAME_DATA_DEFAULT_NAME;
}

// Builds the explanation for a run that ended without a path: what became of the default file, the
// -game switch and the dialog. It looks at the file system and the switches at the time of the
// call, so it belongs right after the failure.
std::string GameData_PlacesTried()
{
    std::string beside;
    const std::string defaultPath = GameData_DefaultPath();
    if (defaultPath.empty()) {
        beside = std::string(GAME_DATA_DEFAULT_NAME) + " beside the program, whose own path cannot be read";
    } else {
        const int error = access(defaultPath.c_str(), R_OK) == 0 ? 0 : errno;
        // Readable and still unused: an empty -game replaced it.
        const std::string found = error == 0        ? "there, but -game replaced it"
                                  : error == ENOENT ? "not found"
                                                    : std::strerror(error);
        beside = defaultPath + " (beside the program): " + found;
    }
    const char* option = g_Switches.gamePathGiven ? "-game was given an empty path" : "no -game <file> was given";
    const char* dialog = g_Switches.headless ? "no open-file dialog in a headless run"
                                             : "no file was chosen in the open-file dialog (or none could be shown)";
    return "Looked for " + beside + "; " + option + "; " + dialog;
}

// Returned as a mutable reference to one shared object, so a service set through it is the one
// RunnerLoadGame calls.
GameDataServices& GameData_Services()
{
    static GameDataServices services;
    return services;
}

bool RunnerLoadGame()
{
    std::string path = g_Switches.gamePath;
    g_RunnerLogConsole->Output("RunnerLoadGame: %s\n", path.c_str());
    Code_FillLink();
    const CompiledCodeLink& link = Code_Link();

    if (link.image == nullptr) {
        // Without a file the user is asked for one, unless the run is headless; a cancelled (or
        // absent) dialog ends the run.
        if (path.empty() && !g_Switches.headless && !GameData_Services().askForGameFile(&path)) path.clear();
        if (path.empty()) {
            GameData_ShowFailure(("No game file was given\n" + GameData_PlacesTried()).c_str());
            return false;
        }
        // Only a log line: a missing file is refused later, when reading it fails.
        if (!FileExists(path)) g_RunnerLogConsole->Output("not in bundle\n");
        g_RunnerLogConsole->Output("RunnerLoadGame() - %s\n", path.c_str());
    }
    // Stored before anything is read, so the path getters give these values even when the load
    // then fails.
    s_loader.path = path;
    s_loader.directory = Path_GetDirectory(path, true);
    g_RunnerLogConsole->Output("Game file: %s\n", path.c_str());

    s_loader.iniPath = GameData_IniPathFor(path);
    if (!s_loader.iniPath.empty()) {
        g_RunnerLogConsole->Output("Checking if INIFile exists at %s\n", s_loader.iniPath.c_str());
        if (FileExists(s_loader.iniPath)) {
            g_RunnerLogConsole->Output("INIFile %s Exists, loading....\n", s_loader.iniPath.c_str());
            std::unique_ptr<IniFile> ini = IniFile::Load(s_loader.iniPath.c_str());
            std::vector<std::string> skipped;
            if (!ini) {
                g_ErrorConsole->Output("%s could not be read; its settings are not used\n", s_loader.iniPath.c_str());
            } else {
                Options_ReadIni(*ini, &skipped);
            }
            // Lines that Options_ReadIni hands back are reported one by one, and the load goes on.
            for (const std::string& line : skipped) g_ErrorConsole->Output("%s\n", line.c_str());
        }
    }

    const std::string debugPath = GameData_DebugPath(path);
    size_t debugSize = 0;
    std::string debugReason;
    // Asking first keeps a missing debug file silent: there is then neither a block nor a reason,
    // and both tests below pass over it.
    const std::unique_ptr<uint8_t, ImageFree> debugBlock = FileExists(debugPath)
                                                               ? ReadWholeFile(debugPath.c_str(), UINT32_MAX,
                                                                               &debugSize, &debugReason)
                                                               : nullptr;
    if (!debugReason.empty())
        g_ErrorConsole->Output("Debug file %s is not used: it %s\n", debugPath.c_str(), debugReason.c_str());
    if (debugBlock) {
        std::string error;
        // DebugInfo_Load wants a vector it can keep, so the bytes are copied, and debugBlock frees
        // its own at the end of this function.
        if (!DebugInfo_Load(std::vector<uint8_t>(debugBlock.get(), debugBlock.get() + debugSize), &error))
            g_ErrorConsole->Output("Debug file %s is not used: %s\n", debugPath.c_str(), error.c_str());
    }

    g_RunnerLogConsole->Output("Reading File %s\n", path.c_str());
    bool loaded = false;
    std::string reason;
    // A linked image goes before the file: path is then used for the side files and the log, and
    // nothing is read from it.
    if (link.image != nullptr) {
        GameData_SetImage(link.image, link.imageSize);
        loaded = true;
    } else {
        loaded = GameData_ReadFile(path.c_str(), &reason);
    }
    if (!loaded) {
        g_ErrorConsole->Output("FAILED to load File %s\n", path.c_str());
        // A file that is there but cannot be read is named as such, with the system's reason; only
        // a missing one is "not found".
        struct stat info;
        // errno is looked at only after stat has failed, as a success does not set it. ENOTDIR
        // counts as missing too: a part of the path is a file where a directory was expected.
        const bool missing = stat(path.c_str(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR);
        // snprintf cuts a message that is too long, so a very long path cannot overrun the buffer.
        char text[1200];
        if (missing)
            std::snprintf(text, sizeof text, "Unable to find game!!: %s", path.c_str());
        else
            std::snprintf(text, sizeof text, "Unable to read the game file: %s %s", path.c_str(), reason.c_str());
        GameData_ShowFailure(text);
        return false;
    }
    g_RunnerLogConsole->Output("Loaded File %s(%d)\n", path.c_str(), int(s_loader.image.size));
    // The magic affects only the log. True means that the bytes are in memory, not that the
    // container is valid; Container_List decides that.
    if (Container_HasMagic(s_loader.image)) g_RunnerLogConsole->Output("IFF wad found\n");
    return true;
}

// Pointers into the image and copies of the DataImage go stale here, while the reference from
// GameData_Image then shows an empty image. The paths are kept.
void GameData_FreeImage()
{
    s_loader.block.reset();
    s_loader.image = DataImage{};
}
