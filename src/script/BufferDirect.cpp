/*
 * Holds the one hook table that the inline direct buffer calls read.
 */
#include "script/BufferDirect.h"

BufferDirectHooks g_BufferDirectHooks;
