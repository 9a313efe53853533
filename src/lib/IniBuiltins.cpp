/*
 * Gives scripts the INI functions, all working on the single IniFile held in s_open. Opening
 * closes and, if changed, writes the one held before; reads, writes, queries and deletes go
 * through Open, which raises an error when nothing is open. Changes stay in memory until a flush,
 * which closing brings about.
 */
#include "lib/IniBuiltins.h"

#include <memory>
#include <string>

#include "core/ArgumentGetters.h"
#include "core/Error.h"
#include "core/FunctionTable.h"
#include "core/NumberFormat.h"
#include "core/RValue.h"
#include "core/ValueText.h"
#include "lib/CNumber.h"
#include "lib/FileBuiltinsInternal.h"
#include "lib/IniFile.h"

namespace {

// Owns the open INI; null when none is open. Pointers got from Open die when this is reset or
// replaced.
std::unique_ptr<IniFile> s_open;

// The open INI, or null after raising: while errors are suppressed (an unhandled-exception
// handler writing a crash note) the raise returns, and the caller then returns at once with the
// result as it came (undefined).
IniFile* Open(const char* message)
{
    if (!s_open) Error_RaiseMessage(message);
    return s_open.get();
}

constexpr const char kReadError[] = "Trying to read from undefined INI file";
constexpr const char kWriteError[] = "Trying to write to undefined INI file";
constexpr const char kChangeError[] = "Trying to change undefined INI file";

TWL_BUILTIN(F_IniOpenFromString)
{
    const char* text = args[0].Kind() == VALUE_STRING ? File_TextArgument(args, 0) : "";
    // An INI opened from text is unnamed, so closing it later writes no file; its text comes back
    // only as the result of ini_close.
    IniBuiltins_CloseOpen();
    s_open = IniFile::FromText(text);
}

TWL_BUILTIN(F_IniOpen)
{
    const char* name = File_TextArgument(args, 0);
    // An empty name leaves the INI that is already open as it is.
    if (*name == '\0') return;
    // Has to come before the new IniFile, which reads its file in the constructor: opening the
    // same name again must find the changes just written.
    IniBuiltins_CloseOpen();
    s_open = std::make_unique<IniFile>(name, true);
}

TWL_BUILTIN(F_IniClose)
{
    // Flush builds the text in any case but writes the file only for a named, changed INI. With
    // nothing open the result is empty text.
    const std::string text = s_open ? s_open->Flush() : std::string();
    s_open.reset();
    RValue_MakeString(result, text.c_str());
}

TWL_BUILTIN(F_IniReadString)
{
    const IniFile* ini = Open(kReadError);
    if (ini == nullptr) return;
    const char* value = ini->Read(File_TextArgument(args, 0), File_TextArgument(args, 1));
    // Null means the key is absent. A key with an empty value is found, so the default in args[2]
    // is not used for it.
    if (value != nullptr)
        RValue_MakeString(result, value);
    else
        RValue_MakeString(result, ValueText_Get(&args[2]).c_str());
}

TWL_BUILTIN(F_IniReadReal)
{
    const IniFile* ini = Open(kReadError);
    if (ini == nullptr) return;
    const char* value = ini->Read(File_TextArgument(args, 0), File_TextArgument(args, 1));
    // The third argument is read as a number only when the key is absent.
    RValue_MakeReal(result, value != nullptr ? CNumber_Parse(value, nullptr) : PTGetReal(args, 2));
}

TWL_BUILTIN(F_IniWriteString)
{
    IniFile* ini = Open(kWriteError);
    if (ini == nullptr) return;
    // A refused entry shows up only on the debug console; the script's result stays as it came.
    ini->WriteString(File_TextArgument(args, 0), File_TextArgument(args, 1), File_TextArgument(args, 2));
}

// The shortest text that reads back as the same number (where six decimals turned 1e-7 into 0).
TWL_BUILTIN(F_IniWriteReal)
{
    IniFile* ini = Open(kWriteError);
    if (ini == nullptr) return;
    const double value = PTGetReal(args, 2);
    char text[256];
    Double_FormatShortest(text, &value, sizeof text);
    ini->WriteString(File_TextArgument(args, 0), File_TextArgument(args, 1), text);
}

TWL_BUILTIN(F_IniKeyExists)
{
    const IniFile* ini = Open(kReadError);
    if (ini == nullptr) return;
    // FindKey also gives null when the section is absent, so that case yields 0 too.
    RValue_MakeReal(result, ini->FindKey(File_TextArgument(args, 0), File_TextArgument(args, 1)) != nullptr ? 1 : 0);
}

TWL_BUILTIN(F_IniSectionExists)
{
    const IniFile* ini = Open(kReadError);
    if (ini == nullptr) return;
    RValue_MakeReal(result, ini->FindSection(File_TextArgument(args, 0)) != nullptr ? 1 : 0);
}

TWL_BUILTIN(F_IniKeyDelete)
{
    if (IniFile* ini = Open(kChangeError)) ini->DeleteKey(File_TextArgument(args, 0), File_TextArgument(args, 1));
}

TWL_BUILTIN(F_IniSectionDelete)
{
    if (IniFile* ini = Open(kChangeError)) ini->DeleteSection(File_TextArgument(args, 0));
}

// The first number in a row must cover the arguments its function reads: F_IniReadReal goes up to
// args[2] and has 3.
const BuiltinFunctionRow kIniFunctions[] = {
    {"ini_open_from_string", F_IniOpenFromString, 1, 0},
    {"ini_open", F_IniOpen, 1, 0},
    {"ini_close", F_IniClose, 0, 0},
    {"ini_read_string", F_IniReadString, 3, 0},
    {"ini_read_real", F_IniReadReal, 3, 0},
    {"ini_write_string", F_IniWriteString, 3, 0},
    {"ini_write_real", F_IniWriteReal, 3, 0},
    {"ini_key_exists", F_IniKeyExists, 2, 0},
    {"ini_section_exists", F_IniSectionExists, 1, 0},
    {"ini_key_delete", F_IniKeyDelete, 2, 0},
    {"ini_section_delete", F_IniSectionDelete, 1, 0},
};

} // namespace

void RegisterIniFunctions()
{
    Function_AddTable(kIniFunctions);
}

void IniBuiltins_CloseOpen()
{
    // An unchanged INI is dropped without writing, so merely reading a file does not reorder it on
    // disk.
    if (s_open && s_open->Dirty()) s_open->Flush();
    s_open.reset();
}
