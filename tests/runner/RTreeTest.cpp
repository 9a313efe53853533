// The R-tree: node contents after inserts, a quadratic split and removals with re-insertion as
// the rules give them, the root shortened, touching rectangles overlapping, the node pool
// reused, and searches that always agree with a scan of every rectangle.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <vector>

#include "runner/world/RTree.h"

namespace {

using Tree = RTree<int, float, float, 6, 2>;

Tree::Rect Box(float x0, float y0, float x1, float y1)
{
    return Tree::Rect{{x0, y0}, {x1, y1}};
}

std::vector<int> Items(const Tree::Node* node)
{
    std::vector<int> items;
    for (int32_t i = 0; i < node->count; ++i) items.push_back(node->entries[i].item);
    return items;
}

std::vector<int> Found(const Tree& tree, const Tree::Rect& rect)
{
    std::vector<int> found;
    tree.Search(rect, [&](int item) {
        found.push_back(item);
        return true;
    });
    return found;
}

TEST(RTree, SplitsQuadraticallyAndShortensOnRemoval)
{
    Tree tree;
    // Unit squares 10 apart along x: the split's seeds are the two ends, and the rest go by
    // the difference of growth, ties to the group with fewer entries.
    for (int i = 0; i < 7; ++i) tree.Insert(Box(10.0f * i, 0, 10.0f * i + 1, 1), i);
    const Tree::Node* root = tree.Root();
    ASSERT_EQ(root->level, 1);
    ASSERT_EQ(root->count, 2);
    EXPECT_EQ(Items(root->entries[0].child), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(Items(root->entries[1].child), (std::vector<int>{4, 5, 6}));
    EXPECT_EQ(root->entries[0].rect.max[0], 31.0f);
    EXPECT_EQ(root->entries[1].rect.min[0], 40.0f);
    EXPECT_EQ(Found(tree, Box(-100, -100, 100, 100)), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));

    ASSERT_TRUE(tree.Remove(Box(40, 0, 41, 1), 4));
    EXPECT_EQ(Items(tree.Root()->entries[1].child), (std::vector<int>{6, 5})) << "last entry moved into the gap";
    EXPECT_EQ(tree.Root()->entries[1].rect.min[0], 50.0f);
    EXPECT_FALSE(tree.Remove(Box(40, 0, 41, 1), 4)) << "gone";
    EXPECT_FALSE(tree.Remove(Box(0, 0, 1, 1), 6)) << "not under that box";

    const size_t freeBefore = tree.FreeNodeCount();
    ASSERT_TRUE(tree.Remove(Box(50, 0, 51, 1), 5));
    // The leaf left with one entry is dissolved, its entry re-inserted, and the root with one
    // child gives way to it.
    EXPECT_EQ(tree.RootLevel(), 0);
    EXPECT_EQ(Items(tree.Root()), (std::vector<int>{0, 1, 2, 3, 6}));
    EXPECT_EQ(tree.FreeNodeCount(), freeBefore + 2);
    tree.Insert(Box(70, 0, 71, 1), 7);
    tree.Insert(Box(80, 0, 81, 1), 8);
    EXPECT_EQ(tree.FreeNodeCount(), freeBefore) << "split nodes come from the free list";
    EXPECT_EQ(tree.BlockCount(), 1u);
}

TEST(RTree, TouchingRectanglesOverlap)
{
    Tree tree;
    tree.Insert(Box(0, 0, 1, 1), 1);
    EXPECT_EQ(Found(tree, Box(1, 0, 5, 5)), std::vector<int>{1});
    EXPECT_EQ(Found(tree, Box(0, 1, 0, 1)), std::vector<int>{1});
    EXPECT_TRUE(Found(tree, Box(1.0001f, 0, 5, 5)).empty());
}

TEST(RTree, SearchesAgreeWithAScanAfterRandomChanges)
{
    std::mt19937 random(12345);
    std::uniform_real_distribution<float> where(0.0f, 1000.0f);
    std::uniform_real_distribution<float> size(0.0f, 40.0f);
    Tree tree;
    std::map<int, Tree::Rect> boxes;
    int next = 0;
    auto randomBox = [&] {
        const float x = where(random), y = where(random);
        return Box(x, y, x + size(random), y + size(random));
    };
    for (int step = 0; step < 6000; ++step) {
        const int action = int(random() % 10);
        if (action < 5 || boxes.empty()) {
            const Tree::Rect box = randomBox();
            tree.Insert(box, next);
            boxes[next++] = box;
        } else {
            auto it = boxes.begin();
            std::advance(it, random() % boxes.size());
            ASSERT_TRUE(tree.Remove(it->second, it->first));
            if (action < 8) {
                it->second = randomBox(); // a move
                tree.Insert(it->second, it->first);
            } else {
                boxes.erase(it);
            }
        }
        if (step % 50 != 0) continue;
        const Tree::Rect query = Box(where(random), where(random), 0, 0);
        Tree::Rect q = query;
        q.max[0] = q.min[0] + 200.0f;
        q.max[1] = q.min[1] + 200.0f;
        std::set<int> expected;
        for (const auto& [item, box] : boxes)
            if (Tree::Overlap(q, box)) expected.insert(item);
        const std::vector<int> found = Found(tree, q);
        EXPECT_EQ(std::set<int>(found.begin(), found.end()), expected) << "step " << step;
        EXPECT_EQ(found.size(), expected.size()) << "each item once";
    }
}

} // namespace
