// The pulse and curve vibration events on their own: the gains the pan gives each side, the
// outputs tick by tick and the tick that ends the event, for pulses of one, two and no repeats and
// of no duration, and for curves (made in the runner's curve table) of one and of two channels,
// with values outside 0..1 and of no duration.

#include "InputLibTestSupport.h"

#include "inputlib/haptics/InputHapticsInternal.h"
#include "lib/AnimCurve.h"

using namespace twl;
using namespace inputlib;

namespace {

TWL_FUNCTION(animcurve_get);
TWL_FUNCTION(animcurve_destroy);

// Each test creates an event directly, steps it through its tick and compares the outputs after
// every step.
class VibrationEvents : public InputLibTest {
protected:
    void TearDown() override
    {
        // Curves live in the runner's table and not in the fixture, so each one made is destroyed
        // here, before the base fixture's teardown. Clearing the list then drops the script values
        // kept for them.
        for (const Value& curve : m_curves) Call(f_animcurve_destroy, nullptr, nullptr, curve);
        m_curves.clear();
        InputLibTest::TearDown();
    }
    // A curve in the runner's table with one linear channel per list of (x, value), as a script sees it.
    Value Curve(const std::vector<std::vector<std::pair<float, float>>>& channels)
    {
        CAnimCurve* curve = AnimCurve_Create();
        std::vector<CAnimCurveChannel*> made;
        for (const auto& points : channels) {
            auto* channel = new CAnimCurveChannel();
            std::vector<CCurvePoint*> list;
            for (const auto& [x, value] : points) {
                auto* point = new CCurvePoint();
                point->m_posx = x;
                point->m_value = value;
                list.push_back(point);
            }
            channel->SetPoints(std::move(list));
            made.push_back(channel);
        }
        curve->SetChannels(std::move(made));
        // The slot index is exchanged for the value animcurve_get returns, so the event receives
        // what a script would hold after that call.
        m_curves.push_back(Call(f_animcurve_get, nullptr, nullptr, Real(curve->m_slotIndex)));
        return m_curves.back();
    }
    // "left/right" after each tick, then "end" on the tick that returned false.
    static std::vector<std::string> Ticks(const Value& event, int ticks)
    {
        std::vector<std::string> lines;
        for (int i = 0; i < ticks; ++i) {
            // The outputs are read even after the tick that returned false, so the last line still
            // shows the final strength. The loop does not stop there, so an event that ends too
            // early has its "end" on an earlier line and fails the comparison.
            const bool alive = bool(CallMember(event, n___tick, nullptr, Real(1)));
            lines.push_back(Text(Get(event, n___output_left)) + "/" + Text(Get(event, n___output_right)) +
                            (alive ? "" : " end"));
        }
        return lines;
    }
    // Numbers are compared as the runner's string function prints them: whole ones bare, others
    // with two decimals, so 0.125 appears as 0.12.
    static std::string Text(const Value& value) { return Call(f_string, nullptr, nullptr, value).ToText(); }

    std::vector<Value> m_curves;
};

TEST_F(VibrationEvents, APulseRisesAndFallsOverItsDuration)
{
    struct Case {
        const char* name;
        double strength, pan, repeats, duration;
        int ticks;
        std::vector<std::string> outputs;
    };
    // With both gains at 1 the figures fit 0.5 + 0.5 * sin((2 * repeats - 1) * pi * t / duration).
    // For one repeat over 10 frames, t = 1 gives 0.5 + 0.5 * 0.309 = 0.65. With no repeats the
    // factor is -1, so the pulse starts downwards, at 0.15 for t = 1 of 4. Pan lowers only the
    // side it points away from: 0.5 halves the left and leaves the right whole.
    const Case cases[] = {
        {"one repeat over 10 frames: full at the 5th, half at the 10th, which ends it",
         1,
         0,
         1,
         10,
         10,
         {"0.65/0.65", "0.79/0.79", "0.90/0.90", "0.98/0.98", "1/1", "0.98/0.98", "0.90/0.90", "0.79/0.79", "0.65/0.65",
          "0.50/0.50 end"}},
        {"two repeats peak at a sixth and five sixths, zero at the midpoint",
         1,
         0,
         2,
         6,
         6,
         {"1/1", "0.50/0.50", "0/0", "0.50/0.50", "1/1", "0.50/0.50 end"}},
        {"no repeats dip to zero at the midpoint", 1, 0, 0, 4, 4, {"0.15/0.15", "0/0", "0.15/0.15", "0.50/0.50 end"}},
        {"pan -1: the left at full strength, the right silent", 0.8, -1, 1, 2, 2, {"0.80/0", "0.40/0 end"}},
        {"pan 0.5: the left at half strength", 1, 0.5, 1, 2, 2, {"0.50/1", "0.25/0.50 end"}},
        {"no duration: one tick at the end of its pulses", 1, 0, 1, 0, 1, {"0.50/0.50 end"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Value event = New(twl_Script___input_class_vibration_pulse, Caller(), nullptr, Real(c.strength),
                                Real(c.pan), Real(c.repeats), Real(c.duration), Bool(false));
        // Creating the event produces no output yet; the first values come from the first tick.
        EXPECT_EQ(Text(Get(event, n___output_left)) + "/" + Text(Get(event, n___output_right)), "0/0");
        EXPECT_EQ(Ticks(event, c.ticks), c.outputs);
    }
}

TEST_F(VibrationEvents, ACurveDrivesTheMotorsFromItsChannels)
{
    struct Case {
        const char* name;
        std::vector<std::vector<std::pair<float, float>>> channels;
        double strength, pan, duration;
        int ticks;
        std::vector<std::string> outputs;
    };
    // The curve is read at t / duration, so 4 frames sample it at 0.25, 0.5, 0.75 and 1. On the
    // line from 2 to -1 those points are 1.25, 0.5, -0.25 and -1, which clamp to 1, 0.5, 0 and 0.
    // The row that passes three channels shows that the third has no effect.
    const Case cases[] = {
        {"one channel drives both sides",
         {{{0, 0}, {1, 1}}},
         1,
         0,
         4,
         4,
         {"0.25/0.25", "0.50/0.50", "0.75/0.75", "1/1 end"}},
        {"the gains after the channel", {{{0, 0}, {1, 1}}}, 0.5, 0.5, 2, 2, {"0.12/0.25", "0.25/0.50 end"}},
        {"two channels: the left from the first, the right from the second",
         {{{0, 0}, {1, 1}}, {{0, 1}, {1, 0}}, {{0, 1}, {1, 1}}},
         1,
         0,
         2,
         2,
         {"0.50/0.50", "1/0 end"}},
        {"values outside 0..1 are clamped first",
         {{{0, 2}, {1, -1}}},
         1,
         0,
         4,
         4,
         {"1/1", "0.50/0.50", "0/0", "0/0 end"}},
        {"no duration: the curve's end at once", {{{0, 0}, {1, 0.75f}}}, 1, 0, 0, 1, {"0.75/0.75 end"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Value event = New(twl_Script___input_class_vibration_curve, Caller(), nullptr, Real(c.strength),
                                Curve(c.channels), Real(c.pan), Real(c.duration), Bool(true));
        EXPECT_TRUE(bool(Get(event, n___force)));
        EXPECT_EQ(Ticks(event, c.ticks), c.outputs);
    }
}

} // namespace
