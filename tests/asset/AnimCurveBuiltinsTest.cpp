// The animation-curve built-ins on a packed game's curve: curves and channels by id, object and
// name, evaluation, their messages, and destroyed curves.

#include <functional>

#include "AssetGameSupport.h"
#include "lib/AnimCurve.h"

namespace {

// Runs the animation-curve built-ins by name against the packed game, whose curve 0, "crv_a", has
// channel 0, "x", and channel 1, "y". Each test starts that game afresh in SetUp, then compares
// returned objects by address, numbers by value and errors by their text.
class AnimCurveBuiltins : public AssetGame {
protected:
    void SetUp() override
    {
        // The base comes first: it loads the manifest that Start packs the game with.
        AssetGame::SetUp();
        // A fatal failure here keeps the test body from running without a game.
        ASSERT_TRUE(Start(Game()));
    }

    // Gives null for a value of another kind, so a null check on the result also tests that a
    // built-in returned an object and not a number such as -1.
    static PTObjectBase* Object(const TestValue& value)
    {
        return value.get()->Kind() == VALUE_OBJECT ? value.get()->AsObject() : nullptr;
    }
};

TEST_F(AnimCurveBuiltins, CurvesChannelsAndEvaluation)
{
    const TestValue curve = Call("animcurve_get", R(0));
    ASSERT_NE(Object(curve), nullptr);
    // The built-in must hand out the table's own object, not a copy.
    EXPECT_EQ(Object(curve), AnimCurve_Get(0));
    // Curve and channel can each be given in two ways; object with name and id with index must
    // reach the same channel object.
    const TestValue byName = Call("animcurve_get_channel", curve, S("x"));
    const TestValue byIndex = Call("animcurve_get_channel", R(0), R(0));
    ASSERT_NE(Object(byName), nullptr);
    EXPECT_EQ(Object(byName), Object(byIndex));
    EXPECT_EQ(Real(Call("animcurve_get_channel", R(0), S("z"))), -1) << "no channel of that name";
    EXPECT_EQ(Real(Call("animcurve_get_channel_index", curve, S("y"))), 1);
    EXPECT_EQ(Real(Call("animcurve_get_channel_index", R(0), S("z"))), -1);
    // Channel "x" has the points (0, 0) and (1, 10), so halfway between them it yields 5.
    EXPECT_FLOAT_EQ(float(Real(Call("animcurve_channel_evaluate", byName, R(0.5)))), 5.0f);
    EXPECT_EQ(Real(Call("animcurve_exists", R(0))), 1);
    EXPECT_EQ(Real(Call("animcurve_exists", R(57))), 0) << "never a curve id";
    EXPECT_EQ(Real(Call("animcurve_exists", curve)), 1);
    // Both results live until the comparison ends, so the second object can't reuse the first
    // one's address.
    EXPECT_NE(Object(Call("animcurve_channel_new")), Object(Call("animcurve_channel_new")));
    EXPECT_NE(Object(Call("animcurve_point_new")), nullptr);
}

TEST_F(AnimCurveBuiltins, Messages)
{
    const TestValue curve = Call("animcurve_get", R(0));
    const TestValue channel = Call("animcurve_get_channel", R(0), R(0));
    const TestValue aStruct = Call("animcurve_point_new"); // an object that is no curve
    // The lambdas with [&] use the locals above, so the table must run within this test. Channel
    // index 2 is the first one out of range, as the curve has channels 0 and 1.
    const struct {
        std::function<void()> call;
        const char* message;
    } cases[] = {
        {[] { Call("animcurve_get"); }, "animcurve_get() - requires a curve ID"},
        {[] { Call("animcurve_get", R(57)); }, "animcurve_get() - specified curve not valid"},
        {[] { Call("animcurve_get_channel", R(0)); }, "animcurve_get_channel() - wrong number of arguments"},
        {[&] { Call("animcurve_get_channel", aStruct, R(0)); },
         "animcurve_get_channel() - invalid object specified as curve object (either null or wrong type)"},
        {[] { Call("animcurve_get_channel", R(0), R(2)); },
         "animcurve_get_channel() - specified channel index out of range"},
        {[] { Call("animcurve_get_channel", R(0), R(-1)); },
         "animcurve_get_channel() - specified channel index out of range"},
        {[] { Call("animcurve_get_channel_index", R(0)); },
         "animcurve_get_channel_index() - wrong number of arguments"},
        {[] { Call("animcurve_get_channel_index", R(57), S("x")); },
         "animcurve_get_channel_index() - specified curve not valid"},
        {[] { Call("animcurve_get_channel_index", R(0), R(1)); },
         "animcurve_get_channel_index() - second parameter must be channel name"},
        {[] { Call("animcurve_channel_evaluate", R(0)); }, "animcurvechannel_evaluate() - wrong number of arguments"},
        {[&] { Call("animcurve_channel_evaluate", curve, R(0)); },
         "animcurvechannel_evaluate() - first parameter is not valid animation curve channel"},
        {[] { Call("animcurve_destroy"); }, "animcurve_destroy() - requires a curve ID or object"},
        {[] { Call("animcurve_destroy", R(57)); }, "animcurve_destroy() - specified curve not valid"},
        {[] { Call("animcurve_destroy", R(0)); }, "animcurve_destroy() - can't delete a curve created in the IDE"},
        {[] { Call("animcurve_exists"); }, "animcurve_exists() - requires an animcurve ID or struct"},
    };
    // The message need only occur within the raised text, and a failure prints which one was
    // missing.
    for (const auto& c : cases) EXPECT_NE(RaisedText(c.call).find(c.message), std::string::npos) << c.message;
    EXPECT_EQ(Real(Call("animcurve_exists", R(0))), 1) << "a curve of the game data stays usable";
    (void)channel;
}

TEST_F(AnimCurveBuiltins, ADestroyedCurve)
{
    const TestValue made = Call("animcurve_create");
    // The cast leaves null as null, so the check below still catches a result that is no object.
    CAnimCurve* curve = static_cast<CAnimCurve*>(Object(made));
    ASSERT_NE(curve, nullptr);
    // The id is copied while the curve is alive, because the pointer must not be read after the
    // destroy.
    const int32_t id = curve->m_slotIndex;
    EXPECT_EQ(Real(Call("animcurve_exists", R(id))), 1);
    Call("animcurve_destroy", made);
    EXPECT_EQ(Real(Call("animcurve_exists", made)), 0);
    EXPECT_EQ(Real(Call("animcurve_exists", R(id))), 0);
    // Unlike id 57 in the messages test, which raises an error where a curve is looked up, this id
    // once had a curve.
    EXPECT_EQ(Real(Call("animcurve_get_channel", R(id), R(0))), -1) << "a deleted curve's id: -1 without an error";
}

} // namespace
