#include "GameDescription.h"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

namespace {

using nlohmann::json;

// Every fault is reported by throwing this, with the path of the key.
struct DescriptionError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] void Fail(const std::string& where, const std::string& what)
{
    throw DescriptionError(where + ": " + what);
}

void CheckKeys(const json& object, const std::string& where, std::initializer_list<const char*> allowed)
{
    if (!object.is_object()) Fail(where, "must be an object");
    for (const auto& item : object.items()) {
        bool known = false;
        for (const char* key : allowed) known = known || item.key() == key;
        if (!known) Fail(where + "." + item.key(), "is not a key of the description");
    }
}

template <class F>
void IfPresent(const json& object, const char* key, F&& read)
{
    const auto found = object.find(key);
    if (found != object.end()) read(*found);
}

uint64_t Whole(const json& value, const std::string& where, int64_t low, uint64_t high)
{
    if (value.is_number_unsigned()) {
        const uint64_t number = value.get<uint64_t>();
        if (number > high || (low > 0 && number < uint64_t(low))) Fail(where, "is out of range");
        return number;
    }
    if (!value.is_number_integer()) Fail(where, "must be a whole number");
    const int64_t number = value.get<int64_t>();
    if (number < low || (number >= 0 && uint64_t(number) > high)) Fail(where, "is out of range");
    return uint64_t(number);
}

bool Flag(const json& value, const std::string& where)
{
    if (!value.is_boolean()) Fail(where, "must be true or false");
    return value.get<bool>();
}

std::string Text(const json& value, const std::string& where)
{
    if (!value.is_string()) Fail(where, "must be a text");
    const std::string text = value.get<std::string>();
    if (text.find('\0') != std::string::npos) Fail(where, "must not hold a zero character");
    return text;
}

std::vector<std::string> Texts(const json& value, const std::string& where)
{
    if (!value.is_array()) Fail(where, "must be a list of texts");
    std::vector<std::string> texts;
    for (size_t i = 0; i < value.size(); ++i) texts.push_back(Text(value[i], where + "[" + std::to_string(i) + "]"));
    return texts;
}

void ReadWindow(const json& window, PackGeneral& general)
{
    CheckKeys(window, "window",
              {"width", "height", "fullscreen", "keepAspectRatio", "showCursor", "resizable", "borderless", "splash",
               "noDllCalls", "roamingSaveArea", "flags"});
    IfPresent(window, "width", [&](const json& v) { general.windowWidth = uint32_t(Whole(v, "window.width", 1, 16384)); });
    IfPresent(window, "height", [&](const json& v) { general.windowHeight = uint32_t(Whole(v, "window.height", 1, 16384)); });
    IfPresent(window, "flags", [&](const json& v) { general.flags |= uint32_t(Whole(v, "window.flags", 0, UINT32_MAX)); });
    const struct {
        const char* key;
        uint32_t bit;
    } kFlags[] = {{"fullscreen", 0x1},  {"keepAspectRatio", 0x10}, {"showCursor", 0x20},      {"resizable", 0x40},
                  {"noDllCalls", 0x1000}, {"roamingSaveArea", 0x2000}, {"borderless", 0x4000}, {"splash", 0x10000}};
    for (const auto& flag : kFlags)
        IfPresent(window, flag.key, [&](const json& v) {
            if (Flag(v, std::string("window.") + flag.key)) {
                general.flags |= flag.bit;
            } else {
                general.flags &= ~flag.bit;
            }
        });
}

