#include "core/ErrorReport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

#include "core/Console.h"
#include "core/Error.h"
#include "core/ScriptFrame.h"

namespace {

// What the stand-in hooks below report and record; reset by the fixture.
struct HookState {
    ReportEvent event;
    InterpreterPosition interpreter;
    bool interpreting = false;
    bool fragmentFailed = false;
    int dialogAnswer = 1;
    int dialogs = 0;
    int prepared = 0;
    int inputClears = 0;
    int quits = 0;
    std::string dialogText;
    bool dialogIgnoreAllowed = false;
};

HookState g_hooks;

ErrorReportHooks TestHooks()
{
    ErrorReportHooks hooks;
    hooks.currentEvent = [] { return g_hooks.event; };
    hooks.eventName = [](int32_t type, int32_t number) {
        return type == 3 && number == 0 ? "Step Event0" : "Other Event";
    };
    hooks.objectName = [](int32_t index) { return index == 4 ? "obj_player" : "<undefined>"; };
    hooks.timelineName = [](int32_t index) { return index == 2 ? "tl_intro" : "<undefined>"; };
    hooks.currentRoomName = [] { return "rm_start"; };
    hooks.failedShaderName = [] { return "sh_glow"; };
    hooks.failedShaderStageIsFragment = [] { return g_hooks.fragmentFailed; };
    hooks.interpreterPosition = [](InterpreterPosition* out) {
        *out = g_hooks.interpreter;
        return g_hooks.interpreting;
    };
    hooks.prepareDialog = [] { ++g_hooks.prepared; };
    hooks.clearInput = [] { ++g_hooks.inputClears; };
    hooks.showErrorDialog = [](const ErrorDialogRecord& record) {
        ++g_hooks.dialogs;
        g_hooks.dialogText = record.text;
        g_hooks.dialogIgnoreAllowed = record.ignoreAllowed;
        return g_hooks.dialogAnswer;
    };
    hooks.requestQuit = [] { ++g_hooks.quits; };
    return hooks;
}

class ErrorReport : public testing::Test {
protected:
    void SetUp() override
    {
        ErrorReport_ResetForTests();
        g_hooks = HookState{};
        ErrorReport_Hooks() = TestHooks();
    }

    void TearDown() override { ErrorReport_ResetForTests(); }

    // The exception a raise throws, as the catch site sees it.
    static RuntimeError Raised(const char* message)
    {
        try {
            ShowRuntimeError(message);
        } catch (const RuntimeError& error) {
            return error;
        }
        ADD_FAILURE() << "no error thrown";
        return RuntimeError("", "", "", 0, {});
    }
};

const std::string kHashes(92, '#');

} // namespace

TEST_F(ErrorReport, HeaderNamesWhereTheErrorHappened)
{
    struct HeaderCase {
        const char* name;
        ReportEvent event;
        bool fragment;
        const char* longMessage;
    };
    const HeaderCase cases[] = {
        {"object event",
         {3, 0, 4},
         false,
         "ERROR in\naction number 1\nof Step Event0\nfor object obj_player:\n\n\nboom\n"},
        {"timeline moment",
         {100000, 30, 2},
         false,
         "ERROR in\naction number 1\nat time step30\nof time line tl_intro:\n\n\nboom\n"},
        {"room creation code", {-2, 0, -1}, false, "FATAL ERROR in Room Creation Code for room rm_start\n\n\nboom\n\n"},
        {"vertex shader",
         {-1, 0, -1},
         false,
         "FATAL ERROR in Vertex Shader compilation\n\nShaderName: sh_glow\n\n\nboom\n\n"},
        {"fragment shader",
         {-1, 0, -1},
         true,
         "FATAL ERROR in Fragment Shader compilation\n\nShaderName: sh_glow\n\n\nboom\n\n"},
    };
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.name);
        g_hooks.event = c.event;
        g_hooks.fragmentFailed = c.fragment;
        EXPECT_EQ(Raised("boom").LongMessage(), c.longMessage);
    }
}

