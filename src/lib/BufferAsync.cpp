/*
 * Queues script saves and loads of buffers, turns them into requests and later does their file
 * work. QueueFile puts each file on one of two lists in a shared state; outside a group the list
 * becomes a request at once, inside one it waits for F_BufferAsyncGroupEnd. A save copies its
 * bytes when it is queued, while a load raises the target buffer's reference count, which must
 * come down once: on completion, in the request's destructor, on a refused start or in the reset.
 * BufferAsync_Process has to run before BufferAsync_OnComplete, which reports the status the file
 * work left behind.
 */
#include "lib/BufferAsync.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "core/ArgumentGetters.h"
#include "core/CompiledServices.h"
#include "core/Error.h"
#include "core/FunctionTable.h"
#include "core/RValue.h"
#include "lib/AllowedPaths.h"
#include "lib/Buffer.h"
#include "lib/BufferTable.h"
#include "lib/DsMap.h"
#include "lib/FileServices.h"
#include "lib/LoadSave.h"
#include "lib/SavePath.h"

namespace {

// The group options: stored as given; nothing on this platform reads them.
struct GroupOptions {
    std::string subtitle;
    std::string slotTitle;
    bool showDialog = true;
    int32_t savePadIndex = -1;
    int32_t saveSlotSize = -1;
    int32_t outOfSpaceMessage = 0;
    int32_t accountIndex = -1;
    int32_t createBackup = 0;
    bool noSpaceDialog = true;
    bool retryWhenNoSpace = true;
};

// At most one of the two lists holds files, because QueueFile refuses a save while loads are
// queued and the reverse. A group is open exactly while the optional holds a name.
struct GroupState {
    std::optional<std::string> group;
    std::vector<BufferAsyncFile> pendingSaves; // newest first
    std::vector<BufferAsyncFile> pendingLoads; // newest first, each holding a buffer reference
    GroupOptions options;
};

GroupState& State()
{
    static GroupState state;
    return state;
}

// Lowers the count once per file, so a buffer queued twice in a group gets both references back.
// Buffers that are gone or already at zero are passed over without a message, which suits requests
// that are dropped rather than completed.
void ReleaseQuietly(const std::vector<BufferAsyncFile>& files)
{
    for (const BufferAsyncFile& file : files)
        if (Buffer_Standard* buffer = GetIBuffer(file.buffer); buffer != nullptr && buffer->m_refCount > 0)
            --buffer->m_refCount;
}

// The completion's variant of ReleaseQuietly: it tells apart an index outside the table, an empty
// slot and a count that was already zero, and prints a line for each.
void ReleaseReported(const std::vector<BufferAsyncFile>& files)
{
    int32_t last = -1, slots = 0;
    BufferTable_CountLive(&last, &slots);
    for (const BufferAsyncFile& file : files) {
        if (file.buffer < 0 || file.buffer >= slots) {
            DebugConsole_Printf("Attempting to dec buffer ref count on buffer with invalid index %d\n", file.buffer);
            continue;
        }
        Buffer_Standard* buffer = GetIBuffer(file.buffer);
        if (buffer == nullptr) {
            DebugConsole_Printf("Attempting to dec buffer ref count on buffer that doesn't exist index: %d\n",
                                file.buffer);
            continue;
        }
        // A count held at zero keeps later loads balanced; left at -1, the next load would raise
        // it to 0 and buffer_delete would no longer refuse the buffer during that load.
        if (--buffer->m_refCount < 0) {
            DebugConsole_Printf("Decrementing buffer ref count to less than zero\n");
            buffer->m_refCount = 0;
        }
    }
}

bool IsAbsoluteName(const std::string& name)
{
    // The length test also keeps the reads of name[1] and name[2] inside the text, so a name of
    // one or two characters counts as relative.
    if (name.size() <= 2) return false;
    return (name[1] == ':' && (name[2] == '\\' || name[2] == '/')) || name[0] == '\\' || name[0] == '/' ||
           name.rfind("\\\\?\\", 0) == 0;
}

// An absolute name ignores the directory. With directory "default", "a.bin" becomes
// "default/a.bin", while "C:/a.bin" stays as it is.
std::string Joined(const std::string& directory, const std::string& name)
{
    return directory.empty() || IsAbsoluteName(name) ? name : directory + "/" + name;
}

// The save area first, then the game directory; null when neither has the file.
uint8_t* ReadEither(const std::string& path, int64_t* size)
{
    if (LoadSave_SaveFileExists(path.c_str())) return LoadSave_ReadSaveFile(path.c_str(), size);
    return LoadSave_ReadBundleFile(path.c_str(), size);
}

// Looks for the file under the group's folder first and under its plain name second, each time
// through ReadEither. For group "default" and "a.bin" that is up to four places: default/a.bin in
// the save area, then in the game directory, then a.bin in both.
void LoadFile(BufferAsyncRequest* request, const BufferAsyncFile& file)
{
    int64_t length = 0;
    LoadSaveBlock bytes(ReadEither(Joined(request->group, file.name), &length));
    if (!bytes) bytes.reset(ReadEither(file.name, &length));
    // The upper limit is checked before the length is narrowed to int32 for the copy. A failed
    // file marks the whole request, and the request's other files are still loaded.
    if (!bytes || length > BUFFER_MAX_SIZE) {
        request->status = 0;
        return;
    }
    // The buffer is looked up again by index instead of being kept as a pointer since the call.
    // The copy may grow the buffer whatever its kind, and does not wrap.
    if (Buffer_Standard* buffer = GetIBuffer(file.buffer))
        Buffer_Standard::CopyMemory(buffer, bytes.get(), int32_t(length), 0, file.size, file.offset, true, false,
                                    false);
}

// The group's folder is resolved once for all files. A failed write sets the status to 0 and the
// loop goes on, so one failure does not stop the remaining files. The list is newest first, so the
// file queued first is written last.
void SaveFiles(BufferAsyncRequest* request)
{
    const std::string directory = LoadSave_ResolveWritePath(request->group.c_str());
    for (const BufferAsyncFile& file : request->files) {
        const std::string path = Joined(directory, file.name);
        if (!LoadSave_WriteSaveFile(path.c_str(), file.data.data(), int64_t(file.data.size()))) request->status = 0;
    }
}

// Hands the files to a new request; -1 when a load mixes the save area with the game directory.
int32_t StartRequest(bool save, std::vector<BufferAsyncFile> files, const std::string& group, bool fromGroup)
{
    // Loads of a single file skip this check. With two or more, one name found in the game
    // directory is enough to refuse them all, so bundleFiles is a flag of 0 or 1 and the search
    // stops at the first hit.
    if (!save) {
        int32_t bundleFiles = 0;
        if (files.size() > 1) {
            for (const BufferAsyncFile& file : files) {
                DebugConsole_Printf("LOAD: checking file %s\n", file.name.c_str());
                if (LoadSave_BundleFileExists(file.name.c_str())) {
                    bundleFiles = 1;
                    break;
                }
            }
        }
        DebugConsole_Printf("LOAD: numFiles %d, numBundleFiles %d\n", int(files.size()), bundleFiles);
        if (bundleFiles != 0) {
            // No request exists yet whose destructor could give the references back, so it is done
            // here, and before the raise, which may not return.
            ReleaseQuietly(files);
            PTError("Do not mix buffer loads from bundle and savedata in one group.");
            return -1;
        }
    }
    auto request = std::make_unique<BufferAsyncRequest>();
    request->files = std::move(files);
    request->group = group;
    request->save = save;
    request->fromGroup = fromGroup;
    // The references raised by QueueFile now belong to the request; from here its destructor or
    // BufferAsync_OnComplete lowers them.
    request->referencesHeld = !save;
    // Ownership passes to the list with the hook call, and the id is stored through the plain
    // pointer afterwards, so startRequest must not destroy the request.
    BufferAsyncRequest* linked = request.release();
    linked->id = BufferAsync_Hooks().startRequest(linked);
    return linked->id;
}

// The part of the buffer's bytes a save copies: the asked range held to the buffer, in 64 bits.
std::vector<uint8_t> SavedBytes(const Buffer_Standard& buffer, int32_t offset, int32_t size)
{
    // For a buffer of 64 bytes, offset 10 and size 100 give bytes 10 to 63, 54 in all; offset -4
    // and size 10 give bytes 0 to 5, since the part before the buffer is cut off and not shifted.
    // A size of 0 or less gives no bytes. The sum is formed in 64 bits because offset plus size
    // can pass the int32 range.
    const int64_t begin = std::clamp<int64_t>(offset, 0, buffer.m_size);
    const int64_t end = size <= 0 ? begin : std::clamp<int64_t>(int64_t(offset) + size, begin, buffer.m_size);
    return {buffer.m_data + begin, buffer.m_data + end};
}

// The steps both request built-ins share: the mixing and index checks, then the file queued on
// its list and, outside a group, the request started at once.
void QueueFile(RValue* result, int argc, const RValue* args, bool save)
{
    // This -1 is also the answer for a file queued inside a group, where the request and its id
    // come only with the group's end.
    RValue_MakeReal(result, -1.0);
    GroupState& state = State();
    if (!(save ? state.pendingLoads : state.pendingSaves).empty()) {
        PTError("mixing async save and loads in the same group");
        return;
    }
    const int32_t index = argc > 0 ? PTGetInt32(args, 0) : -1;
    Buffer_Standard* buffer = GetIBuffer(index);
    if (buffer == nullptr || argc < 4) {
        PTError("Illegal Buffer Index %d", index);
        return;
    }
    BufferAsyncFile file;
    file.name = PTGetString(args, 1);
    file.offset = PTGetInt32(args, 2);
    file.size = PTGetInt32(args, 3);
    if (save) {
        // The copy lets the script change or delete the buffer before the write happens. The size
        // is then set to the bytes really taken, which may be fewer than asked.
        file.data = SavedBytes(*buffer, file.offset, file.size);
        file.size = int32_t(file.data.size());
    } else {
        // Raised only after all arguments are converted, so a getter that raises leaves no
        // reference behind.
        file.buffer = index;
        ++buffer->m_refCount;
    }
    std::vector<BufferAsyncFile>& pending = save ? state.pendingSaves : state.pendingLoads;
    pending.insert(pending.begin(), std::move(file));
    if (state.group) return;
    // The exchange empties the shared list before the request starts, so the next call finds
    // nothing queued.
    result->SetReal(double(StartRequest(save, std::exchange(pending, {}), "default", false)));
}

// A folder the "temprloc" option may open for writing: inside the save area or the temporary
// directory, so a script cannot lift the sandbox for the whole disk.
bool MayAddWriteFolder(const std::string& full)
{
    // SavePath_Covers wants somewhere to put the remainder of the path; only its yes or no matters
    // here. An empty save area or temporary directory is skipped and so permits nothing.
    std::string rest;
    const std::string saveArea = LoadSave_SaveDirectory();
    if (!saveArea.empty() && SavePath_Covers(saveArea, full, &rest)) return true;
    const std::string current = SavePath_AsDirectory(SavePath_ProcessDirectory(), "/");
    const std::string temp = SavePath_AsDirectory(GetTempDirectory(), current);
    return !temp.empty() && SavePath_Covers(temp, full, &rest);
}

void AddWriteFolder(const char* folder)
{
    if (folder == nullptr || *folder == '\0') return;
    // The folder is made a full path before it is judged, and that same full path is what gets
    // added, so a relative name is checked as the place it stands for.
    const std::string full = SavePath_Full(folder, SavePath_AsDirectory(SavePath_ProcessDirectory(), "/"));
    if (!MayAddWriteFolder(full)) {
        DebugConsole_Printf("buffer_async_group_option: temprloc %s is outside the save area and the temporary "
                            "directory; not added\n",
                            folder);
        return;
    }
    AllowedPaths_Add(ALLOWED_PATHS_WRITE, full.c_str(), true);
}

} // namespace

