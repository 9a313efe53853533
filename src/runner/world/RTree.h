#pragma once
// RTree: an R-tree of axis-aligned rectangles (Guttman, quadratic split) over a node pool.
//
// Invariants:
// - Every node but the root holds between MinNodes and MaxNodes entries; leaves have level 0
//   and the root the highest level.
// - An inner entry's rectangle covers every rectangle below it.
// - Items come out of a search depth first in the order of the nodes' entries, which the
//   insertion, split and removal rules fix: that order is part of the game's behaviour (it
//   orders collision events), so the rules below are not to be "improved".
// - An item is in the tree at most once (its user removes it before entering it again).
// - Nodes live in blocks of 1,024 that only grow; released nodes go to a free list that is
//   taken from first. The blocks are freed together with the tree.

#include <bit>
#include <cstdint>
#include <memory>
#include <vector>

template <class Item, class Coord, class Area, int MaxNodes, int MinNodes>
class RTree {
public:
    struct Rect {
        Coord min[2];
        Coord max[2];
    };
    struct Node;
    struct Entry {
        Rect rect;
        Node* child;
        Item item;
    };
    struct Node {
        int32_t count;
        int32_t level;
        Entry entries[MaxNodes];
        bool IsLeaf() const { return level == 0; }
    };

    static constexpr int32_t kBlockNodes = 1024;

    RTree()
    {
        m_root = AllocNode();
        m_root->level = 0;
    }
    virtual ~RTree() = default;
    RTree(const RTree&) = delete;
    RTree& operator=(const RTree&) = delete;

    void Insert(const Rect& rect, Item item)
    {
        Entry entry{rect, nullptr, item};
        InsertEntry(entry, 0);
    }

    // False when no entry with the item overlaps rect (the tree is then unchanged).
    bool Remove(const Rect& rect, Item item)
    {
        // Re-insertion never removes, so one list serves every removal without new memory.
        std::vector<Node*>& removed = m_setAside;
        removed.clear();
        // An item is entered once, so any walk that finds it removes the same entry along the
        // same path. An entry entered with this very rectangle lies below entries that
        // contain it, a much narrower walk; the walk of every overlapping entry is the fallback.
        if (!RemoveBelow<true>(rect, item, m_root, &removed) && !RemoveBelow<false>(rect, item, m_root, &removed))
            return false;
        for (Node* node : removed) {
            for (int32_t i = 0; i < node->count; ++i) InsertEntry(node->entries[i], node->level);
            FreeNode(node);
        }
        if (m_root->level > 0 && m_root->count == 1) {
            Node* old = m_root;
            m_root = old->entries[0].child;
            FreeNode(old);
        }
        return true;
    }

    // Visits every item whose rectangle overlaps rect (edges inclusive); visit(item) returns
    // false to stop. The number of overlapping leaf entries seen.
    template <class Visit>
    int32_t Search(const Rect& rect, Visit&& visit) const
    {
        int32_t found = 0;
        auto test = [&rect](const Rect& r) { return Overlap(rect, r); };
        SearchBelow(m_root, test, visit, &found);
        return found;
    }

    // As Search with any test of a node or leaf rectangle.
    template <class Test, class Visit>
    int32_t SearchWith(Test&& test, Visit&& visit) const
    {
        int32_t found = 0;
        SearchBelow(m_root, test, visit, &found);
        return found;
    }

    // The cover of the root's entries; false for an empty tree.
    bool Cover(Rect* out) const
    {
        if (m_root->count == 0) return false;
        *out = CoverOf(m_root);
        return true;
    }

    // Every item in depth-first order, whatever its rectangle.
    template <class Visit>
    void ForEach(Visit&& visit) const
    {
        auto all = [](const Rect&) { return true; };
        auto each = [&visit](Item item) {
            visit(item);
            return true;
        };
        SearchBelow(m_root, all, each, nullptr);
    }

    const Node* Root() const { return m_root; }
    int32_t RootLevel() const { return m_root->level; }
    size_t BlockCount() const { return m_blocks.size(); }
    size_t FreeNodeCount() const { return m_free.size(); }

    // Evaluated without branches: searches test many entries whose answers a branch predictor
    // cannot guess. NaN compares false on every side, as a short-circuit form would have it.
    static bool Overlap(const Rect& a, const Rect& b)
    {
        return !((a.min[0] > b.max[0]) | (b.min[0] > a.max[0]) | (a.min[1] > b.max[1]) | (b.min[1] > a.max[1]));
    }

private:
    static Area AreaOf(const Rect& r) { return Area(r.max[0] - r.min[0]) * Area(r.max[1] - r.min[1]); }

