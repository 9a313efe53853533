// The effect and layer-effect built-ins on a packed game's effect fx_probe (made by the asset
// tests' compiled constructor) and on layers of a current room of the test's own: making effects
// and reading their parameters, setting one value or several as an array, the single-layer flag,
// effects given to layers and taken away with the room's effect-layer list, the enabled flag,
// and every message.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AssetGameSupport.h"
#include "core/Members.h"
#include "core/OwnedValue.h"
#include "draw/EffectsManager.h"
#include "draw/FilterHost.h"
#include "layer/Layer.h"
#include "runner/world/Room.h"

namespace {

// Calls the fx_ and layer_ built-ins by name, as a script would, and checks both what they return
// and what they leave in the effect's host object and the room. SetUp starts a packed game, makes
// a room current and keeps one effect in m_fx, which the tests pass to Call. The setters return
// -1, and so do lookups that find nothing, so a test of a setter has to read the state back.
// kProbe declares the effect's two parameters, an array of four numbers and a single number, with
// the defaults that the first test expects.
constexpr const char* kProbe = R"({"name": "fx_probe", "type": "effect", "parameters": [
    {"name": "g_Colour", "type": "float", "elements": 4, "default": [0, 0.5, 0, 1]},
    {"name": "g_Power", "type": "float", "elements": 1, "default": 2}]})";

// The fixture owns the room, while Run_Room merely points to it, so the two have to be set and
// cleared together.
class EffectBuiltins : public AssetGame {
protected:
    void SetUp() override
    {
        AssetGame::SetUp();
        PackGame game = Game();
        game.effects = {{"fx_probe", "", kProbe}};
        ASSERT_TRUE(Start(game));
        // The layer built-ins work on the current room, so it has to be in place before a test
        // makes its first layer.
        m_room = std::make_unique<CRoom>();
        Run_Room = m_room.get();
        m_fx = Call("fx_create", S("fx_probe"));
        // Member and several tests use Instance() without a check, so a failed creation has to
        // stop here.
        ASSERT_NE(Instance(), nullptr);
    }
    void TearDown() override
    {
        // Cleared before the room is destroyed, so the global doesn't point at freed memory during
        // the base's TearDown. A different room that has become current is left alone.
        if (Run_Room == m_room.get()) Run_Room = nullptr;
        m_room.reset();
        AssetGame::TearDown();
    }

    EffectInstance* Instance() const { return EffectInstance_Of(*m_fx.get()); }
    // Reads the host directly and not through fx_get_parameter, so a test of a setter doesn't
    // depend on the getter being right.
    const RValue* Member(const char* name) const { return Instance()->host->FindValueByName(name); }

    // Null and values that are no array give an empty vector, so a wrong kind fails the comparison
    // instead of being read as an array. Elements are taken as reals without a check of their
    // kind.
    static std::vector<double> Numbers(const RValue* value)
    {
        std::vector<double> out;
        if (value == nullptr || value->Kind() != VALUE_ARRAY) return out;
        for (int32_t i = 0; i < Array_Length(value->AsArray()); ++i)
            out.push_back(Array_Element(value->AsArray(), i)->val);
        return out;
    }
    // An element of another kind becomes a marker and is not dropped, so the positions after it
    // still line up with the expected names.
    static std::vector<std::string> Texts(const TestValue& value)
    {
        std::vector<std::string> out;
        if (value.get()->Kind() != VALUE_ARRAY) return out;
        for (int32_t i = 0; i < Array_Length(value.get()->AsArray()); ++i) {
            const RValue* item = Array_Element(value.get()->AsArray(), i);
            out.push_back(item->Kind() == VALUE_STRING ? item->AsString() : "(not a string)");
        }
        return out;
    }
    // An array made as scripts make one, left to the collector.
    static TestValue ArrayOf(std::initializer_list<double> numbers)
    {
        TestValue array = TestValue::Make(VALUE_ARRAY, [](RValue& v) { v.pArray = Array_Create(); });
        for (double n : numbers) ArrayValue_Push(array.get(), R(n).get());
        return array;
    }
    // Gives the new layer's id as a number. The tests address a layer by this id or by its name,
    // and the built-ins take both.
    double Layer(const char* name) const { return Real(Call("layer_create", R(0), S(name))); }

