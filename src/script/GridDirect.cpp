/*
 * Defines the one hook table that the inline grid entries call through.
 */
#include "script/GridDirect.h"

GridDirectHooks g_GridDirectHooks;
