// The animation parameters: the shared array of 21 numbers, the group setters that write it only
// when a value changes, the blink timings, the reset to the defaults, and the flags that tell the
// text element when each shader must be sent the array.

#include "TypesetTestSupport.h"

#include <functional>
#include <vector>

using namespace twl;
using namespace typeset;
using namespace typeset_tests;

namespace {

// Runs the compiled setters directly and observes them in two places: the parameter array,
// compared as texts, and the six flags in the typeset state. Flags and SetFlags use the same order
// and text form, so a test can force a starting state and compare the outcome with one string.
class Animation : public TypesetTest {
protected:
    // The array's entries as texts.
    static Lines Entries() { return Texts(Run(twl_Script___typeset_get_anim_properties)); }
    // The six flags, as "desync,to_default,default" for the standard shader, then the MSDF one.
    static std::string Flags()
    {
        std::string text;
        for (const Name* flag :
             {&n___standard_anim_desync, &n___standard_anim_desync_to_default, &n___standard_anim_default,
              &n___msdf_anim_desync, &n___msdf_anim_desync_to_default, &n___msdf_anim_default})
            text += StateMember(*flag) ? "1" : "0";
        return text.substr(0, 3) + " " + text.substr(3);
    }
    // Sets the six flags from their text as Flags() gives it.
    static void SetFlags(const std::string& flags)
    {
        // Position 3 is the space between the shaders and is left out: "011 000" becomes "011000",
        // whose bits 3 to 5 are the MSDF flags.
        const std::string bits = flags.substr(0, 3) + flags.substr(4);
        const Name* const names[] = {&n___standard_anim_desync,        &n___standard_anim_desync_to_default,
                                     &n___standard_anim_default,       &n___msdf_anim_desync,
                                     &n___msdf_anim_desync_to_default, &n___msdf_anim_default};
        for (size_t i = 0; i < 6; ++i) Set(State(), *names[i], Bool(bits[i] == '1'));
    }
};

// The position in this list is the array index, which the setter rows below rely on: wave has 0 to
// 2, shake 3 and 4, and so on up to jitter at 17 to 19.
const Lines kDefaults = {"4", "50",   "0.20", "2",    "0.40", "0.50", "0.01", "40",   "0.15", "0.40", "0.10",
                         "1", "0.50", "0.20", "0.50", "180",  "255",  "0.70", "1.20", "0.40", "0.25"};

TEST_F(Animation, StartUpLeavesTheDefaultsWithBothShadersDueTheirSend)
{
    EXPECT_EQ(Entries(), kDefaults);
    EXPECT_EQ(Flags(), "110 110");
    EXPECT_TRUE(StateMember(n___blink_on_duration) == Real(50));
    EXPECT_TRUE(StateMember(n___blink_off_duration) == Real(50));
    EXPECT_TRUE(StateMember(n___blink_time_offset) == Real(0));
    // Two calls of the getter must compare equal, as they do when both return the one shared
    // array.
    EXPECT_TRUE(Run(twl_Script___typeset_get_anim_properties) == Run(twl_Script___typeset_get_anim_properties));
}

TEST_F(Animation, EachSetterWritesItsEntriesWhenAValueChanges)
{
    // first is the array index of the group's first entry; the values fill consecutive entries
    // from there, in argument order.
    struct Row {
        const char* name;
        CompiledFunction setter;
        std::vector<double> values;
        int first;
    };
    const Row rows[] = {
        {"wave", twl_Script_typeset_anim_wave, {5, 51, 0.3}, 0},
        {"shake", twl_Script_typeset_anim_shake, {3, 0.5}, 3},
        {"rainbow", twl_Script_typeset_anim_rainbow, {0.6, 0.02}, 5},
        {"wobble", twl_Script_typeset_anim_wobble, {41, 0.25}, 7},
        {"pulse", twl_Script_typeset_anim_pulse, {0.5, 0.2}, 9},
        {"wheel", twl_Script_typeset_anim_wheel, {2, 0.6, 0.3}, 11},
        {"cycle", twl_Script_typeset_anim_cycle, {0.6, 190, 250}, 14},
        {"jitter", twl_Script_typeset_anim_jitter, {0.8, 1.3, 0.5}, 17},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetFlags("011 011"); // both shaders last sent the defaults, nothing due
        // Read from the array and not taken from kDefaults, because values set by earlier rows can
        // still be in it. The groups do not overlap, so this row's own entries still hold their
        // defaults.
        Lines expected = Entries();
        // The stored values again, one within the epsilon: nothing changes.
        std::vector<Value> same;
        // Only the first value is nudged: wave gets 4.000001, 50 and 0.2, which must count as
        // equal to the stored 4, 50 and 0.2.
        for (size_t i = 0; i < row.values.size(); ++i)
            same.push_back(Real(std::stod(kDefaults[size_t(row.first) + i]) + (i == 0 ? 0.000001 : 0)));
        if (same.size() == 2)
            Run(row.setter, same[0], same[1]);
        else
            Run(row.setter, same[0], same[1], same[2]);
        EXPECT_EQ(Entries(), expected);
        EXPECT_EQ(Flags(), "011 011") << "no entry and no flag changes";
        // One value changed: every entry of the group is written, both shaders are due a send.
        std::vector<Value> changed = same;
        // Only this group's texts are replaced, so a write outside the group fails the comparison
        // too. For shake, first is 3, so entries 3 and 4 become "3" and "0.50".
        for (size_t i = 0; i < row.values.size(); ++i) {
            changed[i] = Real(row.values[i]);
            expected[size_t(row.first) + i] = changed[i].ToText();
        }
        if (changed.size() == 2)
            Run(row.setter, changed[0], changed[1]);
        else
            Run(row.setter, changed[0], changed[1], changed[2]);
        EXPECT_EQ(Entries(), expected);
        // From 011, desync is raised and to_default cleared, while default stays set: it tells
        // what the shader last received, not what the array holds now.
        EXPECT_EQ(Flags(), "101 101");
        Run(twl_Script_typeset_anim_reset);
    }
    EXPECT_EQ(Entries().back(), "0.25") << "entry 20 has no setter";
}

TEST_F(Animation, ASetterStoresWhatItIsGivenUnchanged)
{
    // A struct is no number, so finding the same one in entry 3 shows that the setter converts
    // nothing. The second argument is left out on purpose, for entry 4.
    const Value size = Struct({});
    Run(twl_Script_typeset_anim_shake, size);
    const Value entries = Run(twl_Script___typeset_get_anim_properties);
    EXPECT_TRUE(entries.At(3) == size);
    EXPECT_TRUE(entries.At(4).IsUndefined()) << "a missing argument is undefined, and stored";
}

TEST_F(Animation, BlinkWritesItsThreeMembersAndNoFlag)
{
    // Both desync flags start clear, so a send marked by the blink setter would show.
    SetFlags("011 011");
    Run(twl_Script_typeset_anim_blink, Real(20), Real(30), Real(5));
    EXPECT_TRUE(StateMember(n___blink_on_duration) == Real(20));
    EXPECT_TRUE(StateMember(n___blink_off_duration) == Real(30));
    EXPECT_TRUE(StateMember(n___blink_time_offset) == Real(5));
    EXPECT_EQ(Flags(), "011 011");
}

TEST_F(Animation, TheResetRewritesOnlyWhatIsNotTheDefaultsAndMarksTheSends)
{
    struct Row {
        const char* name;
        std::function<void()> before;
        const char* flags;
        bool rewritten;
    };
    // The rewrite depends on the default flags and not on the array's contents: with both set the
    // entries stay, even when a setter has changed them, and with the MSDF one clear they are
    // rewritten.
    const Row rows[] = {
        {"both shaders last got the defaults", [] { SetFlags("011 011"); }, "011 111", false},
        {"a setter's send still due",
         [] {
             // The flags come first here, so that the setter itself turns 011 into 101 for both
             // shaders and leaves its 9s in the array.
             SetFlags("011 011");
             Run(twl_Script_typeset_anim_wave, Real(9), Real(9), Real(9));
         },
         "101 101", false},
        {"only the MSDF shader got other values",
         [] {
             // The setter comes first here, because a changed value makes it write the flags and
             // would undo the state set by hand.
             Run(twl_Script_typeset_anim_wave, Real(9), Real(9), Real(9));
             SetFlags("011 000");
         },
         "011 110", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Run(twl_Script_typeset_anim_reset);
        // Blink times other than the defaults make a rewrite visible outside the array: the on
        // duration goes back to 50 if the reset rewrites and stays 1 if not. They are set after
        // the first reset, which may itself restore them.
        Run(twl_Script_typeset_anim_blink, Real(1), Real(2), Real(3));
        row.before();
        // Taken after the row's preparation, so a reset that rewrites nothing must keep the 9s of
        // the second row and not bring back the defaults.
        const Lines before = Entries();
        Run(twl_Script_typeset_anim_reset);
        EXPECT_EQ(Flags(), row.flags);
        EXPECT_EQ(Entries(), row.rewritten ? kDefaults : before);
        EXPECT_TRUE(StateMember(n___blink_on_duration) == Real(row.rewritten ? 50 : 1));
    }
}

} // namespace
