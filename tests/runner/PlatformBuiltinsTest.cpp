// The platform rows that reach other platforms' services through empty hooks (cloud, analytics,
// orientation), the cloud callback's result map, and the GUI size rows.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "../core/ValueTestSupport.h"
#include "core/FunctionTable.h"
#include "input/WindowToGui.h"
#include "layer/FrameDraw.h"
#include "lib/DsMap.h"
#include "net/HttpRequestList.h"
#include "runner/builtins/PlatformBuiltins.h"
#include "runner/builtins/PlatformRegistration.h"
#include "runner/data/Options.h"

namespace {

using TV = TestValue;

// Runs the platform built-ins by name against a freshly registered function table whose service
// hooks are swapped for lambdas. A hook copies what it was given into one shared record, and the
// test then compares that record with the arguments it passed in. The cloud callback is tested
// from the other end, called directly with a hand-filled request and judged by the map it makes.
// The GUI rows use no hook and are read back through the draw pass. Because the record, hooks,
// settings and table outlive a test, they are reset around each one.
struct Heard {
    std::vector<std::string> texts;
    CloudCallback callback = nullptr;
    std::vector<std::pair<std::string, double>> pairs;
    std::vector<bool> orientations;
};
Heard s_heard;

class PlatformBuiltins : public testing::Test {
protected:
    void SetUp() override
    {
        Code_Function_Free();
        RegisterPeltoFunctions();
        // The record is a global, so without this a test could pass on texts or a callback left by
        // the one before it.
        s_heard = Heard{};
        PlatformServiceHooks& hooks = Platform_ServiceHooks();
        hooks.cloudSave = [](const char* data, const char* description, CloudCallback done) {
            // The characters are copied into strings, so the record can still be compared after
            // the built-in has returned.
            s_heard.texts = {data, description};
            s_heard.callback = done;
        };
        hooks.cloudSynchronise = [](CloudCallback done) { s_heard.callback = done; };
        hooks.analyticsEvent = [](const char* name, const std::vector<std::pair<std::string, double>>& pairs) {
            s_heard.texts = {name};
            s_heard.pairs = pairs;
        };
        hooks.orientationLock = [](bool a, bool b, bool c, bool d) { s_heard.orientations = {a, b, c, d}; };
    }
    void TearDown() override
    {
        // The lambdas go with the test; the settings and the GUI size are put back too, since
        // tests here change both.
        Platform_ServiceHooks() = PlatformServiceHooks{};
        g_IniSettings = IniSettings{};
        DrawPass_Reset();
        Code_Function_Free();
    }