// Covers a load that is dropped before completion; after BufferAsync_OnComplete the flag is false
// and nothing is lowered twice.
BufferAsyncRequest::~BufferAsyncRequest()
{
    if (referencesHeld) ReleaseQuietly(files);
}

BufferAsyncHooks& BufferAsync_Hooks()
{
    static BufferAsyncHooks hooks;
    return hooks;
}

void BufferAsync_Process(BufferAsyncRequest* request)
{
    if (request->save) {
        SaveFiles(request);
        return;
    }
    for (const BufferAsyncFile& file : request->files) LoadFile(request, file);
}

int32_t BufferAsync_OnComplete(BufferAsyncRequest* request, int32_t* asyncLoad)
{
    // The references go before the event map is made, so the script handling the event can already
    // delete the buffers. Clearing the flag keeps the destructor from releasing them again.
    if (request->referencesHeld) {
        ReleaseReported(request->files);
        request->referencesHeld = false;
    }
    *asyncLoad = CreateDsMap(3, "id", double(request->id), nullptr, "status", double(request->status), nullptr, "error",
                             double(request->error), nullptr);
    return kAsyncSaveLoadEvent;
}

void BufferAsync_Reset()
{
    GroupState& state = State();
    // Must come before the state is replaced, as the queued files hold the only record of which
    // counts were raised.
    ReleaseQuietly(state.pendingLoads);
    state = GroupState{};
}

