#include "lib/SequenceBase.h"

#include "core/ObjectTable.h"
#include "core/RValue.h"

namespace {

// Main thread only, as every change of a sequence object is.
int64_t s_versionCounter = 0;

} // namespace

CSequenceBaseClass::CSequenceBaseClass(int32_t objectKind)
{
    ObjectTable_Enter(this);
    m_kind = objectKind;
    // Newer than every stamp taken before it; nothing below it to ask at this counter value.
    m_version = ++s_versionCounter;
    m_refresh = m_version;
}

void CSequenceBaseClass::Free(bool keepSmallMap)
{
    DropWeakRefs();
    SelfDeletingObject::Free(keepSmallMap);
}

bool CSequenceBaseClass::HasChangedSince(int64_t stamp)
{
    if (m_refresh < s_versionCounter) {
        RefreshFromChildren();
        m_refresh = s_versionCounter;
    }
    return stamp < m_version;
}

void CSequenceBaseClass::MarkChanged()
{
    m_version = ++s_versionCounter;
}

int64_t Sequence_VersionCounter()
{
    return s_versionCounter;
}
