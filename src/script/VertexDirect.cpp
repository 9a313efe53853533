#include "script/VertexDirect.h"

#include <limits>

namespace {

VertexDirectHooks s_hooks;

} // namespace

VertexWriteTarget g_VertexWriteTarget{std::numeric_limits<double>::quiet_NaN(), nullptr};

void VertexDirect_ForgetTarget(const VertexWriteState* state)
{
    if (state == nullptr || g_VertexWriteTarget.state == state)
        g_VertexWriteTarget = {std::numeric_limits<double>::quiet_NaN(), nullptr};
}

VertexDirectHooks& VertexDirect_Hooks()
{
    return s_hooks;
}