TEST_F(ErrorReport, InterpreterPositionGivesActionNumberAndSourceLine)
{
    g_hooks.event = {3, 0, 4};
    g_hooks.interpreting = true;
    g_hooks.interpreter = {"twl_Object_obj_player_Step_0_12", 7, "x = y / z;", true};
    RuntimeError withBuffer = Raised("bad");
    EXPECT_EQ(withBuffer.LongMessage(), "ERROR in\naction number 12\nof Step Event0\nfor object obj_player:\n\n\nbad\n"
                                        " at twl_Object_obj_player_Step_0_12 (line 7) - x = y / z;\n");
    EXPECT_EQ(withBuffer.Script(), "twl_Object_obj_player_Step_0_12");
    EXPECT_EQ(withBuffer.Line(), 7);

    g_hooks.interpreter.hasCodeBuffer = false;
    RuntimeError withoutBuffer = Raised("bad");
    EXPECT_EQ(withoutBuffer.LongMessage(),
              "ERROR in\naction number 1\nof Step Event0\nfor object obj_player:\n\n\nbad\n"
              "at twl_Object_obj_player_Step_0_12\n");
    EXPECT_EQ(withoutBuffer.Line(), 0);
}

TEST_F(ErrorReport, CompiledCodeReportsItsFramesInnermostFirst)
{
    ScriptFrameScope outer("twl_Object_obj_player_Step_0_5");
    outer.SetLine(9);
    RuntimeError error("", "", "", 0, {});
    {
        ScriptFrameScope inner("twl_Script_helper");
        inner.SetLine(-1);
        error = Raised("inner failure");
        EXPECT_EQ(ScriptFrameHead->name, std::string("twl_Script_helper"));
    }
    EXPECT_EQ(ScriptFrameHead->name, std::string("twl_Object_obj_player_Step_0_5"));
    EXPECT_STREQ(error.what(), "inner failure");
    EXPECT_EQ(error.Script(), "twl_Script_helper");
    EXPECT_EQ(error.Line(), 0);
    EXPECT_NE(error.LongMessage().find("action number 1\n"), std::string::npos) << "compiled code is always action 1";
    const std::vector<std::string> expected = {"twl_Script_helper", "twl_Object_obj_player_Step_0_5 (line 9)"};
    EXPECT_EQ(error.Stacktrace(), expected);
}

TEST_F(ErrorReport, ScriptIsUnknownOutsideAnyCode)
{
    EXPECT_EQ(Raised("x").Script(), "unknown");
    EXPECT_TRUE(Raised("x").Stacktrace().empty());
}

TEST_F(ErrorReport, HeaderIsCutAt32767Characters)
{
    const std::string huge(40000, 'm');
    const std::string longMessage = Raised(huge.c_str()).LongMessage();
    EXPECT_EQ(longMessage.size(), 32767u + 1u);
    EXPECT_EQ(longMessage.back(), '\n');
}

TEST_F(ErrorReport, RaiseCutsMessageAndNeverReadsTextAsFormat)
{
    const std::string huge(2000, 'q');
    try {
        PTError("%s", huge.c_str());
        FAIL() << "no error thrown";
    } catch (const RuntimeError& error) {
        EXPECT_EQ(std::string(error.what()), std::string(1023, 'q'));
    }
    try {
        Error_RaiseMessage("100%s done %n");
        FAIL() << "no error thrown";
    } catch (const RuntimeError& error) {
        EXPECT_STREQ(error.what(), "100%s done %n");
    }
}

TEST_F(ErrorReport, SuppressedRaiseOnlyRecords)
{
    ErrorSeen = true;
    {
        ErrorSuppressionScope suppress;
        EXPECT_FALSE(suppress.Seen());
        PTError("quietly %d", 1);
        EXPECT_TRUE(suppress.Seen());
    }
    EXPECT_FALSE(ErrorsSuppressed);
    EXPECT_TRUE(ErrorSeen) << "both flags come back as they were";
    ErrorSeen = false;
    EXPECT_THROW(PTError("loudly"), PTTWLException);
}

