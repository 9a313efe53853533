// An instance's skeleton state: made on first use while its sprite is a skeleton sprite, freed
// when the sprite changes or the instance leaves the world, copied with the instance.
#include "runner/world/Instance.h"

#include "skeleton/SkeletonEvents.h"
#include "skeleton/SkeletonInstance.h"
#include "skeleton/SkeletonSprite.h"
#include "sprite/Sprite.h"
#include "sprite/SpriteTable.h"

namespace {

const CSkeletonSprite* SkeletonOf(int32_t spriteIndex)
{
    const CSprite* sprite = Sprite_Get(spriteIndex);
    return sprite != nullptr ? dynamic_cast<const CSkeletonSprite*>(sprite->m_body.get()) : nullptr;
}

} // namespace

CSkeletonInstance* CInstance::GetSkeletonInstance()
{
    if (m_skeleton == nullptr) {
        const CSkeletonSprite* sprite = SkeletonOf(m_spriteIndex);
        if (sprite == nullptr) return nullptr;
        m_skeleton = std::make_unique<CSkeletonInstance>(sprite);
    }
    return m_skeleton.get();
}

void CInstance::FreeSkeleton()
{
    if (m_skeleton == nullptr) return;
    m_skeleton.reset();
    SkeletonEvents_Forget(this);
}

void CInstance::CopySkeletonFrom(const CInstance& source)
{
    FreeSkeleton();
    if (source.m_skeleton == nullptr || SkeletonOf(m_spriteIndex) == nullptr) return;
    m_skeleton = std::make_unique<CSkeletonInstance>(nullptr);
    m_skeleton->CopyFrom(*source.m_skeleton);
}
