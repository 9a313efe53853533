#pragma once
// CSkeletonSkin: a skin made at run time by combining skins of a skeleton's data, as a collected
// object (kind 23). While skeleton states wear it, it sits in the root container so the
// collector keeps it.

#include <cstdint>
#include <memory>

#include "core/SelfDeletingObject.h"

struct SkSkin;

constexpr int32_t OBJECT_KIND_SKELETON_SKIN = 23;

class CSkeletonSkin : public SelfDeletingObject {
public:
    // A new object owning the kit skin, registered with the collector, worn by nobody.
    static CSkeletonSkin* Make(std::unique_ptr<SkSkin> skin);

    const SkSkin* Skin() const { return m_skin.get(); }
    // Use count up (entering the root container at 1) and down (leaving it at 0).
    void Hold();
    void Release();
    uint32_t UseCount() const { return m_useCount; }

    void DropWeakRefs() override;

private:
    CSkeletonSkin();

    std::unique_ptr<SkSkin> m_skin;
    uint32_t m_useCount = 0;
};

// The skin object a value names, or null.
CSkeletonSkin* SkeletonSkin_From(PTObjectBase* object);
