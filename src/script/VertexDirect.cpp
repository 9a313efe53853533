#include "script/VertexDirect.h"

namespace {

VertexDirectHooks s_hooks;

} // namespace

VertexDirectHooks& VertexDirect_Hooks()
{
    return s_hooks;
}
