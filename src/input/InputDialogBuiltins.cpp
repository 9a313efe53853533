/*
 * Turns the script's dialog calls into DialogRequest values, hands them to the dialog layer and
 * writes the answers back as script results. The modal calls wait for a DialogAnswer; the
 * asynchronous ones only queue the request and return the number the queue gives. The two filter
 * helpers at the end split the '|' separated text that the file dialogs receive.
 */
#include "input/InputDialogBuiltins.h"

#include "core/ArgumentGetters.h"
#include "core/DebuggerHooks.h"
#include "core/FunctionTable.h"
#include "core/RValue.h"
#include "core/ValueText.h"
#include "input/Dialogs.h"
#include "lib/AllowedPaths.h"

namespace {

DialogRequest TextRequest(const RValue* args)
{
    DialogRequest request;
    request.kind = DialogKind::TextInput;
    request.caption = Dialogs_Caption();
    request.prompt = PTGetString(args, 0);
    // get_integer shares this request and its default may be a number, so the value goes through
    // ValueText_Get where the prompt uses PTGetString.
    request.defaultText = ValueText_Get(&args[1]);
    return request;
}

// A connected debugger is still answered while the dialog holds the game.
DialogAnswer RunModal(const DialogRequest& request)
{
    DebuggerDialogScope debugger;
    return Dialogs_RunModal(request);
}

TWL_BUILTIN(F_GetString)
{
    const DialogAnswer answer = RunModal(TextRequest(args));
    // Cancel gives an empty string, which a script can't tell from an empty text that was
    // confirmed.
    RValue_MakeString(result, answer.ok ? answer.text.c_str() : "");
}

// On Cancel the result stays as the caller left it.
TWL_BUILTIN(F_GetInteger)
{
    const DialogAnswer answer = RunModal(TextRequest(args));
    if (answer.ok) RValue_MakeReal(result, Dialogs_ReadNumber(answer.text));
}

TWL_BUILTIN(F_GetStringAsync)
{
    RValue_MakeReal(result, double(Dialogs_QueueAsync(TextRequest(args))));
}

TWL_BUILTIN(F_GetLoginAsync)
{
    DialogRequest request;
    request.kind = DialogKind::Login;
    request.caption = "Login";
    request.defaultText = PTGetString(args, 0);
    request.defaultPassword = PTGetString(args, 1);
    RValue_MakeReal(result, double(Dialogs_QueueAsync(request)));
}

void FileDialog(RValue* result, int argc, const RValue* args, bool save)
{
    DialogRequest request;
    request.kind = save ? DialogKind::SaveFile : DialogKind::OpenFile;
    request.caption = Dialogs_Caption();
    const std::string filter = PTGetString(args, 0);
    request.filters = Dialogs_ParseFilter(filter);
    request.defaultText = PTGetString(args, 1);
    // Only the _ext rows register four arguments. The short forms leave the directory and the
    // prompt at the request's own defaults.
    if (argc >= 4) {
        request.directory = PTGetString(args, 2);
        request.prompt = PTGetString(args, 3);
    }
    if (save) request.defaultExtension = Dialogs_DefaultExtension(filter);
    const DialogAnswer answer = Dialogs_RunModal(request);
    const bool chosen = answer.ok && !answer.text.empty();
    // A cancelled dialog or an empty answer adds no path. Opening grants reading and saving grants
    // writing, not both.
    if (chosen) AllowedPaths_Add(save ? ALLOWED_PATHS_WRITE : ALLOWED_PATHS_READ, answer.text.c_str(), false);
    RValue_MakeString(result, chosen ? answer.text.c_str() : "");
}

TWL_BUILTIN(F_GetOpenFilename)
{
    FileDialog(result, argc, args, false);
}

TWL_BUILTIN(F_GetSaveFilename)
{
    FileDialog(result, argc, args, true);
}

// The last two rows reuse the short forms' functions, which tell the calls apart by argc.
// get_integer_async queues the same text request as get_string_async, so no number is read from
// the answer here.
const BuiltinFunctionRow kInputDialogFunctions[] = {
    {"get_integer", F_GetInteger, 2, 0},
    {"get_integer_async", F_GetStringAsync, 2, 0},
    {"get_string", F_GetString, 2, 0},
    {"get_string_async", F_GetStringAsync, 2, 0},
    {"get_login_async", F_GetLoginAsync, 2, 0},
    {"get_open_filename", F_GetOpenFilename, 2, 0},
    {"get_save_filename", F_GetSaveFilename, 2, 0},
    {"get_open_filename_ext", F_GetOpenFilename, 4, 0},
    {"get_save_filename_ext", F_GetSaveFilename, 4, 0},
};

} // namespace

std::vector<std::pair<std::string, std::string>> Dialogs_ParseFilter(const std::string& filter)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= filter.size() && !filter.empty()) {
        const size_t bar = filter.find('|', start);
        parts.push_back(filter.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    std::vector<std::pair<std::string, std::string>> pairs;
    // "Text|*.txt|All|*.*" gives four parts and two pairs. The bound i + 1 drops a last name that
    // has no partner, and an empty filter gives no parts at all.
    for (size_t i = 0; i + 1 < parts.size(); i += 2)
        if (!parts[i + 1].empty()) pairs.emplace_back(parts[i], parts[i + 1]);
    return pairs;
}

std::string Dialogs_DefaultExtension(const std::string& filter)
{
    const size_t bar = filter.find('|');
    if (bar == std::string::npos) return {};
    const size_t dot = filter.find('.', bar + 1);
    if (dot == std::string::npos) return {};
    const size_t end = filter.find('|', dot + 1);
    // For "Text|*.txt|All|*.*" bar is 4, dot 6 and end 10, so three characters from 7 on are
    // taken: "txt".
    std::string extension = filter.substr(dot + 1, end == std::string::npos ? std::string::npos : end - dot - 1);
    // "*.*" names no extension to add.
    return extension == "*" ? std::string() : extension;
}

void RegisterInputDialogFunctions()
{
    Function_AddTable(kInputDialogFunctions);
}
