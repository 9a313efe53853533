/*
 * Enters a new proxy in the collector's table, then roots it.
 */
#include "core/GCProxy.h"

#include "core/ObjectContainer.h"
#include "core/ObjectTable.h"
#include "core/RValue.h"

GCProxy::GCProxy()
{
    ObjectTable_Enter(this);
    // FreeBatchObject itself never deletes an object of this kind.
    m_kind = OBJECT_KIND_CONTAINER;
    ObjectContainer_Add(this);
}