void ReadOptions(const json& options, PackOptions& input)
{
    CheckKeys(options, "options",
              {"fullscreen", "audioGroups", "showCursor", "altEnterFullscreen", "freezeWhenInactive", "errorsFatal",
               "collisionCompatibility", "fileSandboxOff", "copyOnWriteArrays", "windowColour", "sleepMargin",
               "drawColour", "version", "constants"});
    const struct {
        const char* key;
        bool PackOptions::*field;
    } kFlags[] = {{"fullscreen", &PackOptions::fullscreen},
                  {"audioGroups", &PackOptions::audioGroups},
                  {"showCursor", &PackOptions::showCursor},
                  {"altEnterFullscreen", &PackOptions::altEnterFullscreen},
                  {"freezeWhenInactive", &PackOptions::freezeWhenInactive},
                  {"errorsFatal", &PackOptions::errorsFatal},
                  {"collisionCompatibility", &PackOptions::collisionCompatibility},
                  {"fileSandboxOff", &PackOptions::fileSandboxOff},
                  {"copyOnWriteArrays", &PackOptions::copyOnWriteArrays}};
    for (const auto& flag : kFlags)
        IfPresent(options, flag.key, [&](const json& v) { input.*flag.field = Flag(v, std::string("options.") + flag.key); });
    IfPresent(options, "windowColour",
              [&](const json& v) { input.windowColour = uint32_t(Whole(v, "options.windowColour", 0, 0xFFFFFF)); });
    IfPresent(options, "sleepMargin", [&](const json& v) {
        input.constants.emplace_back("@@SleepMargin", std::to_string(Whole(v, "options.sleepMargin", 0, INT32_MAX)));
    });
    IfPresent(options, "drawColour", [&](const json& v) {
        input.constants.emplace_back("@@DrawColour", std::to_string(Whole(v, "options.drawColour", 0, 0xFFFFFF)));
    });
    IfPresent(options, "version", [&](const json& version) {
        CheckKeys(version, "options.version", {"major", "minor"});
        IfPresent(version, "major", [&](const json& v) {
            input.constants.emplace_back("VersionMajor", std::to_string(Whole(v, "options.version.major", 0, INT32_MAX)));
        });
        IfPresent(version, "minor", [&](const json& v) {
            input.constants.emplace_back("VersionMinor", std::to_string(Whole(v, "options.version.minor", 0, INT32_MAX)));
        });
    });
    IfPresent(options, "constants", [&](const json& constants) {
        if (!constants.is_object()) Fail("options.constants", "must be an object of texts");
        for (const auto& item : constants.items()) {
            const std::string where = "options.constants." + item.key();
            if (item.key().rfind("@@", 0) == 0 || item.key() == "VersionMajor" || item.key() == "VersionMinor")
                Fail(where, "is set by its own option");
            input.constants.emplace_back(item.key(), Text(item.value(), where));
        }
    });
}

void ReadDescription(const json& root, PackGame& input)
{
    CheckKeys(root, "game.json",
              {"name", "displayName", "config", "gameId", "majorVersion", "debugDisabled", "lastInstanceId",
               "lastTileId", "buildValue", "gameSpeed", "window", "options", "features", "functions", "variables"});
    PackGeneral& general = input.general;
    const auto name = root.find("name");
    if (name == root.end()) Fail("name", "is required (the save area's folder name)");
    general.name = Text(*name, "name");
    if (general.name.empty()) Fail("name", "must not be empty");
    IfPresent(root, "displayName", [&](const json& v) { general.displayName = Text(v, "displayName"); });
    IfPresent(root, "config", [&](const json& v) { general.configName = Text(v, "config"); });
    IfPresent(root, "gameId", [&](const json& v) { general.gameId = uint32_t(Whole(v, "gameId", 0, UINT32_MAX)); });
    IfPresent(root, "majorVersion",
              [&](const json& v) { general.majorVersion = int32_t(Whole(v, "majorVersion", 0, INT32_MAX)); });
    IfPresent(root, "debugDisabled", [&](const json& v) { general.debugDisabled = Flag(v, "debugDisabled"); });
    IfPresent(root, "lastInstanceId",
              [&](const json& v) { general.lastInstanceId = uint32_t(Whole(v, "lastInstanceId", 100000, INT32_MAX)); });
    IfPresent(root, "lastTileId",
              [&](const json& v) { general.lastTileId = uint32_t(Whole(v, "lastTileId", 0, INT32_MAX)); });
    IfPresent(root, "buildValue", [&](const json& v) { general.buildValue = Whole(v, "buildValue", 0, UINT64_MAX); });
    IfPresent(root, "gameSpeed", [&](const json& v) {
        if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < 0) Fail("gameSpeed", "must be a number of 0 or more");
        general.gameSpeed = v.get<float>();
    });
    IfPresent(root, "window", [&](const json& v) { ReadWindow(v, general); });
    IfPresent(root, "options", [&](const json& v) { ReadOptions(v, input.options); });
    IfPresent(root, "features", [&](const json& v) { input.features = Texts(v, "features"); });
    IfPresent(root, "functions", [&](const json& v) { input.functions = Texts(v, "functions"); });
    IfPresent(root, "variables", [&](const json& v) { input.variables = Texts(v, "variables"); });
}

} // namespace

bool GameDescription_Parse(const std::string& text, PackGame* input, std::string* error)
{
    try {
        PackGame parsed;
        ReadDescription(json::parse(text), parsed);
        *input = std::move(parsed);
        return true;
    } catch (const DescriptionError& e) {
        *error = e.what();
    } catch (const json::exception& e) {
        *error = std::string("game.json: ") + e.what();
    }
    return false;
}

bool GameDescription_Load(const std::string& path, PackGame* input, std::string* error)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        *error = "cannot read " + path;
        return false;
    }
    std::ostringstream text;
    text << file.rdbuf();
    return GameDescription_Parse(text.str(), input, error);
}
