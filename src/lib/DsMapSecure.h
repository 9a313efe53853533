#pragma once
// The secure map built-ins (ds_map_secure_save, ds_map_secure_load and their buffer forms),
// registered with the other map built-ins.
//
// They need the JSON conversion of maps, the save area and the byte buffers, none of which is
// built yet: until then each checks what it can (the map index) and raises an error that says
// the feature is missing, rather than pretending that a save or load happened.

struct RValue;
class PTObjectBase;

void F_DsMapSecureSave(RValue* result, PTObjectBase* self, PTObjectBase* other, int argc, RValue* args);
void F_DsMapSecureLoad(RValue* result, PTObjectBase* self, PTObjectBase* other, int argc, RValue* args);
void F_DsMapSecureLoadBuffer(RValue* result, PTObjectBase* self, PTObjectBase* other, int argc, RValue* args);
void F_DsMapSecureSaveBuffer(RValue* result, PTObjectBase* self, PTObjectBase* other, int argc, RValue* args);