TWL_BUILTIN(F_BufferSaveAsync)
{
    QueueFile(result, argc, args, true);
}

TWL_BUILTIN(F_BufferLoadAsync)
{
    QueueFile(result, argc, args, false);
}

TWL_BUILTIN(F_BufferAsyncGroupBegin)
{
    GroupState& state = State();
    if (state.group) {
        PTError("only one buffer group at a time");
        return;
    }
    const char* name = argc > 0 ? PTGetString(args, 0) : "";
    // The name becomes a folder in the files' paths, so separators are refused along with
    // whitespace.
    if (std::strpbrk(name, " \t\r\n\\/") != nullptr) {
        PTError("Group name should not contain whitespace or slash characters.");
        return;
    }
    state.group = name;
}

TWL_BUILTIN(F_BufferAsyncGroupEnd)
{
    RValue_MakeReal(result, -1.0);
    GroupState& state = State();
    if (!state.group) {
        PTError("no matching buffer_group_begin");
        return;
    }
    const bool save = state.pendingLoads.empty();
    std::vector<BufferAsyncFile>& pending = save ? state.pendingSaves : state.pendingLoads;
    if (pending.empty()) {
        PTError("no content in group to save");
        return;
    }
    // The name is copied out before the optional is reset. The group is closed before StartRequest
    // runs, so a refused load still leaves it closed.
    const std::string group = *state.group;
    state.group.reset();
    // Only the account index returns to its default here; the other options keep their values for
    // the next group until BufferAsync_Reset.
    state.options.accountIndex = -1;
    result->SetReal(double(StartRequest(save, std::exchange(pending, {}), group, true)));
}

