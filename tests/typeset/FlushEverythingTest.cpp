// typeset_flush_everything: the elements of the keep-alive list are marked flushed, every
// registered vertex buffer is deleted (a live page's by the page's own flush, a dead page's
// directly) and the seven registries are emptied in place.

#include "TypesetTestSupport.h"

#include <iterator>

using namespace twl;
using namespace typeset;
using namespace typeset_tests;

namespace {

using FlushEverything = TypesetTest;

TEST_F(FlushEverything, EmptiesTheSevenRegistriesInPlaceAndDeletesEveryBuffer)
{
    const Value kept = NewElement("kept:default", true);
    const Value second = NewElement("second:default", true);
    NewModel("model", true);
    const Value page = NewPage(true);
    const Value buffers[] = {NewBuffer(page), NewBuffer(page)};
    Value deadBuffer;
    {
        const Value dead = NewPage(false);
        deadBuffer = NewBuffer(dead);
    }
    const Value lastBuffer = NewBuffer(page);
    GCCollect();
    const Value cache = CacheState();
    const Value containers[] = {Get(cache, n___mcache_dict),       Get(cache, n___mcache_name_array),
                                Get(cache, n___ecache_dict),       Get(cache, n___ecache_array),
                                Get(cache, n___ecache_name_array), Get(cache, n___gc_vbuff_refs),
                                Get(cache, n___gc_vbuff_ids)};
    Run(twl_Script_typeset_flush_everything);
    EXPECT_TRUE(Get(kept, n___flushed) == Bool(true));
    EXPECT_TRUE(Get(second, n___flushed) == Bool(true));
    for (const Value& buffer : {buffers[0], buffers[1], deadBuffer, lastBuffer}) {
        SCOPED_TRACE("buffer " + buffer.ToText());
        EXPECT_FALSE(BufferExists(buffer));
    }
    EXPECT_EQ(Length(Get(page, n___buffers)), 0) << "the live page flushed itself";
    const Name* const members[] = {&n___mcache_dict,       &n___mcache_name_array, &n___ecache_dict, &n___ecache_array,
                                   &n___ecache_name_array, &n___gc_vbuff_refs,     &n___gc_vbuff_ids};
    for (size_t i = 0; i < std::size(members); ++i) {
        SCOPED_TRACE(members[i]->Text());
        const Value member = Get(cache, *members[i]);
        EXPECT_TRUE(member == containers[i]) << "emptied in place, not replaced";
        if (std::string(member.KindName()) == "array")
            EXPECT_EQ(Length(member), 0);
        else
            EXPECT_EQ(MemberNames(member), Lines{});
    }
    EXPECT_EQ(ErrorOf([] { Tick(); }), "(no error)") << "the collector finds nothing to do";
    EXPECT_EQ(NewLines(), Lines{});
}

TEST_F(FlushEverything, APageFlushedWithTheRestHoldsNoIdALaterBufferIsGiven)
{
    const Value page = NewPage(true);
    const Value buffer = NewBuffer(page);
    Run(twl_Script_typeset_flush_everything);
    // Ids are reused: another page's new buffer takes the freed one.
    const Value other = NewPage(true);
    const Value reused = NewBuffer(other);
    ASSERT_TRUE(reused == buffer) << "the test needs the id given again";
    // The first page flushes again (its element rebuilt, say): it holds nothing, deletes nothing.
    CallMember(page, n___flush, nullptr);
    EXPECT_TRUE(BufferExists(reused));
    EXPECT_EQ(Texts(CacheMember(n___gc_vbuff_ids)), Lines{reused.ToText()});
}

} // namespace
