#pragma once
// show_error: a script's own runtime error.

// Its row of the interaction group, where show_error stands after the dialogs.
void RegisterShowErrorFunction();
