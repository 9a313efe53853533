#pragma once
// The secure map built-ins (ds_map_secure_save, ds_map_secure_load and their buffer forms),
// registered with the other map built-ins, and the machine block that binds their data.
//
// The data is an 80-character machine block followed by the map's JSON text (with its zero) in
// standard Base64. The block is the lower-case hexadecimal SHA-1 of the machine's id followed by
// that of the game's name, so a file opens only on the machine and for the game that wrote it,
// and the id itself never reaches the file. Everything read back is checked before use: a short
// block, a foreign block, Base64 that does not decode and text that does not parse all give -1.

#include <string>

#include "core/FunctionTable.h"

constexpr int kSecureMachineBlockSize = 80;

// What identifies the machine: the systemd machine id, else the host name. Tests replace it to
// play another machine; null restores the system's.
using SecureMachineIdSource = std::string (*)();
void DsMapSecure_SetMachineIdSource(SecureMachineIdSource source);
// The game's name, the block's second half; set when the data file's general information is read.
void DsMapSecure_SetGameName(const char* name);
// The block for this machine and game: 80 lower-case hexadecimal characters.
std::string DsMapSecure_MachineBlock();

// The map as secure data; -1 when no such map lives. The map's index is checked under DsMutex.
std::string DsMapSecure_Encode(int32_t mapIndex);
// A new map from secure data of that many bytes, or -1; nothing is assumed about a terminator.
int32_t DsMapSecure_Decode(const char* data, size_t size);

TWL_BUILTIN(F_DsMapSecureSave);
TWL_BUILTIN(F_DsMapSecureLoad);
TWL_BUILTIN(F_DsMapSecureLoadBuffer);
TWL_BUILTIN(F_DsMapSecureSaveBuffer);
