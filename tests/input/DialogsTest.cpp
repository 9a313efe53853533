// Dialogs through the scripted back end (answers queued by the test), the headless back end, the
// back-end table's choice, and the zenity back end against a stand-in zenity put first on PATH.

#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "../lib/FileTestSupport.h"
#include "InputTestSupport.h"
#include "core/Console.h"
#include "core/Convert.h"
#include "input/InputState.h"
#include "input/Dialogs.h"
#include "input/InputDialogBuiltins.h"
#include "input/InputUpdate.h"
#include "lib/DsMap.h"
#include "lib/FileServices.h"
#include "net/HttpRequestList.h"
#include "platform/DialogScripted.h"
#include "platform/QuitSignals.h"

namespace {

using Fields = std::map<std::string, std::string>;

// Runs the dialog built-ins and back ends on answers prepared by the tests, and checks return
// values, event maps and recorded requests. In the Dialogs fixture an asynchronous test queues an
// answer, calls the built-in, runs IO_UpdateFrame and then Deliver, which hands out the events and
// lets the next dialog open. ZenityStandIn instead runs a shell script as a child process and
// talks to it through environment variables and a file. Text puts quotes around strings, so the
// text "1" and the number 1 compare unequal.
std::string Text(const RValue* v)
{
    // A key the map lacks reads as (none), which differs from an empty string, shown as two
    // quotes.
    if (v == nullptr) return "(none)";
    if (v->Kind() == VALUE_STRING) return "\"" + std::string(Convert_StringText(v)) + "\"";
    std::ostringstream out;
    out << v->AsReal();
    return out.str();
}

// Reads just the keys asked for, so a test need not list everything in the map. If the map itself
// is missing, each field says so and the comparison shows it.
Fields MapFields(int32_t index, std::initializer_list<const char*> keys)
{
    Fields fields;
    CDS_Map* map = GetDsMapByIndex(index);
    for (const char* key : keys) {
        RValue k;
        RValue_MakeString(&k, key);
        fields[key] = map != nullptr ? Text(map->Find(&k)) : "(no map)";
        // The key string belongs to this loop and is freed on each round, after the lookup has
        // used it.
        RValue_Free(&k);
    }
    return fields;
}

class Dialogs : public InputTest {
protected:
    void SetUp() override
    {
        InputTest::SetUp();
        Dialogs_SetBackEnd(&m_script);
    }
    void TearDown() override
    {
        // Both calls run while m_script is still alive, since SetUp handed out its address and the
        // fixture destroys it only after TearDown.
        HttpRequestList_Free();
        Dialogs_Reset();
        InputTest::TearDown();
    }
    // An answer whose dialog was confirmed. A plain DialogAnswer{} stands for Cancel throughout
    // these tests.
    static DialogAnswer Ok(std::string text = "", std::string password = "")
    {
        DialogAnswer a;
        a.ok = true;
        a.text = std::move(text);
        a.password = std::move(password);
        return a;
    }
    // The step's asynchronous pass: each finished request's event kind and map, in list order.
    static std::vector<std::pair<int32_t, int32_t>> Deliver()
    {
        std::vector<std::pair<int32_t, int32_t>> events;
        // link points at the pointer that leads to the current request, so the head and later
        // requests are unlinked alike. Requests not yet finished are stepped over and stay for a
        // later call.
        for (HTTP_REQ_CONTEXT** link = &g_pHttpHead; *link != nullptr;) {
            HTTP_REQ_CONTEXT* r = *link;
            if (r->m_finished == 0) {
                link = &r->m_next;
                continue;
            }
            *link = r->m_next;
            // Stays -1 if the result function gives no map.
            int32_t map = -1;
            // The request is already off the list, so a change that this call makes to the list
            // isn't undone by a stale next pointer.
            const int32_t kind = r->m_resultFunction(r, r->m_userData, &map);
            events.emplace_back(kind, map);
            // Freed only now, because the result function works on the request and its user data.
            delete r;
        }
        return events;
    }
    // Answers requests from its queue in order and keeps a record of each request it was given.
    DialogScripted m_script;
};

TEST_F(Dialogs, TwoAsyncMessagesOpenOneAfterTheOtherWithEventsInRequestOrder)
{
    // Both answers are queued before the dialogs are asked for, though the second dialog opens
    // only after the first event.
    m_script.Queue(Ok());
    m_script.Queue(Ok());
    const double first = CallBuiltinText("show_message_async", "one").real;
    const double second = CallBuiltinText("show_message_async", "two").real;
    EXPECT_NE(first, second);
    EXPECT_EQ(m_script.Requests().size(), 1u) << "the second waits for the first's event";
    // Lets the open dialog's answer reach its request; until a request is finished, Deliver passes
    // it over.
    IO_UpdateFrame();
    auto events = Deliver();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].first, kDialogAsyncEvent);
    EXPECT_EQ(MapFields(events[0].second, {"id", "status"}),
              (Fields{{"id", std::to_string(int(first))}, {"status", "1"}}));
    EXPECT_EQ(m_script.Requests().size(), 2u) << "the next opens once the event is delivered";
    IO_UpdateFrame();
    events = Deliver();
    ASSERT_EQ(events.size(), 1u);
    // The second event carries the id the second call returned, so a game can match answers to
    // calls.
    EXPECT_EQ(MapFields(events[0].second, {"id"})["id"], std::to_string(int(second)));
}

