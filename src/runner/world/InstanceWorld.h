#pragma once
// The world's instances and objects as the core sees them: the instance provider behind target
// iteration and variable access by target, and the member hooks that turn a target into its
// first instance and an instance into its id. Installed at start-up, removed at shutdown.

#include <cstdint>

class PTObjectBase;

void InstanceWorld_Install();
void InstanceWorld_Uninstall();
// The first instance the iteration over target reaches (self, other, all, global, an id or an
// object with its descendants), or null.
PTObjectBase* InstanceWorld_FirstInstance(PTObjectBase* self, PTObjectBase* other, int32_t target);
