#pragma once
// The object built-ins (object_exists .. object_event_add) and the parent change they make.

#include <cstdint>

class CObject;

// Whether the index occurs in the object's chain of parent indices (-1 when the chain ends in an
// object without parent); the object is not its own ancestor unless a cycle leads back to it.
// Stops after as many steps as there are objects.
bool Object_IsAncestor(const CObject& object, int32_t ancestor);
// object_set_parent: a negative parent index drops the parent; a missing parent raises "Setting a
// non-existing parent.", a parent that descends from the object "Creating a cycle in the parent
// relation.", and either leaves the parent as it was. The object then inherits the events of its
// new chain.
void Object_SetParent(int32_t index, int32_t parentIndex);

void RegisterObjectFunctions();
