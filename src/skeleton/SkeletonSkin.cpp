/*
 * Ties a run-time skin to a use count: construction enters the object in the object table, and the
 * first Hold and the last Release put it in the root container and take it out.
 */
#include "skeleton/SkeletonSkin.h"

#include "core/ObjectContainer.h"
#include "core/ObjectTable.h"
#include "core/RValue.h"
#include "skeleton/SkData.h"

CSkeletonSkin::CSkeletonSkin()
{
    ObjectTable_Enter(this);
    m_kind = OBJECT_KIND_SKELETON_SKIN;
}

CSkeletonSkin* CSkeletonSkin::Make(std::unique_ptr<SkSkin> skin)
{
    auto* object = new CSkeletonSkin();
    object->m_skin = std::move(skin);
    return object;
}

void CSkeletonSkin::Hold()
{
    if (m_useCount++ == 0) ObjectContainer_Add(this);
}

void CSkeletonSkin::Release()
{
    // A Release with no matching Hold is ignored, since decrementing zero would wrap the unsigned
    // count to 4294967295.
    if (m_useCount == 0) return;
    if (--m_useCount == 0) ObjectContainer_Remove(this);
}

void CSkeletonSkin::DropWeakRefs()
{
    PTObjectBase::DropWeakRefs();
    m_skin.reset();
}

CSkeletonSkin* SkeletonSkin_From(PTObjectBase* object)
{
    return object != nullptr && object->m_kind == OBJECT_KIND_SKELETON_SKIN ? static_cast<CSkeletonSkin*>(object)
                                                                            : nullptr;
}
