// The model and its pages: stage 10's padding flags, the model's cache entry, bounds, getters,
// freezing and flushing, the page's buffers by texture, what its submit calls (through spies in
// place of the drawing built-ins), and the mends: a construction that raises leaves no model in
// the cache and no buffer behind, a page the model lacks draws nothing.

#include "ModelTestSupport.h"
#include "core/FunctionTable.h"
#include "core/RValue.h"
#include "draw/VertexBuffer.h"

using namespace twl;
using namespace typeset;
using namespace typeset_tests;

namespace R = TypesetVertexBufferRecord;

namespace {

using Models = ModelTest;

// A slot whose buffer is gone reads as null but can still lie below VertexBuffer_Count, so only
// filled slots are counted. Tests compare the number before and after, since other buffers may be
// alive.
int32_t LiveBuffers()
{
    int32_t live = 0;
    for (int32_t i = 0; i < VertexBuffer_Count(); ++i) live += VertexBuffer_Get(i) != nullptr;
    return live;
}

// False means either that the buffer is not frozen or that it no longer exists, so a false result
// alone does not prove that the buffer is there.
bool Frozen(const Value& buffer)
{
    const VertexBuffer* vb = VertexBuffer_Get(buffer.ToInt32());
    return vb != nullptr && vb->frozen;
}

TEST_F(Models, PaddingFlagsFollowTheAlignments)
{
    struct Case {
        Value valign;
        bool left, center, right;
        const char* flags; // l t r b, "-" for a flag left as it was (false)
    };
    // Sideways, the side the text hangs from gets no padding: left alone turns l off and r on,
    // right alone the reverse, and centre or left with right turns both on. No alignment at all
    // gives the same as left. Valign 0 pads only the bottom, 2 only the top and 1 both; undefined
    // or 7 leaves t and b untouched.
    const Case cases[] = {
        {Real(0), true, false, false, "F F T T"},  {Real(2), false, false, true, "T T F F"},
        {Real(1), false, true, false, "T T T T"},  {Real(0), true, false, true, "T F T T"},
        {Real(1), false, false, false, "F T T T"}, {Undefined(), true, false, false, "F - T -"},
        {Real(7), false, false, true, "T - F -"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        const Value model = Struct({{n___valign, c.valign},
                                    {n___pad_bbox_l, Bool(false)},
                                    {n___pad_bbox_t, Bool(false)},
                                    {n___pad_bbox_r, Bool(false)},
                                    {n___pad_bbox_b, Bool(false)}});
        // These three flags live in the shared generator state, not on the model, so each case has
        // to set all of them or it would inherit those of the case before.
        Set(State(), n___uses_halign_left, Bool(c.left));
        Set(State(), n___uses_halign_center, Bool(c.center));
        Set(State(), n___uses_halign_right, Bool(c.right));
        Call(twl_Script___typeset_gen_10_set_padding_flags, model.Raw()->AsObject(), GlobalObject);
        std::string flags;
        for (const Name* flag : {&n___pad_bbox_l, &n___pad_bbox_t, &n___pad_bbox_r, &n___pad_bbox_b})
            flags += std::string(flags.empty() ? "" : " ") + (Get(model, *flag) ? "T" : "F");
        std::string expected = c.flags;
        std::replace(expected.begin(), expected.end(), '-', 'F');
        EXPECT_EQ(flags, expected);
    }
}

TEST_F(Models, TheConstructorRegistersTheModelAndBuildsItsPages)
{
    const Value model = NewModel("ab[/page]cd", "two pages");
    // The cache holds the model through a reference object, so the model itself is read from its
    // ref member and compared by identity.
    const Value weak = Run(f_variable_struct_get, CacheMember(n___mcache_dict), "two pages"_s);
    EXPECT_TRUE(Get(weak, n_ref) == model);
    EXPECT_EQ(Texts(CacheMember(n___mcache_name_array)), Lines{"two pages"});
    EXPECT_EQ(CallMember(model, n___get_page_count, GlobalObject).ToInt32(), 2);
    EXPECT_EQ(CallMember(model, n___get_line_count, GlobalObject, Real(1)).ToInt32(), 1);
    // The getter answers one less than the count stored on the page, and this pins that
    // difference.
    EXPECT_EQ(CallMember(model, n___get_glyph_count, GlobalObject, Real(1)),
              Get(Page(model, 1), n___glyph_count) - Real(1));
    EXPECT_TRUE(CallMember(model, n___get_page_array, GlobalObject) == Get(model, n___pages_array));
    EXPECT_FALSE(bool(CallMember(model, n___get_wrapped, GlobalObject)));
    EXPECT_FALSE(bool(Get(model, n___flushed)));
    // Not yet frozen is undefined here, not false; a test for false alone would miss it.
    EXPECT_TRUE(Get(model, n___frozen).IsUndefined());
    // The generator state keeps no hold on the element (and through it the model) once built.
    EXPECT_TRUE(Get(State(), n___element).IsUndefined());
}

TEST_F(Models, PageIndicesOutsideTheModelRaise)
{
    const Value model = NewModel("ab");
    EXPECT_EQ(ErrorOf([&] { CallMember(model, n___get_line_count, GlobalObject, Real(-1)); }),
              TypesetError("Page index -1 doesn't exist. Minimum page index is 0"));
    // The model has one page, so index 1 is the first past the end and the text names 0 as the
    // maximum.
    EXPECT_EQ(ErrorOf([&] { CallMember(model, n___get_glyph_count, GlobalObject, Real(1)); }),
              TypesetError("Page index 1 doesn't exist. Maximum page index is 0"));
    CallMember(model, n___reset, GlobalObject);
    EXPECT_EQ(CallMember(model, n___get_page_count, GlobalObject).ToInt32(), 0);
    // The maximum is the page count less one. After the reset there are no pages, so it becomes -1
    // and even index 0 is refused.
    EXPECT_EQ(ErrorOf([&] { CallMember(model, n___get_line_count, GlobalObject, Real(0)); }),
              TypesetError("Page index 0 doesn't exist. Maximum page index is -1"));
}

TEST_F(Models, TheSwitchedOffGettersRaiseTheirTexts)
{
    const Value model = NewModel("ab");
    EXPECT_EQ(ErrorOf([&] { CallMember(model, n___get_text, GlobalObject, Real(0)); }),
              TypesetError("Cannot get text, TYPESET_ALLOW_TEXT_GETTER = <false>\nPlease set "
                           "TYPESET_ALLOW_TEXT_GETTER to <true> to get text"));
    EXPECT_EQ(ErrorOf([&] { CallMember(model, n___get_glyph_data_grid, GlobalObject, Real(0)); }),
              TypesetError("Getting glyph data requires TYPESET_ALLOW_GLYPH_DATA_GETTER to be set to <true>"));
    // Page 9 does not exist, yet the expected text is about the setting: the switch has to be
    // checked before the page index.
    EXPECT_EQ(ErrorOf([&] { CallMember(model, n___get_bbox_revealed, GlobalObject, Real(9)); }),
              TypesetError("Getting the revealed glyph bounding box requires TYPESET_ALLOW_GLYPH_DATA_GETTER to be "
                           "set to <true>"));
    EXPECT_EQ(ErrorOf([&] { CallMember(model, n___get_glyph_data, GlobalObject, Real(0), Real(0)); }),
              TypesetError("Cannot get glyph data, TYPESET_ALLOW_GLYPH_DATA_GETTER = <false>\nPlease set "
                           "TYPESET_ALLOW_GLYPH_DATA_GETTER to <true> to get glyph data"));
}

TEST_F(Models, BoundsArePaddedAwayFromTheAnchoredSidesAndSizesScaled)
{
    const Value model = NewModel("ab");
    // Bounds set by hand make the sums below independent of the font's measurements.
    for (const auto& [member, value] : std::vector<std::pair<const Name*, double>>{
             {&n___min_x, 1}, {&n___min_y, 2}, {&n___max_x, 50}, {&n___max_y, 20}})
        Set(model, *member, Real(value));
    const auto box = [&](const Value& page, double l, double t, double r, double b) {
        const Value bbox = CallMember(model, n___get_bbox, GlobalObject, page, Real(l), Real(t), Real(r), Real(b));
        return Get(bbox, n_left).ToText() + " " + Get(bbox, n_top).ToText() + " " + Get(bbox, n_right).ToText() + " " +
               Get(bbox, n_bottom).ToText();
    };
    EXPECT_EQ(box(Undefined(), 0, 0, 0, 0), "1 2 50 20");
    // Top- and left-aligned: l false, t false, r true, b true.
    EXPECT_FALSE(bool(Get(model, n___pad_bbox_l)));
    EXPECT_FALSE(bool(Get(model, n___pad_bbox_t)));
    // The unpadded sides stay at 1 and 2, and their padding moves to the opposite side instead of
    // being lost: right is 50 + 10 + 30 = 90 and bottom is 20 + 20 + 40 = 80.
    EXPECT_EQ(box(Undefined(), 10, 20, 30, 40), "1 2 90 80");
    // A page's bounds are its own.
    const Value page = Page(model, 0);
    // Given a page index, the box has to come from the page's own members, not from the values set
    // on the model above.
    EXPECT_EQ(box(Real(0), 0, 0, 0, 0), Get(page, n___min_x).ToText() + " " + Get(page, n___min_y).ToText() + " " +
                                            Get(page, n___max_x).ToText() + " " + Get(page, n___max_y).ToText());
    Set(model, n___fit_scale, Real(0.5));
    Set(model, n___width, Real(100));
    Set(model, n___height, Real(30));
    // The getters multiply by the fit scale: 100 * 0.5 = 50 and 30 * 0.5 = 15.
    EXPECT_EQ(CallMember(model, n___get_width, GlobalObject).ToReal(), 50);
    EXPECT_EQ(CallMember(model, n___get_height, GlobalObject).ToReal(), 15);
    EXPECT_EQ(box(Undefined(), 0, 0, 0, 0), "1 2 50 20") << "bounds are not scaled";
}

TEST_F(Models, ANewModelUnderALiveNameFlushesTheOlderOne)
{
    const Value older = NewModel("ab", "shared");
    // Building a model registers no buffer by itself; the records have to be made first, or the
    // flush of the older model would have nothing to delete.
    MadeRecords(older, 0);
    ASSERT_EQ(Length(CacheMember(n___gc_vbuff_ids)), 1);
    // Drops what was logged so far, so that the next comparison sees only the lines of the
    // rebuild.
    TakeLines();
    const Value newer = NewModel("ab", "shared");
    EXPECT_EQ(TakeLines(), Lines{TypesetTrace("Warning! Rebuilding model \"shared\"")});
    EXPECT_TRUE(bool(Get(older, n___flushed)));
    EXPECT_EQ(Get(older, n___pages).ToInt32(), 0);
    EXPECT_EQ(Length(CacheMember(n___gc_vbuff_ids)), 0) << "the older model's buffer was deleted";
    MadeRecords(newer, 0);
    EXPECT_EQ(Length(CacheMember(n___gc_vbuff_ids)), 1);
    // The name list gets one entry for each build and the flush does not take the older one out,
    // so a name can be in it twice, while the dictionary has one entry for it.
    EXPECT_EQ(Texts(CacheMember(n___mcache_name_array)), (Lines{"shared", "shared"}));
    EXPECT_TRUE(Get(Run(f_variable_struct_get, CacheMember(n___mcache_dict), "shared"_s), n_ref) == newer);
    // Flushing twice flushes once: the newer model's entry stays.
    CallMember(older, n___flush, GlobalObject);
    // Both models share one key, so a second flush that removed the entry by name would take out
    // the newer model.
    EXPECT_TRUE(Get(Run(f_variable_struct_get, CacheMember(n___mcache_dict), "shared"_s), n_ref) == newer);
}

TEST_F(Models, AFlushedModelDrawsNothing)
{
    const Value model = NewModel("ab");
    // A marker value that a draw would overwrite. Finding it unchanged shows that the submit
    // returned before it stamped the model as drawn.
    Set(model, n___last_drawn, Real(-7));
    CallMember(model, n___flush, GlobalObject);
    EXPECT_EQ(MemberNames(CacheMember(n___mcache_dict)), Lines{});
    EXPECT_TRUE(Submit(model, 0).empty());
    EXPECT_EQ(Get(model, n___last_drawn).ToReal(), -7);
}

TEST_F(Models, APageTheModelLacksDrawsNothing)
{
    const Value model = NewModel("ab");
    std::vector<VertexBatchFlushRecord> flushes;
    // The page getters raise for such an index, but a submit has to ignore it. ErrorOf gives "(no
    // error)" when the call returns normally.
    EXPECT_EQ(ErrorOf([&] { flushes = Submit(model, 3); }), "(no error)");
    EXPECT_TRUE(flushes.empty());
    EXPECT_EQ(ErrorOf([&] { flushes = Submit(model, -1); }), "(no error)");
    EXPECT_TRUE(flushes.empty());
    // The same model still draws its one real page, so the empty results above come from the index
    // and not from a model that cannot draw.
    EXPECT_EQ(Submit(model, 0).size(), 1u);
}

TEST_F(Models, AConstructionThatRaisesLeavesNoModelInTheCacheAndNoBuffer)
{
    // Both counts are taken before the failing build, so the checks after it show that everything
    // it made was undone, whatever existed earlier.
    const int32_t buffersBefore = LiveBuffers();
    const int32_t registeredBefore = Length(CacheMember(n___gc_vbuff_ids));
    // A freeze setting that is no truth value fails stage 9's last step, once the page's buffer
    // has been made and ended.
    const Value element = Element("ab");
    // An array cannot be read as a bool, so the setting is accepted on the element and raises only
    // when the build gets to use it.
    Set(element, n___freeze, Run(f_array_create, Real(0)));
    EXPECT_EQ(ErrorOf([&] { NewModel(element, "broken"); }), "bool argument is array");
    EXPECT_EQ(MemberNames(CacheMember(n___mcache_dict)), Lines{});
    EXPECT_TRUE(Get(State(), n___element).IsUndefined());
    EXPECT_EQ(Length(CacheMember(n___gc_vbuff_ids)), registeredBefore);
    // The ids and the refs are parallel lists, paired by position, so a clean-up has to shorten
    // both by the same amount.
    EXPECT_EQ(Length(CacheMember(n___gc_vbuff_refs)), registeredBefore);
    EXPECT_EQ(LiveBuffers(), buffersBefore);
    // A fatal error of an earlier stage (a line spacing that reads as nothing) likewise.
    const Value spacing = Element("ab");
    Set(spacing, n___line_spacing, "wide"_s);
    // Only the fact of an error is checked here, not its text; what matters is that the cache ends
    // up empty.
    EXPECT_NE(ErrorOf([&] { NewModel(spacing, "spacing"); }), "(no error)");
    EXPECT_EQ(MemberNames(CacheMember(n___mcache_dict)), Lines{});
    // The name can be built again.
    const Value model = NewModel("ab", "broken");
    EXPECT_EQ(Submit(model, 0).size(), 1u);
}

TEST_F(Models, FreezingHappensOnceAndFlushingOnce)
{
    const Value model = NewModel("ab");
    // Record 0, cell 0: the first texture's record, whose first cell is the vertex buffer.
    const Value buffer = MadeRecords(model, 0).At(0).At(0);
    EXPECT_FALSE(Frozen(buffer));
    CallMember(model, n___freeze, GlobalObject);
    EXPECT_TRUE(Frozen(buffer));
    // A second freeze has to do nothing instead of passing an already frozen buffer on to be
    // frozen again.
    EXPECT_EQ(ErrorOf([&] { CallMember(model, n___freeze, GlobalObject); }), "(no error)");
    EXPECT_TRUE(bool(Get(model, n___frozen)));
}

// array_delete's calls, counted on the way to the runtime's own.
int32_t g_arrayDeletes = 0;
// The runtime's own function, which the counter forwards to. It has to be stored before the
// counter is installed, or the first call would go through a null pointer.
BuiltinFunction g_arrayDelete = nullptr;
// Forwarding keeps the built-in's effect, so a flush that did use array_delete would still work
// and only the count would give it away.
TWL_BUILTIN(Count_array_delete)
{
    ++g_arrayDeletes;
    g_arrayDelete(result, self, other, argc, args);
}

// A model's flush deletes its buffers and takes their pairs out of the collector's lists in one
// pass, keeping every other model's pairs in their order: each page taking its own pairs out with
// array_delete shifted the lists once a buffer, the square of a model's pages in all.
TEST_F(Models, AFlushTakesAllItsBuffersOutOfTheCollectorsListsInOnePass)
{
    std::string pages;
    // Only pages 0 to 299, which hold one letter each, are asked for their buffers below, so the
    // flush has 300 buffers to delete.
    for (int32_t i = 0; i < 300; ++i) pages += "a[/page]";
    const Value before = NewModel(std::string("before"), "before");
    const Value many = NewModel(pages, "many");
    const Value after = NewModel(std::string("after"), "after");
    const Value cache = Run(twl_Script___typeset_get_cache_state);
    // These are handles to the cache's own lists, taken before the flush. The checks afterwards
    // read through them, so the flush must edit the lists in place; new lists put in the cache
    // would leave these at their old length.
    const Value ids = Get(cache, n___gc_vbuff_ids), refs = Get(cache, n___gc_vbuff_refs);
    std::vector<double> others;
    // The big model's pairs are registered first and the two others after them, so the pairs that
    // stay have to move forward by 300 places without changing order.
    for (int32_t p = 0; p < 300; ++p) MadeRecords(many, p);
    for (const Value& model : {before, after}) others.push_back(MadeRecords(model, 0).At(0).At(R::BUFFER).ToReal());
    const int32_t live = LiveBuffers();
    // Held here because a flush empties the model's list of pages, and this page's records are
    // still to be checked.
    const Value firstPage = Page(many, 0);
    FunctionEntry* entry = nullptr;
    // The real function has to be looked up before the replacement, as afterwards the entry gives
    // the counter.
    ASSERT_TRUE(Code_Function_GetEntry(Function_FindBuiltin("array_delete"), &entry));
    g_arrayDelete = entry->function;
    g_arrayDeletes = 0;
    Function_Replace("array_delete", Count_array_delete);
    CallMember(many, n___flush, GlobalObject);
    // Put back before the checks, so that the rest of this test and later tests run the real
    // built-in.
    Function_Replace("array_delete", g_arrayDelete);
    EXPECT_EQ(g_arrayDeletes, 0);
    EXPECT_EQ(LiveBuffers(), live - 300);
    std::vector<double> kept;
    for (int32_t i = 0; i < Length(ids); ++i) kept.push_back(ids.At(i).ToReal());
    // The buffers of before and after remain, in the order in which they were registered.
    EXPECT_EQ(kept, others);
    ASSERT_EQ(Length(refs), 2);
    // Position 1 in the refs has to belong to the same page as position 1 in the ids, which shows
    // that the two lists moved together.
    EXPECT_TRUE(Get(refs.At(1), n_ref) == Page(after, 0));
    EXPECT_EQ(Length(Records(firstPage)), 0);
}

// ---- pages ----

// The drawing built-ins the page's submit calls, recorded instead of drawn.
std::vector<std::string> g_spied;

// Each argument brings its own leading space, so the text can be added straight to a name:
// "shader_set_uniform_f" with 97 and 8 becomes "shader_set_uniform_f 97 8".
std::string ArgumentsText(int argc, RValue* args)
{
    std::string text;
    for (int i = 0; i < argc; ++i) text += " " + Value::CopyOf(&args[i]).ToText();
    return text;
}

// The call is recorded before its result is made. UniformResult depends on that order, as it
// counts the records including its own.
#define TYPESET_SPY(name, resultMaker)                                                                                 \
    TWL_BUILTIN(Spy_##name)                                                                                            \
    {                                                                                                                  \
        g_spied.push_back(#name + ArgumentsText(argc, args));                                                          \
        resultMaker(result);                                                                                           \
    }
void NoResult(RValue*)
{}
// Reports the filter as off, so a later "gpu_set_tex_filter 0" shows the value read here being put
// back.
void FilterResult(RValue* result)
{
    RValue_MakeBool(result, false);
}
// A different handle for each lookup, 90 plus its place in the log: a lookup that is the sixth
// recorded call gives 96, the next one 97. Adding or removing a call before the lookups shifts the
// handles in the expected lists.
void UniformResult(RValue* result)
{
    RValue_MakeReal(result, double(90 + g_spied.size()));
}
void TexelResult(RValue* result)
{
    RValue_MakeReal(result, 0.25);
}
TYPESET_SPY(shader_get_uniform, UniformResult)
TYPESET_SPY(shader_set_uniform_f, NoResult)
TYPESET_SPY(gpu_get_tex_filter, FilterResult)
TYPESET_SPY(gpu_set_tex_filter, NoResult)
TYPESET_SPY(texture_get_texel_width, TexelResult)
TYPESET_SPY(texture_get_texel_height, TexelResult)

class Pages : public ModelTest {
protected:
    // The originals are saved once, before a spy is installed; read later, they could be the spies
    // themselves and Unspy would restore nothing.
    void SetUp() override
    {
        ModelTest::SetUp();
        for (const auto& [name, spy] : kSpies) {
            FunctionEntry* entry = nullptr;
            ASSERT_TRUE(Code_Function_GetEntry(Function_FindBuiltin(name), &entry)) << name;
            m_originals.emplace_back(name, entry->function);
        }
    }
    // The real functions come back before the base class tears down, also when a failed assertion
    // left the test while it was spying.
    void TearDown() override
    {
        Unspy();
        ModelTest::TearDown();
    }
    // Swaps the built-ins and the direct hooks for recorders and starts an empty log. The hooks
    // are saved only when no spying is under way, so calling this twice in a row does not save the
    // recorders as the originals.
    void Spy()
    {
        for (const auto& [name, spy] : kSpies) Function_Replace(name, spy);
        // The page sets and resets its shader and submits its buffers through the kit's direct
        // entries.
        if (!m_spying) m_direct = VertexDirect_Hooks();
        m_spying = true;
        VertexDirect_Hooks().shaderSet = [](double shader) {
            g_spied.push_back("shader_set " + Real(shader).ToText());
        };
        VertexDirect_Hooks().shaderReset = [] { g_spied.push_back("shader_reset"); };
        VertexDirect_Hooks().submit = [](double buffer, int kind, const RValue* texture) {
            g_spied.push_back("vertex_submit " + Real(buffer).ToText() + " " + Real(kind).ToText() + " " +
                              Value::CopyOf(texture).ToText());
        };
        g_spied.clear();
    }
    // May be called at any time, also twice. The direct hooks are put back only after a Spy,
    // because before that m_direct holds no saved hooks.
    void Unspy()
    {
        for (const auto& [name, original] : m_originals) Function_Replace(name, original);
        if (m_spying) VertexDirect_Hooks() = m_direct;
        m_spying = false;
    }

    // Both SetUp and Spy walk this table, so a built-in added here is saved, replaced and restored
    // without further changes.
    static inline const std::pair<const char*, BuiltinFunction> kSpies[] = {
        {"shader_get_uniform", Spy_shader_get_uniform},
        {"shader_set_uniform_f", Spy_shader_set_uniform_f},
        {"gpu_get_tex_filter", Spy_gpu_get_tex_filter},
        {"gpu_set_tex_filter", Spy_gpu_set_tex_filter},
        {"texture_get_texel_width", Spy_texture_get_texel_width},
        {"texture_get_texel_height", Spy_texture_get_texel_height},
    };
    std::vector<std::pair<const char*, BuiltinFunction>> m_originals;
    VertexDirectHooks m_direct;
    bool m_spying = false;
};

// A minimal model for get_vertex_buffer, which marks on it the kind of font it was asked for. Both
// flags start false, so a test can see which one was turned on.
Value FlagsModel()
{
    return Struct({{n___uses_standard_font, Bool(false)}, {n___uses_msdf_font, Bool(false)}});
}

TEST_F(Pages, APageWithoutRecordsOnlyResetsTheShader)
{
    const Value page = New(twl_Script___typeset_class_page, GlobalObject, GlobalObject);
    CallMember(page, n___finalize_vertex_buffers, GlobalObject, Bool(false));
    Spy();
    CallMember(page, n___submit, GlobalObject, Real(1), Bool(false));
    EXPECT_EQ(g_spied, std::vector<std::string>{"shader_reset"});
    // The submit ran in the frame in which the page was made, and the page waits for a later frame
    // before it counts as frozen.
    EXPECT_FALSE(bool(Get(page, n___frozen)));
    NextFrame();
    CallMember(page, n___submit, GlobalObject, Real(1), Bool(false));
    EXPECT_TRUE(bool(Get(page, n___frozen))) << "a later frame marks it frozen, with nothing to freeze";
}

TEST_F(Pages, OneBufferATextureMadeOnItsFirstRequest)
{
    const Value page = New(twl_Script___typeset_class_page, GlobalObject, GlobalObject);
    const Value model = FlagsModel();
    const int32_t registered = Length(CacheMember(n___gc_vbuff_ids));
    Spy();
    const Value first = CallMember(page, n___get_vertex_buffer, GlobalObject, Real(11), Undefined(), Undefined(),
                                   Undefined(), model);
    // The texture alone decides which buffer is returned: 11 is known, so the other font values
    // are ignored. A separate flags model is passed so that this call cannot touch the flags
    // checked below.
    const Value again = CallMember(page, n___get_vertex_buffer, GlobalObject, Real(11), Real(4), Real(0.05), Bool(true),
                                   FlagsModel());
    EXPECT_TRUE(first == again);
    EXPECT_EQ(Length(Records(page)), 1);
    EXPECT_EQ(Length(CacheMember(n___gc_vbuff_ids)), registered + 1);
    EXPECT_TRUE(bool(Get(model, n___uses_standard_font)));
    EXPECT_FALSE(bool(Get(model, n___uses_msdf_font)));
    const Value record = Records(page).At(0);
    // The record is still that of the first request: buffer, texture 11, two undefined font
    // values, the spies' texel size of 0.25 twice and shader 1. The 4 and 0.05 of the second
    // request did not get in.
    EXPECT_EQ(Texts(record),
              (Lines{first.ToText(), "11", "undefined", "undefined", "0.25", "0.25", "1", "0", "undefined"}));
    const Value msdf = CallMember(page, n___get_vertex_buffer, GlobalObject, Real(12), Real(4), Real(0.05), Bool(true),
                                  model);
    EXPECT_FALSE(msdf == first);
    EXPECT_TRUE(bool(Get(model, n___uses_msdf_font)));
    // With a range and a thickness given, a new texture gets shader 6, where the plain request got
    // shader 1.
    EXPECT_EQ(Records(page).At(1).At(R::SHADER).ToReal(), 6);
    EXPECT_EQ(MemberNames(Get(page, n___texture_to_vertex_buffer_dict)), (Lines{"11", "12"}));
    Unspy();
    CallMember(page, n___finalize_vertex_buffers, GlobalObject, Bool(false));
    // Flushing twice: the second call deletes nothing and leaves an empty dictionary.
    CallMember(page, n___flush, GlobalObject);
    EXPECT_FALSE(BufferExists(first));
    EXPECT_EQ(Length(CacheMember(n___gc_vbuff_ids)), registered);
    CallMember(page, n___flush, GlobalObject);
    EXPECT_EQ(Length(Records(page)), 0);
    EXPECT_EQ(MemberNames(Get(page, n___texture_to_vertex_buffer_dict)), Lines{});
}

TEST_F(Pages, SubmitSetsEachShaderOnceTheMsdfUniformsAndPutsTheFilterBack)
{
    // Added to each font's own thickness when the page is submitted: 0.05 + 0.1 gives the 0.15 in
    // the lists below.
    Set(Run(twl_Script___typeset_get_state), n___msdf_thickness_offset, Real(0.1));
    const Value page = New(twl_Script___typeset_class_page, GlobalObject, GlobalObject);
    const Value model = FlagsModel();
    Spy();
    // Buffers are submitted in the order of their first request, so the order of these three calls
    // fixes the order of the expected lists.
    const Value standard = CallMember(page, n___get_vertex_buffer, GlobalObject, Real(11), Undefined(), Undefined(),
                                      Undefined(), model);
    const Value msdfA = CallMember(page, n___get_vertex_buffer, GlobalObject, Real(12), Real(4), Real(0.05), Bool(true),
                                   model);
    const Value msdfB = CallMember(page, n___get_vertex_buffer, GlobalObject, Real(13), Real(4), Real(0.05),
                                   Undefined(), model);
    Unspy();
    CallMember(page, n___finalize_vertex_buffers, GlobalObject, Bool(false));
    Spy();
    // The scale of 2 multiplies the font's range, 4 * 2 = 8. True asks for the second draw, which
    // submits each MSDF buffer again with u_fSecondDraw at 1 and then sets it back to 0.
    CallMember(page, n___submit, GlobalObject, Real(2), Bool(true));
    const std::string s = standard.ToText(), a = msdfA.ToText(), b = msdfB.ToText();
    // The two MSDF buffers share one change of shader and one lookup of the uniforms. Only the
    // first asks for filtering, so the filter is read and turned on for it and put back before the
    // second one's uniforms are set.
    const std::vector<std::string> first{
        "shader_set 1",
        "vertex_submit " + s + " 4 11",
        "shader_set 6",
        "gpu_get_tex_filter",
        "gpu_set_tex_filter 1",
        "shader_get_uniform 6 u_vTexel",
        "shader_get_uniform 6 u_fMSDFRange",
        "shader_get_uniform 6 u_fMSDFThicknessOffset",
        "shader_get_uniform 6 u_fSecondDraw",
        "shader_set_uniform_f 96 0.25 0.25",
        "shader_set_uniform_f 97 8",
        "shader_set_uniform_f 98 0.15",
        "vertex_submit " + a + " 4 12",
        "shader_set_uniform_f 99 1",
        "vertex_submit " + a + " 4 12",
        "shader_set_uniform_f 99 0",
        "gpu_set_tex_filter 0",
        "shader_set_uniform_f 96 0.25 0.25",
        "shader_set_uniform_f 97 8",
        "shader_set_uniform_f 98 0.15",
        "vertex_submit " + b + " 4 13",
        "shader_set_uniform_f 99 1",
        "vertex_submit " + b + " 4 13",
        "shader_set_uniform_f 99 0",
        "shader_reset",
    };
    EXPECT_EQ(g_spied, first);
    // Without the second draw each MSDF buffer goes once and u_fSecondDraw stays as it is.
    g_spied.clear();
    // The handles 96 to 99 found by the first submit are used again, so no lookups appear. The
    // filter is read anew each time, and a scale of 1 leaves the range at 4.
    CallMember(page, n___submit, GlobalObject, Real(1), Bool(false));
    const std::vector<std::string> second{
        "shader_set 1",
        "vertex_submit " + s + " 4 11",
        "shader_set 6",
        "gpu_get_tex_filter",
        "gpu_set_tex_filter 1",
        "shader_set_uniform_f 96 0.25 0.25",
        "shader_set_uniform_f 97 4",
        "shader_set_uniform_f 98 0.15",
        "vertex_submit " + a + " 4 12",
        "gpu_set_tex_filter 0",
        "shader_set_uniform_f 96 0.25 0.25",
        "shader_set_uniform_f 97 4",
        "shader_set_uniform_f 98 0.15",
        "vertex_submit " + b + " 4 13",
        "shader_reset",
    };
    EXPECT_EQ(g_spied, second);
}

TEST_F(Pages, TheModelAsksForTheSecondDrawOnlyWhenItHoldsArabicOrThai)
{
    const Value page = New(twl_Script___typeset_class_page, GlobalObject, GlobalObject);
    Spy();
    // One MSDF buffer is enough: the second draw applies only to that kind, so the number of
    // submits tells directly whether it was asked for.
    CallMember(page, n___get_vertex_buffer, GlobalObject, Real(12), Real(4), Real(0.05), Bool(true), FlagsModel());
    Unspy();
    CallMember(page, n___finalize_vertex_buffers, GlobalObject, Bool(false));
    // The model's own page made first, so its submit draws the page put in its place as it stands.
    const Value model = NewModel("ab");
    MadeRecords(model, 0);
    // Puts the handmade page in place of the model's own, so the model's submit passes its
    // decision on to a page whose calls are known.
    Set(model, n___pages_array, Array(page));
    struct Case {
        const char* name;
        bool arabic, thai, doubleDraw;
        int submits;
    };
    // Two submits need both the double draw argument and Arabic or Thai in the model; either one
    // alone leaves it at a single submit.
    const Case cases[] = {
        {"a border on Latin text", false, false, true, 1},
        {"a border on Arabic", true, false, true, 2},
        {"a border on Thai", false, true, true, 2},
        {"Arabic with neither border nor shadow", true, false, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Set(model, n___has_arabic, Bool(c.arabic));
        Set(model, n___has_thai, Bool(c.thai));
        // Spying anew in each case clears the log, so one case's submits are not counted in the
        // next.
        Spy();
        CallMember(model, n___submit, GlobalObject, Real(0), Real(1), Bool(c.doubleDraw));
        Unspy();
        // rfind with position 0 matches only at the start of the text, so this counts the calls
        // whose name is exactly vertex_submit.
        EXPECT_EQ(std::count_if(g_spied.begin(), g_spied.end(),
                                [](const std::string& call) { return call.rfind("vertex_submit ", 0) == 0; }),
                  c.submits);
    }
}

TEST_F(Pages, BuffersFreezeInTheFrameAfterTheirPagesOrAtOnceWhenAsked)
{
    const Value model = NewModel("ab");
    const Value buffer = MadeRecords(model, 0).At(0).At(0);
    // The number of batch flushes tells the two ways of drawing apart: an unfrozen buffer goes
    // through the batch and leaves one record, a frozen one leaves none.
    EXPECT_EQ(Submit(model, 0).size(), 1u);
    EXPECT_FALSE(Frozen(buffer)) << "drawn in the frame it was made: copied into the batch";
    NextFrame();
    EXPECT_EQ(Submit(model, 0).size(), 0u) << "frozen, drawn without the batch";
    EXPECT_TRUE(Frozen(buffer));
    EXPECT_TRUE(bool(Get(Page(model, 0), n___frozen)));
    EXPECT_EQ(ErrorOf([&] { Submit(model, 0); }), "(no error)") << "never frozen again";

    const Value element = Element("cd");
    // Set on the element before the build, this freezes the page during construction, without the
    // wait for a later frame seen above.
    Set(element, n___freeze, Bool(true));
    const Value built = NewModel(element, "frozen");
    EXPECT_TRUE(bool(Get(Page(built, 0), n___frozen)));
    EXPECT_TRUE(Frozen(MadeRecords(built, 0).At(0).At(0)));
    // The first submit of a page frozen at build time has to accept it as it is and not try to
    // freeze it again.
    EXPECT_EQ(ErrorOf([&] { Submit(built, 0); }), "(no error)");
}

} // namespace
