// The tag built-ins as scripts call them on a packed game with tags: their messages, assets by
// name and by index, scripts under their ids, and the listings.

#include <algorithm>
#include <functional>

#include "AssetGameSupport.h"
#include "asset/AssetKind.h"
#include "asset/TagManager.h"
#include "core/Array.h"
#include "runner/world/Script.h"

namespace {

// Fixture for the tag built-ins. It starts a packed game in which an object, a path and a script
// carry tags, so each test can call a built-in with Call and compare the result as a number or,
// through Texts, as a list of strings.
class TagBuiltins : public AssetGame {
protected:
    void SetUp() override
    {
        AssetGame::SetUp();
        PackGame game = Game();
        // "enemy" sits on assets of two kinds, so a listing can be checked both across kinds and
        // for one kind.
        game.tags = {{"obj_a", {"enemy", "red"}}, {"pth_a", {"enemy"}}, {"scr_shared", {"callable"}}};
        // A failed start is a fatal failure in SetUp, so the test body is then skipped.
        ASSERT_TRUE(Start(game));
    }

    // Turns an array result into strings in array order. It expects an array that exists, as the
    // length and items are read without a check.
    static std::vector<std::string> Texts(const TestValue& array)
    {
        std::vector<std::string> texts;
        RefDynamicArrayOfRValue* items = array.get()->AsArray();
        for (int32_t i = 0; i < Array_Length(items); ++i) texts.push_back(Text_(items->m_items[i]));
        return texts;
    }
    static std::string Text_(const RValue& value)
    {
        // std::to_string prints a double with six decimals, so index 0 reads "0.000000" in the
        // comparisons.
        return value.Kind() == VALUE_STRING ? value.AsString() : std::to_string(value.val);
    }

