#pragma once
// The "Code Error" dialog in which the runner shows a runtime error: Abort, Ignore (when the
// error allows it), Copy (the text to the clipboard) and Clear (the text forgotten); Copy and
// Clear show the dialog again. Where no dialog can be shown (headless, no display) it answers
// Abort at once.

struct ErrorDialogRecord;

// 1 for Abort, 0 for Ignore.
int ShowErrorDialog(const ErrorDialogRecord& record);

// debug_event("BreakOnError"): a debugger attached to the runner stops before each dialog.
void ErrorDialog_SetBreakOnError(bool on);
bool ErrorDialog_BreakOnError();
