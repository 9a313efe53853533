#pragma once
// Test support for arrays: reclaims the arrays a test made, standing in for the collector.

#include <initializer_list>
#include <unordered_set>
#include <vector>

#include "core/Array.h"
#include "core/MemoryManager.h"
#include "core/RValue.h"

// Releases the root values and deletes every array reachable from them or listed, as the
// collector will once they are unreachable. All elements are released before any array is
// deleted, so shared and self-containing arrays are fine. Roots end undefined.
inline void ReleaseAll(std::initializer_list<RValue*> roots,
                       std::initializer_list<RefDynamicArrayOfRValue*> arrays = {})
{
    std::vector<RefDynamicArrayOfRValue*> found;
    std::unordered_set<RefDynamicArrayOfRValue*> seen;
    auto visit = [&](RefDynamicArrayOfRValue* array) {
        if (array && seen.insert(array).second) found.push_back(array);
    };
    for (RValue* root : roots)
        if (root->Kind() == VALUE_ARRAY) visit(root->pArray);
    for (RefDynamicArrayOfRValue* array : arrays) visit(array);
    for (size_t i = 0; i < found.size(); ++i)
        for (int32_t e = 0; e < found[i]->m_length; ++e)
            if (found[i]->m_items[e].Kind() == VALUE_ARRAY) visit(found[i]->m_items[e].pArray);

    for (RValue* root : roots) {
        RValue_Free(root);
        RValue_MakeUndefined(root);
    }
    for (RefDynamicArrayOfRValue* array : found) {
        for (int32_t e = 0; e < array->m_length; ++e) RValue_Free(&array->m_items[e]);
        MemoryManager::Free(array->m_items);
        array->m_items = nullptr;
        array->m_length = 0;
    }
    for (RefDynamicArrayOfRValue* array : found) delete array;
}
