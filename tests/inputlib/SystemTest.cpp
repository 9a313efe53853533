// The library's diagnostics and clock: traces, loud traces and errors as the debug console and the
// error receive them, the rule that verb names are unique, the clock in frames, the test for
// directional controls, the exception handler, and what the system file's global script hands
// out.

#include "InputLibTestSupport.h"

#include <algorithm>

#include "InputTestSupport.h"
#include "platform/Clipboard.h"

using namespace twl;
using namespace inputlib;

namespace {

using InputSystem = InputLibTest;

// Defines n_message, the key under which the exception handler's test stores the short text
// "boom".
TWL_NAME(message);

// Sets nothing but ok, so the other fields of the reply keep their defaults. Tests queue the
// result before the call that opens the box.
DialogAnswer Answer(bool ok)
{
    DialogAnswer answer;
    answer.ok = ok;
    return answer;
}

TEST_F(InputSystem, TracesJoinTheirPiecesInTheirTextFormsAfterThePrefix)
{
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing. Each case gets
        // its own lambda since the number of pieces differs from call to call.
        Value (*trace)(PTObjectBase*);
        const char* line;
    };
    const Case cases[] = {
        {"no pieces", [](PTObjectBase* self) { return Call(twl_Script___input_trace, self, nullptr); }, "Input: "},
        {"a text, a number and a text",
         [](PTObjectBase* self) {
             return Call(twl_Script___input_trace, self, nullptr, "Player "_s, Real(2), " gamepad disconnected"_s);
         },
         "Input: Player 2 gamepad disconnected"},
        {"a fraction, undefined and an array",
         [](PTObjectBase* self) {
             // Pins the text forms: a fraction is written with two decimals (0.5 gives 0.50) while
             // the whole 2 above has none, and a text is quoted inside an array but bare as a
             // piece.
             return Call(twl_Script___input_trace, self, nullptr, Real(0.5), Undefined(), Array(Real(1), "a"_s));
         },
         "Input: 0.50undefined[ 1,\"a\" ]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.trace(Caller()).IsUndefined());
        // Comparing with a single line also shows that a trace writes no second one. It relies on
        // NewLines handing out just what came since its last call.
        EXPECT_EQ(NewLines(), Lines{c.line});
    }
    EXPECT_TRUE(m_dialogs.Requests().empty()) << "a trace opens no box";
}

TEST_F(InputSystem, ALoudTraceWritesItsLineAndShowsThePiecesAloneInABox)
{
    // Queued first, so that a reply is waiting when the loud trace opens its box.
    m_dialogs.Queue(Answer(true));
    EXPECT_TRUE(Run(twl_Script___input_trace_loud, "a"_s, "b"_s).IsUndefined());
    EXPECT_EQ(NewLines(), Lines{"Input: LOUD ab"});
    ASSERT_EQ(m_dialogs.Requests().size(), 1u);
    EXPECT_EQ(m_dialogs.Requests()[0].kind, DialogKind::Message);
    // The prompt is the joined pieces "ab", without the "Input: LOUD " that the written line
    // carries.
    EXPECT_EQ(m_dialogs.Requests()[0].prompt, "ab");
}

TEST_F(InputSystem, AnErrorRaisesTheHeadThePiecesAndTheTail)
{
    struct Case {
        const char* name;
        std::string (*raise)(PTObjectBase*);
        std::string message;
    };
    // The head ends in a line break and the tail is a line break and a space. With no pieces the
    // two meet, which gives the two breaks in a row of the first case; in the second the pieces
    // stand between them.
    const Case cases[] = {
        {"no pieces",
         [](PTObjectBase* self) { return ErrorOf([&] { Call(twl_Script___input_error, self, nullptr); }); },
         "Input 5.3.1:\n\n "},
        {"pieces with a format's marks as data",
         [](PTObjectBase* self) {
             return ErrorOf([&] {
                 // The "%s%d" must come out unchanged: pieces are joined as data and never read as
                 // a format.
                 Call(twl_Script___input_error, self, nullptr, "Verb \""_s, "%s%d"_s, "\" ("_s, Real(3), ")"_s);
             });
         },
         "Input 5.3.1:\nVerb \"%s%d\" (3)\n "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.raise(Caller()), c.message);
    }
    EXPECT_EQ(NewLines(), Lines{}) << "an error writes no trace of its own";
}

TEST_F(InputSystem, AVerbNameIsRefusedByTheFirstDictionaryThatHasIt)
{
    Initialize();
    // The names are spread so that the message reveals the order of the search: "jump" is in all
    // three dictionaries and must be blamed on the basic verbs, "dash" is in the last two and must
    // be blamed on the chords, and "spin" is in the combos alone.
    SetByName(GetGlobal(n___input_basic_verb_dict), "jump"_s, Bool(true));
    for (const Name* dict : {&n___input_chord_verb_dict, &n___input_combo_verb_dict}) {
        SetByName(GetGlobal(*dict), "jump"_s, Bool(true));
        SetByName(GetGlobal(*dict), "dash"_s, Bool(true));
    }
    SetByName(GetGlobal(n___input_combo_verb_dict), "spin"_s, Bool(true));
    struct Case {
        const char* name;
        std::string message;
    };
    const Case cases[] = {
        {"jump", InputError("A basic verb named \"jump\" already exists")},
        {"dash", InputError("A chord named \"dash\" already exists")},
        {"spin", InputError("A combo named \"spin\" already exists")},
        {"fly", "(no error)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // ErrorOf gives "(no error)" when nothing is raised, so the free name "fly" goes through
        // the same comparison as the refused ones.
        EXPECT_EQ(ErrorOf([&] { Run(twl_Script___input_ensure_unique_verb_name, String(c.name)); }), c.message);
    }
}

TEST_F(InputSystem, TheClockCountsFramesAndThePreviousTimeIsOneLess)
{
    Initialize();
    struct Case {
        double frame;
        double now;
        double previous;
    };
    // Before the first tick, during it, during the second.
    const Case cases[] = {{0, 0, -1}, {1, 1, 0}, {2, 2, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        // The frame counter is set by hand, with no tick run, so both times must be derived from
        // it alone. At frame 0 the previous time is -1: it is not held at zero.
        SetGlobal(n___input_frame, Real(c.frame));
        EXPECT_TRUE(Run(twl_Script___input_get_time) == Real(c.now));
        EXPECT_TRUE(Run(twl_Script___input_get_previous_time) == Real(c.previous));
    }
}

TEST_F(InputSystem, OnlyTheEightDirectionalControlsAreDirectional)
{
    struct Case {
        const char* name;
        Value control;
        bool directional;
    };
    // The accepted values run from 32781 to 32788, both ends included, and the cases probe each
    // end and its outer neighbour. A 64-bit integer counts as a number, and 32781.000001 still
    // equals 32781 within the epsilon. Values of other kinds must answer 0 without raising an
    // error.
    const Case cases[] = {
        {"gp_padu", Real(32781), true},
        {"gp_padd", Real(32782), true},
        {"gp_axislh", Real(32785), true},
        {"gp_axisrv", Real(32788), true},
        {"gp_axisrv as a 64-bit integer", Int64(32788), true},
        {"within the epsilon", Real(32781.000001), true},
        {"gp_stickr, the last below", Real(32780), false},
        {"the first above", Real(32789), false},
        {"a text", "gp_padu"_s, false},
        {"undefined", Undefined(), false},
        {"a struct", Struct({}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Value answer = Run(twl_Script___input_axis_is_directional, c.control);
        // The kind is checked apart from the value, because the script answers with the numbers 1
        // and 0 and not with a boolean.
        EXPECT_STREQ(answer.KindName(), "number");
        EXPECT_TRUE(answer == Real(c.directional ? 1 : 0));
    }
    EXPECT_TRUE(Run(twl_Script___input_axis_is_directional) == Real(0)) << "no argument is undefined";
}

TEST_F(InputSystem, TheExceptionHandlerShowsTheLongMessageAndCopiesTheWholeExceptionWhenAsked)
{
    UseOffscreenWindow(); // the clipboard's store
    // The two messages differ, so the prompt checked below shows which of them the handler picked.
    const Value exception = Struct({{n_message, "boom"_s}, {n_longMessage, "boom at line 3"_s}});
    const std::string text = exception.ToText();
    struct Case {
        const char* name;
        bool copy;
        std::string clipboard;
    };
    const Case cases[] = {{"yes", true, text}, {"no", false, "before"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset for each case, so that "before" still being there after a "no" proves that the
        // handler left the clipboard alone.
        Clipboard_SetText("before");
        // The requests pile up over the cases, so each case finds its own two from this index on:
        // 0 and 1 in the first, 2 and 3 in the second.
        const size_t asked = m_dialogs.Requests().size();
        // The order matters: the first reply closes the message box, the second answers the
        // question about copying.
        m_dialogs.Queue(Answer(true));
        m_dialogs.Queue(Answer(c.copy));
        EXPECT_TRUE(Run(twl_Script___input_exception_handler, exception).IsUndefined());
        EXPECT_EQ(NewLines(), Lines{InputTrace(text)});
        ASSERT_EQ(m_dialogs.Requests().size(), asked + 2);
        EXPECT_EQ(m_dialogs.Requests()[asked].kind, DialogKind::Message);
        EXPECT_EQ(m_dialogs.Requests()[asked].prompt, "boom at line 3");
        EXPECT_EQ(m_dialogs.Requests()[asked + 1].kind, DialogKind::Question);
        EXPECT_EQ(m_dialogs.Requests()[asked + 1].prompt, "Would you like to copy this error to your clipboard?");
        EXPECT_EQ(Clipboard_GetText(), c.clipboard);
    }
}

// The load ran the global scripts, which started the library once (InitializeTest.cpp follows the
// start-up); run again on the emptied global object, the system file's seven functions and the
// handler became globals bound to the global object, and the constants' configuration files'
// scripts wrote nothing and set nothing up.
TEST_F(InputSystem, TheGlobalScriptsHandOutTheFunctionsAndTheConstantsFilesSetNothingUp)
{
    EXPECT_EQ(std::count(m_loadLines.begin(), m_loadLines.end(),
                         InputTrace("Welcome to the input library, version 5.3.1, 2022-12-26")),
              1)
        << "the load started the library once";
    // Has to come before the scripts are run below, or the globals found later could be left over
    // from the load.
    EXPECT_FALSE(GlobalExists("__input_trace")) << "the test starts from an emptied global object";
    RunGlobalScript(twl_GlobalScript___input_system);
    RunGlobalScript(twl_GlobalScript___input_exception_handler);
    for (auto script : {twl_GlobalScript___input_config_general, twl_GlobalScript___input_config_external_data,
                        twl_GlobalScript___input_multiline_macros, twl_GlobalScript___input_config_source_modes,
                        twl_GlobalScript___input_config_gamepads})
        RunGlobalScript(script);
    // Checked after all seven scripts, so it covers the system file and the handler as well as the
    // constants' files.
    EXPECT_EQ(NewLines(), Lines{});
    EXPECT_FALSE(GlobalExists("__input_initialization_phase"));
    struct Case {
        const char* global;
        CompiledFunction function;
    };
    const Case cases[] = {
        {"__input_axis_is_directional", twl_Script___input_axis_is_directional},
        {"__input_trace", twl_Script___input_trace},
        {"__input_trace_loud", twl_Script___input_trace_loud},
        {"__input_error", twl_Script___input_error},
        {"__input_ensure_unique_verb_name", twl_Script___input_ensure_unique_verb_name},
        {"__input_get_previous_time", twl_Script___input_get_previous_time},
        {"__input_get_time", twl_Script___input_get_time},
        {"__input_exception_handler", twl_Script___input_exception_handler},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.global);
        // Checks the binding as well as the function: the global must hold this very function,
        // bound to the global object.
        EXPECT_TRUE(BoundToTheGlobalObject(GetByName(Object(GlobalObject), String(c.global)), c.function));
    }
    // Calls one of them through its global, with an ordinary caller as self, to show that the
    // value handed out can really be run.
    EXPECT_TRUE(CallMethod(GetByName(Object(GlobalObject), "__input_axis_is_directional"_s), Caller(), nullptr,
                           Real(32781)) == Real(1));
}

} // namespace
