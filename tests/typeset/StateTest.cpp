// The library's state: TypesetState and TypesetCacheState are singletons made by their getters,
// with the first values their struct literals give; the configuration files' global scripts do
// nothing.

#include "TypesetTestSupport.h"

#include <iterator>

#include "script/CodeTable.h"

using namespace twl;
using namespace typeset;
using namespace typeset_tests;

namespace {

using LibraryState = TypesetTest;

// Kind and text are compared as one string, so a flag that turned from a bool into the number 1
// fails its row even though both read as 1.
TEST_F(LibraryState, TypesetStateHoldsItsFirstValuesAndIsOneStruct)
{
    const Value state = State();
    struct Row {
        const Name& member;
        const char* expected;
    };
    // After start-up: typeset_anim_reset has raised the four desync and to-default flags.
    const Row rows[] = {
        {n___frames, "number 0"},
        {n___default_font, "string typeset_fallback_font"},
        {n___blink_on_duration, "number 50"},
        {n___blink_off_duration, "number 50"},
        {n___blink_time_offset, "number 0"},
        {n___standard_anim_desync, "bool 1"},
        {n___standard_anim_desync_to_default, "bool 1"},
        {n___standard_anim_default, "bool 0"},
        {n___msdf_anim_desync, "bool 1"},
        {n___msdf_anim_desync_to_default, "bool 1"},
        {n___msdf_anim_default, "bool 0"},
        {n___msdf_thickness_offset, "number 0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.member.Text());
        const Value value = Get(state, row.member);
        EXPECT_EQ(std::string(value.KindName()) + " " + value.ToText(), row.expected);
    }
    // The row count has to equal the struct's member count, twelve here. A member added to the
    // state therefore fails this test until it gets a row with its first value.
    EXPECT_EQ(Run(f_variable_struct_names_count, state).ToInt32(), int32_t(std::size(rows)));
    // This write comes after the rows because it replaces the font name that the default_font row
    // expects.
    Set(state, n___default_font, "title"_s);
    EXPECT_TRUE(StateMember(n___default_font) == "title"_s) << "a change through one result is seen through the other";
}

TEST_F(LibraryState, TypesetCacheStateStartsEmptyAndIsOneStruct)
{
    const Value cache = CacheState();
    // The whole name list is compared, so a missing member fails as well as an extra one. The two
    // loops below then split the seven names into five arrays and two structs; a new member
    // belongs in the list and in one of the loops.
    EXPECT_EQ(MemberNames(cache), (Lines{"__ecache_array", "__ecache_dict", "__ecache_name_array", "__gc_vbuff_ids",
                                         "__gc_vbuff_refs", "__mcache_dict", "__mcache_name_array"}));
    for (const Name* list :
         {&n___mcache_name_array, &n___ecache_array, &n___ecache_name_array, &n___gc_vbuff_refs, &n___gc_vbuff_ids}) {
        SCOPED_TRACE(list->Text());
        EXPECT_STREQ(Get(cache, *list).KindName(), "array");
        EXPECT_EQ(Length(Get(cache, *list)), 0);
    }
    for (const Name* dict : {&n___mcache_dict, &n___ecache_dict}) {
        SCOPED_TRACE(dict->Text());
        EXPECT_STREQ(Get(cache, *dict).KindName(), "struct");
        EXPECT_EQ(MemberNames(Get(cache, *dict)), Lines{});
    }
    EXPECT_TRUE(CacheState() == cache);
}

TEST_F(LibraryState, EveryFileBindsItsFunctionsToGlobalsOfTheirNames)
{
    for (const Name* name :
         {&n___typeset_get_state, &n___typeset_get_cache_state, &n___typeset_tick, &n_typeset_flush_everything,
          &n___typeset_config_colours, &n_typeset_rgb_to_bgr, &n___typeset_get_buffer_a, &n___typeset_get_buffer_b,
          &n_typeset_anim_reset, &n___typeset_get_effects_map, &n_typeset_add_macro, &n___typeset_matrix_inverse}) {
        SCOPED_TRACE(name->Text());
        EXPECT_TRUE(Run(f_is_method, GetGlobal(*name)));
    }
    // Being a method does not show which function a global is bound to, so one binding is also
    // called and must return the very struct that State() gives.
    EXPECT_TRUE(CallMethod(GetGlobal(n___typeset_get_state), nullptr, nullptr) == State());
}

// Walks the linked list of function links; a link whose name was not resolved is told by a
// negative id.
TEST_F(LibraryState, EveryBuiltInTheLibraryCallsIsRegistered)
{
    int links = 0;
    for (const Function* function = Functions_First(); function; function = function->Next()) {
        SCOPED_TRACE(function->Text());
        EXPECT_GE(function->Id(), 0) << "a function link names nothing";
        ++links;
    }
    // The loop checks nothing when the list is empty, so this lower bound keeps the test from
    // passing on a list that was never filled.
    EXPECT_GT(links, 40);
}

TEST_F(LibraryState, TheConfigurationFilesGlobalScriptsDoNothing)
{
    for (GlobalScriptFunction script :
         {twl_GlobalScript___typeset_config_defaults, twl_GlobalScript___typeset_config_behaviours}) {
        // Starts as the number 1, so that the undefined expected after the call has to be written
        // by the script itself.
        Value result = Real(1);
        script(GlobalObject, GlobalObject, result.Raw());
        EXPECT_TRUE(result.IsUndefined());
    }
    EXPECT_EQ(NewLines(), Lines{});
}

} // namespace
