#include "GameDescription.h"

#include <gtest/gtest.h>

namespace {

TEST(GameDescription, ReadsEveryKey)
{
    const char* text = R"({
        "name": "lanes", "displayName": "Lane Defence", "config": "Release", "gameId": 77,
        "majorVersion": 2, "debugDisabled": false, "lastInstanceId": 100500, "lastTileId": 10000001,
        "buildValue": 12345678901, "gameSpeed": 30,
        "window": {"width": 1280, "height": 720, "fullscreen": true, "resizable": true, "splash": false},
        "options": {"showCursor": false, "windowColour": 255, "sleepMargin": 4, "drawColour": 16711680,
                    "version": {"major": 1, "minor": 2}, "constants": {"difficulty": "hard"},
                    "copyOnWriteArrays": true},
        "features": ["a"], "functions": ["@@This@@"], "variables": ["gold"]
    })";
    PackGame input;
    std::string error;
    ASSERT_TRUE(GameDescription_Parse(text, &input, &error)) << error;
    EXPECT_EQ(input.general.name, "lanes");
    EXPECT_EQ(input.general.displayName, "Lane Defence");
    EXPECT_EQ(input.general.configName, "Release");
    EXPECT_EQ(input.general.gameId, 77u);
    EXPECT_EQ(input.general.debugDisabled, 0);
    EXPECT_EQ(input.general.lastInstanceId, 100500u);
    EXPECT_EQ(input.general.buildValue, 12345678901ull);
    EXPECT_EQ(input.general.gameSpeed, 30.0f);
    EXPECT_EQ(input.general.windowWidth, 1280u);
    EXPECT_EQ(input.general.flags, 0x41u);
    EXPECT_FALSE(input.options.showCursor);
    EXPECT_TRUE(input.options.copyOnWriteArrays);
    EXPECT_EQ(input.options.windowColour, 255u);
    const std::vector<std::pair<std::string, std::string>> constants = {
        {"@@SleepMargin", "4"}, {"@@DrawColour", "16711680"}, {"VersionMajor", "1"}, {"VersionMinor", "2"},
        {"difficulty", "hard"}};
    EXPECT_EQ(input.options.constants, constants);
    EXPECT_EQ(input.features, std::vector<std::string>{"a"});
    EXPECT_EQ(input.functions, std::vector<std::string>{"@@This@@"});
    EXPECT_EQ(input.variables, std::vector<std::string>{"gold"});
}

TEST(GameDescription, RefusesWhatItCannotWrite)
{
    const struct {
        const char* text;
        const char* mentions;
    } cases[] = {
        {R"({})", "name"},
        {R"({"name": ""})", "name"},
        {R"({"name": 3})", "name"},
        {R"({"name": "x", "nmae": "y"})", "game.json.nmae"},
        {R"({"name": "x", "window": {"width": 0}})", "window.width"},
        {R"({"name": "x", "window": {"fulscreen": true}})", "window.fulscreen"},
        {R"({"name": "x", "gameId": -1})", "gameId"},
        {R"({"name": "x", "gameId": 4294967296})", "gameId"},
        {R"({"name": "x", "gameSpeed": "fast"})", "gameSpeed"},
        {R"({"name": "x", "options": {"sleepMargin": -2}})", "options.sleepMargin"},
        {R"({"name": "x", "options": {"showCursor": 1}})", "options.showCursor"},
        {R"({"name": "x", "options": {"constants": {"@@SleepMargin": "3"}}})", "options.constants.@@SleepMargin"},
        {R"({"name": "x", "options": {"constants": {"a": 3}}})", "options.constants.a"},
        {R"({"name": "x", "features": "a"})", "features"},
        {R"({"name": "x\u0000y"})", "name"},
        {R"({"name": )", "game.json"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        PackGame input;
        input.general.name = "untouched";
        std::string error;
        EXPECT_FALSE(GameDescription_Parse(c.text, &input, &error));
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
        EXPECT_EQ(input.general.name, "untouched");
    }
}

} // namespace
