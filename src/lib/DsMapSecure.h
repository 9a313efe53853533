#pragma once
// The secure map built-ins (ds_map_secure_save, ds_map_secure_load and their buffer forms),
// registered with the other map built-ins.
//
// They need the JSON conversion of maps, the save area and the byte buffers, none of which is
// built yet: until then each checks what it can (the map index) and raises an error that says
// the feature is missing, rather than pretending that a save or load happened.

#include "core/FunctionTable.h"

TWL_BUILTIN(F_DsMapSecureSave);
TWL_BUILTIN(F_DsMapSecureLoad);
TWL_BUILTIN(F_DsMapSecureLoadBuffer);
TWL_BUILTIN(F_DsMapSecureSaveBuffer);
