#pragma once
// The game's own folder (game/), described and packed once for the test program, and loaded by the
// runner before every test through both passes, so the indices and names the game's scripts use
// are asked of the runner's own tables and built-ins. The game's compiled events are not this
// program's: its events stay without bodies, which no asset depends on.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../core/ValueTestSupport.h"
#include "GameDescription.h"
#include "LoaderTestSupport.h"
#include "Pack.h"
#include "runner/shell/GameLoad.h"

// game.json as the packer reads it, its files read and its pages laid out.
inline const PackGame& GameAssets_Description()
{
    static const PackGame game = [] {
        PackGame read;
        std::string error;
        EXPECT_TRUE(GameDescription_Load(std::string(GAME_FOLDER) + "/game.json", &read, &error)) << error;
        return read;
    }();
    return game;
}

// The packed game, with this program's code manifest.
inline const std::vector<uint8_t>& GameAssets_Image()
{
    static const std::vector<uint8_t> image = [] {
        std::vector<CodeManifestEntry> manifest;
        std::string error;
        EXPECT_TRUE(Pack_LoadManifest(TWL_CODE_MANIFEST_PATH, &manifest, &error)) << error;
        return Pack_Build(GameAssets_Description(), manifest);
    }();
    return image;
}

class PackedGame : public LoaderTest {
protected:
    void SetUp() override
    {
        LoaderTest::SetUp();
        m_image = GameAssets_Image();
        ASSERT_TRUE(Load(m_image) && PrepareGame()) << Errors();
    }

    template <class... Args>
    static TestValue Call(const char* name, Args&&... args)
    {
        std::vector<TestValue> values;
        (values.push_back(std::forward<Args>(args)), ...);
        return CallBuiltinByName(name, values);
    }
    static TestValue S(const std::string& text) { return TestValue::String(text.c_str()); }
    static TestValue R(double number) { return TestValue::Real(number); }
    static double Real(const TestValue& value) { return value.get()->val; }
    static std::string Text(const TestValue& value)
    {
        const RValue* v = value.get();
        return v->Kind() == VALUE_STRING ? std::string(v->AsString()) : "(not a string)";
    }

private:
    // The loader keeps pointers into the image for the run.
    std::vector<uint8_t> m_image;
};

// The tower kinds with their attack frames, and the enemy kinds, as the game's data tables hold
// them.
struct TowerKind {
    const char* name;
    int attackFrame;
    int sprite; // the index the game's tables give the kind's attack sheet
};
inline constexpr TowerKind kTowerKinds[] = {
    {"scorpion", 17, 0}, {"ballista", 15, 43}, {"catapault", 15, 11}, {"onager", 15, 9}};
inline constexpr const char* kEnemyKinds[] = {"grunt", "mule", "brute"};
