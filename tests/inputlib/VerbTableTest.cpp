// The players' verb tables kept across frames against the general path: two players on the
// keyboard, with the same verbs and bindings, one whose verb states the tables prove and one
// whose every state has a constructor's member made again (so every frame looks each up and runs
// it as before), played through the same run of keys. Between frames both get the same changes:
// a binding rebound, a profile's alternates replaced, a verb's state replaced in the dictionary,
// a member removed and made again, a tick of a state's own, a member added to the dictionary and
// the verb lists reordered. Every member of every state, and each player's last input time, must
// agree after every frame, and the first player's states must be proved again after each change.

#include "PlayerTestSupport.h"

#include "InputTestSupport.h"
#include "input/InputUpdate.h"
#include "inputlib/verbs/InputVerbTable.h"

using namespace twl;
using namespace inputlib;

namespace {

TWL_NAME(verb_table_test_log);
TWL_NAME(verb_table_test_extra);

} // namespace

// A state's own tick: noted, then the shared one on the same state.
TWL_SCRIPT(inputlib_test_own_tick)
{
    Call(f_array_push, nullptr, nullptr, GetGlobal(n_verb_table_test_log), Get(self, n___player));
    return Call(twl_Script___input_class_verb_state_tick, self, other);
}

namespace {

constexpr int kVerbs = 12;
constexpr int kFirstKey = 65;

std::string VerbName(int v)
{
    return "verb" + std::to_string(v);
}

class VerbTables : public PlayerTest {
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        StartManualPlay();
        SetGlobal(n_verb_table_test_log, Array());
        std::vector<std::string> names;
        for (int v = 0; v < kVerbs; ++v) names.push_back(VerbName(v));
        const Value basic = Array();
        const Value all = Array();
        for (const std::string& name : names) {
            Call(f_array_push, nullptr, nullptr, basic, String(name.c_str()));
            Call(f_array_push, nullptr, nullptr, all, String(name.c_str()));
        }
        SetGlobal(n___input_basic_verb_array, basic);
        SetGlobal(n___input_all_verb_array, all);
        const Value profile = "keyboard_and_mouse"_s;
        // Every player has the verbs; the first two hold the keyboard.
        for (int p = 0; p < 4; ++p) {
            const Value player = Player(p);
            for (int v = 0; v < kVerbs; ++v) {
                const Value verb = String(VerbName(v).c_str());
                Do(player, n___verb_ensure, profile, verb);
                for (int a = 0; a < 2; ++a) Bind(player, v, a, kFirstKey + (v + a) % 20);
            }
            if (p >= 2) continue;
            Set(player, n___profile_name, profile);
            Set(player, n___source_array, Array(KeyboardSource()));
        }
        // The second player's states each have a member made again elsewhere: no table proves them.
        for (int v = 0; v < kVerbs; ++v) RemakePress(State(1, v));
        NewLines();
    }
    void Bind(const Value& player, int v, int alternate, int key)
    {
        Do(player, n___binding_set, "keyboard_and_mouse"_s, String(VerbName(v).c_str()), Real(alternate),
           Run(twl_Script_input_binding_key, Real(key)));
    }
    static Value Dict(int p) { return Get(Player(p), n___verb_state_dict); }
    static Value State(int p, int v) { return GetByName(Dict(p), String(VerbName(v).c_str())); }
    static void RemakePress(const Value& state)
    {
        const Value press = Get(state, n_press);
        Call(f_variable_struct_remove, nullptr, nullptr, state, "press"_s);
        Set(state, n_press, press);
    }
    // Every member of a player's states as scripts see them, and its last input time.
    static std::string Members(int p)
    {
        std::string text = "last=" + Get(Player(p), n___last_input_time).ToText();
        for (int v = 0; v < kVerbs; ++v) {
            const Value state = State(p, v);
            text += "\n" + VerbName(v) + ":";
            for (const Name* name : kVerbStateSlotNames) {
                if (name == &n___player || name == &n___raw_history_array) continue;
                const Value member = Get(state, *name);
                text += " " + std::string(name->Text()) + "=" + member.KindName() + ":" + member.ToText();
            }
        }
        return text;
    }
    // How many of the first player's basic verbs its table proves now.
    static int Proved()
    {
        VerbTable* table = VerbTable::Of(Dict(0).Raw()->AsObject(), VerbList::Basic);
        if (!table) return 0;
        const Value names = GetGlobal(n___input_basic_verb_array);
        int proved = 0;
        for (int v = 0; v < kVerbs; ++v) {
            const Value name = names.At(v);
            if (table->At(v, name.Raw()).state) ++proved;
        }
        return proved;
    }
};