TEST_F(ErrorReport, ExceptionCopiesShareTheValueByReference)
{
    RValue text;
    RValue_MakeString(&text, "shared");
    const PTTWLException original(text);
    RValue_Free(&text);
    const RefString* holder = original.GetValue().pRefString;
    ASSERT_NE(holder, nullptr);
    const int32_t before = holder->m_refCount;
    {
        PTTWLException copy = original;
        EXPECT_EQ(copy.GetValue().pRefString, holder);
        EXPECT_EQ(holder->m_refCount, before + 1);
    }
    EXPECT_EQ(holder->m_refCount, before);

    RuntimeError error = Raised("struct");
    const PTTWLException copy = error;
    EXPECT_EQ(copy.GetValue().pObj, error.GetValue().pObj) << "a runtime error's copies share its struct";
}

TEST_F(ErrorReport, BeforeTablesExistOneFailureGivesOneReport)
{
    ErrorReport_SetVariableTablesExist(false);
    g_hooks.event = {3, 0, 4};
    TErrStreamConsole errors;
    ConsoleRedirect redirect(g_ErrorConsole, &errors);

    ShowRuntimeError("first");
    ShowRuntimeError("second");
    PTError("third %d", 3);

    const std::string report = "ERROR in\naction number 1\nof Step Event0\nfor object obj_player:\n\n\nfirst\n";
    EXPECT_EQ(errors.GetText(), "ERROR!!! :: " + report + "\n");
    EXPECT_EQ(ErrorReport_LastError(), report);
    EXPECT_TRUE(ErrorReport_WasReported());
    EXPECT_TRUE(ErrorReport_IsAborting());
    EXPECT_EQ(g_hooks.dialogs, 1);
    EXPECT_FALSE(g_hooks.dialogIgnoreAllowed);
    EXPECT_EQ(g_hooks.quits, 1);
    EXPECT_EQ(g_hooks.inputClears, 1);
}

TEST_F(ErrorReport, DialogOnlyWhenNeitherHeadlessNorNoErrors)
{
    struct DialogCase {
        const char* name;
        bool headless;
        bool errorDialogs;
        int dialogs;
        int prepared;
    };
    const DialogCase cases[] = {
        {"windowed", false, true, 1, 2}, // once by the report, once by the dialog's layout
        {"-noerrors", false, false, 0, 1},
        {"-headless", true, true, 0, 0},
    };
    for (const DialogCase& c : cases) {
        SCOPED_TRACE(c.name);
        ErrorReport_ResetForTests();
        g_hooks = HookState{};
        ErrorReport_Hooks() = TestHooks();
        ErrorReport_SetHeadless(c.headless);
        ErrorReport_SetErrorDialogs(c.errorDialogs);
        TErrStreamConsole errors;
        ConsoleRedirect redirect(g_ErrorConsole, &errors);
        ShowUnhandledError("fatal");
        EXPECT_EQ(g_hooks.dialogs, c.dialogs);
        EXPECT_EQ(g_hooks.prepared, c.prepared);
        EXPECT_EQ(errors.GetText(), "ERROR!!! :: fatal\n") << "the game ends all the same";
        EXPECT_EQ(g_hooks.quits, 1);
    }
}

// The report is in the output before the dialog opens: a run ended while the dialog is up (a quit
// signal, a kill) still leaves its error behind.
TEST_F(ErrorReport, TheErrorIsWrittenBeforeTheDialogOpens)
{
    static TErrStreamConsole* s_errors = nullptr;
    static std::string s_writtenAtDialog;
    TErrStreamConsole errors;
    ConsoleRedirect redirect(g_ErrorConsole, &errors);
    s_errors = &errors;
    s_writtenAtDialog = "(no dialog)";
    ErrorReport_Hooks().showErrorDialog = [](const ErrorDialogRecord&) {
        s_writtenAtDialog = s_errors->GetText();
        return 1;
    };
    ShowUnhandledError("fatal");
    s_errors = nullptr;
    EXPECT_EQ(s_writtenAtDialog, "ERROR!!! :: fatal\n");
    EXPECT_EQ(errors.GetText(), "ERROR!!! :: fatal\n") << "written once";
}

