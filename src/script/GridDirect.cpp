#include "script/GridDirect.h"

namespace {

GridDirectHooks s_hooks;

} // namespace

GridDirectHooks& GridDirect_Hooks()
{
    return s_hooks;
}
