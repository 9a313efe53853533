#pragma once
// load_csv: a CSV file, looked for in the save area and then the game directory, as a new grid
// of strings.

// Registers load_csv (called by RegisterFileFunctions, last of the group).
void RegisterCsvFunctions();
