// The nine-slice settings as a script object: its kind and class, its six properties and their
// refusals, and how a sprite keeps it (destroyed with the sprite, or kept alive for the
// collector through the sprite's proxy).
#include "sprite/NineSlice.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "../core/ConsoleTestSupport.h"
#include "../core/GCTestSupport.h"
#include "../core/ValueTestSupport.h"
#include "core/Members.h"
#include "core/ObjectTable.h"
#include "sprite/Sprite.h"
#include "sprite/SpriteGCProxy.h"

namespace {

using TV = TestValue;

class NineSliceObject : public testing::Test {
protected:
    void SetUp() override
    {
        m_savedHooks = ObjectModel_Hooks();
        Members_InstallHooks();
        m_slice = new CNineSliceData();
    }
    void TearDown() override
    {
        m_sprite.Free();
        m_scope.reset();
        ObjectModel_Hooks() = m_savedHooks;
    }

    // A property as scripts use it: through the accessor on the class's prototype.
    TV Get(const char* name, int32_t index = ARRAY_INDEX_NONE)
    {
        RValue* slot = PTObjectBase_FindMember(m_slice, name);
        EXPECT_NE(slot, nullptr) << name;
        TV result = TV::Undefined();
        if (slot != nullptr) RValue_GetElement(result.get(), slot, m_slice, index, false, false);
        return result;
    }
    void Set(const char* name, const TV& value, int32_t index = ARRAY_INDEX_NONE)
    {
        RValue* slot = PTObjectBase_FindMember(m_slice, name);
        ASSERT_NE(slot, nullptr) << name;
        RValue_ArraySet(slot, value.get(), m_slice, index);
    }
    // Arrays are the collector scope's to free.
    static TV Modes(std::initializer_list<double> modes)
    {
        TV array = TV::Make(VALUE_ARRAY, [](RValue& v) { v.pArray = Array_Create(); });
        for (double m : modes) {
            TV element = TV::Real(m);
            ArrayValue_Push(array.get(), element.get());
        }
        return array;
    }

    ObjectModelHooks m_savedHooks;
    std::optional<CollectorTestScope> m_scope{std::in_place};
    CNineSliceData* m_slice = nullptr;
    CSprite m_sprite;
    TErrStreamConsole m_errors;
    ConsoleRedirect m_errorRedirect{g_ErrorConsole, &m_errors};
};

TEST_F(NineSliceObject, PropertiesReadAndWriteTheSettings)
{
    EXPECT_EQ(m_slice->m_kind, OBJECT_KIND_NINESLICE);
    EXPECT_STREQ(m_slice->m_className, "NineSlice");
    EXPECT_EQ(NineSlice_From(m_slice), m_slice);
    m_slice->stale = false;
    Set("left", TV::Real(7.9));
    EXPECT_EQ(m_slice->left, 7);
    EXPECT_TRUE(m_slice->stale);
    Set("bottom", TV::Int32(-3));
    EXPECT_EQ(Get("bottom").get()->AsReal(), -3);
    Set("enabled", TV::Real(1));
    EXPECT_TRUE(m_slice->enabled);
    EXPECT_EQ(Get("enabled").get()->AsReal(), 1.0);
    // An invalid mode in a whole array becomes stretch, with one line for it.
    m_slice->stale = false;
    Set("tilemode", Modes({0, 1, 2, 3, 9}));
    EXPECT_EQ(m_slice->tileModes, (std::array<uint32_t, 5>{0, 1, 2, 3, 0}));
    EXPECT_TRUE(m_slice->stale);
    EXPECT_EQ(m_errors.GetText(),
              "Invalid mode (9) passed to tilemode property in nineslice, defaulting to stretch mode\n");
    // One index stores the value as given.
    Set("tilemode", TV::Real(9), 2);
    EXPECT_EQ(m_slice->tileModes[2], 9u);
    EXPECT_EQ(Get("tilemode", 2).get()->AsReal(), 9);
    TV whole = Get("tilemode");
    ASSERT_EQ(whole.get()->Kind(), VALUE_ARRAY);
    ASSERT_EQ(whole.get()->AsArray()->m_length, 5);
    EXPECT_EQ(whole.get()->AsArray()->m_items[1].AsReal(), 1);
    // A value of another kind is ignored.
    Set("tilemode", TV::String("repeat"));
    EXPECT_EQ(m_slice->tileModes[1], 1u);
}

TEST_F(NineSliceObject, MisusedPropertiesRaise)
{
    struct Case {
        const char* what;
        std::function<void()> use;
        const char* raised;
    };
    const Case cases[] = {
        {"an inset indexed", [&] { Get("left", 0); }, "trying to index a property which is not an array"},
        {"enabled indexed", [&] { Set("enabled", TV::Real(1), 1); },
         "trying to index a property which is not an array"},
        {"a mode past the end", [&] { Get("tilemode", 5); }, "trying to access index 5 from an array with 5 elements"},
        // Before the array as well as past it: nothing is written outside the five modes.
        {"a mode before the start", [&] { Set("tilemode", TV::Real(1), -1); },
         "trying to access index -1 from an array with 5 elements"},
        {"a short array",
         [&] {
             Set("tilemode", Modes({1, 1}));
         },
         "Array passed to tilemode property is too small - should have 5 elements"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RaisedText(c.use), c.raised);
    }
    EXPECT_EQ(m_slice->tileModes, (std::array<uint32_t, 5>{}));
}

TEST_F(NineSliceObject, ASpritesSettingsLiveAsLongAsItHoldsThem)
{
    // Looked for in the whole table: a collection may move objects to other slots.
    const auto live = [](const PTObjectBase* object) {
        for (int32_t i = 0; i < ObjectTable_Capacity(); ++i)
            if (ObjectTable_At(i) == object) return true;
        return false;
    };
    m_sprite.SetNineSlice(m_slice);
    ASSERT_NE(m_sprite.m_nineSliceProxy, nullptr);
    EXPECT_EQ(m_sprite.m_nineSliceProxy->m_kind, OBJECT_KIND_CONTAINER);
    GCCollect();
    EXPECT_TRUE(live(m_slice));
    // Let go: the collector reclaims them.
    m_sprite.SetNineSlice(nullptr);
    EXPECT_EQ(m_sprite.m_nineSliceProxy, nullptr);
    GCCollect();
    GC_ProcessDecrefLists();
    EXPECT_FALSE(live(m_slice));
    // Without generations the sprite destroys what it replaces.
    GC_SetGenerational(false);
    m_slice = new CNineSliceData();
    m_sprite.SetNineSlice(m_slice);
    EXPECT_EQ(m_sprite.m_nineSliceProxy, nullptr);
    m_sprite.SetNineSlice(new CNineSliceData());
    m_sprite.Free();
    EXPECT_EQ(m_sprite.m_nineSlice, nullptr);
    GC_SetGenerational(true);
}

} // namespace