    static Rect Combine(const Rect& a, const Rect& b)
    {
        Rect r;
        for (int axis = 0; axis < 2; ++axis) {
            r.min[axis] = a.min[axis] < b.min[axis] ? a.min[axis] : b.min[axis];
            r.max[axis] = a.max[axis] > b.max[axis] ? a.max[axis] : b.max[axis];
        }
        return r;
    }

    static Rect CoverOf(const Node* node)
    {
        Rect r = node->entries[0].rect;
        for (int32_t i = 1; i < node->count; ++i) r = Combine(r, node->entries[i].rect);
        return r;
    }

    Node* AllocNode()
    {
        Node* node;
        if (!m_free.empty()) {
            node = m_free.back();
            m_free.pop_back();
        } else {
            if (m_blocks.empty() || m_usedInBlock == kBlockNodes) {
                m_blocks.push_back(std::make_unique<Node[]>(kBlockNodes));
                m_usedInBlock = 0;
            }
            node = &m_blocks.back()[size_t(m_usedInBlock++)];
        }
        node->count = 0;
        node->level = -1;
        return node;
    }

    void FreeNode(Node* node) { m_free.push_back(node); }

    // Adds entry to a node of the wanted level; a root split grows the tree by one level.
    void InsertEntry(const Entry& entry, int32_t level)
    {
        Node* sibling = nullptr;
        if (!InsertBelow(entry, m_root, &sibling, level)) return;
        Node* root = AllocNode();
        root->level = m_root->level + 1;
        root->entries[0] = Entry{CoverOf(m_root), m_root, Item{}};
        root->entries[1] = Entry{CoverOf(sibling), sibling, Item{}};
        root->count = 2;
        m_root = root;
    }

    // True when node split (the new sibling in *split).
    bool InsertBelow(const Entry& entry, Node* node, Node** split, int32_t level)
    {
        if (node->level > level) {
            const int32_t index = PickBranch(entry.rect, node);
            Node* sibling = nullptr;
            Entry& branch = node->entries[index];
            if (!InsertBelow(entry, branch.child, &sibling, level)) {
                branch.rect = Combine(entry.rect, branch.rect);
                return false;
            }
            branch.rect = CoverOf(branch.child);
            return AddEntry(Entry{CoverOf(sibling), sibling, Item{}}, node, split);
        }
        return AddEntry(entry, node, split);
    }

    bool AddEntry(const Entry& entry, Node* node, Node** split)
    {
        if (node->count < MaxNodes) {
            node->entries[node->count++] = entry;
            return false;
        }
        SplitNode(node, entry, split);
        return true;
    }

    int32_t PickBranch(const Rect& rect, const Node* node) const
    {
        int32_t best = 0;
        Area bestIncrease = 0;
        Area bestArea = 0;
        for (int32_t i = 0; i < node->count; ++i) {
            const Rect& current = node->entries[i].rect;
            const Area area = AreaOf(current);
            const Area increase = AreaOf(Combine(rect, current)) - area;
            if (i == 0 || increase < bestIncrease || (increase == bestIncrease && area < bestArea)) {
                best = i;
                bestIncrease = increase;
                bestArea = area;
            }
        }
        return best;
    }

