// The texture and texture-group built-ins, and the residence built-ins of sprites, on a packed
// game with an in-file group holding a sprite, an external group holding another and a tile set,
// and a group without pages. No device runs here: a page counts as uploaded when its texture carries the
// device bit, which the tests set where the device would.

#include <functional>
#include <string>

#include "AssetGameSupport.h"
#include "core/Console.h"
#include "gfx/DebugOverlay.h"
#include "gfx/Texture.h"
#include "runner/data/CommandLine.h"
#include "runner/data/format/SpriteFormat.h"
#include "sprite/Sprite.h"
#include "sprite/SpriteBody.h"
#include "sprite/SpriteTable.h"
#include "sprite/TextureGroup.h"
#include "sprite/TextureLoadManager.h"
#include "sprite/TexturePage.h"
#include "TextureWriter.h"

namespace {

// Fixture for the texture built-ins. SetUp packs and starts a game with three texture groups,
// remembers the page of the in-file one and then redirects the debug console. A test sets up a
// page's state with Upload, calls built-ins by name and checks the result, the device bit and the
// text that Log hands over. As Log empties the buffer, each check sees what was written since the
// one before.
class TextureBuiltins : public AssetGame {
protected:
    void SetUp() override
    {
        AssetGame::SetUp();
        PackGame game = Game();
        game.textures.groups.resize(3);
        game.textures.groups[0].name = "default";
        game.textures.groups[1].name = "far";
        game.textures.groups[1].external = true;
        game.textures.groups[1].directory = "tex";
        game.textures.groups[2].name = "bare";
        // Each Sprite call also adds an image to the game's textures, so the groups must have
        // their names by now. The list is evaluated from left to right, which makes spr_near
        // sprite 0 and spr_far sprite 1.
        game.sprites = {Sprite(&game, "spr_near", "default"), Sprite(&game, "spr_far", "far")};
        game.tilesets[0].hasImage = true;
        // 64 bytes are 4 by 4 pixels of 4 bytes each.
        game.tilesets[0].image = Pack_AddImage(&game.textures, "bg_sky", "far", 4, 4, std::vector<uint8_t>(64, 0xFF));
        std::string error;
        // The layout needs all images, so it comes after the last one is added, and the sprites
        // are prepared from its result.
        ASSERT_TRUE(Pack_LayOutTextures(&game.textures, &error)) << error;
        Pack_PrepareSprites(&game.sprites, game.textures);
        ASSERT_TRUE(Start(game));
        // The page number is known once the game has started. If the group had no page, at would
        // throw.
        m_nearPage = TextureGroup_Find("default", nullptr)->pages.at(0);
        // Redirected last, so text written while the game starts does not turn up in the first
        // Log.
        redirect = std::make_unique<ConsoleRedirect>(g_DebugConsole, &debug);
    }

    // Makes a 4 by 4 sprite with one frame and adds the frame's image to the given group. The
    // image bytes are all 0xFF.
    static PackSprite Sprite(PackGame* game, const std::string& name, const std::string& group)
    {
        PackSprite sprite;
        sprite.name = name;
        sprite.width = sprite.height = 4;
        sprite.frames = {Pack_AddImage(&game->textures, name, group, 4, 4, std::vector<uint8_t>(64, 0xFF))};
        return sprite;
    }

    // The page's texture as the device leaves it after making its objects.
    void Upload(int32_t page) { TexturePage_GetIfUsed(page)->texture->flags |= kTextureDeviceMade; }
    // The page must be in use, as the pointer is followed without a check.
    bool Uploaded(int32_t page) { return (TexturePage_GetIfUsed(page)->texture->flags & kTextureDeviceMade) != 0; }

    // The debug console's text since the last call.
    std::string Log()
    {
        std::string text = debug.GetText();
        debug.Clear();
        return text;
    }

    // A null array gives an empty list here, so a test that must tell the two apart checks the
    // kind first.
    static std::vector<double> Ids(const TestValue& array)
    {
        std::vector<double> ids;
        const RefDynamicArrayOfRValue* items = array.get()->AsArray();
        for (int32_t i = 0; items != nullptr && i < Array_Length(items); ++i) ids.push_back(items->m_items[i].val);
        return ids;
    }

