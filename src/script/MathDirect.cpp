#include "script/MathDirect.h"

namespace {

MathDirectHooks s_hooks;

} // namespace

MathDirectHooks& MathDirect_Hooks()
{
    return s_hooks;
}
