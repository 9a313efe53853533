#pragma once
// Helpers shared by the built-ins that RegisterMathFunctions registers: result makers, a safe
// merge sort, the current-self scope and the argument forms of the direct entries.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/OwnedValue.h"
#include "core/RValue.h"
#include "core/ScriptFrame.h"

// The result of a built-in arrives freed; these overwrite it.
inline void Math_SetReal(RValue* result, double value)
{
    RValue_Free(result);
    RValue_MakeReal(result, value);
}

inline void Math_SetBool(RValue* result, bool value)
{
    RValue_Free(result);
    RValue_MakeBool(result, value);
}

inline void Math_SetString(RValue* result, const std::string& text)
{
    RValue_SetString(result, text.c_str());
}

inline void Math_SetObject(RValue* result, PTObjectBase* object)
{
    RValue_Free(result);
    RValue_MakeObject(result, object);
}

// Bitwise, unreferenced copies of the values a pointer array names, laid out contiguously so the
// argument getters can read them; they borrow what the originals own for the length of a call.
class BorrowedArguments {
public:
    BorrowedArguments(int count, RValue* const* args)
    {
        m_values.resize(size_t(std::max(count, 0)));
        for (size_t i = 0; i < m_values.size(); ++i) m_values[i] = *args[i];
    }
    RValue* data() { return m_values.data(); }

private:
    std::vector<RValue> m_values;
};

// A stable bottom-up merge sort of n items ordered by less(a, b). Every step stays inside the
// range whatever less answers, so an inconsistent ordering (a script comparator, NaN, the
// comparison epsilon) gives some permutation and never a read outside the items. The items are
// only moved once less has answered for every pair, so an exception from less leaves them as
// they were.
template <class T, class Less>
void Math_MergeSort(T* items, size_t n, Less less)
{
    if (n < 2) return;
    std::vector<T> work(items, items + n);
    std::vector<T> buffer(n);
    T* from = work.data();
    T* to = buffer.data();
    for (size_t width = 1; width < n; width *= 2) {
        for (size_t lo = 0; lo < n; lo += 2 * width) {
            const size_t mid = std::min(lo + width, n);
            const size_t hi = std::min(lo + 2 * width, n);
            size_t i = lo;
            size_t j = mid;
            size_t k = lo;
            while (i < mid && j < hi) to[k++] = less(from[j], from[i]) ? from[j++] : from[i++];
            while (i < mid) to[k++] = from[i++];
            while (j < hi) to[k++] = from[j++];
        }
        std::swap(from, to);
    }
    std::copy(from, from + n, items);
}