    void SplitNode(Node* node, const Entry& extra, Node** split)
    {
        constexpr int32_t kAll = MaxNodes + 1;
        Entry pool[kAll];
        for (int32_t i = 0; i < MaxNodes; ++i) pool[i] = node->entries[i];
        pool[MaxNodes] = extra;
        Rect cover = pool[0].rect;
        for (int32_t i = 1; i < kAll; ++i) cover = Combine(cover, pool[i].rect);
        const Area coverArea = AreaOf(cover);
        Area areas[kAll];
        for (int32_t i = 0; i < kAll; ++i) areas[i] = AreaOf(pool[i].rect);

        int32_t group[kAll];
        for (int32_t& g : group) g = -1;
        int32_t counts[2] = {0, 0};
        Rect covers[2];
        Area coverAreas[2];
        auto classify = [&](int32_t index, int32_t g) {
            group[index] = g;
            covers[g] = counts[g] == 0 ? pool[index].rect : Combine(pool[index].rect, covers[g]);
            coverAreas[g] = AreaOf(covers[g]);
            ++counts[g];
        };

        // Seeds: the pair that would waste the most area together.
        int32_t seed0 = 0, seed1 = 1;
        Area worst = -coverArea - 1;
        for (int32_t a = 0; a < kAll - 1; ++a)
            for (int32_t b = a + 1; b < kAll; ++b) {
                const Area waste = AreaOf(Combine(pool[a].rect, pool[b].rect)) - areas[a] - areas[b];
                if (waste > worst) {
                    worst = waste;
                    seed0 = a;
                    seed1 = b;
                }
            }
        classify(seed0, 0);
        classify(seed1, 1);

        constexpr int32_t kLimit = kAll - MinNodes;
        while (counts[0] + counts[1] < kAll && counts[0] < kLimit && counts[1] < kLimit) {
            Area biggest = -1;
            int32_t chosen = -1, chosenGroup = 0;
            for (int32_t i = 0; i < kAll; ++i) {
                if (group[i] != -1) continue;
                const Area growth0 = AreaOf(Combine(pool[i].rect, covers[0])) - coverAreas[0];
                const Area growth1 = AreaOf(Combine(pool[i].rect, covers[1])) - coverAreas[1];
                Area diff = growth1 - growth0;
                const int32_t preferred = diff >= 0 ? 0 : 1;
                if (diff < 0) diff = -diff;
                if (diff > biggest) {
                    biggest = diff;
                    chosen = i;
                    chosenGroup = preferred;
                } else if (diff == biggest && counts[preferred] < counts[chosenGroup]) {
                    chosen = i;
                    chosenGroup = preferred;
                }
            }
            classify(chosen, chosenGroup);
        }
        if (counts[0] + counts[1] < kAll) {
            const int32_t rest = counts[0] >= kLimit ? 1 : 0;
            for (int32_t i = 0; i < kAll; ++i)
                if (group[i] == -1) classify(i, rest);
        }

        Node* sibling = AllocNode();
        sibling->level = node->level;
        node->count = 0;
        for (int32_t i = 0; i < kAll; ++i) {
            Node* target = group[i] == 0 ? node : sibling;
            target->entries[target->count++] = pool[i];
        }
        *split = sibling;
    }

    static void DropEntry(Node* node, int32_t index) { node->entries[index] = node->entries[--node->count]; }

    static bool Contains(const Rect& outer, const Rect& inner)
    {
        return (outer.min[0] <= inner.min[0]) & (outer.min[1] <= inner.min[1]) & (inner.max[0] <= outer.max[0]) &
               (inner.max[1] <= outer.max[1]);
    }

    template <bool Containing>
    bool RemoveBelow(const Rect& rect, Item item, Node* node, std::vector<Node*>* removed)
    {
        if (node->IsLeaf()) {
            for (int32_t i = 0; i < node->count; ++i)
                if (node->entries[i].item == item) {
                    DropEntry(node, i);
                    return true;
                }
            return false;
        }
        for (int32_t i = 0; i < node->count; ++i) {
            if (Containing ? !Contains(node->entries[i].rect, rect) : !Overlap(rect, node->entries[i].rect)) continue;
            Node* child = node->entries[i].child;
            if (!RemoveBelow<Containing>(rect, item, child, removed)) continue;
            if (child->count >= MinNodes) {
                node->entries[i].rect = CoverOf(child);
            } else {
                removed->push_back(child);
                DropEntry(node, i);
            }
            return true;
        }
        return false;
    }

    // A node's entries are tested together first, then the overlapping ones are followed in
    // entry order: one hard-to-guess branch per overlap instead of one per entry.
    template <class Test, class Visit>
    static bool SearchBelow(const Node* node, Test& test, Visit& visit, int32_t* found)
    {
        uint32_t overlaps = 0;
        for (int32_t i = 0; i < node->count; ++i) overlaps |= uint32_t(test(node->entries[i].rect)) << i;
        const bool leaf = node->IsLeaf();
        while (overlaps != 0) {
            const Entry& entry = node->entries[std::countr_zero(overlaps)];
            overlaps &= overlaps - 1;
            if (leaf) {
                if (found != nullptr) ++*found;
                if (!visit(entry.item)) return false;
            } else if (!SearchBelow(entry.child, test, visit, found)) {
                return false;
            }
        }
        return true;
    }

    std::vector<std::unique_ptr<Node[]>> m_blocks;
    int32_t m_usedInBlock = 0;
    std::vector<Node*> m_free;
    std::vector<Node*> m_setAside;
    Node* m_root = nullptr;
};
