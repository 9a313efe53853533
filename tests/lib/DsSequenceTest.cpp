// Stacks, queues and priority queues: order of taking out, the queue's compaction, priorities
// and their ties, empty containers, copies and clears.

#include <gtest/gtest.h>

#include "DsTestSupport.h"
#include "lib/DsQueue.h"
#include "lib/DsTableInternal.h"

namespace {

using DsSequence = DsFixture;

// A push with several values puts them on in argument order, so the last argument is on top. Top
// leaves the stack as it is, and an empty stack gives undefined for both pop and top.
TEST_F(DsSequence, StackGivesBackInReverseOrder)
{
    const double stack = Number(Call("ds_stack_create"));
    Call("ds_stack_push", {R(stack), R(1), R(2), R(3)});
    EXPECT_EQ(Number(Call("ds_stack_top", {R(stack)})), 3);
    EXPECT_EQ(Number(Call("ds_stack_size", {R(stack)})), 3);
    for (const double expected : {3.0, 2.0, 1.0}) EXPECT_EQ(Number(Call("ds_stack_pop", {R(stack)})), expected);
    EXPECT_TRUE(IsUndefined(Call("ds_stack_pop", {R(stack)})));
    EXPECT_TRUE(IsUndefined(Call("ds_stack_top", {R(stack)})));
    EXPECT_EQ(Number(Call("ds_stack_empty", {R(stack)})), 1);

    Call("ds_stack_push", {R(stack), S("a"), S("b")});
    const double copy = Number(Call("ds_stack_create"));
    Call("ds_stack_copy", {R(copy), R(stack)});
    // Clearing the source after the copy shows that the copy has its own entries, still in the
    // same order: "b" comes off first.
    Call("ds_stack_clear", {R(stack)});
    EXPECT_EQ(Number(Call("ds_stack_size", {R(stack)})), 0);
    EXPECT_EQ(Text(Call("ds_stack_pop", {R(copy)})), "b");
    EXPECT_EQ(Number(Call("ds_stack_size", {R(copy)})), 1);
}

// Dequeuing moves a head index forward over spent slots, and compaction drops those slots and sets
// the index back. None of this may show in the order of values.
TEST_F(DsSequence, QueueCompactsOnceMoreThanHalfIsSpent)
{
    const double queue = Number(Call("ds_queue_create"));
    for (int i = 1; i <= 20; ++i) Call("ds_queue_enqueue", {R(queue), R(i)});
    for (int i = 1; i <= 17; ++i) EXPECT_EQ(Number(Call("ds_queue_dequeue", {R(queue)})), i);
    // After 17 of 20 values are taken, the head index is 0 and not 17, so the spent slots are gone
    // and the 3 values left start at the front.
    EXPECT_EQ(DsQueue_Table().Get(int32_t(queue))->HeadIndex(), 0);
    EXPECT_EQ(Number(Call("ds_queue_size", {R(queue)})), 3);
    EXPECT_EQ(Number(Call("ds_queue_head", {R(queue)})), 18);
    // A value added after the compaction must follow the three that were moved, so the queue gives
    // 18, 19, 20 and then 21.
    Call("ds_queue_enqueue", {R(queue), R(21)});
    EXPECT_EQ(Number(Call("ds_queue_tail", {R(queue)})), 21);
    for (int i = 18; i <= 21; ++i) EXPECT_EQ(Number(Call("ds_queue_dequeue", {R(queue)})), i);
    EXPECT_TRUE(IsUndefined(Call("ds_queue_dequeue", {R(queue)})));
    EXPECT_TRUE(IsUndefined(Call("ds_queue_head", {R(queue)})));
    EXPECT_EQ(Number(Call("ds_queue_empty", {R(queue)})), 1);
}

// With a single value, head and tail read the same slot, and reading either one does not remove
// it.
TEST_F(DsSequence, QueueOfOneHasTheSameHeadAndTail)
{
    const double queue = Number(Call("ds_queue_create"));
    Call("ds_queue_enqueue", {R(queue), S("x")});
    EXPECT_EQ(Text(Call("ds_queue_tail", {R(queue)})), "x");
    EXPECT_EQ(Text(Call("ds_queue_head", {R(queue)})), "x");

    const double copy = Number(Call("ds_queue_create"));
    Call("ds_queue_enqueue", {R(copy), R(1), R(2), R(3)});
    // Copying replaces what the destination held: its three values are gone and the size is 1, not
    // 4.
    Call("ds_queue_copy", {R(copy), R(queue)});
    EXPECT_EQ(Number(Call("ds_queue_size", {R(copy)})), 1);
    Call("ds_queue_clear", {R(queue)});
    EXPECT_EQ(Number(Call("ds_queue_size", {R(queue)})), 0);
    // A cleared queue must start again from a valid head, so the next value added is also the one
    // found at the head.
    Call("ds_queue_enqueue", {R(queue), R(4)});
    EXPECT_EQ(Number(Call("ds_queue_head", {R(queue)})), 4);
}

// "a" and "c" share priority 5, and "a" wins while it is there, also after "b" is removed from
// between them. Once "a" is deleted by value, "c" is the maximum.
TEST_F(DsSequence, PriorityTiesGoToTheLowestCurrentIndex)
{
    const double queue = Number(Call("ds_priority_create"));
    Call("ds_priority_add", {R(queue), S("a"), R(5)});
    Call("ds_priority_add", {R(queue), S("b"), R(1)});
    Call("ds_priority_add", {R(queue), S("c"), R(5)});
    EXPECT_EQ(Text(Call("ds_priority_find_max", {R(queue)})), "a");
    EXPECT_EQ(Text(Call("ds_priority_find_min", {R(queue)})), "b");
    EXPECT_EQ(Text(Call("ds_priority_delete_min", {R(queue)})), "b");
    EXPECT_EQ(Text(Call("ds_priority_find_max", {R(queue)})), "a");
    Call("ds_priority_delete_value", {R(queue), S("a")});
    EXPECT_EQ(Text(Call("ds_priority_find_max", {R(queue)})), "c");
    EXPECT_EQ(Number(Call("ds_priority_size", {R(queue)})), 1);
}

// On an empty queue the deleting functions return 0 while the finding ones return undefined, so a
// script can tell the two states apart only with the latter.
TEST_F(DsSequence, PriorityLookupsAndEmptyResults)
{
    const double queue = Number(Call("ds_priority_create"));
    EXPECT_EQ(Number(Call("ds_priority_delete_max", {R(queue)})), 0);
    EXPECT_EQ(Number(Call("ds_priority_delete_min", {R(queue)})), 0);
    EXPECT_TRUE(IsUndefined(Call("ds_priority_find_max", {R(queue)})));
    EXPECT_EQ(Number(Call("ds_priority_empty", {R(queue)})), 1);

    Call("ds_priority_add", {R(queue), R(0.3), R(2)});
    Call("ds_priority_add", {R(queue), S("x"), R(7)});
    // Values are matched with a tolerance, so 0.1 + 0.2 finds the entry stored as 0.3; a map key
    // would need the same bits.
    EXPECT_EQ(Number(Call("ds_priority_find_priority", {R(queue), R(0.1 + 0.2)})), 2);
    EXPECT_TRUE(IsUndefined(Call("ds_priority_find_priority", {R(queue), S("absent")})));
    // Changing the priority of an absent value adds nothing. Had it been added with 100, it would
    // be the maximum below instead of 0.3, whose new priority 9 beats the 7 of "x".
    Call("ds_priority_change_priority", {R(queue), S("absent"), R(100)});
    Call("ds_priority_change_priority", {R(queue), R(0.3), R(9)});
    EXPECT_EQ(Number(Call("ds_priority_find_max", {R(queue)})), 0.3);
    EXPECT_EQ(Number(Call("ds_priority_delete_max", {R(queue)})), 0.3);

    const double copy = Number(Call("ds_priority_create"));
    // Only "x" is left to copy by now, and the copy still holds it after the source is cleared.
    Call("ds_priority_copy", {R(copy), R(queue)});
    Call("ds_priority_clear", {R(queue)});
    EXPECT_EQ(Number(Call("ds_priority_size", {R(queue)})), 0);
    EXPECT_EQ(Text(Call("ds_priority_find_min", {R(copy)})), "x");
}

} // namespace
