#pragma once
// The collector's mark queue, as the objects' Mark operations feed it.
//
// Until the collector exists this is a plain queue that nothing drains by itself: whoever marks
// (tests, for now) pops from it. The collector takes it over with its mark stack.

#include <vector>

struct RValue;
class PTObjectBase;

// Queues an object for marking: skipped when it is already queued (flag 16) or marked in the
// current epoch; sets flag 16.
void GC_MarkObject(PTObjectBase* object, bool forced, PTObjectBase* parent);
// GC_MarkObject of the payload of an object (6), accessor (11) or array (2) value.
void GC_MarkValue(const RValue* value, PTObjectBase* parent);

// The queued objects, oldest first.
std::vector<PTObjectBase*>& GC_MarkQueue();
