/*
 * Resolves a script value to a sequence by its kind: object, string or index.
 */
#include "sequence/SequenceArgument.h"

#include "core/ArgumentGetters.h"
#include "core/RValue.h"
#include "lib/SequenceBase.h"
#include "sequence/Sequence.h"
#include "sequence/SequenceManager.h"

CSequence* Sequence_FromArgument(const RValue& value)
{
    if (value.Kind() == VALUE_OBJECT) {
        PTObjectBase* object = value.AsObject();
        // An object of another kind gives null and is never tried as an index.
        return object != nullptr && object->m_kind == OBJECT_KIND_SEQUENCE ? static_cast<CSequence*>(object) : nullptr;
    }
    if (value.Kind() == VALUE_STRING) return Sequence_FindObjectByName(PTGetString(&value, 0));
    return Sequence_Get(PTGetInt32(&value, 0));
}
