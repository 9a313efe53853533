/*
 * Defines the hook table used when an argument is not a real.
 */
#include "script/MathDirect.h"

MathDirectHooks g_MathDirectHooks;
