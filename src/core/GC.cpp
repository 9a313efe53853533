#include "core/GC.h"

#include <cstddef>
#include <vector>

namespace {

std::vector<PTObjectBase*> s_parentStack;

} // namespace

void PushGCParent(PTObjectBase* object)
{
    s_parentStack.push_back(object);
}

int PopGCParent(int count)
{
    size_t n = count > 0 ? size_t(count) : 0;
    s_parentStack.resize(s_parentStack.size() > n ? s_parentStack.size() - n : 0);
    return int(s_parentStack.size());
}

PTObjectBase* TopGCParent()
{
    return s_parentStack.empty() ? nullptr : s_parentStack.back();
}

void GCWriteBarrier(PTObjectBase* /*parent*/, PTObjectBase* /*child*/)
{
}
