// Macros: typeset_add_macro stores a method or a script's number under a string name, refuses a
// name that is a colour, an effect or a typist event with a warning, raises for bad arguments, and
// says so when it replaces a macro. Refusals and errors leave the macro map as it was.

#include "TypesetTestSupport.h"

#include <algorithm>
#include <functional>

using namespace twl;
using namespace typeset;
using namespace typeset_tests;

namespace {

class Macros : public TypesetTest {
protected:
    static Value Map() { return Run(twl_Script___typeset_get_macros_map); }
    // The map's entries, "name=value" sorted.
    static Lines Entries()
    {
        Lines entries;
        const Value keys = Run(f_ds_map_keys_to_array, Map());
        if (keys.IsUndefined()) return entries; // an empty map has no key array
        for (int32_t i = 0; i < Length(keys); ++i)
            entries.push_back(keys.At(i).ToText() + "=" + Run(f_ds_map_find_value, Map(), keys.At(i)).ToText());
        std::sort(entries.begin(), entries.end());
        return entries;
    }
    static Value Script() { return Real(FunctionIdOf(twl_Script_typeset_test_macro)); }
};

TEST_F(Macros, NamesThatMeanSomethingElseAreRefusedWithAWarning)
{
    // A custom typist event, as typeset_typists_add_event registers one.
    Run(f_ds_map_set, Run(twl_Script___typeset_get_typewriter_events_map), "ping"_s, Undefined());
    struct Row {
        const char* name;
        const char* ending;
    };
    const Row rows[] = {
        {"c_red", "has already been defined as a colour"},
        {"c_coquelicot", "has already been defined as a colour"},
        {"wave", "has already been defined as an effect"},
        {"WAVE", "has already been defined as an effect"},
        {"pause", "has already been defined as a typist event"},
        {"delay", "has already been defined as a typist event"},
        {"speed", "has already been defined as a typist event"},
        {"/speed", "has already been defined as a typist event"},
        {"ping", "has already been defined as a typist event"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Run(twl_Script_typeset_add_macro, String(row.name), Script());
        EXPECT_EQ(NewLines(),
                  Lines{TypesetTrace(std::string("Warning! Macro name \"") + row.name + "\" " + row.ending)});
        EXPECT_EQ(Entries(), Lines{});
    }
    // The slash map is not asked, and case matters.
    for (const char* name : {"/wave", "Wave", "C_RED", "Pause"}) {
        SCOPED_TRACE(name);
        Run(twl_Script_typeset_add_macro, String(name), Script());
        EXPECT_EQ(NewLines(), Lines{});
    }
    EXPECT_EQ(Entries().size(), 4u);
}

TEST_F(Macros, BadArgumentsRaiseAndStoreNothing)
{
    Run(twl_Script_typeset_add_macro, "kept"_s, Script());
    const Lines before = Entries();
    struct Row {
        const char* name;
        std::function<void()> call;
        std::string text;
    };
    const Row rows[] = {
        {"a name that is no string", [] { Run(twl_Script_typeset_add_macro, Real(5), Script()); },
         "Macro names should be strings.\n(Input to script was \"5\")"},
        {"a struct", [] { Run(twl_Script_typeset_add_macro, "m"_s, Struct({})); },
         "Invalid function provided\n(Input datatype was \"struct\")"},
        {"a string", [] { Run(twl_Script_typeset_add_macro, "m"_s, "typeset_test_macro"_s); },
         "Invalid function provided\n(Input datatype was \"string\")"},
        {"an int64", [] { Run(twl_Script_typeset_add_macro, "m"_s, Int64(100000)); },
         "Invalid function provided\n(Input datatype was \"int64\")"},
        {"a number that names no script", [] { Run(twl_Script_typeset_add_macro, "m"_s, Real(99999)); },
         "Script with asset index 99999 doesn't exist\n 0"},
        {"the name is checked first", [] { Run(twl_Script_typeset_add_macro, Undefined(), Struct({})); },
         "Macro names should be strings.\n(Input to script was \"undefined\")"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ErrorOf(row.call), TypesetError(row.text));
        EXPECT_EQ(NewLines(), TypesetErrorLog(row.text));
        EXPECT_EQ(Entries(), before);
    }
    // is_method itself refuses an array, in the runtime's words, before the library looks.
    EXPECT_EQ(ErrorOf([] { Run(twl_Script_typeset_add_macro, "m"_s, Array()); }), "unhandled type for JS_IsCallable 2");
    EXPECT_EQ(Entries(), before);
}

TEST_F(Macros, AMacroIsStoredAndReplacedWithAWarningNamingTheOldFunction)
{
    const Value script = Script();
    Run(twl_Script_typeset_add_macro, "shout"_s, script);
    EXPECT_EQ(NewLines(), Lines{});
    EXPECT_TRUE(Run(f_ds_map_find_value, Map(), "shout"_s) == script) << "the number, unchanged";
    const Value method = Method(twl_Script_typeset_test_macro);
    Run(twl_Script_typeset_add_macro, "shout"_s, method);
    const std::string scriptName = Run(f_script_get_name, script).ToText();
    EXPECT_EQ(NewLines(), Lines{TypesetTrace("Warning! Overwriting event [shout] tied to \"" + scriptName + "\"")});
    Run(twl_Script_typeset_add_macro, "shout"_s, script);
    EXPECT_EQ(NewLines(),
              Lines{TypesetTrace("Warning! Overwriting event [shout] tied to \"" + method.ToText() + "\"")});
    EXPECT_TRUE(Run(f_ds_map_find_value, Map(), "shout"_s) == script);
    // A stored number below zero names no script.
    Run(f_ds_map_set, Map(), "broken"_s, Real(-1));
    Run(twl_Script_typeset_add_macro, "broken"_s, method);
    EXPECT_EQ(NewLines(), Lines{TypesetTrace("Warning! Overwriting event [broken] tied to <invalid script>")});
    EXPECT_TRUE(Run(f_ds_map_find_value, Map(), "broken"_s) == method);
}

} // namespace
