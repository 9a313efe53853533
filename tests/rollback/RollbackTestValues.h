#pragma once
// Values the rollback state tests put into members and read back: plain records, no references
// taken beyond what the RValue makers take.

#include "core/ObjectTable.h"
#include "core/RValue.h"

struct RollbackTestValues {
    static RValue Real(double d)
    {
        RValue v;
        RValue_MakeReal(&v, d);
        return v;
    }
    static RValue Text(const char* text)
    {
        RValue v;
        RValue_MakeString(&v, text);
        return v;
    }
    static RValue Object(PTObjectBase* object)
    {
        RValue v;
        RValue_MakeObject(&v, object);
        return v;
    }
    static PTObjectBase* Struct() { return AllocObject(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false); }
};
