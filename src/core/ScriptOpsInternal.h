#pragma once
// Helpers shared by the script operators, conversions, exceptions and named members.

#include <vector>

#include "core/Array.h"
#include "core/OwnedValue.h"
#include "core/RValue.h"

inline bool RValue_IsObjectOfKind(const RValue* value, int32_t objectKind)
{
    return value->Kind() == VALUE_OBJECT && value->AsObject() && value->AsObject()->m_kind == objectKind;
}

// The pointer array that compiled functions take, over a contiguous argument array. Calls with
// few arguments, the common case, need no heap block.
class ArgumentPointers {
public:
    ArgumentPointers(int argc, RValue* args)
    {
        RValue** pointers = argc <= kInline ? m_inline : (m_heap.resize(size_t(argc)), m_heap.data());
        for (int i = 0; i < argc; ++i) pointers[i] = &args[i];
        m_pointers = argc > 0 ? pointers : nullptr;
    }
    ArgumentPointers(const ArgumentPointers&) = delete;
    ArgumentPointers& operator=(const ArgumentPointers&) = delete;
    RValue** data() { return m_pointers; }

private:
    static constexpr int kInline = 8;
    RValue* m_inline[kInline];
    std::vector<RValue*> m_heap;
    RValue** m_pointers;
};

// A contiguous array of referenced copies of the values a pointer array names, released when
// the call is over: the callee may change its arguments in place without touching the caller's.
class ArgumentCopies {
public:
    ArgumentCopies(int argc, RValue* const* args) : m_count(argc > 0 ? argc : 0)
    {
        m_values = m_count <= kInline ? m_inline : (m_heap.resize(size_t(m_count)), m_heap.data());
        for (int i = 0; i < m_count; ++i) {
            RValue_MakeUnset(&m_values[i]);
            if (args && args[i]) RValue_CopyWithRef(&m_values[i], args[i]);
        }
    }
    ~ArgumentCopies()
    {
        for (int i = 0; i < m_count; ++i) RValue_Free(&m_values[i]);
    }
    ArgumentCopies(const ArgumentCopies&) = delete;
    ArgumentCopies& operator=(const ArgumentCopies&) = delete;
    RValue* data() { return m_count > 0 ? m_values : nullptr; }

private:
    static constexpr int kInline = 8;
    int m_count;
    RValue m_inline[kInline];
    std::vector<RValue> m_heap;
    RValue* m_values;
};
