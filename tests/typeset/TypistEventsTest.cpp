// The typist's registries: typeset_typists_add_event's refusals (with a warning) and errors, the
// overwrite warning, the four built-in events taking a callback silently; the external sounds
// added, refused, removed and tested; the event record; the two older functions' texts.

#include "ParserTestSupport.h"
#include "typeset/ModelInternal.h"

#include <algorithm>
#include <functional>

using namespace twl;
using namespace typeset;
using namespace typeset_tests;

namespace {

// The parser tests' game, which holds a sound (snd_blip).
class TypistEvents : public ParserTest {
protected:
    // This is the library's own map, not a copy, so a test that writes to it changes what
    // typeset_typists_add_event finds at its next call.
    static Value Events() { return Run(twl_Script___typeset_get_typewriter_events_map); }
    static Value Sounds() { return Run(twl_Script___typeset_get_external_sound_map); }
    static Value Find(const Value& map, const char* key) { return Run(f_ds_map_find_value, map, String(key)); }
    // A callback given as a plain function number. The tests also pass method values, and the
    // overwrite warning names the two kinds differently.
    static Value Script() { return Real(FunctionIdOf(twl_Script_typeset_test_macro)); }
};

// Refusal is soft: the call returns normally, traces one warning and leaves the events map without
// the name.
TEST_F(TypistEvents, NamesThatMeanSomethingElseAreRefusedWithAWarning)
{
    // The colour and the effect are there from the library's start, but the macro has to be added
    // here so that the third row has something to collide with. NewLines then drops what was
    // logged so far, so each row sees only its own warning.
    Run(twl_Script_typeset_add_macro, "shout"_s, Script());
    NewLines();
    struct Row {
        const char* name;
        std::string trace;
    };
    const Row rows[] = {
        {"c_red", "Warning! Event name \"c_red\" has already been defined as a colour"},
        {"wave", "Warning! Event name \"wave\" has already been defined as an effect"},
        {"shout", "Warning! Macro name \"shout\" has already been defined as a macro"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Run(twl_Script_typeset_typists_add_event, String(row.name), Script());
        EXPECT_EQ(NewLines(), Lines{TypesetTrace(row.trace)});
        EXPECT_FALSE(bool(Run(f_ds_map_exists, Events(), String(row.name))));
    }
}

// Unlike a name that is already taken, a wrong kind of argument raises an error. The first row
// pairs a bad name with a good function and the other two a good name with a bad function, so each
// error has one possible cause.
TEST_F(TypistEvents, BadArgumentsRaiseAndRegisterNothing)
{
    struct Row {
        const char* name;
        std::function<void()> call;
        std::string text;
    };
    const Row rows[] = {
        {"a name that is no string", [] { Run(twl_Script_typeset_typists_add_event, Real(5), Script()); },
         "Event names should be strings.\n(Input to script was \"5\")"},
        {"a string for the function", [] { Run(twl_Script_typeset_typists_add_event, "e"_s, "e"_s); },
         "Invalid function provided\n(Input datatype was \"string\")"},
        {"a number that names no script", [] { Run(twl_Script_typeset_typists_add_event, "e"_s, Real(99999)); },
         "Script with asset index 99999 doesn't exist\n 0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ErrorOf(row.call), TypesetError(row.text));
        // An event must not be left half registered: the function is checked before anything is
        // stored under "e".
        EXPECT_FALSE(bool(Run(f_ds_map_exists, Events(), "e"_s)));
    }
}

TEST_F(TypistEvents, ACallbackIsRegisteredAndReplacedWithAWarning)
{
    const Value first = Method(twl_Script_typeset_test_macro);
    const Value second = Method(twl_Script_typeset_test_macro_join);
    Run(twl_Script_typeset_typists_add_event, "ping"_s, first);
    EXPECT_EQ(NewLines(), Lines{});
    Run(twl_Script_typeset_typists_add_event, "ping"_s, second);
    // The warning quotes the callback being replaced, not the new one, so its text has to be made
    // from the old value before the map is overwritten.
    EXPECT_EQ(NewLines(), Lines{TypesetTrace("Warning! Overwriting event [ping] tied to \"" + first.ToText() + "\"")});
    EXPECT_TRUE(Find(Events(), "ping") == second);
    // Two replacements in a row: the number replaces the method, which the first warning names by
    // its text, then the method replaces the number, which the second warning names through
    // script_get_name.
    Run(twl_Script_typeset_typists_add_event, "ping"_s, Script());
    Run(twl_Script_typeset_typists_add_event, "ping"_s, second);
    EXPECT_EQ(NewLines(), (Lines{TypesetTrace("Warning! Overwriting event [ping] tied to \"" + second.ToText() + "\""),
                                 TypesetTrace("Warning! Overwriting event [ping] tied to \"" +
                                              Run(f_script_get_name, Script()).ToText() + "\"")}));
    // The value is put straight into the map, because typeset_typists_add_event raises for a
    // number that names no script. It reaches the branch of the warning that has no name to print.
    Run(f_ds_map_set, Events(), "broken"_s, Real(-1));
    Run(twl_Script_typeset_typists_add_event, "broken"_s, first);
    EXPECT_EQ(NewLines(), Lines{TypesetTrace("Warning! Overwriting event [broken] tied to <invalid script>")});
    // The built-in events hold no callback: they take one without a warning.
    for (const char* name : {"pause", "delay", "speed", "/speed"}) {
        SCOPED_TRACE(name);
        Run(twl_Script_typeset_typists_add_event, String(name), first);
        EXPECT_EQ(NewLines(), Lines{});
        // The built-in entry itself now holds the callback, so the silence above does not mean
        // that the call was ignored.
        EXPECT_TRUE(Find(Events(), name) == first);
    }
}

// The steps build on one another: the alias is added, survives a refused second add, is removed,
// and is added again for the markup at the end.
TEST_F(TypistEvents, ExternalSoundsAreAddedRefusedRemovedAndTested)
{
    const Value blip = Run(f_asset_get_index, "snd_blip"_s);
    const auto exists = [] { return Run(twl_Script_typeset_external_sound_exists, "beep"_s).ToReal(); };
    EXPECT_EQ(exists(), 0);
    Run(twl_Script_typeset_external_sound_add, blip, "beep"_s);
    EXPECT_EQ(exists(), 1);
    EXPECT_TRUE(Find(Sounds(), "beep") == blip);
    EXPECT_EQ(ErrorOf([&] { Run(twl_Script_typeset_external_sound_add, Real(999), "beep"_s); }),
              TypesetError("External sound alias \"beep\" already exists"))
        << "the alias is checked before the sound";
    // The refused call must leave the first sound under the alias, not the 999 it was given.
    EXPECT_TRUE(Find(Sounds(), "beep") == blip);
    EXPECT_EQ(ErrorOf([&] { Run(twl_Script_typeset_external_sound_add, Real(999), "other"_s); }),
              TypesetError("Audio asset 999 could not be found"));
    // The asset is checked before the alias is stored, so a failed add leaves nothing behind and
    // the name stays free.
    EXPECT_EQ(Run(twl_Script_typeset_external_sound_exists, "other"_s).ToReal(), 0);
    Run(twl_Script_typeset_external_sound_remove, "beep"_s);
    EXPECT_EQ(exists(), 0);
    // Removing an alias that was never added does nothing and raises no error, so callers need not
    // test for it first.
    Run(twl_Script_typeset_external_sound_remove, "never"_s);
    // Adding the same alias raised an error earlier; it works here because the removal freed the
    // name. The markup built below needs it registered.
    Run(twl_Script_typeset_external_sound_add, blip, "beep"_s);
    EXPECT_EQ(exists(), 1);
    // Markup names the alias: its playback event carries the sound.
    Build("[beep]a");
    EXPECT_EQ(ControlsFrom(3).size(), 1u);
    // rfind with position 0 is a test for a prefix: the control must begin with the playback
    // event's name, and whatever follows is left open.
    EXPECT_EQ(ControlsFrom(3)[0].rfind("EVENT __typeset_audio_playback__", 0), 0u) << ControlsFrom(3)[0];
}

TEST_F(TypistEvents, TheRecordAndTheOlderFunctions)
{
    // A new event record knows its name but not its place in the text, so its position stays
    // undefined until something sets it.
    const Value event = New(twl_Script___typeset_class_event, GlobalObject, GlobalObject, "pause"_s, Array());
    EXPECT_TRUE(Get(event, n_position).IsUndefined());
    EXPECT_EQ(Get(event, n_name).ToText(), "pause");
    EXPECT_EQ(ErrorOf([] { Run(twl_Script_typeset_typewriter_add_character_delay, Real(1)); }),
              TypesetError("typeset_typewriter_add_character_delay() has been moved to a typist method\nPlease use "
                           "<typist>.character_delay_add() instead\nAdditioanlly, TYPESET_ALLOW_GLYPH_DATA_GETTER must "
                           "be set to <true> to use per-character delay"));
    EXPECT_EQ(ErrorOf([] { Run(twl_Script_typeset_typewriter_add_event); }),
              TypesetError("typeset_typewriter_add_event() has been replaced by typeset_typists_add_event()"));
    // The library's start-up filled the four built-in events; the globals name the functions.
    EXPECT_TRUE(bool(Run(f_ds_map_exists, Events(), "/speed"_s)));
    // The global holds a method value rather than a bare function number, so game code can call it
    // by its name.
    EXPECT_TRUE(bool(Call(f_is_method, GlobalObject, GlobalObject, GetGlobal(n_typeset_external_sound_add))));
}

} // namespace
