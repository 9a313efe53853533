/*
 * Both free paths empty the member storage and then delete the object, so callers must not touch
 * it afterwards.
 */
#include "core/SelfDeletingObject.h"

#include "core/RValue.h"

SelfDeletingObject::SelfDeletingObject() : PTObjectBase(0, VALUE_UNSET)
{}

void SelfDeletingObject::Free(bool keepSmallMap)
{
    FreeVariableStorage(keepSmallMap, nullptr);
    delete this;
}

void SelfDeletingObject::FreeVariables(bool keepSmallMap, DeferredFreeLists* deferLists)
{
    FreeVariableStorage(keepSmallMap, deferLists);
    delete this;
}
