#include "core/ObjectBase.h"

PTObjectBase* GlobalObject = nullptr;
