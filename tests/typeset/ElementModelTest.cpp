// The text element's model lookup and rebuilding: the model cache name (the mended one from
// escaped parts and shortest numbers among them), shared models, missing, dead and flushed
// entries, build frozen, flush, overwrite, template, ignore_command_tags and z.

#include "ElementTestSupport.h"

using namespace twl;
using namespace typeset;
using namespace typeset_tests;

namespace {

using ElementModels = ElementTest;

// With create false this is a pure lookup: it gives undefined when the cache has no model for the
// element, but it still composes the element's cache name. Tests that read the name therefore call
// it first.
Value ModelOf(const Value& element, bool create = true)
{
    return ElementTest::Method(element, n___get_model, Bool(create));
}

// The whole name is checked once for an element with nothing set but its starting format. The
// table then changes one setting at a time and looks for the fragment that setting must leave in
// the name.
TEST_F(ElementModels, TheModelCacheNameHoldsTheTextAndEveryLayoutSetting)
{
    const Value gold = Typeset("Gold");
    Method(gold, n_starting_format, "fnt_regular"_s, Undefined());
    // This has to come before the name is read, because the lookup is what composes it. The
    // undefined result also shows that composing a name builds no model.
    EXPECT_TRUE(ModelOf(gold, false).IsUndefined());
    // The parts stand in a fixed order, each closed by a colon, the last one too. The text comes
    // first and the starting font second; the bidi hint is the part before the last, and the last
    // is the ignore_command_tags flag.
    EXPECT_EQ(Get(gold, n___model_cache_name).ToText(),
              "Gold:fnt_regular:16777215:0:0:-1:-1:100%:-1:-1:0:0:1:0,0,0,0,0,0:undefined:0:");
    struct Case {
        const char* what;
        const Name& member;
        Value value;
        const char* name;
    };
    // The fragments carry their neighbouring colons or parts, so a value cannot match inside a
    // longer one. Widths of 100.001 and 100.004 would be equal at two decimals, and one text would
    // then be served the other's layout. The separators within a text are escaped, so a:b,c cannot
    // be read as several parts; the unescaped colon at the end of that fragment is the real
    // separator.
    const Case cases[] = {
        {"a wrap width less the padding", n___wrap_max_width, Real(100.001), "100.001:-1:0:0:1:"},
        {"another wrap width", n___wrap_max_width, Real(100.004), "100.004:-1:0:0:1:"},
        {"a line spacing of 1.5", n___line_spacing, Real(1.5), ":1.5:"},
        {"a text with the separators", n___text, "a:b,c\\"_s, "a\\:b\\,c\\\\:"},
        {"a hint", n___bidi_hint, Real(6), ":6:0:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Value element = Typeset(c.what);
        Method(element, n_starting_format, "fnt_regular"_s, Undefined());
        // The member is written straight into the element, with no lookup of this element before
        // it, so the composing inside ModelOf is the first to read the value.
        Set(element, c.member, c.value);
        ModelOf(element, false);
        EXPECT_NE(Get(element, n___model_cache_name).ToText().find(c.name), std::string::npos)
            << Get(element, n___model_cache_name).ToText();
    }
}

// A number's part is the fewest significant digits that read back as it, as %g writes them; whole
// numbers below 2^53 are written without the C library's search, to the same text.
TEST_F(ElementModels, ANumberIsNamedInTheFewestDigitsThatReadBack)
{
    // One digit is enough for 300, and %g turns to an exponent when the number has more whole
    // digits than were asked for, hence 3e+02; 16777215 needs all eight digits and so stays plain.
    // Minus zero shares the name of zero, as the two compare equal. 9007199254740991 is 2^53 - 1,
    // the last whole number on the short path, while 123456789012345678 lies beyond it and takes
    // the search up to 17 digits.
    const struct {
        double number;
        const char* name;
    } cases[] = {
        {300, "3e+02"},
        {1200, "1.2e+03"},
        {-2500, "-2.5e+03"},
        {10, "1e+01"},
        {1e15, "1e+15"},
        {16777215, "16777215"},
        {-1, "-1"},
        {-0.0, "0"},
        {7, "7"},
        {9007199254740991, "9007199254740991"},
        {123456789012345678.0, "1.2345678901234568e+17"},
        {100.001, "100.001"},
        {-0.5, "-0.5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The function appends to what the string already holds and adds no separator of its own,
        // so each case starts from an empty string.
        std::string name;
        AppendCacheNamePart(name, Real(c.number));
        EXPECT_EQ(name, c.name);
    }
}

TEST_F(ElementModels, ElementsOfOneLayoutShareAModelAndAMissingOneIsBuiltOnlyWhenAllowed)
{
    // The second argument is the unique ID: it makes three separate elements of one text. The ID
    // is no part of the model's name, so they can still share a model.
    const Value a = Typeset("ab"_s, Real(1)), b = Typeset("ab"_s, Real(2)), c = Typeset("ab"_s, Real(3));
    // The blend is not a layout setting. If it entered the model's name, c would get a model of
    // its own below and the count of names would be 2.
    Method(c, n_blend, Real(255), Real(1));
    EXPECT_TRUE(ModelOf(a, false).IsUndefined());
    // A failed lookup must leave no entry behind, or the array of names would grow with each
    // query.
    EXPECT_EQ(Length(CacheMember(n___mcache_name_array)), 0);
    const Value model = ModelOf(a);
    EXPECT_TRUE(Run(f_is_struct, model));
    // b has not asked for a model before and may not build one here, so it can only have found the
    // one a built.
    EXPECT_TRUE(ModelOf(b, false) == model);
    EXPECT_TRUE(ModelOf(c) == model);
    EXPECT_EQ(Length(CacheMember(n___mcache_name_array)), 1);
    // A layout setting changed: a new name, the box caches dirty; the same value again composes nothing.
    Set(a, n___bbox_dirty, Bool(false));
    Method(a, n_align, Real(1), Real(0));
    // The flag was cleared by hand just before, so finding it raised below shows that the changed
    // name did it. A box measured on the old model would not fit the new one.
    EXPECT_FALSE(ModelOf(a) == model);
    EXPECT_TRUE(bool(Get(a, n___bbox_dirty)));
    Set(a, n___bbox_dirty, Bool(false));
    Method(a, n_align, Real(1), Real(0));
    EXPECT_FALSE(bool(Get(a, n___model_cache_name_dirty)));
    // Empty text and flushed elements have none.
    EXPECT_TRUE(ModelOf(Typeset("")).IsUndefined());
    // A flushed element gives up its own reference as well, and create being true does not bring a
    // model back.
    Method(b, n_flush);
    EXPECT_TRUE(ModelOf(b).IsUndefined());
    EXPECT_TRUE(Get(b, n___model).IsUndefined());
}

TEST_F(ElementModels, AFlushedDeadOrEmptiedEntryIsBuiltAgain)
{
    const Value element = Typeset("ab");
    const Value first = ModelOf(element);
    // The model is flushed directly, without telling the element, which still holds it. The lookup
    // has to notice the flushed state instead of handing the held model out.
    CallMember(first, n___flush, GlobalObject);
    EXPECT_TRUE(ModelOf(element, false).IsUndefined());
    const Value second = ModelOf(element);
    EXPECT_FALSE(second == first);
    // This flushes the cached elements along with the models. The text is therefore asked for
    // again below, which makes a new element: a flushed one would get no model at all.
    Run(twl_Script_typeset_flush_everything);
    EXPECT_TRUE(ModelOf(Typeset("ab"), false).IsUndefined());
    EXPECT_TRUE(Run(f_is_struct, ModelOf(Typeset("ab"))));
}

// An element keeps the model it holds without a lookup only while that lookup would find it: a
// held element dropped from the keep-alive list outlives an emptying of the model cache, and then
// builds anew (the old model, never flushed, stays as it was); a newer model under its name, which
// flushes the older, is found.
TEST_F(ElementModels, AHeldModelServesOnlyWhileTheCacheStillHoldsItUnderItsName)
{
    const Value element = Typeset("held");
    const Value first = ModelOf(element);
    EXPECT_TRUE(ModelOf(element) == first);
    // Emptying the keep-alive list first hides the element from the flush on the next line, which
    // would otherwise flush it too. The assertion after it checks this precondition, since a
    // flushed element would give undefined for another reason.
    Run(f_array_resize, CacheMember(n___ecache_array), Real(0));
    Run(twl_Script_typeset_flush_everything);
    ASSERT_FALSE(bool(Get(element, n___flushed)));
    EXPECT_TRUE(ModelOf(element, false).IsUndefined()) << "the emptied cache has no model under the name";
    const Value second = ModelOf(element);
    EXPECT_FALSE(second == first);
    // Emptying the cache drops its entries without flushing the models, so the flushed flag of the
    // old model cannot tell the element that its model is out of date.
    EXPECT_FALSE(bool(Get(first, n___flushed)));
    // The twin has its own unique ID, so it is another element, but the new model is registered
    // under the name of the first. Creating it flushes the second model, which held that name.
    const Value newer = New(twl_Script___typeset_class_model, GlobalObject, GlobalObject, Typeset("held"_s, "twin"_s),
                            Get(element, n___model_cache_name));
    EXPECT_TRUE(bool(Get(second, n___flushed)));
    EXPECT_TRUE(ModelOf(element) == newer);
}

TEST_F(ElementModels, BuildFreezesANewModelAndReturnsTheNullElement)
{
    const Value element = Typeset("ab");
    // Build hands back the null element instead of the element, so that a chained call after it
    // fails with an error, as the align call below does.
    const Value null = Method(element, n_build, Bool(true));
    EXPECT_EQ(Run(f_instanceof, null).ToText(), "__typeset_class_null_element");
    const Value model = Get(element, n___model);
    EXPECT_TRUE(bool(Get(Get(model, n___pages_array).At(0), n___frozen)));
    EXPECT_NE(ErrorOf([&] { Method(null, n_align, Real(0), Real(0)); }).find("Cannot call text element methods"),
              std::string::npos);
    // One null element serves every build here: another text, and a build without freezing, give
    // the same one.
    EXPECT_TRUE(Method(Typeset("cd"), n_build, Bool(false)) == null);
}

TEST_F(ElementModels, FlushRemovesEveryOccurrenceAndKeepsTheModel)
{
    const Value element = Typeset("ab");
    // The model cache is read through a weak reference below, and the flush clears the element's
    // own reference. This local keeps the model alive meanwhile, so the check does not depend on
    // when memory is reclaimed.
    const Value model = ModelOf(element);
    // The list now holds the element twice. A removal that stopped at the first match would leave
    // one behind.
    Run(f_array_push, CacheMember(n___ecache_array), element);
    Method(element, n_flush);
    for (int32_t i = 0; i < Length(CacheMember(n___ecache_array)); ++i)
        EXPECT_FALSE(CacheMember(n___ecache_array).At(i) == element);
    EXPECT_EQ(MemberNames(CacheMember(n___ecache_dict)), Lines{});
    EXPECT_TRUE(Run(f_weak_ref_alive,
                    Run(f_variable_struct_get, CacheMember(n___mcache_dict), Get(element, n___model_cache_name))));
    // Flushing an element that is already flushed is allowed and does nothing harmful to the
    // caller: no error is raised.
    EXPECT_EQ(ErrorOf([&] { Method(element, n_flush); }), "(no error)");
    static_cast<void>(model);
}

TEST_F(ElementModels, OverwriteMovesTheElementToItsNewNameAndFlushesAnyLiveHolder)
{
    const Value element = Typeset("old");
    // Overwriting an element with its own text must not count as a collision, or the element would
    // flush itself.
    EXPECT_TRUE(Method(element, n_overwrite, "old"_s) == element);
    const Value holder = Typeset("new");
    // Lines logged so far are dropped, so that the comparison below sees the output of this one
    // overwrite.
    TakeLines();
    Method(element, n_overwrite, "new"_s);
    EXPECT_EQ(TakeLines(), Lines{TypesetTrace("Warning! Flushing element \"new:default\" due to cache name collision "
                                              "(try choosing a different unique ID)")});
    EXPECT_TRUE(bool(Get(holder, n___flushed)));
    // The new name now leads to the element and the old name is free again, so asking for the old
    // text makes another element.
    EXPECT_TRUE(Typeset("new") == element);
    EXPECT_FALSE(Typeset("old") == element);
    // A unique ID passed here takes the place of "default" in the element's cache name, giving
    // num:7.
    Method(element, n_overwrite, "num"_s, Real(7));
    EXPECT_EQ(Get(element, n___cache_name).ToText(), "num:7");
    EXPECT_TRUE(Typeset("num"_s, Real(7)) == element);
}

TEST_F(ElementModels, TemplatesRunOnlyOnAChangeUnlessAskedEveryTime)
{
    const Value element = Typeset("ab");
    // The method value is made once and passed again, because the element compares the template
    // with the last one it ran.
    const Value run = Run(f_method, Undefined(), Real(FunctionIdOf(twl_Script_typeset_test_template)));
    SetGlobal(n_typeset_test_count, Real(0));
    struct Case {
        const char* what;
        Value templ, onlyOnChange;
        double count;
    };
    const Value list = Run(f_array_create, Real(2), run);
    // The rows run in order on one element and the counts add up: 1 for the first run, no change
    // for the same function, 2 when forced, 4 after an array of two, no change for another array
    // with equal contents, and 6 when that array is forced.
    const Case cases[] = {
        {"a function", run, Undefined(), 1},
        {"the same function", run, Undefined(), 1},
        {"the same function every time", run, Bool(false), 2},
        {"an array of two", list, Undefined(), 4},
        {"an equal array", Run(f_array_create, Real(2), run), Bool(true), 4},
        {"the array every time", list, Bool(false), 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(Method(element, n_template, c.templ, c.onlyOnChange) == element);
        EXPECT_EQ(GetGlobal(n_typeset_test_count).ToReal(), c.count);
    }
    // The alpha equals the final count, so the template's work reached this element and was not
    // merely counted.
    EXPECT_EQ(Get(element, n___blend_alpha).ToReal(), 6);
}

TEST_F(ElementModels, IgnoringCommandTagsLaysThemOutAsText)
{
    const Value element = Typeset("[c_red]");
    EXPECT_EQ(Method(element, n_get_glyph_count).ToReal(), 0);
    Method(element, n_ignore_command_tags, Bool(true));
    EXPECT_TRUE(bool(Get(element, n___model_cache_name_dirty)));
    // As a tag the text gives no glyphs; as plain text its seven characters [c_red] are seven
    // glyphs. The first count has already built a model, so without the raised flag that model
    // would be served again.
    EXPECT_EQ(Method(element, n_get_glyph_count).ToReal(), 7);
    const std::string name = Get(element, n___model_cache_name).ToText();
    // The flag is the last part of the name, so the final three characters hold it with both its
    // colons.
    EXPECT_EQ(name.substr(name.size() - 3), ":1:");
    // Setting the value it already has leaves the name as composed, which spares the next lookup
    // the work.
    Method(element, n_ignore_command_tags, Bool(true));
    EXPECT_FALSE(bool(Get(element, n___model_cache_name_dirty)));
}

TEST_F(ElementModels, ADepthIsKeptAndAChangeMarksTheMatrixDirty)
{
    const Value element = Typeset("ab");
    Set(element, n___matrix_dirty, Bool(false));
    // Zero is the depth a new element starts with, so this is no change and the flag cleared above
    // stays down.
    Method(element, n_z, Real(0));
    EXPECT_FALSE(bool(Get(element, n___matrix_dirty)));
    EXPECT_TRUE(Method(element, n_z, Real(-3)) == element);
    EXPECT_TRUE(bool(Get(element, n___matrix_dirty)));
    EXPECT_EQ(Method(element, n_get_z).ToReal(), -3);
}

} // namespace