TEST_F(VerbTables, TheTablesAgreeWithTheGeneralPathThroughChangesOfEveryKind)
{
    Draws draws(777);
    bool down[20] = {};
    int ownTicks = 0;
    for (int t = 1; t <= 330; ++t) {
        SCOPED_TRACE("frame " + std::to_string(t));
        // Keys held for runs of frames, for presses, long presses and double presses.
        for (int k = 0; k < 20; ++k) {
            if (draws.Next(6) != 0) continue;
            down[k] = !down[k];
            Send(down[k] ? KeyDown(kFirstKey + k) : KeyUp(kFirstKey + k));
        }
        IO_UpdateFrame();
        for (int p = 0; p < 2; ++p) {
            const Value player = Player(p);
            switch (t) {
            case 40:
                Bind(player, 3, 0, kFirstKey + 15);
                break;
            case 80: {
                // The profile's alternates of verb 5 replaced by a new array of other keys.
                const Value profile = GetByName(Get(player, n___profiles_dict), "keyboard_and_mouse"_s);
                SetByName(profile, "verb5"_s,
                          Array(Run(twl_Script_input_binding_key, Real(kFirstKey + 1)),
                                Run(twl_Script_input_binding_key, Real(kFirstKey + 2))));
                break;
            }
            case 120: {
                // Verb 7's state made anew in the dictionary.
                const Value fresh = New(twl_Script___input_class_verb_state, Caller(), nullptr);
                Set(fresh, n_name, "verb7"_s);
                Set(fresh, n_type, Int64(0));
                Set(fresh, n___player, player);
                if (p == 1) RemakePress(fresh);
                SetByName(Dict(p), "verb7"_s, fresh);
                break;
            }
            case 160:
                RemakePress(State(p, 9));
                break;
            case 200:
                Set(State(p, 11), n_tick, Method(twl_Script_inputlib_test_own_tick));
                break;
            case 240:
                Set(Dict(p), n_verb_table_test_extra, Real(1));
                break;
            default:
                break;
            }
        }
        if (t == 280) {
            // The lists reversed.
            for (const Name* list : {&n___input_basic_verb_array, &n___input_all_verb_array}) {
                const Value reversed = Array();
                for (int v = kVerbs - 1; v >= 0; --v)
                    Call(f_array_push, nullptr, nullptr, reversed, String(VerbName(v).c_str()));
                SetGlobal(*list, reversed);
            }
        }
        SetGlobal(n_verb_table_test_log, Array());
        Run(twl_Script___input_system_tick);
        ASSERT_EQ(Members(0), Members(1));
        const Value log = GetGlobal(n_verb_table_test_log);
        const int32_t owned = Call(f_array_length, nullptr, nullptr, log).ToInt32();
        if (t >= 200) {
            ASSERT_EQ(owned, 2) << "each player's own tick of verb 11 ran";
            ++ownTicks;
        } else {
            ASSERT_EQ(owned, 0);
        }
        // Proved: every state of the first player but the one with a member made again (verb 9,
        // from frame 160; verb 11 is proved with its own tick, which the table knows).
        ASSERT_EQ(Proved(), t >= 160 ? kVerbs - 1 : kVerbs);
    }
    EXPECT_EQ(ownTicks, 131);
}

} // namespace
