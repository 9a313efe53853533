#pragma once
// The sprite built-ins that move a sprite's texture pages into video memory ahead of use
// (prefetch) or release them (flush), one sprite or an array of them; registered with the other
// sprite built-ins (SpriteBuiltins).

#include "core/FunctionTable.h"

TWL_BUILTIN(F_SpritePrefetch);
TWL_BUILTIN(F_SpritePrefetchMulti);
TWL_BUILTIN(F_SpriteFlush);
TWL_BUILTIN(F_SpriteFlushMulti);
