#include "lib/FileBuiltins.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "core/ArgumentGetters.h"
#include "core/Console.h"
#include "core/Error.h"
#include "core/FunctionTable.h"
#include "core/MemoryManager.h"
#include "core/RValue.h"
#include "lib/CsvBuiltins.h"
#include "lib/FileBuiltinsInternal.h"
#include "lib/FileSystemBuiltins.h"
#include "lib/IniBuiltins.h"
#include "lib/JsonBuiltins.h"
#include "lib/LoadSave.h"
#include "lib/LoadSaveFile.h"
#include "lib/ZipBuiltins.h"

namespace {

constexpr int kSlots = 32; // slot 0 is never handed out

struct BinarySlot {
    std::string path; // kept after close until the slot is reused
    int32_t mode = 0;
    LoadSaveFilePtr file;
    bool open = false;
};

enum TextState : uint32_t { TEXT_CLOSED = 0, TEXT_READING = 1, TEXT_WRITING = 2 };

struct TextSlot {
    std::string path;
    LoadSaveFilePtr file;
    uint32_t state = TEXT_CLOSED;
};

struct Slots {
    std::array<BinarySlot, kSlots> binary;
    std::array<TextSlot, kSlots> text;
};

Slots& TheSlots()
{
    static Slots slots;
    return slots;
}

bool InRange(int32_t slot)
{
    return slot >= 1 && slot < kSlots;
}

template <class Slot, class IsFree>
int32_t FreeSlot(std::array<Slot, kSlots>& table, IsFree isFree)
{
    for (int32_t slot = 1; slot < kSlots; ++slot)
        if (isFree(table[size_t(slot)])) return slot;
    Error_RaiseMessage("Cannot open another file (maximum exceeded).");
    return -1;
}

// ---- binary files ----

// The open file of the handle argument, or null after raising (a raise returns while errors are
// suppressed, and the caller then leaves at once).
BinarySlot* OpenBinary(const RValue* args, const char* message)
{
    const int32_t slot = PTGetInt32(args, 0);
    BinarySlot* entry = InRange(slot) ? &TheSlots().binary[size_t(slot)] : nullptr;
    if (entry == nullptr || !entry->open || !entry->file) {
        Error_RaiseMessage(message);
        return nullptr;
    }
    return entry;
}

TWL_BUILTIN(F_FileBinOpen)
{
    RValue_MakeReal(result, -1);
    const char* name = File_TextArgument(args, 0);
    const int32_t mode = PTGetInt32(args, 1);
    const int32_t slot = FreeSlot(TheSlots().binary, [](const BinarySlot& s) { return !s.open; });
    if (slot < 0) return;
    BinarySlot& entry = TheSlots().binary[size_t(slot)];
    entry.file.reset();
    // A file in the save area is used there; one in neither place is made there.
    const bool inSaveArea = LoadSave_SaveFileExists(name) || !LoadSave_BundleFileExists(name);
    entry.path = inSaveArea ? LoadSave_ResolveWritePath(name) : LoadSave_ResolveReadPath(name);
    if (mode != 0 && !entry.path.empty()) CreateParentDirectories(entry.path.c_str());
    const char* letters = mode == 0 ? "rb" : mode == 1 ? "wb" : "rw";
    if (!entry.path.empty()) entry.file.reset(LoadSave_fopenBuffered(entry.path.c_str(), letters));
    if (!entry.file) {
        g_DebugConsole->Output("Error opening binary file %s\n", name);
        return;
    }
    entry.mode = mode;
    entry.open = true;
    RValue_MakeReal(result, slot);
}

TWL_BUILTIN(F_FileBinRewrite)
{
    BinarySlot* entry = OpenBinary(args, "Trying to rewrite unopened file.");
    if (entry == nullptr) return;
    entry->file.reset();
    entry->file.reset(LoadSave_fopenBuffered(entry->path.c_str(), "wb+"));
    entry->open = bool(entry->file);
    entry->mode = 1;
}

TWL_BUILTIN(F_FileBinClose)
{
    BinarySlot* entry = OpenBinary(args, "Trying to close unopened file.");
    if (entry == nullptr) return;
    entry->file.reset();
    entry->path.clear();
    entry->open = false;
}

TWL_BUILTIN(F_FileBinPosition)
{
    const BinarySlot* entry = OpenBinary(args, "File is not opened.");
    if (entry != nullptr) RValue_MakeReal(result, double(LoadSave_ftell(entry->file.get())));
}

TWL_BUILTIN(F_FileBinSize)
{
    const BinarySlot* entry = OpenBinary(args, "File is not opened.");
    if (entry != nullptr) RValue_MakeReal(result, double(entry->file->size));
}

TWL_BUILTIN(F_FileBinSeek)
{
    const BinarySlot* entry = OpenBinary(args, "File is not opened.");
    if (entry == nullptr) return;
    LoadSave_fseek(entry->file.get(), PTGetInt64(args, 1), 0);
}

TWL_BUILTIN(F_FileBinReadByte)
{
    RValue_MakeReal(result, 0);
    const BinarySlot* entry = OpenBinary(args, "File is not opened.");
    if (entry == nullptr) return;
    if ((entry->mode != 0 && entry->mode != 2) || LoadSave_feof(entry->file.get())) {
        Error_RaiseMessage("Error reading byte.");
        return;
    }
    RValue_MakeReal(result, LoadSave_fgetc(entry->file.get()));
}

TWL_BUILTIN(F_FileBinWriteByte)
{
    const BinarySlot* entry = OpenBinary(args, "File is not opened.");
    if (entry == nullptr || (entry->mode != 1 && entry->mode != 2)) return;
    const uint8_t byte = uint8_t(PTGetInt64(args, 1) & 0xFF);
    LoadSave_fwrite(&byte, 1, 1, entry->file.get());
}

// ---- text files ----

// A closed slot made ready, or null after raising that every slot is in use.
TextSlot* TakeTextSlot()
{
    const int32_t slot = FreeSlot(TheSlots().text, [](const TextSlot& s) { return s.state == TEXT_CLOSED; });
    if (slot < 0) return nullptr;
    TextSlot* entry = &TheSlots().text[size_t(slot)];
    entry->file.reset();
    return entry;
}

int32_t SlotOf(const TextSlot& entry)
{
    return int32_t(&entry - TheSlots().text.data());
}

// Fills the slot with an opened file; -1 (and the debug line) when it did not open.
void FinishTextOpen(RValue* result, TextSlot& entry, LoadSaveFile* file, uint32_t state, const char* name)
{
    entry.file.reset(file);
    if (!entry.file) {
        entry.path.clear();
        g_DebugConsole->Output("ERROR!!! :: Failed to open file: %s\n", name);
        RValue_MakeReal(result, -1);
        return;
    }
    entry.state = state;
    RValue_MakeReal(result, SlotOf(entry));
}

// The file of a handle open for reading, or null after raising.
LoadSaveFile* Reading(const RValue* args)
{
    const int32_t slot = PTGetInt32(args, 0);
    TextSlot* entry = InRange(slot) ? &TheSlots().text[size_t(slot)] : nullptr;
    if (entry == nullptr || entry->state != TEXT_READING || !entry->file) {
        Error_RaiseMessage("File is not opened for reading.");
        return nullptr;
    }
    return entry->file.get();
}

// The file of a handle open for writing, or null after raising.
LoadSaveFile* Writing(const RValue* args)
{
    const int32_t slot = PTGetInt32(args, 0);
    TextSlot* entry = InRange(slot) ? &TheSlots().text[size_t(slot)] : nullptr;
    if (entry == nullptr || entry->state != TEXT_WRITING || !entry->file) {
        Error_RaiseMessage("File not opened for writing.");
        return nullptr;
    }
    return entry->file.get();
}

TWL_BUILTIN(F_FileTextOpenFromString)
{
    TextSlot* const taken = TakeTextSlot();
    if (taken == nullptr) {
        RValue_MakeReal(result, -1);
        return;
    }
    TextSlot& entry = *taken;
    if (args[0].Kind() != VALUE_STRING) {
        g_DebugConsole->Output("ERROR!!! :: wrong type for filename\n");
        RValue_MakeReal(result, -1);
        return;
    }
    const char* text = File_TextArgument(args, 0);
    entry.path.clear();
    FinishTextOpen(result, entry, LoadSave_OpenFromMemory(text, int64_t(std::strlen(text))), TEXT_READING, "");
}

TWL_BUILTIN(F_FileTextOpenRead)
{
    const char* name = File_TextArgument(args, 0);
    TextSlot* const taken = TakeTextSlot();
    if (taken == nullptr) {
        RValue_MakeReal(result, -1);
        return;
    }
    TextSlot& entry = *taken;
    if (LoadSave_SaveFileExists(name))
        entry.path = LoadSave_ResolveWritePath(name);
    else if (LoadSave_BundleFileExists(name))
        entry.path = LoadSave_ResolveReadPath(name);
    else
        entry.path.clear();
    LoadSaveFile* file = entry.path.empty() ? nullptr : LoadSave_fopenBuffered(entry.path.c_str(), "rt");
    FinishTextOpen(result, entry, file, TEXT_READING, name);
}

// Opens for writing under the write rule; with append, the file is started from its game
// directory copy when the save area does not hold it yet.
void OpenForWriting(RValue* result, const char* name, bool append)
{
    TextSlot* const taken = TakeTextSlot();
    if (taken == nullptr) {
        RValue_MakeReal(result, -1);
        return;
    }
    TextSlot& entry = *taken;
    entry.path = LoadSave_ResolveWritePath(name);
    LoadSaveFile* file = nullptr;
    if (!entry.path.empty()) {
        if (append && !LoadSave_SaveFileExists(name) && LoadSave_BundleFileExists(name)) {
            int64_t size = 0;
            if (uint8_t* bytes = LoadSave_ReadBundleFile(name, &size)) {
                LoadSave_WriteSaveFile(entry.path.c_str(), bytes, size);
                MemoryManager::Free(bytes);
            }
        }
        CreateParentDirectories(entry.path.c_str());
        file = LoadSave_fopenBuffered(entry.path.c_str(), append ? "a+" : "w");
    }
    FinishTextOpen(result, entry, file, TEXT_WRITING, name);
}

TWL_BUILTIN(F_FileTextOpenWrite)
{
    OpenForWriting(result, File_TextArgument(args, 0), false);
}

TWL_BUILTIN(F_FileTextOpenAppend)
{
    OpenForWriting(result, File_TextArgument(args, 0), true);
}

TWL_BUILTIN(F_FileTextClose)
{
    const int32_t slot = PTGetInt32(args, 0);
    if (!InRange(slot)) {
        Error_RaiseMessage("Trying to close text file that has not been opened.");
        return;
    }
    TextSlot& entry = TheSlots().text[size_t(slot)];
    entry.file.reset();
    entry.path.clear();
    entry.state = TEXT_CLOSED;
}

// The bytes up to (not including) the next carriage return or line feed, which stays for
// file_text_readln; the end marker 255 is never part of the text.
TWL_BUILTIN(F_FileTextReadString)
{
    LoadSaveFile* file = Reading(args);
    if (file == nullptr) return;
    std::string text;
    while (file->cursor < file->size) {
        const uint8_t c = file->data[file->cursor];
        if (c == '\n' || c == '\r') break;
        if (c != 255) text += char(c);
        ++file->cursor;
    }
    RValue_MakeString(result, text.c_str());
}

TWL_BUILTIN(F_FileTextReadReal)
{
    LoadSaveFile* file = Reading(args);
    if (file == nullptr) return;
    double value = 0;
    LoadSave_ReadReal(file, &value);
    RValue_MakeReal(result, value);
}

TWL_BUILTIN(F_FileTextReadln)
{
    // Copied by its length: a zero byte in the line ends the text there, as it would a C text.
    LoadSaveFile* file = Reading(args);
    if (file == nullptr) return;
    const char* bytes = nullptr;
    const size_t length = LoadSave_TakeLine(file, &bytes);
    RValue_SetStringBytes(result, bytes, length);
}

TWL_BUILTIN(F_FileTextEof)
{
    // A handle without a file is at its end, not undefined: a quiet "while (!file_text_eof(f))"
    // over a file that did not open must stop.
    const LoadSaveFile* file = Reading(args);
    RValue_MakeReal(result, file != nullptr ? LoadSave_feof(file) : 1);
}

TWL_BUILTIN(F_FileTextEoln)
{
    const LoadSaveFile* file = Reading(args);
    RValue_MakeReal(result, file != nullptr ? LoadSave_IsEoln(file) : 1);
}

TWL_BUILTIN(F_FileTextWriteString)
{
    LoadSaveFile* file = Writing(args);
    if (file == nullptr) return;
    LoadSave_fputs(file, File_TextArgument(args, 1));
}

TWL_BUILTIN(F_FileTextWriteReal)
{
    LoadSaveFile* file = Writing(args);
    if (file == nullptr) return;
    char text[64];
    std::snprintf(text, sizeof text, "%g ", PTGetReal(args, 1));
    LoadSave_fputs(file, text);
}

TWL_BUILTIN(F_FileTextWriteln)
{
    if (LoadSaveFile* file = Writing(args)) LoadSave_fputs(file, "\n");
}

const BuiltinFunctionRow kFileFunctions[] = {
    {"file_bin_open", F_FileBinOpen, 2, 0},
    {"file_bin_rewrite", F_FileBinRewrite, 1, 0},
    {"file_bin_close", F_FileBinClose, 1, 0},
    {"file_bin_position", F_FileBinPosition, 1, 0},
    {"file_bin_size", F_FileBinSize, 1, 0},
    {"file_bin_seek", F_FileBinSeek, 2, 0},
    {"file_bin_read_byte", F_FileBinReadByte, 1, 0},
    {"file_bin_write_byte", F_FileBinWriteByte, 2, 0},
    {"file_text_open_from_string", F_FileTextOpenFromString, 1, 0},
    {"file_text_open_read", F_FileTextOpenRead, 1, 0},
    {"file_text_open_write", F_FileTextOpenWrite, 1, 0},
    {"file_text_open_append", F_FileTextOpenAppend, 1, 0},
    {"file_text_close", F_FileTextClose, 1, 0},
    {"file_text_read_string", F_FileTextReadString, 1, 0},
    {"file_text_read_real", F_FileTextReadReal, 1, 0},
    {"file_text_readln", F_FileTextReadln, 1, 0},
    {"file_text_eof", F_FileTextEof, 1, 0},
    {"file_text_eoln", F_FileTextEoln, 1, 0},
    {"file_text_write_string", F_FileTextWriteString, 2, 0},
    {"file_text_write_real", F_FileTextWriteReal, 2, 0},
    {"file_text_writeln", F_FileTextWriteln, 1, 0},
};

void ResetSlots()
{
    for (BinarySlot& entry : TheSlots().binary) entry = BinarySlot{};
    for (TextSlot& entry : TheSlots().text) entry = TextSlot{};
}

} // namespace

void RegisterFileFunctions()
{
    File_CloseAll();
    Function_AddTable(kFileFunctions);
    RegisterFileSystemFunctions();
    RegisterIniFunctions();
    FileBuiltins_Hooks().registerHttpFunctions();
    RegisterJsonFunctions();
    RegisterZipFunctions();
    RegisterCsvFunctions();
}

FileBuiltinsHooks& FileBuiltins_Hooks()
{
    static FileBuiltinsHooks hooks;
    return hooks;
}

void File_CloseAll()
{
    // Closing saves what was opened for writing, text files included.
    ResetSlots();
    IniBuiltins_CloseOpen();
    FileSystemBuiltins_Reset();
}