    std::unique_ptr<CRoom> m_room;
    TestValue m_fx;
};

TEST_F(EffectBuiltins, AnEffectIsMadeByNameAndGivesItsParameters)
{
    EXPECT_EQ(Real(Call("fx_create", S("fx_nothing"))), -1) << "no effect of that name: no error";
    // The compiled constructor fx_probe writes this member and kProbe doesn't declare it, so
    // finding it proves that the constructor ran.
    EXPECT_EQ(Instance()->host->FindValueByName("made_by")->Kind(), VALUE_STRING) << "made by the constructor";
    EXPECT_EQ(Text(Call("fx_get_name", m_fx)), "fx_probe");
    EXPECT_EQ(Texts(Call("fx_get_parameter_names", m_fx)), (std::vector<std::string>{"g_Colour", "g_Power"}));
    const TestValue colour = Call("fx_get_parameter", m_fx, S("g_Colour"));
    EXPECT_EQ(Numbers(colour.get()), (std::vector<double>{0, 0.5, 0, 1}));
    EXPECT_EQ(Real(Call("fx_get_parameter", m_fx, S("g_Power"))), 2);
    // A missing parameter gives a plain -1 and no error, so a script can't tell it from a
    // parameter whose value is -1.
    EXPECT_EQ(Real(Call("fx_get_parameter", m_fx, S("g_Missing"))), -1);
    // All parameters come back as one struct with a member for each name.
    const TestValue all = Call("fx_get_parameters", m_fx);
    ASSERT_EQ(all.get()->Kind(), VALUE_OBJECT);
    const RValue* power = all.get()->AsObject()->FindValueByName("g_Power");
    ASSERT_NE(power, nullptr);
    EXPECT_EQ(power->val, 2);
}

TEST_F(EffectBuiltins, SeveralValuesAreSetAsOneArrayAndAnArrayAsItself)
{
    // The four numbers after the name are gathered into one array. The -1 is the normal result, so
    // the check that counts is the one on the host.
    EXPECT_EQ(Real(Call("fx_set_parameter", m_fx, S("g_Colour"), R(1), R(0), R(0), R(1))), -1);
    EXPECT_EQ(Numbers(Member("g_Colour")), (std::vector<double>{1, 0, 0, 1}));
    const TestValue array = ArrayOf({0.25, 0.5, 0.75, 1});
    Call("fx_set_parameter", m_fx, S("g_Colour"), array);
    ASSERT_EQ(Member("g_Colour")->Kind(), VALUE_ARRAY);
    // Because the effect holds the script's own array, a later write to an element of that array
    // changes the effect too.
    EXPECT_EQ(Member("g_Colour")->AsArray(), array.get()->AsArray()) << "the array itself, not a copy";
    // One single value stays a number and is not wrapped in an array of one.
    Call("fx_set_parameter", m_fx, S("g_Power"), R(5));
    EXPECT_EQ(Member("g_Power")->val, 5);
    // The result is the same -1 as for a stored value, so the check on the host is what shows the
    // refusal.
    EXPECT_EQ(Real(Call("fx_set_parameter", m_fx, S("g_Missing"), R(5))), -1);
    EXPECT_FALSE(Instance()->host->HasMember("g_Missing")) << "a name the effect lacks is not stored";

    TestValue parameters;
    JS_CreateObject(parameters.get());
    parameters.get()->AsObject()->AddReal("g_Power", 9, MEMBER_ATTRIBUTES_DEFAULT);
    parameters.get()->AsObject()->AddReal("g_Missing", 1, MEMBER_ATTRIBUTES_DEFAULT);
    // A struct may mix known and unknown names: g_Power is stored, and g_Missing is dropped
    // without an error.
    EXPECT_EQ(Real(Call("fx_set_parameters", m_fx, parameters)), -1);
    EXPECT_EQ(Member("g_Power")->val, 9);
    EXPECT_FALSE(Instance()->host->HasMember("g_Missing"));
}

