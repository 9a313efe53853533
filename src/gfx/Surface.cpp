#include "gfx/Surface.h"

// No surface can exist before the surface built-ins do.
void Surface_FreeAll() {}
