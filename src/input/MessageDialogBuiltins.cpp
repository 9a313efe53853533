/*
 * Turns a script's argument into a dialog request and either holds the game in a modal box or
 * queues the request. The asynchronous forms give the script the queue's number at once, then
 * clear the input state.
 */
#include "input/MessageDialogBuiltins.h"

#include "core/DebuggerHooks.h"
#include "core/FunctionTable.h"
#include "core/RValue.h"
#include "core/ValueText.h"
#include "input/Dialogs.h"
#include "input/InputState.h"

namespace {

// The prompt is read from args[0], so callers need at least one argument, which their table rows
// declare.
DialogRequest Request(DialogKind kind, const RValue* args)
{
    DialogRequest request;
    request.kind = kind;
    request.caption = Dialogs_Caption();
    request.prompt = ValueText_Get(&args[0]);
    return request;
}

// A connected debugger is told of the box and is still answered while the box holds the game.
DialogAnswer RunModal(const DialogRequest& request)
{
    // The scope object lives until the modal call has returned, so it spans the whole time the box
    // is open.
    DebuggerDialogScope debugger;
    if (debugger.Started()) Debugger_QueueOutput(kDebuggerOutputText, "Show modal dialog");
    return Dialogs_RunModal(request);
}

TWL_BUILTIN(F_ShowMessage)
{
    // The answer is dropped and the result is left untouched.
    RunModal(Request(DialogKind::Message, args));
}

TWL_BUILTIN(F_ShowQuestion)
{
    RValue_MakeReal(result, RunModal(Request(DialogKind::Question, args)).ok ? 1.0 : 0.0);
}

TWL_BUILTIN(F_ShowMessageAsync)
{
    RValue_MakeReal(result, double(Dialogs_QueueAsync(Request(DialogKind::Message, args))));
    IO_ClearInput();
}

TWL_BUILTIN(F_ShowQuestionAsync)
{
    RValue_MakeReal(result, double(Dialogs_QueueAsync(Request(DialogKind::Question, args))));
    IO_ClearInput();
}

const BuiltinFunctionRow kMessageDialogFunctions[] = {
    {"show_message", F_ShowMessage, 1, 0},
    {"show_question", F_ShowQuestion, 1, 0},
    {"show_message_async", F_ShowMessageAsync, 1, 0},
    {"show_question_async", F_ShowQuestionAsync, 1, 0},
};

} // namespace

void RegisterMessageDialogFunctions()
{
    Function_AddTable(kMessageDialogFunctions);
}