TWL_BUILTIN(F_BufferAsyncGroupOption)
{
    RValue_MakeReal(result, 0.0);
    if (argc < 2 || args[0].Kind() != VALUE_STRING) return;
    const std::string name = PTGetString(args, 0);
    GroupOptions& options = State().options;
    struct IntegerOption {
        const char* name;
        int32_t GroupOptions::*field;
    };
    // Maps each name to the member it sets, so a new integer option needs just a row here and a
    // field in GroupOptions. These options leave the result at 0, unlike the two titles and
    // showdialog, which answer 1.
    static const IntegerOption kIntegers[] = {
        {"savepadindex", &GroupOptions::savePadIndex},
        {"saveslotsize", &GroupOptions::saveSlotSize},
        {"vita_outofspace_msg", &GroupOptions::outOfSpaceMessage},
        {"accountindex", &GroupOptions::accountIndex},
        {"ps_create_backup", &GroupOptions::createBackup},
    };
    if (name == "subtitle" || name == "slottitle") {
        (name == "subtitle" ? options.subtitle : options.slotTitle) = PTGetString(args, 1);
        result->SetReal(1.0);
    } else if (name == "showdialog") {
        options.showDialog = PTGetBool(args, 1);
        result->SetReal(1.0);
    } else if (name == "ps5_nospace_dialog") {
        options.noSpaceDialog = PTGetInt32(args, 1) != 0;
    } else if (name == "ps5_retrysavewhennospace") {
        options.retryWhenNoSpace = PTGetInt32(args, 1) != 0;
    } else if (name == "temprloc") {
        AddWriteFolder(PTGetString(args, 1));
    } else {
        for (const IntegerOption& option : kIntegers)
            if (name == option.name) {
                options.*option.field = PTGetInt32(args, 1);
                return;
            }
        DebugConsole_Printf("unknown option %s passed to F_BUFFER_Async_Group_Option\n", name.c_str());
    }
}