TEST_F(EffectBuiltins, TheSingleLayerFlagReadsZeroUntilSetAndWithoutTheValue)
{
    EXPECT_EQ(Real(Call("fx_get_single_layer", m_fx)), 0);
    // Goes on, off and on again, so a setter that could only switch the flag on would fail.
    for (double flag : {1.0, 0.0, 1.0}) {
        EXPECT_EQ(Real(Call("fx_set_single_layer", m_fx, R(flag))), -1);
        EXPECT_EQ(Real(Call("fx_get_single_layer", m_fx)), flag);
    }
    // An effect whose host has no flag at all.
    OwnedValue host;
    JS_CreateObject(host.get());
    // Shares the effect's info but has a plain object as its host, which no constructor has
    // filled. host is declared first and so is destroyed after bare, which refers to its object.
    const TestValue bare = TestValue::Object(new EffectInstance(host.get()->AsObject(), Instance()->info));
    EXPECT_EQ(Real(Call("fx_get_single_layer", bare)), 0);
}

TEST_F(EffectBuiltins, ALayersEffectRoundTripsWithTheRoomsEffectLayerList)
{
    const double first = Layer("first");
    const double second = Layer("second");
    EXPECT_EQ(Real(Call("layer_get_fx", R(first))), -1) << "no effect yet";
    EXPECT_EQ(Real(Call("layer_set_fx", R(first), m_fx)), -1);
    const TestValue other = Call("fx_create", S("fx_probe"));
    // Layer names are matched without regard to case: this reaches the layer made as "second".
    Call("layer_set_fx", S("SECOND"), other);
    // A second call for the same layer, now by name. The list must not gain another entry, and the
    // order stays that of the first calls.
    Call("layer_set_fx", S("first"), m_fx);
    EXPECT_EQ(m_room->m_effectLayers, (std::vector<int32_t>{int32_t(first), int32_t(second)})) << "each layer once";
    const TestValue got = Call("layer_get_fx", S("first"));
    ASSERT_EQ(got.get()->Kind(), VALUE_OBJECT);
    // The very object that was set comes back, so changes made through either value reach the same
    // effect.
    EXPECT_EQ(got.get()->AsObject(), m_fx.get()->AsObject());

    EXPECT_EQ(Real(Call("layer_clear_fx", R(first))), -1);
    EXPECT_EQ(Real(Call("layer_get_fx", R(first))), -1);
    EXPECT_EQ(m_room->m_effectLayers, (std::vector<int32_t>{int32_t(second)}));
    // Clearing a layer that has no effect any more is harmless and leaves the other layer's entry
    // in the list.
    Call("layer_clear_fx", R(first));
    Call("layer_clear_fx", S("second"));
    EXPECT_TRUE(m_room->m_effectLayers.empty());
    for (const char* missing : {"layer_get_fx", "layer_clear_fx"})
        EXPECT_EQ(Real(Call(missing, S("nowhere"))), -1) << missing;
    // No layer has the id 999. The call gives -1 without an error and must not put the id on the
    // list.
    EXPECT_EQ(Real(Call("layer_set_fx", R(999), m_fx)), -1);
    EXPECT_TRUE(m_room->m_effectLayers.empty());
}

TEST_F(EffectBuiltins, TheEnabledFlagOfALayerAndOfAMissingOne)
{
    const double layer = Layer("lit");
    // The flag belongs to the layer: it reads 1 although no effect has been set.
    EXPECT_EQ(Real(Call("layer_fx_is_enabled", R(layer))), 1);
    EXPECT_EQ(Real(Call("layer_enable_fx", R(layer), R(0))), -1);
    EXPECT_EQ(Real(Call("layer_fx_is_enabled", S("lit"))), 0);
    Call("layer_enable_fx", S("lit"), R(1));
    EXPECT_EQ(Real(Call("layer_fx_is_enabled", R(layer))), 1);
    // The write to a missing layer is ignored, and the read gives 1, the same as an untouched
    // layer, so 1 doesn't prove that a layer exists.
    Call("layer_enable_fx", R(999), R(0));
    EXPECT_EQ(Real(Call("layer_fx_is_enabled", R(999))), 1) << "a missing layer";
    EXPECT_EQ(Real(Call("layer_fx_is_enabled", S("nowhere"))), 1);
}

