#pragma once
// Asset test support: a packed game whose tables share names across kinds (objects, a room and a
// script, tile sets, paths, timelines, curves), loaded through both passes with the program's
// own scripts, and built-ins called by name. The runtime is reset and wired before every test
// (runner/TestWiring.cpp).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../core/ValueTestSupport.h"
#include "LoaderTestSupport.h"
#include "Pack.h"
#include "TextureWriter.h"
#include "runner/shell/GameLoad.h"

class AssetGame : public LoaderTest {
protected:
    void SetUp() override
    {
        LoaderTest::SetUp();
        std::string error;
        ASSERT_TRUE(Pack_LoadManifest(TWL_CODE_MANIFEST_PATH, &m_manifest, &error)) << error;
    }

    // Objects "obj_a" and "obj_b" (solid, with physics, child of obj_a), a room named as the script "scr_shared",
    // the tile set "bg_sky", paths "pth_a" and "pth_b", timeline "tl_a", curve "crv_a" with
    // channels "x" and "y".
    static PackGame Game(int32_t majorVersion = 2)
    {
        PackGame game;
        game.general.name = "assets";
        game.general.majorVersion = majorVersion;
        PackObject a;
        a.name = "obj_a";
        PackObject b;
        b.name = "obj_b";
        b.parent = 0;
        b.solid = true;
        b.usesPhysics = true;
        game.objects = {a, b};
        PackRoom room;
        room.name = "scr_shared";
        game.rooms = {room};
        PackTileset sky;
        sky.name = "bg_sky";
        game.tilesets = {sky};
        PackPath first;
        first.name = "pth_a";
        first.points = {{0, 0, 100}, {10, 0, 100}};
        PackPath second;
        second.name = "pth_b";
        game.paths = {first, second};
        PackTimeline timeline;
        timeline.name = "tl_a";
        game.timelines = {timeline};
        PackAnimCurve curve;
        curve.name = "crv_a";
        curve.channels = {{"x", 0, 16, {{0, 0, 0, 0, 0, 0}, {1, 10, 0, 0, 0, 0}}}, {"y", 0, 16, {}}};
        game.animCurves = {curve};
        return game;
    }

    bool Start(const PackGame& game) { return Load(Pack_Build(game, m_manifest)) && PrepareGame(); }
    // Lays out the pages of the game's images, points its sprites at their frames and starts it.
    bool StartWithSprites(PackGame game)
    {
        std::string error;
        if (!Pack_LayOutTextures(&game.textures, &error)) {
            ADD_FAILURE() << error;
            return false;
        }
        Pack_PrepareSprites(&game.sprites, game.textures);
        return Start(game);
    }

    // A sprite of opaque white frames, whose images join the game's textures (their pages are laid
    // out once every sprite is made).
    static PackSprite SolidSprite(PackGame* game, const std::string& name, int32_t width, int32_t height,
                                  int32_t frames)
    {
        PackSprite sprite;
        sprite.name = name;
        sprite.width = width;
        sprite.height = height;
        for (int32_t f = 0; f < frames; ++f)
            sprite.frames.push_back(Pack_AddImage(&game->textures, name + std::to_string(f), "default", width, height,
                                                  std::vector<uint8_t>(size_t(width * height) * 4, 0xFF)));
        return sprite;
    }

    template <class... Args>
    static TestValue Call(const char* name, Args&&... args)
    {
        std::vector<TestValue> values;
        (values.push_back(std::forward<Args>(args)), ...);
        return CallBuiltinByName(name, values);
    }

    static TestValue S(const char* text) { return TestValue::String(text); }
    static TestValue R(double number) { return TestValue::Real(number); }
    static double Real(const TestValue& value) { return value.get()->val; }
    static std::string Text(const TestValue& value)
    {
        const RValue* v = value.get();
        return v->Kind() == VALUE_STRING ? std::string(v->AsString()) : "(not a string)";
    }

    std::vector<CodeManifestEntry> m_manifest;
};
