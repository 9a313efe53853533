#include "core/GCProxy.h"

#include "core/ObjectContainer.h"
#include "core/ObjectTable.h"
#include "core/RValue.h"

GCProxy::GCProxy() : PTObjectBase(0, VALUE_UNSET)
{
    ObjectTable_Enter(this);
    m_kind = OBJECT_KIND_CONTAINER;
    ObjectContainer_Add(this);
}

void GCProxy::Free(bool keepSmallMap)
{
    FreeVariableStorage(keepSmallMap, nullptr);
    delete this;
}

void GCProxy::FreeVariables(bool keepSmallMap, DeferredFreeLists* deferLists)
{
    FreeVariableStorage(keepSmallMap, deferLists);
    delete this;
}
