/*
 * Keeps a room's instances on two doubly linked lists threaded through the instances' own links,
 * so moving one allocates nothing. Removal and re-sorting first walk a list to confirm membership,
 * and leave an instance they don't find untouched. m_sortDepth records the depth an instance was
 * last placed by, while m_depth may have changed since.
 */
#include "runner/Room.h"

#include "runner/Instance.h"

CRoom* Run_Room = nullptr;

namespace {

// The instance must be on the list that first and last describe, because its links don't tell
// which list they belong to.
void Unlink(CInstance*& first, CInstance*& last, CInstance* instance)
{
    if (instance->m_roomPrevious) instance->m_roomPrevious->m_roomNext = instance->m_roomNext;
    if (instance->m_roomNext) instance->m_roomNext->m_roomPrevious = instance->m_roomPrevious;
    if (first == instance) first = instance->m_roomNext;
    if (last == instance) last = instance->m_roomPrevious;
    instance->m_roomNext = nullptr;
    instance->m_roomPrevious = nullptr;
}

bool OnList(const CInstance* first, const CInstance* instance)
{
    for (const CInstance* at = first; at != nullptr; at = at->m_roomNext)
        if (at == instance) return true;
    return false;
}

} // namespace

void CRoom::AddInstance(CInstance* instance)
{
    instance->m_roomPrevious = m_activeLast;
    instance->m_roomNext = nullptr;
    if (m_activeLast) m_activeLast->m_roomNext = instance;
    else m_activeFirst = instance;
    m_activeLast = instance;
    instance->m_sortDepth = instance->m_depth;
    ++m_activeCount;
}

void CRoom::RemoveInstance(CInstance* instance)
{
    if (OnList(m_activeFirst, instance)) {
        Unlink(m_activeFirst, m_activeLast, instance);
        --m_activeCount;
    } else if (OnList(m_deactivatedFirst, instance)) {
        Unlink(m_deactivatedFirst, m_deactivatedLast, instance);
    }
}

void CRoom::ResortInstance(CInstance* instance)
{
    if (!OnList(m_activeFirst, instance)) return;
    Unlink(m_activeFirst, m_activeLast, instance);
    // The scan starts at the tail, so equal depths keep arrival order: among sort depths 0, 10,
    // 10, 20, an instance now at depth 10 lands just before the 20.
    CInstance* after = m_activeLast;
    while (after != nullptr && after->m_sortDepth > instance->m_depth) after = after->m_roomPrevious;
    // Nothing left sorts at or below this depth, or the list is empty; in that case the instance
    // becomes both ends.
    if (after == nullptr) {
        instance->m_roomNext = m_activeFirst;
        if (m_activeFirst) m_activeFirst->m_roomPrevious = instance;
        m_activeFirst = instance;
        if (m_activeLast == nullptr) m_activeLast = instance;
    } else {
        instance->m_roomPrevious = after;
        instance->m_roomNext = after->m_roomNext;
        if (after->m_roomNext) after->m_roomNext->m_roomPrevious = instance;
        else m_activeLast = instance;
        after->m_roomNext = instance;
    }
    instance->m_sortDepth = instance->m_depth;
}
