// The order of a pose's steps: constraints by their order field (IK before transform before path
// at the same order, each kind in its list's order), every bone a constraint reads brought up to
// date before it, and the bones below those it moved computed again after it.
#include <algorithm>
#include <tuple>

#include "skeleton/SkData.h"

namespace {

class Planner {
public:
    Planner(const SkSkeletonData& data, std::vector<SkUpdateStep>* out)
        : m_data(data), m_out(out), m_done(data.bones.size(), 0), m_set(data.bones.size(), 0),
          m_below(data.bones.size(), 0)
    {}

    // The bone, after each of its ancestors that is not up to date.
    void Need(int32_t bone)
    {
        m_chain.clear();
        for (int32_t b = bone; b >= 0 && !m_done[size_t(b)]; b = m_data.bones[size_t(b)].parent) m_chain.push_back(b);
        for (auto it = m_chain.rbegin(); it != m_chain.rend(); ++it) {
            m_out->push_back({SkStepKind::Bone, *it});
            m_done[size_t(*it)] = 1;
        }
    }

    // The constraint's step: the bones it sets are up to date after it, the bones below them not.
    void Constrain(SkStepKind kind, int32_t index, const std::vector<int32_t>& bones)
    {
        m_out->push_back({kind, index});
        std::fill(m_set.begin(), m_set.end(), 0);
        for (int32_t b : bones) m_set[size_t(b)] = 1;
        // Parents come before their children, so one pass finds every descendant.
        for (size_t b = 0; b < m_data.bones.size(); ++b) {
            const int32_t parent = m_data.bones[b].parent;
            m_below[b] = parent >= 0 && (m_set[size_t(parent)] || m_below[size_t(parent)]);
            if (m_set[b])
                m_done[b] = 1;
            else if (m_below[b])
                m_done[b] = 0;
        }
    }

    void Rest()
    {
        for (size_t b = 0; b < m_data.bones.size(); ++b) Need(int32_t(b));
    }

private:
    const SkSkeletonData& m_data;
    std::vector<SkUpdateStep>* m_out;
    std::vector<char> m_done, m_set, m_below;
    std::vector<int32_t> m_chain;
};

} // namespace

void SkSkeletonData::PlanUpdates()
{
    // (order, kind, index): the kind breaks ties in the order IK, transform, path.
    std::vector<std::tuple<int32_t, SkStepKind, int32_t>> constraints;
    for (size_t i = 0; i < ik.size(); ++i) constraints.emplace_back(ik[i].order, SkStepKind::Ik, int32_t(i));
    for (size_t i = 0; i < transforms.size(); ++i)
        constraints.emplace_back(transforms[i].order, SkStepKind::Transform, int32_t(i));
    for (size_t i = 0; i < paths.size(); ++i) constraints.emplace_back(paths[i].order, SkStepKind::Path, int32_t(i));
    std::sort(constraints.begin(), constraints.end());

    updateOrder.clear();
    Planner plan(*this, &updateOrder);
    for (const auto& [order, kind, index] : constraints) {
        (void)order;
        switch (kind) {
        case SkStepKind::Ik:
        case SkStepKind::Transform: {
            // The target bone and the bones set, each with its parents.
            const bool isIk = kind == SkStepKind::Ik;
            const std::vector<int32_t>& bones = isIk ? ik[size_t(index)].bones : transforms[size_t(index)].bones;
            plan.Need(isIk ? ik[size_t(index)].target : transforms[size_t(index)].target);
            for (int32_t b : bones) plan.Need(b);
            plan.Constrain(kind, index, bones);
            break;
        }
        case SkStepKind::Path: {
            // The path's world vertices: its slot's bone, and the bones of weighted vertices of
            // every path the slot may wear in any skin (skins change while posing does not).
            const SkPathData& c = paths[size_t(index)];
            plan.Need(slots[size_t(c.target)].bone);
            for (const auto& skin : skins)
                for (const SkSkinEntry& e : skin->entries) {
                    if (e.slot != c.target || e.attachment->kind != SkAttachmentKind::Path) continue;
                    const std::vector<int32_t>& weights = e.attachment->bones;
                    for (size_t w = 0; w < weights.size(); w += size_t(weights[w]) + 1)
                        for (int32_t k = 1; k <= weights[w]; ++k) plan.Need(weights[w + size_t(k)]);
                }
            for (int32_t b : c.bones) plan.Need(b);
            plan.Constrain(kind, index, c.bones);
            break;
        }
        case SkStepKind::Bone:
            break;
        }
    }
    plan.Rest();
    MarkAppliedReads();
}

void SkSkeletonData::MarkAppliedReads()
{
    // From the last step back: whether a later step reads a bone's applied values before a
    // constraint that moves its world transform sets them anew.
    std::vector<char> read(bones.size(), 0);
    keepApplied.clear();
    for (auto step = updateOrder.rbegin(); step != updateOrder.rend(); ++step) {
        const size_t i = size_t(step->index);
        switch (step->kind) {
        case SkStepKind::Bone:
            read[i] = 1;
            break;
        case SkStepKind::Ik:
            for (int32_t b : ik[i].bones) read[size_t(b)] = 1;
            break;
        case SkStepKind::Transform:
            if (transforms[i].local) {
                read[size_t(transforms[i].target)] = 1;
                for (int32_t b : transforms[i].bones) read[size_t(b)] = 1;
                break;
            }
            [[fallthrough]];
        case SkStepKind::Path: {
            const std::vector<int32_t>& moved = step->kind == SkStepKind::Path ? paths[i].bones : transforms[i].bones;
            step->applied = int32_t(keepApplied.size());
            for (int32_t b : moved) {
                keepApplied.push_back(read[size_t(b)]);
                read[size_t(b)] = 0;
            }
            break;
        }
        }
    }
}
