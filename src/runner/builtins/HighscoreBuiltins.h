#pragma once
// The high-score rows of the interaction group (the table, and drawing it through the text layer)
// with the two help-file rows before them, which only log that they are not supported here.

void RegisterHighscoreFunctions();
