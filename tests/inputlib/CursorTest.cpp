// The cursor struct, its tick and its position queries, each as one table: a new cursor, its
// placement, limits and translations through its own methods; the tick through the library's
// tick with the pointer moved in the game window (following, capture, a player without the
// mouse, translations, the limit last, the elastic) or, for the gyro and the cursor verbs, through
// the cursor's own tick with the verbs' values set; the four queries of player 0 and the index
// check. And the mend: a negative or NaN translation ends at its target on the next tick.

#include "CursorTestSupport.h"

#include <functional>

#include "runner/world/FrameClock.h"

using namespace twl;
using namespace inputlib;

namespace {

TWL_NAME(inputlib_test_motion);

} // namespace

// The motion data the gyro cases give a player: the global the test put there.
TWL_SCRIPT(inputlib_test_motion_data_get)
{
    // The reading passes through a global because this script is called from the player's side and
    // the test has no argument to hand it. A case changes the reading, or withdraws it with
    // undefined, by writing the global.
    return GetGlobal(n_inputlib_test_motion);
}

namespace {

// NewCursor serves the test of the struct by itself. The tick, verb and query tests use a cursor
// that belongs to a player, since those paths depend on the player's sources, verb states and
// index.
class Cursors : public CursorTest {
protected:
    static Value NewCursor() { return New(twl_Script___input_class_cursor, nullptr, nullptr); }
    // Writes the two members directly, so the previous position stays where it was and no method
    // of the cursor runs; going through __set would move the previous position too.
    static void Place(const Value& cursor, double x, double y)
    {
        Set(cursor, n___x, Real(x));
        Set(cursor, n___y, Real(y));
    }
    // The tolerance leaves room for rounding in doubles; a difference of a millionth still fails.
    static void ExpectAt(const Value& cursor, double x, double y)
    {
        EXPECT_NEAR(Number(cursor, n___x), x, 1e-9);
        EXPECT_NEAR(Number(cursor, n___y), y, 1e-9);
    }
    // The four cursor verbs as basic verbs, with these values in player 0's verb states.
    static void CursorVerbs(double left, double right, double up, double down)
    {
        // The flag is raised by hand because the start-up leaves it false when no profile defines
        // the cursor verbs, and with it false the verbs and the gyro move nothing.
        SetGlobal(n___input_cursor_verbs_valid, Bool(true));
        const Value states = Get(Player(0), n___verb_state_dict);
        const std::pair<const char*, double> verbs[] = {
            {"aim_left", left}, {"aim_right", right}, {"aim_up", up}, {"aim_down", down}};
        for (const auto& [verb, value] : verbs) {
            SetByName(GetGlobal(n___input_basic_verb_dict), String(verb), Bool(true));
            // A key's reading: input_xy reads the raw value of an active, digital verb.
            SetByName(states, String(verb),
                      Struct({{n_value, Real(value)},
                              {n_raw, Real(value)},
                              {n_raw_analogue, Bool(false)},
                              {n___inactive, Bool(false)}}));
        }
    }
};

// Runs each case on a cursor made for it alone, so a limit or translation set by one case cannot
// reach the next.
TEST_F(Cursors, TheStructAndItsOperations)
{
    struct Case {
        const char* name;
        std::function<void(const Value&)> act;
        std::function<void(const Value&)> expect;
    };
    const Value none = Undefined();
    const Case cases[] = {
        {"a new cursor: origin, room space, speed 5, no limit, no elastic, no translation, no mouse",
         [](const Value&) {},
         [](const Value& c) {
             ExpectAt(c, 0, 0);
             EXPECT_EQ(TextOf(Get(c, n___coord_space)), "0");
             // The text does not show which number type the member holds, so the type is asked for
             // separately.
             EXPECT_TRUE(bool(Call(f_is_int64, nullptr, nullptr, Get(c, n___coord_space))));
             EXPECT_EQ(Number(c, n___speed), 5);
             // Undefined, not 0, stands for absent in these members: 0 is a usable edge, centre or
             // target, and a radius of 0 is a real limit, as a later case shows.
             for (const Name* member : {&n___limit_l, &n___limit_t, &n___limit_r, &n___limit_b, &n___limit_x,
                                        &n___limit_y, &n___limit_radius, &n___elastic_x, &n___translation_end_x})
                 EXPECT_TRUE(Get(c, *member).IsUndefined());
             EXPECT_EQ(Number(c, n___elastic_strength), 0);
             EXPECT_TRUE(Get(c, n___translation_active) == Bool(false));
             EXPECT_TRUE(Get(c, n___using_mouse) == Bool(false));
         }},
        {"an absolute set moves the previous position with it",
         [](const Value& c) {
             // Place leaves the previous position behind, so the check fails if the set moves the
             // position alone.
             Place(c, 3, 4);
             CallMember(c, n___set, nullptr, Real(10), Real(20));
         },
         [](const Value& c) {
             ExpectAt(c, 10, 20);
             EXPECT_EQ(Number(c, n___prev_x), 10);
             EXPECT_EQ(Number(c, n___prev_y), 20);
         }},
        {"a relative set keeps the difference to the previous position",
         [](const Value& c) {
             Place(c, 3, 4);
             // The position (3, 4) is (2, 3) ahead of the previous (1, 1). Adding (10, 20) to both
             // gives (13, 24) and (11, 21), still (2, 3) apart, so the movement of the tick is not
             // lost.
             Set(c, n___prev_x, Real(1));
             Set(c, n___prev_y, Real(1));
             CallMember(c, n___set, nullptr, Real(10), Real(20), Bool(true));
         },
         [](const Value& c) {
             ExpectAt(c, 13, 24);
             EXPECT_EQ(Number(c, n___prev_x), 11);
             EXPECT_EQ(Number(c, n___prev_y), 21);
         }},
        {"a box whose left lies right of its right pins x to the right",
         [](const Value& c) {
             // Holding 70 to the left edge first gives 100, and then to the right edge gives 50;
             // the other order would end at 100. The y of 5 lies within 0 to 10 and stays.
             Place(c, 70, 5);
             Set(c, n___limit_l, Real(100));
             Set(c, n___limit_t, Real(0));
             Set(c, n___limit_r, Real(50));
             Set(c, n___limit_b, Real(10));
             CallMember(c, n___limit, nullptr);
         },
         [](const Value& c) { ExpectAt(c, 50, 5); }},
        {"with a box and a circle only the box applies",
         [](const Value& c) {
             // The point is 50 from the centre, so the circle of radius 10 would pull it to (6,
             // 8). Staying at (30, 40), inside the box, shows that the circle was passed over.
             Place(c, 30, 40);
             for (const Name* member : {&n___limit_l, &n___limit_t}) Set(c, *member, Real(0));
             for (const Name* member : {&n___limit_r, &n___limit_b}) Set(c, *member, Real(100));
             Set(c, n___limit_x, Real(0));
             Set(c, n___limit_y, Real(0));
             Set(c, n___limit_radius, Real(10));
             CallMember(c, n___limit, nullptr);
         },
         [](const Value& c) { ExpectAt(c, 30, 40); }},
        {"a circle puts a cursor outside on the rim",
         [](const Value& c) {
             // The distance from the centre is 50 (a 3-4-5 triangle), so the offset shrinks by 10
             // / 50 = 0.2: 30 becomes 6 and 40 becomes 8. The direction from the centre is kept.
             Place(c, 30, 40);
             Set(c, n___limit_x, Real(0));
             Set(c, n___limit_y, Real(0));
             Set(c, n___limit_radius, Real(10));
             CallMember(c, n___limit, nullptr);
         },
         [](const Value& c) { ExpectAt(c, 6, 8); }},
        {"at the centre and inside the circle nothing moves; radius 0 pulls onto the centre",
         [](const Value& c) {
             // The new cursor already stands on the centre, at distance 0, where scaling by radius
             // over distance would divide by zero; it has to stay put. Then (3, -4), at distance
             // 5, lies inside the radius of 10.
             Set(c, n___limit_x, Real(0));
             Set(c, n___limit_y, Real(0));
             Set(c, n___limit_radius, Real(10));
             CallMember(c, n___limit, nullptr);
             ExpectAt(c, 0, 0);
             Place(c, 3, -4);
             CallMember(c, n___limit, nullptr);
             ExpectAt(c, 3, -4);
             // A radius of 0 still limits, unlike an undefined one: the cursor at distance 5 is
             // now outside and lands on the centre.
             Set(c, n___limit_radius, Real(0));
             CallMember(c, n___limit, nullptr);
         },
         [](const Value& c) { ExpectAt(c, 0, 0); }},
        {"an absolute translation with y undefined drives x alone",
         [none](const Value& c) { CallMember(c, n___translate, nullptr, Real(100), none, Real(30)); },
         [](const Value& c) {
             EXPECT_EQ(Number(c, n___translation_end_x), 100);
             EXPECT_TRUE(Get(c, n___translation_end_y).IsUndefined());
             EXPECT_TRUE(Get(c, n___translation_active) == Bool(true));
             // The difference is compared, not the two times, because the start depends on the
             // clock at the call.
             EXPECT_EQ(Number(c, n___translation_end_time) - Number(c, n___translation_start_time), 30);
         }},
        {"a relative translation from (5, 5) by (10, -5) targets (15, 0)",
         [](const Value& c) {
             Place(c, 5, 5);
             CallMember(c, n___translate, nullptr, Real(10), Real(-5), Real(10), Bool(true));
         },
         [](const Value& c) {
             // The target is stored as an absolute point, worked out at the call: 5 + 10 = 15 and
             // 5 - 5 = 0. Moving the cursor afterwards does not shift it.
             EXPECT_EQ(Number(c, n___translation_end_x), 15);
             EXPECT_EQ(Number(c, n___translation_end_y), 0);
         }},
        {"a negative or NaN duration lasts no time",
         [](const Value& c) {
             CallMember(c, n___translate, nullptr, Real(1), Real(1), Real(-5));
             // The first duration is checked within the act because the second translate
             // overwrites both times. NaN needs its own check: a comparison with NaN is false, so
             // a plain test for less than 0 would let it through.
             EXPECT_EQ(Number(c, n___translation_end_time), Number(c, n___translation_start_time));
             CallMember(c, n___translate, nullptr, Real(1), Real(1), Real(__builtin_nan("")));
         },
         [](const Value& c) { EXPECT_EQ(Number(c, n___translation_end_time), Number(c, n___translation_start_time)); }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const Value cursor = NewCursor();
        test.act(cursor);
        test.expect(cursor);
    }
    // The cursors made above have no player; this one is reached through player 0 and must point
    // back to that same player.
    EXPECT_TRUE(Get(Cursor(0), n___player) == Player(0)) << "the player's cursor knows its player";
}

TEST_F(Cursors, TheTickFollowsTheMouseThenTranslatesPullsAndLimits)
{
    // The act runs once, then the given number of frames with their ticks, then the expectation,
    // so a step with an empty act simply lets time pass.
    struct Step {
        const char* name;
        std::function<void()> act;
        int ticks;
        std::function<void()> expect;
    };
    const Value c = Cursor(0);
    const Value none = Undefined();
    // The steps share player 0's cursor, so their order counts: the captured step starts from the
    // (60, 70) the step before it left, and the step with duration 0 starts from the (100, 0)
    // where the translation ended.
    const Step steps[] = {
        {"the pointer still: the cursor does not go to it", [] {}, 1,
         [&] {
             ExpectAt(c, 0, 0);
             EXPECT_TRUE(Get(c, n___using_mouse) == Bool(false));
         }},
        {"the pointer moves: the cursor jumps to it in its space", [] { PointAt(30, 40); }, 1,
         [&] {
             // Movement of the pointer is what switches the following on. From then on the cursor
             // returns to the pointer even after it is set elsewhere, as the next step shows.
             ExpectAt(c, 30, 40);
             EXPECT_TRUE(Get(c, n___using_mouse) == Bool(true));
         }},
        {"then it stays on the pointer every tick, moved or not",
         [&] { CallMember(c, n___set, nullptr, Real(0), Real(0)); }, 1, [&] { ExpectAt(c, 30, 40); }},
        {"a player without the mouse source never follows", [] { PointAt(60, 70); }, 1,
         [&] {
             // The fixture gave the mouse source to player 0 alone, so the same pointer movement
             // must leave player 1's cursor at the origin.
             ExpectAt(Cursor(1), 0, 0);
             ExpectAt(c, 60, 70);
         }},
        {"captured: the cursor moves by the pointer's movement of the tick",
         [&] {
             // In device space a pixel of the window is a unit of the cursor, so the movement adds
             // up without passing through a view.
             Set(c, n___coord_space, Int64(kCoordSpaceDevice));
             SetGlobal(n___input_mouse_capture, Bool(true));
             SetGlobal(n___input_mouse_capture_sensitivity, Real(1));
             SetGlobal(n___input_mouse_capture_frame, Real(-100));
             // The window is 160 by 120, so its centre is (80, 60) and the movement is (5, -3),
             // times sensitivity 1. Measured from the pointer's last place, (60, 70), it would
             // have been (25, -13).
             PointAt(80 + 5, 60 - 3); // the window's centre and (5, -3)
         },
         1,
         [&] {
             ExpectAt(c, 60 + 5, 70 - 3);
             // Capture is a global and would outlive the step, so it is switched off before the
             // translations begin.
             SetGlobal(n___input_mouse_capture, Bool(false));
         }},
        {"a translation from (0, 0) to (100, 0) over 30 ticks: half way at the 15th",
         [&] {
             // A cursor that follows the mouse goes back to the pointer at each tick, which would
             // hide the translation, so the source is taken away and the following flag cleared.
             Do(Player(0), n___source_remove, GetGlobal(n___input_source_mouse));
             Set(Player(0), n___ghost, Bool(true)); // connected without a source
             Set(c, n___using_mouse, Bool(false));
             CallMember(c, n___set, nullptr, Real(0), Real(0));
             CallMember(c, n___translate, nullptr, Real(100), Real(0), Real(30));
         },
         15, [&] { ExpectAt(c, 50, 0); }},
        {"at the 30th on the target, ended, its target cleared", [] {}, 15,
         [&] {
             // The 15 ticks here come on top of the 15 of the step before and make up the 30. The
             // undefined targets matter because an old one would look like an axis still to be
             // driven.
             ExpectAt(c, 100, 0);
             EXPECT_TRUE(Get(c, n___translation_active) == Bool(false));
             EXPECT_TRUE(Get(c, n___translation_end_x).IsUndefined());
             EXPECT_TRUE(Get(c, n___translation_end_y).IsUndefined());
             EXPECT_EQ(Number(c, n___translation_start_x), 0) << "the start stays";
         }},
        {"duration 0 reaches the target at the first tick",
         [&] { CallMember(c, n___translate, nullptr, Real(10), none, Real(0)); }, 1,
         [&] {
             // The jump from 100 to 10 takes one tick, without a division by the zero duration; y
             // has no target and keeps its 0.
             ExpectAt(c, 10, 0);
             EXPECT_TRUE(Get(c, n___translation_active) == Bool(false));
         }},
        {"duration -5 too (the mend: it would never end)",
         [&] { CallMember(c, n___translate, nullptr, Real(20), Real(5), Real(-5)); }, 1,
         [&] {
             ExpectAt(c, 20, 5);
             EXPECT_TRUE(Get(c, n___translation_active) == Bool(false));
         }},
        {"a target outside the box ends on its edge",
         [&] {
             // No player index is given, so the box goes to player 0. The translation reaches x =
             // 80 and the limit then brings it back to 50; a limit applied before the translation
             // would leave the cursor at 80.
             Run(twl_Script_input_cursor_limit_aabb, Real(0), Real(0), Real(50), Real(50));
             CallMember(c, n___translate, nullptr, Real(80), Real(5), Real(0));
         },
         1,
         [&] {
             ExpectAt(c, 50, 5);
             Run(twl_Script_input_cursor_limit_remove);
         }},
        {"the elastic at strength 0.5 to (0, 0) with no movement halves (10, 0)",
         [&] {
             // The set moves the previous position too, so the tick counts no movement. The pull
             // then covers half the way to 0: 10 + (0 - 10) * 0.5 = 5.
             CallMember(c, n___set, nullptr, Real(10), Real(0));
             Set(c, n___elastic_x, Real(0));
             Set(c, n___elastic_y, Real(0));
             Set(c, n___elastic_strength, Real(0.5));
         },
         1, [&] { ExpectAt(c, 5, 0); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        for (int t = 0; t < step.ticks; ++t) FrameAndTick();
        step.expect();
    }
}

// The gyro and the verbs move the cursor only while the cursor verbs exist; the cursor's own tick
// runs after the test has set the verbs' values.
TEST_F(Cursors, TheGyroAndTheCursorVerbs)
{
    UseConfig(GameConfigWithAutomaticNames()); // the cursor verbs named, as the lane game names none
    const Value c = Cursor(0);
    const Value player = Player(0);
    struct Case {
        const char* name;
        std::function<void()> act;
        double x, y;
        bool usingMouse;
    };
    // What a case sets on the player stays for the later ones: the mouse source is gone after the
    // first, and the gyro remains enabled after the second, so the third rests on the missing
    // motion struct alone.
    const Case cases[] = {
        {"verbs (0.5, 0) at speed 5: 2.5 to the right, the mouse let go",
         [&] {
             // Right minus left is 0.5, times the speed of 5 is 2.5. The following flag is set
             // first so that the check shows the verbs clearing it.
             CursorVerbs(0, 0.5, 0, 0);
             Set(c, n___using_mouse, Bool(true));
             Do(player, n___source_remove, GetGlobal(n___input_source_mouse));
         },
         2.5, 0, false},
        {"gyro 0.5 about y (axis 1), 16,667 us, width 640, sensitivity 2: 10.7 to the right",
         [&] {
             // The verbs go to 0 so that the gyro alone moves the cursor. The numbers give 0.5 *
             // 0.016667 s * 640 * 2 = 10.66688; the 10.7 expected to within 1e-9 is that to one
             // decimal, not the raw product.
             CursorVerbs(0, 0, 0, 0);
             Set(player, n___gyro_enabled, Bool(true));
             Set(player, n___gyro_screen_width, Real(640));
             Set(player, n___gyro_screen_height, Real(360));
             Set(player, n___motion_data_get, Method(twl_Script_inputlib_test_motion_data_get));
             SetGlobal(n_inputlib_test_motion, Struct({{n_angular_velocity_x, Real(0)},
                                                       {n_angular_velocity_y, Real(0.5)},
                                                       {n_angular_velocity_z, Real(0)}}));
             g_FrameClock.deltaTime = 16'667;
         },
         10.7, 0, false},
        {"no motion struct: no gyro step", [&] { SetGlobal(n_inputlib_test_motion, Undefined()); }, 0, 0, false},
        {"a binding scan running: neither moves",
         [&] {
             // With right at 1 the cursor would move by 5, so staying at 0 shows that the scan
             // holds it back.
             CursorVerbs(0, 1, 0, 0);
             Set(player, n___rebind_state, Real(1));
         },
         0, 0, false},
        {"the cursor verbs undefined in the profiles: neither moves",
         [&] {
             // The scan is ended first, and right is still at 1, so the cleared flag is the one
             // thing left that stops the movement.
             Set(player, n___rebind_state, Real(0));
             SetGlobal(n___input_cursor_verbs_valid, Bool(false));
         },
         0, 0, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Starting again from the origin makes the expected x and y the step of this tick alone.
        CallMember(c, n___set, nullptr, Real(0), Real(0));
        test.act();
        CallMember(c, n___tick, nullptr);
        ExpectAt(c, test.x, test.y);
        EXPECT_EQ(bool(Get(c, n___using_mouse)), test.usingMouse);
    }
    // The frame clock is global to the process, so its time is put back for the tests that follow.
    g_FrameClock.deltaTime = 0;
}

TEST_F(Cursors, ThePositionQueries)
{
    const CompiledFunction queries[] = {twl_Script_input_cursor_x, twl_Script_input_cursor_y,
                                        twl_Script_input_cursor_previous_x, twl_Script_input_cursor_previous_y};
    for (CompiledFunction query : queries) {
        SCOPED_TRACE(query == queries[0] ? "x" : query == queries[1] ? "y" : "previous");
        EXPECT_EQ(Run(query).ToReal(), 0) << "before the first tick";
        // Four players give the indices 0 to 3, so -1 and 4 are the nearest values outside on
        // either side, and each has its own message.
        EXPECT_EQ(ThrownMessageOf([&] { Run(query, Real(-1)); }), InputError("Invalid player index provided (-1)"));
        EXPECT_EQ(ThrownMessageOf([&] { Run(query, Real(4)); }),
                  InputError("Player index too large (4 must be less than 4)\nIncrease INPUT_MAX_PLAYERS to support "
                             "more players"));
    }
    Run(twl_Script_input_cursor_set, Real(12), Real(34));
    // A second player gets another position, so a query that mixed up the players would show 7
    // where 12 is expected.
    Run(twl_Script_input_cursor_set, Real(7), Real(8), Real(2));
    EXPECT_EQ(Run(twl_Script_input_cursor_x).ToReal(), 12) << "no argument: player 0";
    EXPECT_EQ(Run(twl_Script_input_cursor_y).ToReal(), 34);
    EXPECT_EQ(Run(twl_Script_input_cursor_previous_x).ToReal(), 12) << "a set moves the previous position";
    EXPECT_EQ(Run(twl_Script_input_cursor_x, Real(2)).ToReal(), 7);
    // With duration 0 the next tick carries x from 12 to 22, while the previous x keeps the 12 it
    // began with. The pointer has not moved, so player 0's mouse source does not draw the cursor
    // away.
    Run(twl_Script_input_cursor_translate, Real(22), Real(34), Real(0));
    FrameAndTick();
    EXPECT_EQ(Run(twl_Script_input_cursor_x).ToReal(), 22);
    EXPECT_EQ(Run(twl_Script_input_cursor_previous_x).ToReal(), 12) << "where the tick started";
}

} // namespace
