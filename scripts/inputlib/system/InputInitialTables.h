#pragma once
// The data the library's start-up writes into its globals: the struct literals it makes (the two
// status records, the SDL2 database record, the SDL2 control-name table, the raw-to-simple
// controller type table), the display names of keys and the keys the library ignores. All of it
// is compiled in; nothing is read from files here. Each literal is a new struct on every call,
// its members in the order listed.

#include "script/Kit.h"

namespace inputlib {

// The players' and the gamepads' status records, made with their array of codes.
twl::Value InputPlayersStatus(const twl::Value& players);
twl::Value InputGamepadsStatus(const twl::Value& gamepads);
// The SDL2 database record: three empty dictionaries the loaders fill.
twl::Value InputSdl2Database();
// The SDL2 control names and the runner's gamepad constants for them, as the literal lists them;
// InputSdl2AddExtended adds the extended controls the literal leaves out.
twl::Value InputSdl2LookUpTable();
void InputSdl2AddExtended(const twl::Value& table);
// The raw controller types and their simple types, CommunityLikeXBox first with the value given.
twl::Value InputSimpleTypeLookup(const twl::Value& communityLikeXbox);
// The key names by platform, through __input_key_name_set.
void InputSetKeyNames(PTObjectBase* self, PTObjectBase* other);
// The keys the library ignores by platform, through input_ignore_key_add.
void InputIgnoreKeys(PTObjectBase* self, PTObjectBase* other);

} // namespace inputlib
