/*
 * Holds the one hook table that the inline draw entries call through.
 */
#include "script/DrawDirect.h"

namespace {

DrawDirectHooks s_hooks;

} // namespace

DrawDirectHooks& DrawDirect_Hooks()
{
    return s_hooks;
}
