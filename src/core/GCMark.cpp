#include "core/GCMark.h"

#include "core/ObjectBase.h"
#include "core/ObjectTable.h"
#include "core/RValue.h"

namespace {

std::vector<PTObjectBase*> s_queue;

} // namespace

void GC_MarkObject(PTObjectBase* object, bool /*forced*/, PTObjectBase* /*parent*/)
{
    if (!object || (object->m_flags & OBJECT_FLAG_ON_MARK_STACK)) return;
    if (object->m_markEpoch >= ObjectTable_Birth().epoch) return;
    object->m_flags |= OBJECT_FLAG_ON_MARK_STACK;
    s_queue.push_back(object);
}

void GC_MarkValue(const RValue* value, PTObjectBase* parent)
{
    switch (value->Kind()) {
    case VALUE_OBJECT:
    case VALUE_ACCESSOR:
    case VALUE_ARRAY:
        GC_MarkObject(value->pObj, false, parent);
        break;
    default:
        break;
    }
}

std::vector<PTObjectBase*>& GC_MarkQueue()
{
    return s_queue;
}