TEST_F(EffectBuiltins, Messages)
{
    const double layer = Layer("target");
    TestValue notStruct = R(3);
    // std::function is needed because some of the calls capture the fixture or a local. The case
    // with the layer "nowhere" shows an order of checks: the effect argument is tested before the
    // layer is looked up, so a bad effect raises an error even where a good one would just give
    // -1.
    const struct {
        std::function<void()> call;
        const char* message;
    } cases[] = {
        {[] { Call("fx_create"); }, "fx_create() - wrong number of arguments"},
        {[&] { Call("fx_get_name", m_fx, R(1)); }, "fx_get_name() - wrong number of arguments"},
        {[] { Call("fx_get_name", R(1)); }, "fx_get_name() - parameter should be an FX object"},
        {[] { Call("fx_get_parameter_names"); }, "fx_get_parameter_names() - wrong number of arguments"},
        {[] { Call("fx_get_parameter_names", S("fx_probe")); },
         "fx_get_parameter_names() - parameter should be an FX object"},
        {[&] { Call("fx_get_parameter", m_fx); }, "fx_get_parameter() - wrong number of arguments"},
        {[] { Call("fx_get_parameter", R(1), S("g_Power")); },
         "fx_get_parameter() - first parameter should be an FX object"},
        {[] { Call("fx_get_parameters"); }, "fx_get_parameters() - wrong number of arguments"},
        {[] { Call("fx_get_parameters", R(1)); }, "fx_get_parameters() - parameter should be an FX object"},
        {[] { Call("fx_get_single_layer"); }, "fx_get_single_layer() - wrong number of arguments"},
        {[] { Call("fx_get_single_layer", R(1)); }, "fx_get_single_layer() - parameter should be an FX object"},
        {[&] { Call("fx_set_parameter", m_fx, S("g_Power")); }, "fx_set_parameter() - wrong number of arguments"},
        {[] { Call("fx_set_parameter", R(1), S("g_Power"), R(1)); },
         "fx_set_parameter() - first parameter should be an FX object"},
        {[&] { Call("fx_set_parameters", m_fx); }, "fx_set_parameters() - wrong number of arguments"},
        {[&] { Call("fx_set_parameters", R(1), m_fx); },
         "fx_set_parameters() - first parameter should be an FX object"},
        {[&] { Call("fx_set_parameters", m_fx, notStruct); },
         "fx_set_parameters() - second parameter should be a parameter struct"},
        {[&] { Call("fx_set_parameters", m_fx, TestValue::Object(nullptr)); },
         "fx_set_parameters() - second parameter should be a parameter struct"},
        {[&] { Call("fx_set_single_layer", m_fx); }, "fx_set_single_layer() - wrong number of arguments"},
        {[] { Call("fx_set_single_layer", R(1), R(1)); },
         "fx_set_single_layer() - first parameter should be an FX object"},
        {[&] { Call("layer_set_fx", R(layer)); }, "layer_set_fx() - wrong number of arguments"},
        {[&] { Call("layer_set_fx", R(layer), R(1)); }, "layer_set_fx() - second parameter should be an FX object"},
        {[] { Call("layer_set_fx", S("nowhere"), R(1)); }, "layer_set_fx() - second parameter should be an FX object"},
        {[] { Call("layer_get_fx"); }, "layer_get_fx() - wrong number of arguments"},
        {[] { Call("layer_clear_fx"); }, "layer_clear_fx() - wrong number of arguments"},
        {[&] { Call("layer_enable_fx", R(layer)); }, "layer_enable_fx() - wrong number of arguments"},
        {[] { Call("layer_fx_is_enabled"); }, "layer_fx_is_enabled() - wrong number of arguments"},
    };
    // Looks for the message inside the raised text, so other text around it doesn't matter.
    for (const auto& c : cases) EXPECT_NE(RaisedText(c.call).find(c.message), std::string::npos) << c.message;
    EXPECT_EQ(Real(Call("layer_get_fx", R(layer))), -1) << "a refused effect leaves the layer as it was";
    EXPECT_TRUE(m_room->m_effectLayers.empty());
}

} // namespace
