#pragma once
// MessageDialogBuiltins: show_message, show_question and their asynchronous forms, registered
// before show_error among the interaction rows.

void RegisterMessageDialogFunctions();