    static TV Call(const char* name, std::vector<TV> args) { return CallBuiltinByName(name, args); }
};

// Gives any entry as text so that one comparison serves strings and numbers: a real 12.0 reads
// "12", and an absent key reads "(missing)" instead of dereferencing null. The number is cut to an
// int, so a fraction would not show.
std::string MapText(int32_t map, const char* key)
{
    TV name = TV::String(key);
    const RValue* value = GetDsMapByIndex(map)->Find(name.get());
    if (value == nullptr) return "(missing)";
    return value->Kind() == VALUE_STRING ? value->AsString() : std::to_string(int(value->AsReal()));
}

TEST_F(PlatformBuiltins, CloudRowsHandTheirTextsToTheServiceWithTheCallback)
{
    const double first = Call("cloud_string_save", {TV::String("data"), TV::String("about")}).get()->AsReal();
    EXPECT_EQ(s_heard.texts, (std::vector<std::string>{"data", "about"}));
    EXPECT_EQ(s_heard.callback, &CloudFuncAsync);
    // No request was made in between: the same id.
    EXPECT_EQ(Call("cloud_synchronise", {}).get()->AsReal(), first);
    // Cleared because the callback from the synchronise call is still recorded; only then does a
    // null below prove that the hook was not reached.
    s_heard = Heard{};
    EXPECT_EQ(Call("cloud_file_save", {TV::String("no such file"), TV::String("x")}).get()->AsReal(), 0.0);
    EXPECT_EQ(s_heard.callback, nullptr) << "nothing goes to the service for a missing file";
}

TEST_F(PlatformBuiltins, TheCloudCallbackSplitsTheDataAtTheOffsetByStatus)
{
    struct Case {
        int32_t status;
        const char* description;
        const char* result;
        const char* error;
    };
    // The body "descrest" is cut at 4 into "desc" and "rest". Status 0 gives both the description
    // and the result, status 1 the description alone, and -1 moves "rest" to the error text.
    // Entries without a text read "0".
    const Case cases[] = {{0, "desc", "rest", "0"}, {1, "desc", "0", "0"}, {-1, "0", "0", "rest"}};
    for (const Case& c : cases) {
        HTTP_REQ_CONTEXT request;
        const std::string data = "descrest";
        request.m_body.assign(data.begin(), data.end());
        // Here this is the offset of the cut, not the length of the body, which is 8.
        request.m_sizeDownloaded = 4;
        request.m_status = c.status;
        request.m_id = 12;
        int32_t map = -1;
        EXPECT_EQ(CloudFuncAsync(&request, nullptr, &map), 67);
        // Stops the test here, because the lookups below need a map that exists.
        ASSERT_GE(map, 0);
        EXPECT_EQ(MapText(map, "id"), "12");
        EXPECT_EQ(MapText(map, "status"), std::to_string(c.status));
        EXPECT_EQ(MapText(map, "description"), c.description) << c.status;
        EXPECT_EQ(MapText(map, "resultString"), c.result) << c.status;
        EXPECT_EQ(MapText(map, "errorString"), c.error) << c.status;
        DsMapDestroyByIndex(map);
    }
}

TEST_F(PlatformBuiltins, AnalyticsPairsReachTheHookOrAMalformedOneRaises)
{
    // After the event name the arguments are taken in twos: "score" and 3 make a pair, while "odd"
    // has no partner and is dropped without an error.
    Call("analytics_event_ext", {TV::String("level"), TV::String("score"), TV::Real(3), TV::String("odd")});
    EXPECT_EQ(s_heard.texts, std::vector<std::string>{"level"});
    EXPECT_EQ(s_heard.pairs, (std::vector<std::pair<std::string, double>>{{"score", 3.0}}));
    // A number stands where a pair's name belongs, so this raises, unlike the leftover name above.
    std::vector<TV> bad = {TV::String("level"), TV::Real(1), TV::Real(2)};
    EXPECT_EQ(RaisedText([&] { CallBuiltinByName("analytics_event_ext", bad); }),
              "malformed analytics parameter must be string, number pair");
}

TEST_F(PlatformBuiltins, OrientationLocksGoToTheHookAndAnswerZero)
{
    g_IniSettings.orientPortrait = true;
    EXPECT_EQ(Call("os_lock_orientation", {TV::Real(0)}).get()->AsReal(), 0.0);
    // Argument 0 sets the third flag alone and argument 1, under the same settings, the first
    // alone.
    EXPECT_EQ(s_heard.orientations, (std::vector<bool>{false, false, true, false}));
    Call("os_lock_orientation", {TV::Real(1)});
    EXPECT_EQ(s_heard.orientations, (std::vector<bool>{true, false, false, false}));
    EXPECT_EQ(Call("os_set_orientation_lock", {TV::Real(0), TV::Real(1)}).get()->AsReal(), 0.0);
    EXPECT_EQ(s_heard.orientations, (std::vector<bool>{false, true, false, false}));
}

TEST_F(PlatformBuiltins, TheGuiSizeRowsSetTheDrawPassesGui)
{
    Call("display_set_gui_size", {TV::Real(100), TV::Real(50)});
    EXPECT_EQ(Call("display_get_gui_width", {}).get()->AsReal(), 100.0);
    // Maximised, the size follows the application surface again (none made here); (-1, -1) is as
    // no arguments.
    Call("display_set_gui_maximise", {TV::Real(-1), TV::Real(-1)});
    // Started at -1 so that the 0 expected below must have been written by the call.
    int32_t width = -1, height = -1;
    DrawPass_GuiSize(&width, &height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(Call("display_get_gui_width", {}).get()->AsReal(), 0.0);
    // Scales and offsets: the window pixel at the offsets is GUI (0, 0), one GUI unit two pixels.
    Call("display_set_gui_maximize", {TV::Real(2), TV::Real(2), TV::Real(10), TV::Real(20)});
    float view[16], inverse[16], sx, sy, ox, oy;
    CalcGUITransform(view, inverse, &sx, &sy, &ox, &oy);
    float gx = -1, gy = -1;
    // Offset first, then scale: (14 - 10) / 2 = 2 across and (20 - 20) / 2 = 0 down.
    Window_ToGUI(14.0f, 20.0f, &gx, &gy);
    EXPECT_FLOAT_EQ(gx, 2.0f);
    EXPECT_FLOAT_EQ(gy, 0.0f);
}

} // namespace
