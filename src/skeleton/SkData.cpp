/*
 * Name lookups over the skeleton data, done as linear searches with exact, case-sensitive
 * comparison where the first match wins. A miss gives -1 from the index lookups and null from the
 * pointer lookups, so callers must test before using the result. Returned pointers are borrowed
 * from the object that was searched.
 */
#include "skeleton/SkData.h"

namespace {

template <class T>
int32_t IndexByName(const std::vector<T>& items, const std::string& name)
{
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].name == name) return int32_t(i);
    return -1;
}

} // namespace

const SkAttachment* SkSkin::Find(int32_t slot, const std::string& name) const
{
    for (const SkSkinEntry& e : entries)
        if (e.slot == slot && e.name == name) return e.attachment.get();
    return nullptr;
}

void SkSkin::Set(int32_t slot, const std::string& name, std::shared_ptr<SkAttachment> attachment)
{
    // One entry per slot and name: a repeated pair replaces the attachment in place, and the
    // former one loses this reference.
    for (SkSkinEntry& e : entries) {
        if (e.slot == slot && e.name == name) {
            e.attachment = std::move(attachment);
            return;
        }
    }
    entries.push_back({slot, name, std::move(attachment)});
}

const SkTimeline* SkAnimation::FindKind(SkTimelineKind kind) const
{
    // The pointer leads into the timelines vector, so adding timelines may invalidate it.
    for (const SkTimeline& t : timelines)
        if (t.kind == kind) return &t;
    return nullptr;
}

int32_t SkSkeletonData::FindBone(const std::string& name) const
{
    return IndexByName(bones, name);
}
int32_t SkSkeletonData::FindSlot(const std::string& name) const
{
    return IndexByName(slots, name);
}
int32_t SkSkeletonData::FindEvent(const std::string& name) const
{
    return IndexByName(events, name);
}
int32_t SkSkeletonData::FindIk(const std::string& name) const
{
    return IndexByName(ik, name);
}
int32_t SkSkeletonData::FindTransform(const std::string& name) const
{
    return IndexByName(transforms, name);
}
int32_t SkSkeletonData::FindPath(const std::string& name) const
{
    return IndexByName(paths, name);
}

SkSkin* SkSkeletonData::FindSkin(const std::string& name) const
{
    // Skins are held by unique_ptr, so this pointer survives growth of the skins vector.
    for (const auto& skin : skins)
        if (skin->name == name) return skin.get();
    return nullptr;
}

SkAnimation* SkSkeletonData::FindAnimation(const std::string& name) const
{
    for (const auto& animation : animations)
        if (animation->name == name) return animation.get();
    return nullptr;
}