TEST_F(Dialogs, AsyncAnswersFillTheirMaps)
{
    // Each row gives an answer and the map it must lead to. For a login the status tells cases
    // apart: 4 with a user name, 1 when it is empty, 0 on Cancel. For get_string_async the result
    // keeps the whole text "12abc", while the value is the leading number, 12.
    struct Case {
        const char* builtin;
        DialogAnswer answer;
        std::initializer_list<const char*> keys;
        Fields want;
    } cases[] = {
        {"show_question_async",
         DialogAnswer{},
         {"result", "value", "status"},
         {{"result", "\"\""}, {"value", "0"}, {"status", "0"}}},
        {"show_question_async",
         Ok(),
         {"result", "value", "status"},
         {{"result", "\"1\""}, {"value", "1"}, {"status", "1"}}},
        {"get_string_async",
         Ok("12abc"),
         {"result", "value", "status"},
         {{"result", "\"12abc\""}, {"value", "12"}, {"status", "1"}}},
        {"get_integer_async", DialogAnswer{}, {"result", "status"}, {{"result", "\"\""}, {"status", "0"}}},
        {"get_login_async",
         Ok("bob", "pa#ss"),
         {"username", "password", "status"},
         {{"username", "\"bob\""}, {"password", "\"pa#ss\""}, {"status", "4"}}},
        {"get_login_async",
         Ok("", "x"),
         {"username", "password", "status"},
         {{"username", "\"\""}, {"password", "\"x\""}, {"status", "1"}}},
        {"get_login_async", DialogAnswer{}, {"username", "status"}, {{"username", "\"\""}, {"status", "0"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.builtin);
        m_script.Queue(c.answer);
        CallBuiltinTexts(c.builtin, {"prompt", "default"});
        IO_UpdateFrame();
        const auto events = Deliver();
        ASSERT_EQ(events.size(), 1u);
        // Comparing whole maps of fields checks the kind of each value too: a question's result is
        // the text "1", its value the number 1.
        EXPECT_EQ(MapFields(events[0].second, c.keys), c.want);
    }
}

TEST_F(Dialogs, ModalDialogsReadTheirAnswersAndClearTheInput)
{
    // The five answers are used up in order by the five calls below, so moving a call means moving
    // its answer.
    m_script.Queue(Ok("12abc"));
    m_script.Queue(Ok("abc"));
    m_script.Queue(DialogAnswer{});
    m_script.Queue(Ok("typed"));
    m_script.Queue(Ok());
    EXPECT_EQ(CallBuiltin("get_integer", {0, 0}).real, 12);
    // Text with no leading number reads as 0.
    EXPECT_EQ(CallBuiltin("get_integer", {0, 0}).real, 0);
    // Cancel gives empty text, not the default of 0 that was passed in.
    EXPECT_EQ(CallBuiltin("get_string", {0, 0}).text, "");
    EXPECT_EQ(CallBuiltin("get_string", {0, 0}).text, "typed");
    // A key let go while the dialog has the keyboard would otherwise seem held afterwards, so a
    // modal dialog must clear it.
    g_IOFrame.keyHeld[65] = 1;
    EXPECT_EQ(Check("show_question", {7}), 1);
    EXPECT_EQ(g_IOFrame.keyHeld[65], 0);
    // Number arguments reach the back end as text: the prompt 7 as "7", the default 0 as "0".
    EXPECT_EQ(m_script.Requests().back().prompt, "7");
    EXPECT_EQ(m_script.Requests().front().defaultText, "0");
}

TEST_F(Dialogs, LongAnswersAreCutAtACharacterBoundary)
{
    // 8192 letters and a two-byte character make 8194 bytes. A cut at 8193 would keep half the
    // character, so the whole character goes and 8192 bytes remain.
    std::string text(8192, 'a');
    text += "\xC3\xA9"; // é across the 8,193-byte limit
    m_script.Queue(Ok(text));
    EXPECT_EQ(CallBuiltinTexts("get_string", {"p", ""}).text, std::string(8192, 'a'));
    // The last character takes three bytes. A limit of 4 has room for only two of them, so it is
    // dropped; a limit of 5 fits it exactly.
    EXPECT_EQ(Dialogs_CutAnswer("ab\xE2\x82\xAC", 4), "ab");
    EXPECT_EQ(Dialogs_CutAnswer("ab\xE2\x82\xAC", 5), "ab\xE2\x82\xAC");
}

TEST_F(Dialogs, ChosenFilesJoinTheirAllowListWholeAndCancelAddsNothing)
{
    FileRoots roots;
    // 309 characters, long enough to show that neither the returned path nor the list entry is
    // shortened.
    const std::string longPath = "/tmp/" + std::string(300, 'x') + ".txt";
    m_script.Queue(Ok(longPath));
    m_script.Queue(DialogAnswer{});
    EXPECT_EQ(CallBuiltin("get_save_filename", {0, 0}).text, longPath);
    EXPECT_TRUE(AllowedPaths_Match(ALLOWED_PATHS_WRITE, longPath.c_str()));
    EXPECT_EQ(CallBuiltin("get_open_filename", {0, 0}).text, "");
    // Zero shows two things: the cancelled dialog added nothing, and the path chosen for saving
    // did not enter the read list.
    EXPECT_EQ(AllowedPaths_Count(ALLOWED_PATHS_READ), 0);
}

// A runner started without a data file asks for one through the same back ends.
TEST_F(Dialogs, TheGameFileIsChosenInAnOpenFileDialog)
{
    m_script.Queue(Ok("/games/tower/game.dat"));
    m_script.Queue(DialogAnswer{});
    std::string path;
    ASSERT_TRUE(ChooseGameFileDialog(&path));
    EXPECT_EQ(path, "/games/tower/game.dat");
    ASSERT_EQ(m_script.Requests().size(), 1u);
    EXPECT_EQ(m_script.Requests()[0].kind, DialogKind::OpenFile);
    ASSERT_EQ(m_script.Requests()[0].filters.size(), 1u);
    EXPECT_EQ(m_script.Requests()[0].filters[0].second, "*.*");
    // Emptied first, so the last check shows that a cancelled dialog leaves no path behind.
    path.clear();
    EXPECT_FALSE(ChooseGameFileDialog(&path));
    EXPECT_TRUE(path.empty());
}

TEST(DialogFilters, PairsAndTheSaveDialogsDefaultExtension)
{
    const auto pairs = Dialogs_ParseFilter("Text|*.txt|All|*.*");
    // Labels and patterns alternate between the bars, so four parts make two pairs.
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[1], (std::pair<std::string, std::string>{"All", "*.*"}));
    // The extension comes from the first pair's pattern; one that matches everything gives none.
    EXPECT_EQ(Dialogs_DefaultExtension("Text|*.txt|All|*.*"), "txt");
    EXPECT_EQ(Dialogs_DefaultExtension("All|*.*"), "");
    EXPECT_TRUE(Dialogs_ParseFilter("").empty());
}

TEST(DialogBackEnds, TheTablePicksZenityOnlyWhereAWindowCanShow)
{
    // Each later row changes one flag of the first. Clearing the last flag gives sdl; changing one
    // of the other three gives headless, even with the last flag set.
    struct Case {
        DialogEnvironment e;
        const char* want;
    } cases[] = {
        {{false, true, false, true}, "zenity"},    {{false, true, false, false}, "sdl"},
        {{true, true, false, true}, "headless"},   {{false, true, true, true}, "headless"},
        {{false, false, false, true}, "headless"},
    };
    for (const Case& c : cases) EXPECT_STREQ(Dialog_ChooseBackEnd(c.e), c.want);
}

TEST_F(Dialogs, HeadlessDialogsAnswerAtOnceAsTheirDefaultButtonAndSaySo)
{
    // Takes the scripted back end out before the headless one goes in, so no queued answer can be
    // used.
    Dialogs_SetBackEnd(nullptr);
    std::unique_ptr<IDialogBackEnd> headless = Dialog_MakeHeadless();
    Dialogs_SetBackEnd(headless.get());
    TErrStreamConsole debug;
    // The headless back end reports its answers on the debug console, so that output is caught
    // here to be searched below.
    ConsoleRedirect redirect(g_DebugConsole, &debug);
    EXPECT_EQ(Check("show_question", {1}), 1);
    EXPECT_EQ(CallBuiltin("get_integer", {0, 42}).real, 42);
    // A file dialog has no default to fall back on, so it answers as if cancelled.
    EXPECT_EQ(CallBuiltin("get_open_filename", {0, 0}).text, "");
    EXPECT_NE(debug.GetText().find("Headless question dialog answered Yes"), std::string::npos) << debug.GetText();
    EXPECT_NE(debug.GetText().find("answered Cancel"), std::string::npos);
}

TEST(DialogBackEnds, SdlCancelsWhatAMessageBoxCannotAsk)
{
    std::unique_ptr<IDialogBackEnd> sdl = Dialog_MakeSdl();
    for (DialogKind kind : {DialogKind::TextInput, DialogKind::Login, DialogKind::OpenFile, DialogKind::SaveFile}) {
        DialogRequest r;
        r.kind = kind;
        // A default that would be noticed if it leaked into the answer; a cancelled dialog must
        // return empty text.
        r.defaultText = "kept?";
        const DialogAnswer answer = sdl->Run(r, nullptr);
        EXPECT_FALSE(answer.ok);
        EXPECT_EQ(answer.text, "");
        EXPECT_NE(answer.note.find("cancelled"), std::string::npos);
    }
}

// A stand-in zenity first on PATH that writes each argument on a line of its own (NUL-separated)
// and answers with the scripted text and exit status.
class ZenityStandIn : public testing::Test {
protected:
    void SetUp() override
    {
        m_dir = std::filesystem::temp_directory_path() / ("twl_zenity_" + std::to_string(getpid()));
        std::filesystem::create_directories(m_dir);
        std::ofstream script(m_dir / "zenity");
        // A NUL can't occur inside an argument, so it separates them even when one holds a
        // newline. With ZENITY_WAIT set, exec replaces the shell by sleep, so ending the child
        // leaves no second process running.
        script << "#!/bin/sh\n"
                  "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$ZENITY_ARGS\"\n"
                  "[ -z \"$ZENITY_WAIT\" ] || exec sleep 600\n"
                  "printf '%s' \"$ZENITY_ANSWER\"\n"
                  "exit \"$ZENITY_STATUS\"\n";
        // Closed before use: this writes out the buffered text, and a file still open for writing
        // can't be executed.
        script.close();
        // A file made by ofstream isn't executable, so the search along PATH would pass it over.
        std::filesystem::permissions(m_dir / "zenity", std::filesystem::perms::owner_all);
        // Copied into a string, because setenv below may invalidate the pointer getenv returned.
        m_oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
        setenv("PATH", (m_dir.string() + ":" + m_oldPath).c_str(), 1);
        setenv("ZENITY_ARGS", (m_dir / "args").c_str(), 1);
    }
    void TearDown() override
    {
        setenv("PATH", m_oldPath.c_str(), 1);
        unsetenv("ZENITY_WAIT");
        std::filesystem::remove_all(m_dir);
    }
    // The child inherits its environment, so the answer and exit status have to be set before Run
    // starts it.
    DialogAnswer Ask(const DialogRequest& request, const char* answer, int status)
    {
        setenv("ZENITY_ANSWER", answer, 1);
        setenv("ZENITY_STATUS", std::to_string(status).c_str(), 1);
        return Dialog_MakeZenity()->Run(request, nullptr);
    }
    std::vector<std::string> Arguments() const
    {
        std::ifstream in(m_dir / "args", std::ios::binary);
        std::vector<std::string> args;
        // Each argument ends in a NUL, so an empty one is kept and no extra entry appears at the
        // end.
        for (std::string a; std::getline(in, a, '\0');) args.push_back(a);
        return args;
    }
    std::filesystem::path m_dir;
    std::string m_oldPath;
};

TEST_F(ZenityStandIn, APromptArrivesAsOneArgumentUnchanged)
{
    DialogRequest r;
    r.kind = DialogKind::Question;
    r.caption = "Game";
    // Quotes, a command substitution, backticks and a newline: passed through a shell, these would
    // be expanded or split. They must arrive unchanged inside a single --text argument.
    r.prompt = "Say \"hi\" $(touch /tmp/pwned) `id`\nsecond line";
    const DialogAnswer answer = Ask(r, "", 0);
    EXPECT_TRUE(answer.ok);
    EXPECT_EQ(Arguments(),
              (std::vector<std::string>{"--question", "--no-markup", "--title=Game", "--text=" + r.prompt}));
    // Status 1 is a plain Cancel. Another status, such as 5 below, is also not ok, and the note
    // names it.
    EXPECT_FALSE(Ask(r, "", 1).ok);
    const DialogAnswer failed = Ask(r, "", 5);
    EXPECT_FALSE(failed.ok);
    EXPECT_NE(failed.note.find("status 5"), std::string::npos);
}

TEST_F(ZenityStandIn, FileFiltersAndTheDefaultExtension)
{
    DialogRequest r;
    r.kind = DialogKind::SaveFile;
    r.filters = Dialogs_ParseFilter("Text|*.txt|All|*.*");
    r.defaultExtension = Dialogs_DefaultExtension("Text|*.txt|All|*.*");
    // The newline that ends the output is removed first, then the default extension is added to a
    // name that has none.
    EXPECT_EQ(Ask(r, "/home/p/notes\n", 0).text, "/home/p/notes.txt");
    EXPECT_EQ(Arguments(), (std::vector<std::string>{"--file-selection", "--save", "--confirm-overwrite",
                                                     "--file-filter=Text | *.txt", "--file-filter=All | *.*"}));
    // The name's own .md is kept. The dot in the directory p.d must not be taken for the start of
    // an extension.
    EXPECT_EQ(Ask(r, "/home/p.d/notes.md\n", 0).text, "/home/p.d/notes.md");
    EXPECT_EQ(Ask(r, "", 1).text, "");
}

TEST_F(ZenityStandIn, LoginKeepsNameAndPasswordApart)
{
    DialogRequest r;
    r.kind = DialogKind::Login;
    // The name and password are split at the 0x1F byte. The # in the name is ordinary text, and
    // the final newline does not become part of the password.
    const DialogAnswer answer = Ask(r, "b#b\x1Fpw\n", 0);
    EXPECT_EQ(answer.text, "b#b");
    EXPECT_EQ(answer.password, "pw");
}

TEST_F(ZenityStandIn, AnAsyncDialogIsPolledWithoutBlocking)
{
    // Set by hand, since Ask goes through the blocking Run.
    setenv("ZENITY_ANSWER", "typed", 1);
    setenv("ZENITY_STATUS", "0", 1);
    std::unique_ptr<IDialogBackEnd> zenity = Dialog_MakeZenity();
    DialogRequest r;
    r.kind = DialogKind::TextInput;
    ASSERT_TRUE(zenity->Open(r));
    EXPECT_FALSE(zenity->Open(r)) << "one child at a time";
    // Poll returns false while the child runs, and the answer is read only once it returns true.
    // The short sleep keeps the loop from spinning.
    DialogAnswer answer;
    while (!zenity->Poll(&answer)) usleep(1000);
    EXPECT_EQ(answer.text, "typed");
}

// A quit while a modal dialog waits on a zenity that never answers ends the wait, and the dialog's
// program with it: the game cannot end while the dialog holds it. In a process of its own, since
// a quit stays for the life of the process.
TEST_F(ZenityStandIn, AQuitEndsAModalDialogAndItsProgram)
{
    // This style starts the test program afresh for the child instead of only forking, which suits
    // a body that starts a thread.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    setenv("ZENITY_WAIT", "1", 1);
    // The child reports through its exit status: 0 only if the answer is not ok and carries the
    // exact note for a quit.
    EXPECT_EXIT(
        {
            QuitSignals_Install();
            std::thread quit([] {
                // Gives Run time to start the program and begin waiting before the signal arrives.
                usleep(300'000);
                kill(getpid(), SIGTERM);
            });
            DialogRequest r;
            r.kind = DialogKind::Message;
            const DialogAnswer answer = Dialog_MakeZenity()->Run(r, nullptr);
            quit.join();
            _exit(!answer.ok && answer.note == "a quit was asked for, dialog cancelled\n" ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
