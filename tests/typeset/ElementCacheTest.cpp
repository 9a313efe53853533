// The text element's entry and element cache and its constructor: reuse, unique ids, the cache
// names (the mended ones from escaped parts among them), flushing, expiry after the clean-up's
// visit, the element refused as a text; the shared statics, the collision warning and each
// element's own arrays.

#include "ElementTestSupport.h"

using namespace twl;
using namespace typeset;

namespace {

using ElementCache = ElementTest;

TEST_F(ElementCache, TheSameTextAndIdGiveTheSameElementAndOtherIdsOthers)
{
    const Value hello = Typeset("Hello");
    EXPECT_TRUE(Typeset("Hello") == hello);
    // An undefined id counts as none, so it leads to the same cache name, "Hello:default".
    EXPECT_TRUE(Run(twl_Script_typeset, "Hello"_s, Undefined()) == hello);
    struct Case {
        Value text, id;
        const char* name;
    };
    // The name is the text, a colon and the id, with colons, commas and backslashes inside either
    // part escaped. Without that, the text "a:b" with no id and the text "a" with the id
    // "b:default" would both be called "a:b:default" and share one element.
    const Case cases[] = {
        {"Hello"_s, Real(0), "Hello:0"},         {"Hello"_s, Real(1), "Hello:1"},
        {"Hello"_s, Real(2.5), "Hello:2.5"},     {Real(42), Undefined(), "42:default"},
        {"a:b"_s, Undefined(), "a\\:b:default"}, {"a"_s, "b:default"_s, "a:b\\:default"},
        {"x,y\\"_s, Real(0.1), "x\\,y\\\\:0.1"}, {":,"_s, "\\"_s, "\\:\\,:\\\\"},
    };
    std::vector<Value> seen{hello};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Value element = Typeset(c.text, c.id);
        EXPECT_EQ(Get(element, n___cache_name).ToText(), c.name);
        // The new element is compared with the earlier ones before it joins the list, as it would
        // otherwise match itself.
        for (const Value& before : seen) EXPECT_FALSE(before == element);
        seen.push_back(element);
        EXPECT_TRUE(Typeset(c.text, c.id) == element);
    }
    // Index 4 is the case with Real(42), since hello takes index 0; the number has been stored as
    // a string.
    EXPECT_EQ(Get(seen[4], n___text).ToText(), "42");
    EXPECT_STREQ(Get(seen[4], n___text).KindName(), "string");
}

TEST_F(ElementCache, AFlushedElementIsReplacedByANewOneWithFirstSettings)
{
    const Value first = Typeset("Hello");
    Method(first, n_blend, Real(255), Real(0.5));
    EXPECT_TRUE(Method(first, n_flush).IsUndefined());
    const Value second = Typeset("Hello");
    EXPECT_FALSE(second == first);
    // The alpha of 0.5 belonged to the flushed element and isn't carried over to its replacement.
    EXPECT_EQ(Get(second, n___blend_alpha).ToReal(), 1);
    EXPECT_TRUE(bool(Get(first, n___flushed)));
}

TEST_F(ElementCache, AnUndrawnElementLastsUntilTheCleanUpVisitsItsSlotAfterTenFrames)
{
    const Value kept = Typeset("Kept");
    const Value drawn = Typeset("Drawn");
    for (int frame = 1; frame <= 10; ++frame) {
        NextFrame();
        Draw(drawn);
    }
    // Ten frames without a draw are still within the limit. Asking for the element here doesn't
    // count as a draw: one frame later it is replaced all the same.
    EXPECT_TRUE(Typeset("Kept") == kept);
    NextFrame();
    Draw(drawn);
    EXPECT_FALSE(Typeset("Kept") == kept);
    EXPECT_TRUE(Typeset("Drawn") == drawn);
    // The element the caller held goes on working.
    EXPECT_FALSE(Draw(kept).IsUndefined());
}

