// The per-frame collector on the library's frame counter: the counter, the pause check, the
// budgeted sweep of each list (its visits, its wrap and its removals), the keep-alive list's age
// test, the name lists against their dictionaries, and the vertex buffers of collected pages.

#include "TypesetTestSupport.h"

#include <cmath>

using namespace twl;
using namespace typeset;
using namespace typeset_tests;

namespace {

using Collector = TypesetTest;

// A position static of the collector, as a number.
double Position(const Name& position)
{
    return Get(TypesetTest::Statics(twl_Script___typeset_tick), position).ToReal();
}

void SetPosition(const Name& position, double at)
{
    Set(TypesetTest::Statics(twl_Script___typeset_tick), position, Real(at));
}

// The __name of each element of the keep-alive list, in order.
Lines KeptNames()
{
    Lines names;
    const Value elements = TypesetTest::CacheMember(n___ecache_array);
    for (int32_t i = 0; i < TypesetTest::Length(elements); ++i) names.push_back(Get(elements.At(i), n___name).ToText());
    return names;
}

// Every element of the keep-alive list drawn in the current frame, as the draw pass stamps them.
void DrawAll()
{
    const Value elements = TypesetTest::CacheMember(n___ecache_array);
    for (int32_t i = 0; i < TypesetTest::Length(elements); ++i)
        Set(elements.At(i), n___last_drawn, TypesetTest::StateMember(n___frames));
}

TEST_F(Collector, EachRunCountsAFrameAndTheFirstCountsAsAPauseChange)
{
    const Value state = State();
    for (const Name* flag : {&n___standard_anim_desync, &n___standard_anim_desync_to_default, &n___msdf_anim_desync,
                             &n___msdf_anim_desync_to_default})
        Set(state, *flag, Bool(false));
    Tick();
    EXPECT_TRUE(StateMember(n___frames) == Real(1));
    for (const Name* flag : {&n___standard_anim_desync, &n___standard_anim_desync_to_default, &n___msdf_anim_desync,
                             &n___msdf_anim_desync_to_default}) {
        SCOPED_TRACE(flag->Text());
        EXPECT_TRUE(Get(state, *flag) == Bool(true)) << "the first run counts as a change";
        Set(state, *flag, Bool(false));
    }
    EXPECT_EQ(Get(Statics(twl_Script___typeset_tick), n__os_is_paused).ToText(), "0");
    Tick();
    EXPECT_TRUE(StateMember(n___frames) == Real(2));
    EXPECT_TRUE(StateMember(n___standard_anim_desync) == Bool(false)) << "no change, no flag";
    // Empty lists: each sweep ends at its first step and leaves its position at 0.
    for (const Name* position : {&n__ecache_list_index, &n__ecache_name_index, &n__mcache_name_index, &n__vbuff_index})
        EXPECT_EQ(Position(*position), 0) << position->Text();
}

TEST_F(Collector, AListOfNEntriesGetsMax3CeilSqrtNVisitsAFrameFromItsEndWrapping)
{
    struct Row {
        int n;
        int budget;
    };
    const Row rows[] = {{2, 3}, {10, 4}, {100, 10}, {101, 11}};
    for (const Row& row : rows) {
        SCOPED_TRACE("n = " + std::to_string(row.n));
        for (int i = 0; i < row.n; ++i) NewElement(("e" + std::to_string(i) + ":default").c_str());
        // Live entries: the position walks back a budget from 0, wrapping from the start to the end.
        SetPosition(n__ecache_list_index, 0);
        Tick();
        EXPECT_EQ(Position(n__ecache_list_index), std::fmod(double(row.n * 4 - row.budget), double(row.n)));
        EXPECT_EQ(Length(CacheMember(n___ecache_array)), row.n);
        // Expired entries: each visit takes one; a list shorter than its budget empties.
        const Value elements = CacheMember(n___ecache_array);
        for (int32_t i = 0; i < Length(elements); ++i) Set(elements.At(i), n___last_drawn, Real(-100));
        SetPosition(n__ecache_list_index, 0);
        Tick();
        EXPECT_EQ(Length(CacheMember(n___ecache_array)), std::max(row.n - row.budget, 0));
        Run(twl_Script_typeset_flush_everything);
    }
}

TEST_F(Collector, ARemovalLeavesTheNextVisitAtTheEntryJustBelowIt)
{
    for (int i = 0; i < 10; ++i) NewElement(("e" + std::to_string(i)).c_str());
    const Value elements = CacheMember(n___ecache_array);
    for (int i = 6; i < 10; ++i) Set(elements.At(i), n___last_drawn, Real(-100));
    Tick();
    EXPECT_EQ(KeptNames(), (Lines{"e0", "e1", "e2", "e3", "e4", "e5"})) << "four visits, four removals, none skipped";
    EXPECT_EQ(Position(n__ecache_list_index), 6);
    // From position 1 the walk takes e0, wraps, then e5 and e4; e3, old too, waits for the next frame.
    SetPosition(n__ecache_list_index, 1);
    DrawAll();
    for (int i : {0, 5, 4, 3}) Set(elements.At(i), n___last_drawn, Real(-100));
    Tick();
    EXPECT_EQ(KeptNames(), (Lines{"e1", "e2", "e3"}));
    EXPECT_EQ(Position(n__ecache_list_index), 3) << "the third visit took e4 at 3";
}

TEST_F(Collector, AnElementLeavesAtTheFirstVisitMoreThanTenFramesAfterItsLastDraw)
{
    NewElement("drawn:default", true);
    NewElement("left:default", true); // last drawn at frame 0
    NewElement("close:default", true);
    Set(CacheMember(n___ecache_array).At(2), n___last_drawn, Real(0.999999)); // within the epsilon of 1
    for (int frame = 1; frame <= 12; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        Tick();
        // The draw pass comes after the time-source stage: the drawn element is stamped now.
        Set(CacheMember(n___ecache_array).At(0), n___last_drawn, StateMember(n___frames));
        const Lines expected = frame <= 10   ? Lines{"drawn:default", "left:default", "close:default"}
                               : frame == 11 ? Lines{"drawn:default", "close:default"}
                                             : Lines{"drawn:default"};
        EXPECT_EQ(KeptNames(), expected);
    }
    // A name whose element left the list goes with its dictionary entry, though the game holds it.
    EXPECT_EQ(MemberNames(CacheMember(n___ecache_dict)), Lines{"drawn:default"});
    EXPECT_EQ(Texts(CacheMember(n___ecache_name_array)), Lines{"drawn:default"});
}

TEST_F(Collector, NamesGoWhenTheirDictionaryEntryIsMissingOrDead)
{
    NewElement("held:default", true);
    NewElement("twice:default", true);
    const Value names = CacheMember(n___ecache_name_array);
    Run(f_array_push, names, "twice:default"_s);  // a name that stands twice while its entry lives
    Run(f_array_push, names, "orphan:default"_s); // a name with no dictionary entry
    NewModel("model held", true);
    NewModel("model gone", false); // nothing holds it
    GCCollect();
    Tick();
    EXPECT_EQ(Texts(names), (Lines{"held:default", "twice:default", "twice:default"}))
        << "a live entry keeps every copy of its name";
    EXPECT_EQ(MemberNames(CacheMember(n___ecache_dict)), (Lines{"held:default", "twice:default"}));
    EXPECT_EQ(Texts(CacheMember(n___mcache_name_array)), Lines{"model held"}) << "a collected model's name goes";
    EXPECT_EQ(MemberNames(CacheMember(n___mcache_dict)), Lines{"model held"});
}

TEST_F(Collector, ALivePagesBufferStaysAndADeadPagesGoesAtItsPairsNextVisit)
{
    const Value first = NewPage(true);
    const Value firstBuffer = NewBuffer(first);
    Value deadBuffer;
    {
        const Value dead = NewPage(false);
        deadBuffer = NewBuffer(dead);
    }
    const Value last = NewPage(true);
    const Value lastBuffer = NewBuffer(last);
    for (int i = 0; i < 5; ++i) Tick();
    EXPECT_EQ(Length(CacheMember(n___gc_vbuff_ids)), 3) << "a page alive keeps its buffer registered";
    GCCollect();
    EXPECT_FALSE(Run(f_weak_ref_alive, CacheMember(n___gc_vbuff_refs).At(1)));
    EXPECT_TRUE(BufferExists(deadBuffer)) << "nothing deletes it before its visit";
    SetPosition(n__vbuff_index, 0);
    Tick(); // visits 2, 1 (the dead page's pair), 0
    EXPECT_FALSE(BufferExists(deadBuffer));
    EXPECT_TRUE(BufferExists(firstBuffer));
    EXPECT_TRUE(BufferExists(lastBuffer));
    EXPECT_EQ(Texts(CacheMember(n___gc_vbuff_ids)), (Lines{firstBuffer.ToText(), lastBuffer.ToText()}));
    EXPECT_TRUE(Get(CacheMember(n___gc_vbuff_refs).At(1), n_ref) == last) << "the two lists lose the same index";
}

TEST_F(Collector, ADroppedElementTakesItsDictionaryEntryOnlyWhileTheEntryNamesIt)
{
    // A collision (or a flush) registers a newer element under the same name; the older one stays in
    // the keep-alive list until it is old.
    const Value older = NewElement("x:default", true);
    const Value newer = NewElement("x:default", true);
    for (int frame = 1; frame <= 11; ++frame) {
        Tick();
        Set(newer, n___last_drawn, StateMember(n___frames));
    }
    EXPECT_EQ(KeptNames(), Lines{"x:default"});
    EXPECT_TRUE(Get(CacheMember(n___ecache_array).At(0), n___last_drawn) == Real(11)) << "the newer one is kept";
    const Value entry = GetByName(CacheMember(n___ecache_dict), "x:default"_s);
    ASSERT_TRUE(Run(f_weak_ref_alive, entry)) << "the drawn element keeps its dictionary entry";
    EXPECT_TRUE(Get(entry, n_ref) == newer);
    EXPECT_FALSE(Get(entry, n_ref) == older);
}

} // namespace