    TestArrays m_arrays;
};

TEST_F(TagBuiltins, WrongCountsAndAMissingTypeRaiseTheirMessages)
{
    // The calls are wrapped in functions so that the error is raised inside RaisedText, which
    // gives back its text. The messages of asset_has_tags name it asset_has_tag.
    const struct {
        std::function<void()> call;
        const char* message;
    } cases[] = {
        {[] { Call("asset_add_tags", S("obj_a")); }, "asset_add_tags() - wrong number of arguments"},
        {[] { Call("asset_add_tags", R(0), S("x")); }, "asset_add_tags() - asset type argument is required"},
        {[] { Call("asset_remove_tags", R(0), S("x")); }, "asset_remove_tags() - asset type argument is required"},
        {[] { Call("asset_has_tags", R(0), S("x"), R(0), R(0)); }, "asset_has_tag() - wrong number of arguments"},
        {[] { Call("asset_has_tags", R(0), S("x")); }, "asset_has_tag() - asset type argument is required"},
        {[] { Call("asset_has_any_tag", R(0), S("x")); }, "asset_has_any_tag() - asset type argument is required"},
        {[] { Call("asset_get_tags", R(0)); }, "asset_get_tags() - asset type argument is required"},
        {[] { Call("asset_get_tags", R(0), R(0), R(0)); }, "asset_get_tags() - wrong number of arguments"},
        {[] { Call("asset_clear_tags", R(0)); }, "asset_clear_tags() - asset type argument is required"},
        {[] { Call("tag_get_assets", S("a"), S("b")); }, "tag_get_assets() - wrong number of arguments"},
        {[] { Call("tag_get_asset_ids", S("a")); }, "tag_get_asset_ids() - wrong number of arguments"},
    };
    // The message is searched for, not compared whole, so the raised text may hold more around it.
    for (const auto& c : cases) EXPECT_NE(RaisedText(c.call).find(c.message), std::string::npos) << c.message;
}

TEST_F(TagBuiltins, ABadTagArgumentIsPrintedAndGivesThePresetResult)
{
    TErrStreamConsole debug;
    // Declared after the buffer, so the redirect is destroyed first and the console does not point
    // at a dead buffer.
    ConsoleRedirect redirect(g_DebugConsole, &debug);
    EXPECT_EQ(Real(Call("asset_has_tags", S("obj_a"), R(5))), 0);
    EXPECT_EQ(debug.GetText(), "asset_has_tag: parameter 2 should be string or array of strings\n");
    TestValue none = Call("tag_get_assets", R(5));
    EXPECT_EQ(none.get()->Kind(), VALUE_ARRAY);
    EXPECT_EQ(Array_Length(none.get()->AsArray()), 0);
}

TEST_F(TagBuiltins, AssetsByNameAndByIndex)
{
    EXPECT_EQ(Texts(Call("asset_get_tags", S("obj_a"))), (std::vector<std::string>{"enemy", "red"}));
    EXPECT_EQ(Texts(Call("asset_get_tags", R(0), R(ASSET_OBJECT))), (std::vector<std::string>{"enemy", "red"}));
    EXPECT_TRUE(Texts(Call("asset_get_tags", S("no_such_asset"))).empty());
    EXPECT_EQ(Real(Call("asset_add_tags", S("obj_b"), S("blue"))), 1);
    // The tag is there already, so nothing changes and the answer is 0.
    EXPECT_EQ(Real(Call("asset_add_tags", S("obj_b"), S("blue"))), 0);
    // With a name, a type argument is not read.
    EXPECT_EQ(Real(Call("asset_has_tags", S("obj_b"), S("blue"), R(ASSET_SOUND))), 1);
    // Of an array only the strings count.
    const TestValue three = R(3);
    const TestValue red = S("red");
    const TestValue mixed = m_arrays.Make({&three, &red});
    // The 3 is dropped and "red" is left, which obj_a has. Counted as an unknown tag, it would
    // make the answer 0.
    EXPECT_EQ(Real(Call("asset_has_tags", S("obj_a"), mixed)), 1);
    // obj_a is object 0, so its "red" must not show under object 1.
    EXPECT_EQ(Real(Call("asset_has_any_tag", R(1), S("red"), R(ASSET_OBJECT))), 0);
    EXPECT_EQ(Real(Call("asset_remove_tags", S("obj_a"), S("enemy"))), 1);
    EXPECT_EQ(Texts(Call("asset_get_tags", S("obj_a"))), (std::vector<std::string>{"red"}));
    EXPECT_EQ(Real(Call("asset_clear_tags", S("obj_a"))), 1);
    EXPECT_EQ(Real(Call("asset_clear_tags", S("pth_b"))), 0) << "no entry";
}

TEST_F(TagBuiltins, AScriptIsTaggedUnderItsId)
{
    const int32_t id = Script_FindIdByName("scr_shared");
    EXPECT_EQ(Texts(Call("asset_get_tags", S("scr_shared"))), (std::vector<std::string>{"callable"}));
    EXPECT_EQ(Texts(Call("asset_get_tags", R(id), R(ASSET_SCRIPT))), (std::vector<std::string>{"callable"}));
    // With an id of 100001, say, this asks for index 1, under which no script tags are stored.
    EXPECT_TRUE(Texts(Call("asset_get_tags", R(id - 100000), R(ASSET_SCRIPT))).empty())
        << "not through the plain script index";
    EXPECT_EQ(Real(Call("asset_add_tags", S("scr_shared"), S("more"))), 1);
    // The tag added by name is found by id, so both ways lead to the same entry.
    EXPECT_EQ(Real(Call("asset_has_tags", R(id), S("more"), R(ASSET_SCRIPT))), 1);
}

TEST_F(TagBuiltins, Listings)
{
    std::vector<std::string> names = Texts(Call("tag_get_assets", S("enemy")));
    // Sorted because the listing has no promised order by name.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"obj_a", "pth_a"}));
    EXPECT_TRUE(Texts(Call("tag_get_assets", S("nobody"))).empty());
    // An empty array of tags matches no asset, rather than all of them.
    EXPECT_TRUE(Texts(Call("tag_get_assets", m_arrays.Make({}))).empty());
    EXPECT_EQ(Texts(Call("tag_get_asset_ids", S("enemy"), R(ASSET_PATH))), (std::vector<std::string>{"0.000000"}));
    // A kind of -1 lifts the filter, so the object and the path are both counted.
    EXPECT_EQ(Texts(Call("tag_get_asset_ids", S("enemy"), R(-1))).size(), 2u);
    // A deleted asset is no longer named, but its index is still listed.
    Call("path_delete", R(0));
    EXPECT_EQ(Texts(Call("tag_get_assets", S("enemy"))), (std::vector<std::string>{"obj_a"}));
    EXPECT_EQ(Texts(Call("tag_get_asset_ids", S("enemy"), R(ASSET_PATH))).size(), 1u);
}

} // namespace