TEST_F(ErrorReport, DialogTextUsesCrLfAndExpandsTabs)
{
    struct LayoutCase {
        const char* name;
        const char* text;
        const char* body;
    };
    const LayoutCase cases[] = {
        {"tab", "a\tb", "a       b"},
        {"CR LF", "one\r\ntwo\r\nthree", "one\r\ntwo\r\nthree"},
        {"LF CR", "one\n\rtwo", "one\r\ntwo"},
        {"any pair is one break", "one\n\ntwo", "one\r\ntwo"},
        {"three breaks make two", "one\n\n\ntwo", "one\r\n\r\ntwo"},
        {"trailing break", "end\n", "end\r\n"},
        {"empty", "", ""},
    };
    const std::string rule = "\r\n" + std::string(43, '_') + "\r\n";
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(ErrorDialog_Format(c.text, true));
        EXPECT_EQ(g_hooks.dialogText, rule + c.body);
        EXPECT_STREQ(ErrorDialog_Record().text, (rule + c.body).c_str());
        EXPECT_TRUE(ErrorDialog_Record().ignoreAllowed);
    }
    g_hooks.dialogAnswer = 0;
    EXPECT_FALSE(ErrorDialog_Format("ignored", true));
}

TEST_F(ErrorReport, DialogWithoutDisplayAnswersAbortAtOnce)
{
    ErrorReportHooks hooks = TestHooks();
    hooks.showErrorDialog = nullptr;
    ErrorReport_Hooks() = hooks;
    // The test preset runs SDL on the offscreen driver, which has no windows to show a box in.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    EXPECT_TRUE(ErrorDialog_Format("nobody sees this", false));
}

TEST_F(ErrorReport, UncaughtRuntimeErrorIsFramedAndEndsWithExitCode1)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto raiseUncaught = [] {
        Console_SetSystemDebugOutput(true); // the error console's text also reaches stderr
        ErrorReport_SetErrorDialogs(false);
        ErrorReportHooks hooks = TestHooks();
        hooks.showErrorDialog = [](const ErrorDialogRecord&) -> int { _exit(7); };
        ErrorReport_Hooks() = hooks;
        g_hooks.event = {3, 0, 4};
        try {
            ScriptFrameScope outer("twl_Script_outer");
            outer.SetLine(9);
            ScriptFrameScope inner("twl_Script_inner");
            inner.SetLine(3);
            PTError("boom %d", 42);
        } catch (const PTTWLException& exception) {
            ReportUnhandledException(exception);
        }
    };
    const std::string expected = "ERROR!!! :: " + kHashes +
                                 "\nERROR in\naction number 1\nof Step Event0\nfor object obj_player:\n\n\nboom 42\n" +
                                 kHashes + "\ntwl_Script_inner \\(line 3\\)\ntwl_Script_outer \\(line 9\\)\n\n";
    EXPECT_EXIT(raiseUncaught(), testing::ExitedWithCode(1), expected);
}

TEST_F(ErrorReport, UncaughtOtherValueIsReportedThroughItsText)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto throwUncaught = [] {
        Console_SetSystemDebugOutput(true);
        ErrorReport_SetHeadless(true);
        RValue thrown;
        RValue_MakeReal(&thrown, 2.5);
        try {
            throw PTTWLException(thrown);
        } catch (const PTTWLException& exception) {
            ReportUnhandledException(exception);
        }
    };
    EXPECT_EXIT(throwUncaught(), testing::ExitedWithCode(1), "ERROR!!! :: 2.5\n\n");
}
