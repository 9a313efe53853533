#pragma once
// The text form shared by the prototypes of the runner's built-in accessor classes.

#include "core/ObjectBase.h"

// "{ " members of the object, then of each prototype, as "name : value", joined by ", ", " }".
RValue* ClassToString(PTObjectBase* self, PTObjectBase* other, RValue* result, int argc, RValue** args);
