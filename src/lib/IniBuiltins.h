#pragma once
// The INI built-ins of the "File.." group: one INI file open at a time, read and changed by
// section and key, written when it is closed (or the next one is opened) if it changed.

// Registers ini_open_from_string ... ini_section_delete in their fixed order (called by
// RegisterFileFunctions).
void RegisterIniFunctions();
// Closes the open INI, writing it first if it changed (shutdown and registration).
void IniBuiltins_CloseOpen();