    // The sprite indices, which follow the order of the sprites in SetUp.
    static constexpr int32_t kNear = 0;
    static constexpr int32_t kFar = 1;
    int32_t m_nearPage = -1;
    TestArrays arrays;
    // Declared before redirect, so it is destroyed after it.
    TErrStreamConsole debug;
    // Held by pointer because the redirect must start in the middle of SetUp, not when the fixture
    // is made.
    std::unique_ptr<ConsoleRedirect> redirect;
};

TEST_F(TextureBuiltins, ReadinessOfPagesAndGroups)
{
    // A group without pages has nothing to wait for, so it counts as ready.
    EXPECT_EQ(Real(Call("texture_is_ready", S("bare"))), 1);
    EXPECT_EQ(Real(Call("texture_is_ready", S("default"))), 0);
    EXPECT_EQ(Real(Call("texture_is_ready", R(m_nearPage))), 0);
    Upload(m_nearPage);
    EXPECT_EQ(Real(Call("texture_is_ready", S("default"))), 1);
    EXPECT_EQ(Real(Call("texture_is_ready", R(m_nearPage))), 1);
    // A page showing the fallback while it loads is not ready.
    TexturePage_GetIfUsed(m_nearPage)->substituted = 1;
    // The device bit is still set here, so the substituted mark alone makes the page unready.
    EXPECT_EQ(Real(Call("texture_is_ready", S("default"))), 0);
    EXPECT_EQ(Real(Call("texture_is_ready", R(m_nearPage))), 0);
    TexturePage_GetIfUsed(m_nearPage)->substituted = 0;
    EXPECT_EQ(Real(Call("texture_is_ready", S("far"))), 0);
    EXPECT_EQ(Real(Call("texture_is_ready", R(-1))), 0);
    // A number that is no page in use answers 0 without a message, as the empty log below shows,
    // while an unknown group name is logged.
    EXPECT_EQ(Real(Call("texture_is_ready", R(9999))), 0);
    EXPECT_EQ(Log(), "");

    // Names are matched exactly.
    EXPECT_EQ(Real(Call("texture_is_ready", S("Default"))), 0);
    EXPECT_EQ(Log(), "texture_is_ready(): Texture group Default not found\n");
}

TEST_F(TextureBuiltins, PrefetchAndFlushAnswerMinusOneAndLogUnknownGroups)
{
    // Level 1 makes the flush write a debug line, which the search below looks for.
    Call("texture_debug_messages", R(1));
    Upload(m_nearPage);
    // The result is -1 on success too, so the device bit and the log have to show what happened.
    EXPECT_EQ(Real(Call("texture_flush", R(m_nearPage))), -1);
    EXPECT_FALSE(Uploaded(m_nearPage));
    // The release reached the debug writer through the graphics layer.
    EXPECT_NE(Log().find("Texture flushed - Group: \"default\", Texture ID: " + std::to_string(m_nearPage)),
              std::string::npos);
    // The flush took the bit away, so it is set again before flushing by group name.
    Upload(m_nearPage);
    EXPECT_EQ(Real(Call("texture_flush", S("default"))), -1);
    EXPECT_FALSE(Uploaded(m_nearPage));
    // Drops the debug lines so far, because the comparisons in the loop are exact.
    Log();
    // Of the five calls only the unknown name writes a line. Debug messages are still on, but the
    // page is no longer uploaded, so flushing it again adds none.
    for (const char* name : {"texture_prefetch", "texture_flush"}) {
        EXPECT_EQ(Real(Call(name, R(m_nearPage))), -1) << name;
        EXPECT_EQ(Real(Call(name, S("default"))), -1) << name;
        EXPECT_EQ(Real(Call(name, S("bare"))), -1) << name;
        EXPECT_EQ(Real(Call(name, R(9999))), -1) << name;
        EXPECT_EQ(Real(Call(name, S("nowhere"))), -1) << name;
        EXPECT_EQ(Log(), std::string(name) + "(): Texture group nowhere not found\n");
    }
}

TEST_F(TextureBuiltins, GroupListsAndStatus)
{
    const struct {
        const char* name;
        const char* group;
        std::vector<double> listed;
    } lists[] = {
        {"texturegroup_get_textures", "default", {double(m_nearPage)}},
        {"texturegroup_get_textures", "bare", {}},
        {"texturegroup_get_sprites", "default", {kNear}},
        {"texturegroup_get_sprites", "far", {kFar}},
        {"texturegroup_get_sprites", "bare", {}},
        {"texturegroup_get_tilesets", "far", {0}},
        {"texturegroup_get_tilesets", "default", {}},
        {"texturegroup_get_sprites", "nowhere", {}},
        {"texturegroup_get_fonts", "nowhere", {}},
        {"texturegroup_get_tilesets", "nowhere", {}},
    };
    for (const auto& list : lists) {
        const TestValue got = Call(list.name, S(list.group));
        // Checked before the contents, since Ids would also give an empty list for a null array.
        ASSERT_EQ(got.get()->Kind(), VALUE_ARRAY) << list.name;
        EXPECT_EQ(Ids(got), list.listed) << list.name << " " << list.group;
    }
    // Only the argument count raises: a number is no group's name.
    EXPECT_EQ(Ids(Call("texturegroup_get_textures", R(0))), std::vector<double>{});
    // Nothing was logged so far: the unknown group in the table and the number both gave an empty
    // array in silence.
    EXPECT_EQ(Log(), "");
    for (const char* name : {"texturegroup_get_textures", "texturegroup_get_sprites", "texturegroup_get_fonts",
                             "texturegroup_get_tilesets"})
        EXPECT_NE(RaisedText([&] { Call(name); }).find(std::string(name) + "() - needs the name of the texture group"),
                  std::string::npos);

    // In-file groups are loaded from the start; the external one waits for a request.
    EXPECT_EQ(Real(Call("texturegroup_get_status", S("default"))), 2);
    EXPECT_EQ(Real(Call("texturegroup_get_status", S("far"))), 0);
    // A number answers -1 without a message; the unknown name below gives the same result but is
    // logged.
    EXPECT_EQ(Real(Call("texturegroup_get_status", R(1))), -1);
    EXPECT_EQ(Log(), "");
    EXPECT_EQ(Real(Call("texturegroup_get_status", S("nowhere"))), -1);
    EXPECT_EQ(Log(), "texturegroup_get_status(): Texture group nowhere not found\n");
}

TEST_F(TextureBuiltins, LoadingAndUnloadingGroups)
{
    TextureLoadManager& manager = TextureLoadManager_Get();
    // Loaded already: nothing is queued.
    EXPECT_EQ(Real(Call("texturegroup_load", S("default"), R(0))), -1);
    // The result above is -1 in any case here, so the queue is what shows that no request was
    // made.
    EXPECT_EQ(manager.GroupRequestCount(), 0);
    EXPECT_EQ(Real(Call("texturegroup_load", R(3))), -1);
    EXPECT_EQ(Real(Call("texturegroup_load", S("nowhere"))), -1);
    // The log holds this one line, so neither the loaded group nor the number 3 wrote anything.
    EXPECT_EQ(Log(), "texturegroup_load(): Texture group nowhere not found\n");

    // An in-file group can't be unloaded, and the attempt is logged.
    EXPECT_EQ(Real(Call("texturegroup_unload", S("default"))), -1);
    EXPECT_EQ(Log(), "TextureLoadManager::UnloadGroup(): Texture group default is in WAD and can't be unloaded\n");
    // The external group answers 0 even though it was not loaded before.
    EXPECT_EQ(Real(Call("texturegroup_unload", S("far"))), 0);
    EXPECT_EQ(Real(Call("texturegroup_unload", S("nowhere"))), -1);
    EXPECT_EQ(Real(Call("texturegroup_unload", R(1))), -1);
    // One line for three calls: the external group and the number are silent.
    EXPECT_EQ(Log(), "texturegroup_unload(): Texture group nowhere not found\n");
}

TEST_F(TextureBuiltins, ModeSettings)
{
    TextureLoadManager& manager = TextureLoadManager_Get();
    // Two unrelated flags are set first, to show that turning debug on replaces them rather than
    // adding to them.
    g_Switches.debugOverlayFlags = kOverlayPanel | kOverlayRate;
    EXPECT_EQ(Real(Call("texturegroup_set_mode", R(0), R(1))), -1);
    // The first argument asks for explicit loading, so 0 switches automatic loading on.
    EXPECT_TRUE(manager.automaticLoading);
    EXPECT_TRUE(manager.debug);
    EXPECT_EQ(g_Switches.debugOverlayFlags, kOverlayTextureGroups);
    Call("texturegroup_set_mode", R(1), R(0), R(kFar));
    EXPECT_FALSE(manager.automaticLoading);
    // Turning debug off clears the overlay flags altogether.
    EXPECT_EQ(g_Switches.debugOverlayFlags, 0u);
    EXPECT_EQ(manager.fallbackSprite, kFar);
    EXPECT_EQ(Log(), "");
    Call("texturegroup_set_mode", R(0), R(0), R(40));
    // Sprite 40 does not exist, so the fallback sprite set just before is dropped too and the
    // default is back.
    EXPECT_EQ(manager.fallbackSprite, -1);
    EXPECT_EQ(Log(), "texturegroup_mode: Specified sprite 40 does not exist, switching back to default\n");
    // The explicit flag alone leaves the rest.
    g_Switches.debugOverlayFlags = kOverlayPanel;
    Call("texturegroup_set_mode", R(1));
    EXPECT_FALSE(manager.automaticLoading);
    // With a single argument the debug setting is not touched, so the overlay flags stay as they
    // were.
    EXPECT_EQ(g_Switches.debugOverlayFlags, kOverlayPanel);
}

TEST_F(TextureBuiltins, DebugLinesNameTheGroupAndAtLevelTwoTheRest)
{
    // Three textures for the three cases: the id of a page in a group, an id that belongs to no
    // group, and the id a new texture has.
    Texture inGroup;
    inGroup.id = m_nearPage;
    inGroup.width = inGroup.height = 4;
    Texture loose;
    loose.id = 4000;
    loose.width = loose.height = 4;
    Texture unowned;
    unowned.width = unowned.height = 4;
    // Sets the debug level, sends each texture through both log services and returns what they
    // wrote. Log also empties the buffer, so the levels don't mix.
    const auto lines = [&](int level) {
        EXPECT_EQ(Real(Call("texture_debug_messages", R(level))), -1);
        // The cast gives the null the same type as the others, without which the type of the list
        // could not be deduced.
        for (Texture* texture : {&inGroup, &loose, &unowned, static_cast<Texture*>(nullptr)}) {
            GR_TextureServices().textureDebugLogUnpacked(texture);
            GR_TextureServices().textureDebugLogFlushed(texture);
        }
        return Log();
    };
    const std::string page = std::to_string(m_nearPage);
    const std::string grouped = "Texture unpacked - Group: \"default\", Texture ID: " + page +
                                ", Width: 4, Height 4\nTexture flushed - Group: \"default\", Texture ID: " + page +
                                ", Width: 4, Height 4\n";
    // Level 0 writes nothing, level 1 the texture in a group and level 2 the loose one as well.
    // The texture with its default id and the null one are missing at each level.
    EXPECT_EQ(lines(0), "");
    EXPECT_EQ(lines(1), grouped);
    EXPECT_EQ(lines(2), grouped + "Texture unpacked - Group: None, Texture ID: 4000, Width: 4, Height 4\n"
                                  "Texture flushed - Group: None, Texture ID: 4000, Width: 4, Height 4\n");
}

TEST_F(TextureBuiltins, SpritePrefetchAndFlushResults)
{
    Upload(m_nearPage);
    // The sprite built-ins answer 0 on success, unlike texture_flush, which answers -1.
    EXPECT_EQ(Real(Call("sprite_flush", R(kNear))), 0);
    EXPECT_FALSE(Uploaded(m_nearPage));
    EXPECT_EQ(Real(Call("sprite_prefetch", R(kNear))), 0);
    EXPECT_EQ(Real(Call("sprite_prefetch", R(kFar))), 0);
    EXPECT_EQ(Log(), "");
    // Copies of a bitmap sprite are turned into the other types by setting their type, which is
    // enough to reach those branches. This skeleton sprite has no skeleton behind it.
    const int32_t vector = int32_t(Real(Call("sprite_duplicate", R(kNear))));
    const int32_t skeleton = int32_t(Real(Call("sprite_duplicate", R(kNear))));
    Sprite_Get(vector)->m_type = SPRITE_TYPE_VECTOR;
    Sprite_Get(skeleton)->m_type = SPRITE_TYPE_SKELETON;
    const std::string v = std::to_string(vector);
    const std::string s = std::to_string(skeleton);
    // A missing sprite is logged but still answers 0, whereas a sprite of the wrong type answers
    // -1.
    const struct {
        const char* name;
        double id, result;
        std::string line;
    } singles[] = {
        {"sprite_prefetch", 40, 0, "sprite_prefetch: Sprite id 40 not found\n"},
        {"sprite_flush", 40, 0, "sprite_flush: Sprite id 40 not found\n"},
        {"sprite_prefetch", double(vector), -1,
         "sprite_prefetch: not supported for vector sprites (sprite id " + v + ")\n"},
        {"sprite_flush", double(vector), -1, "sprite_flush: not supported for vector sprites (sprite id " + v + ")\n"},
        {"sprite_prefetch", double(skeleton), -1,
         "sprite_prefetch: spine sprite does not have skeleton (sprite id " + s + ")\n"},
        {"sprite_flush", double(skeleton), -1,
         "sprite_flush: spine sprite does not have skeleton (sprite id " + s + ")\n"},
    };
    for (const auto& c : singles) {
        EXPECT_EQ(Real(Call(c.name, R(c.id))), c.result) << c.name << " " << c.id;
        EXPECT_EQ(Log(), c.line);
    }

    // A vector or skeleton sprite ends the walk: the missing id after it is never looked at.
    const struct {
        const char* name;
        std::vector<double> ids;
        double result;
        // The whole text expected from the call. In the first two cases it has no line about
        // sprite 40, which shows that the walk ended before it.
        std::string log;
    } multis[] = {
        {"sprite_prefetch_multi",
         {kNear, double(vector), 40},
         -1,
         "sprite_prefetch_multi: not supported for vector sprites (sprite id " + v + ")\n"},
        {"sprite_flush_multi",
         {kNear, double(skeleton), 40},
         -1,
         "sprite_flush_multi: spine sprite does not have skeleton (sprite id " + s + ")\n"},
        {"sprite_prefetch_multi", {kNear, 40, kFar}, 0, "sprite_prefetch_multi: Sprite id 40 not found\n"},
        {"sprite_flush_multi", {kNear, 40, kFar}, 0, "sprite_flush_multi: Sprite id 40 not found\n"},
        {"sprite_flush_multi", {}, 0, ""},
    };
    for (const auto& c : multis) {
        // A new array for each case, so ids of the case before are not carried over.
        TestValue array = arrays.Make({});
        for (double id : c.ids) ArrayValue_Push(array.get(), R(id).get());
        EXPECT_EQ(Real(Call(c.name, array)), c.result) << c.name;
        EXPECT_EQ(Log(), c.log) << c.name;
    }
    // A number and a null array both answer -1, but with different messages.
    for (const char* name : {"sprite_prefetch_multi", "sprite_flush_multi"}) {
        EXPECT_EQ(Real(Call(name, R(kNear))), -1);
        EXPECT_EQ(Log(), std::string(name) + ": parameter should be array of sprite indices\n");
        EXPECT_EQ(Real(Call(name, TestValue::NullArray())), -1);
        EXPECT_EQ(Log(), std::string(name) + ": array parameter invalid\n");
    }
    // The types are put back before the game is taken down, as the copies were made from a bitmap
    // sprite.
    Sprite_Get(vector)->m_type = SPRITE_TYPE_BITMAP;
    Sprite_Get(skeleton)->m_type = SPRITE_TYPE_BITMAP;
}

// A body that draws nothing from the given atlas pages.
class AtlasBody : public CSpriteBody {
public:
    explicit AtlasBody(std::vector<int32_t> pages) : m_pages(std::move(pages)) {}
    void Draw(const CSprite&, float, float, float, float, float, float, uint32_t, float) const override {}
    // Appends to the list and keeps what is already in it.
    void Pages(std::vector<int32_t>* pages) const override
    {
        pages->insert(pages->end(), m_pages.begin(), m_pages.end());
    }

private:
    // May hold invalid numbers such as -1; they are handed on as they are.
    std::vector<int32_t> m_pages;
};

// Every atlas page is handled, an invalid one logged on the way, and the result still says that
// the sprite was not a bitmap sprite.
TEST_F(TextureBuiltins, SkeletonSpritesAtlasPages)
{
    const int32_t skeleton = int32_t(Real(Call("sprite_duplicate", R(kNear))));
    CSprite* sprite = Sprite_Get(skeleton);
    sprite->m_type = SPRITE_TYPE_SKELETON;
    // The invalid page comes first, so the valid one is reached only if the walk goes on after the
    // error.
    sprite->m_body = std::make_unique<AtlasBody>(std::vector<int32_t>{-1, m_nearPage});
    const std::string invalid = " spine sprite atlas texture not valid (sprite id " + std::to_string(skeleton) + ")\n";
    Upload(m_nearPage);
    EXPECT_EQ(Real(Call("sprite_flush", R(skeleton))), -1);
    // The valid page was flushed although the call answered -1, so that result does not mean that
    // nothing was done.
    EXPECT_FALSE(Uploaded(m_nearPage));
    EXPECT_EQ(Log(), "sprite_flush:" + invalid);
    EXPECT_EQ(Real(Call("sprite_prefetch", R(skeleton))), -1);
    EXPECT_EQ(Log(), "sprite_prefetch:" + invalid);
    // The test's body is removed and the type put back, so the copy is a plain bitmap sprite again
    // before the game is taken down.
    sprite->m_body.reset();
    sprite->m_type = SPRITE_TYPE_BITMAP;
}

} // namespace