// typeset keeps the cache names of strings drawn without a unique id: one string object asked again
// follows every change of its entry as a fresh name would, and texts past the memo's size, or
// sharing its slots, keep their own elements.
TEST_F(ElementCache, AStringAskedAgainFollowsEveryChangeOfItsEntry)
{
    // The same string object is passed again and again, because a remembered cache name must not
    // hide a change in the dictionary.
    const Value text = "Hello"_s;
    const Value first = Typeset(text);
    EXPECT_TRUE(Typeset(text) == first);
    EXPECT_TRUE(Typeset("Hello") == first);
    EXPECT_FALSE(Typeset(text, "x"_s) == first);

    const Value other = Typeset("Other");
    // The dictionary holds weak references, so the entry is pointed at another element in that
    // form, and the lookup has to follow it.
    SetByName(CacheMember(n___ecache_dict), "Hello:default"_s, Run(f_weak_ref_create, other));
    EXPECT_TRUE(Typeset(text) == other);
    // With the entry gone a new element is made, even though first and other are still alive.
    Run(f_variable_struct_remove, CacheMember(n___ecache_dict), "Hello:default"_s);
    const Value second = Typeset(text);
    EXPECT_FALSE(second == first || second == other);

    Method(second, n_flush);
    const Value third = Typeset(text);
    EXPECT_FALSE(third == second);
    // Overwriting gives this element another text, so it no longer answers to "Hello".
    Method(third, n_overwrite, "Elsewhere"_s);
    const Value fourth = Typeset(text);
    EXPECT_FALSE(fourth == third);
    EXPECT_EQ(Get(fourth, n___text).ToText(), "Hello");

    // Twelve frames without a draw pass the ten-frame limit; the eight after them give the
    // clean-up time to reach this element's slot.
    NextFrames(12);
    for (int visit = 0; visit < 8; ++visit) NextFrame();
    EXPECT_FALSE(Typeset(text) == fourth);

    std::vector<Value> texts, elements;
    // Both the strings and their elements are kept, and the second pass begins only after the
    // first has created the last one, so later texts have had the chance to displace what was
    // remembered for earlier ones.
    for (int i = 0; i < 600; ++i) texts.push_back(String(("t:" + std::to_string(i)).c_str()));
    for (const Value& t : texts) elements.push_back(Typeset(t));
    for (size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(Typeset(texts[i]) == elements[i]);
        EXPECT_EQ(Get(elements[i], n___cache_name).ToText(), "t\\:" + std::to_string(i) + ":default");
    }
}

TEST_F(ElementCache, AnElementAsTheTextIsRefusedButOtherStructsAreText)
{
    const Value element = Typeset("Hello");
    EXPECT_EQ(ErrorOf([&] { Typeset(element); }),
              TypesetError("typeset() should not be used to access/draw text elements\nPlease instead call the .draw() "
                           "method on a text element e.g. typeset(\"text\").draw(x, y);"));
    // A null element isn't a text element, so it is taken as text like any other struct.
    const Value null = New(twl_Script___typeset_class_null_element, GlobalObject, GlobalObject);
    EXPECT_EQ(ErrorOf([&] { Typeset(null); }), "(no error)");
    EXPECT_EQ(ErrorOf([&] { Typeset(Struct({})); }), "(no error)");
}

TEST_F(ElementCache, ElementsShareTheStaticsAndOwnTheirArrays)
{
    const Value a = Typeset("a"), b = Typeset("b");
    EXPECT_TRUE(Get(a, n___ecache_dict) == CacheMember(n___ecache_dict));
    EXPECT_TRUE(Get(a, n_draw) == Get(b, n_draw));
    // Writing through one element must not show in the other, which would happen if the arrays
    // were shared like the methods.
    Set(a, n___bezier_array, Real(0), Real(5));
    Method(a, n_reveal, Real(3));
    EXPECT_EQ(Get(b, n___bezier_array).At(0).ToReal(), 0);
    EXPECT_EQ(Get(b, n___tw_reveal_window_array).At(0).ToReal(), 0);
    // Creating an element and setting its reveal doesn't build its model.
    EXPECT_TRUE(Get(a, n___model).IsUndefined());
    EXPECT_EQ(Run(f_instanceof, a).ToText(), "__typeset_class_element");
}

TEST_F(ElementCache, ConstructingOverALiveElementWarnsAndFlushesItOnlyWhileItLives)
{
    const Value first = Typeset("Hello");
    // Lines from the set-up are cleared, so the warning can be compared on its own.
    TakeLines();
    // Calling the constructor directly skips the lookup in typeset(), which would have returned
    // the first element and never met the collision.
    const Value second = New(twl_Script___typeset_class_element, GlobalObject, GlobalObject, "Hello"_s, Undefined());
    EXPECT_EQ(TakeLines(),
              Lines{TypesetTrace("Warning! Flushing element \"Hello:default\" due to cache name collision")});
    EXPECT_TRUE(bool(Get(first, n___flushed)));
    EXPECT_TRUE(Typeset("Hello") == second);
    Method(second, n_flush);
    // The second element is flushed but still held by the test; being flushed is enough for the
    // name to be taken without a warning.
    New(twl_Script___typeset_class_element, GlobalObject, GlobalObject, "Hello"_s, Undefined());
    EXPECT_EQ(TakeLines(), Lines{});
}

} // namespace
