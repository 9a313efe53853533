#include "script/BufferDirect.h"

namespace {

BufferDirectHooks s_hooks;

} // namespace

BufferDirectHooks& BufferDirect_Hooks()
{
    return s_hooks;
}
