#pragma once
// The file-system built-ins of the "File.." group: whole files (exists, delete, rename, copy,
// attributes), directories and their listing, file names, command-line parameters and the
// environment.
//
// A file is looked for in the save area and the game directory in each built-in's own order;
// what changes the disk changes only the save area.

// Registers file_exists ... environment_get_variable in their fixed order (called by
// RegisterFileFunctions) and forgets the listing.
void RegisterFileSystemFunctions();
// Ends the directory listing (shutdown).
void FileSystemBuiltins_Reset();
