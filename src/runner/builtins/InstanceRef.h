#pragma once
// Instance reference values: the kind for references with the id, as an unsigned 32-bit
// number, under the quiet-NaN pattern.

#include <cstdint>

#include "core/RValue.h"

inline void InstanceRef_Make(RValue* result, int32_t id)
{
    RValue_MakeInt64(result, int64_t(uint64_t(uint32_t(id)) | 0x7FF8000000000000ull));
    result->kind = VALUE_REF;
}
