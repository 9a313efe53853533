// The cursor's public functions, a table for each family: placement, speed and translation; the
// coordinate space (with the mend: spaces 3, -1, 1.5 and undefined refused, nothing changed and the
// tick running on); the box and circle limits; the elastic. Every function's bad player index is
// refused with the index check's message, and the all-players form reaches all four cursors.

#include "CursorTestSupport.h"

#include <functional>
#include <vector>

using namespace twl;
using namespace inputlib;

namespace {

const std::string kInvalidMinusOne = "Invalid player index provided (-1)";
// Expected only from functions that have no all-players form; the others accept -3 as an index.
const std::string kInvalidAll = "Invalid player index provided (-3)";
const std::string kTooLarge =
    "Player index too large (4 must be less than 4)\nIncrease INPUT_MAX_PLAYERS to support more players";

// Helpers turn a cursor's fields and the records returned by the getters into text, and RunCases
// plays a table of steps on them. The steps of one test share the same four cursors.
class CursorApi : public CursorTest {
protected:
    // Writes the two fields directly, past the library's own placement: the previous position is
    // not updated and no limit is applied. That lets a test put a cursor outside a box first and
    // then watch the limit call pull it in.
    static void Place(int player, double x, double y)
    {
        Set(Cursor(player), n___x, Real(x));
        Set(Cursor(player), n___y, Real(y));
    }
    static std::string At(int player)
    {
        return TextOf(Get(Cursor(player), n___x)) + "," + TextOf(Get(Cursor(player), n___y));
    }
    // Stays as it was after Place, so it shows whether a library call moved the previous position
    // as well.
    static std::string Previous(int player)
    {
        return TextOf(Get(Cursor(player), n___prev_x)) + "," + TextOf(Get(Cursor(player), n___prev_y));
    }
    // A record's keys as "key=value", in the order the record is specified with.
    static std::string Record(const Value& record)
    {
        static const char* const kLimitKeys[] = {"left",     "top",      "right",        "bottom",
                                                 "circle_x", "circle_y", "circle_radius"};
        static const char* const kElasticKeys[] = {"x", "y", "strength"};
        // The kind of record is told by its "left" key, which the elastic record does not have.
        const bool limit = ExistsByName(record, "left"_s);
        std::string text;
        for (const char* key : limit ? std::vector<const char*>(std::begin(kLimitKeys), std::end(kLimitKeys))
                                     : std::vector<const char*>(std::begin(kElasticKeys), std::end(kElasticKeys))) {
            // A missing key is reported by name before its value is read into the text.
            EXPECT_TRUE(ExistsByName(record, String(key))) << key;
            text += (text.empty() ? "" : " ") + std::string(key) + "=" + TextOf(GetByName(record, String(key)));
        }
        // The text lists only the expected keys, so an extra one would go unseen there; the count
        // catches it.
        EXPECT_EQ(Call(f_variable_struct_names_count, nullptr, nullptr, record).ToReal(), limit ? 7 : 3);
        return text;
    }
    // One step of a table: act changes the cursors, expect checks the outcome. Some expect
    // closures also change state that later steps build on.
    struct Case {
        const char* name;
        std::function<void()> act;
        std::function<void()> expect;
    };
    void RunCases(std::initializer_list<Case> cases)
    {
        // Steps run in the order listed and nothing is reset between them, so moving, adding or
        // removing one can change the numbers expected further down.
        for (const Case& test : cases) {
            SCOPED_TRACE(test.name);
            test.act();
            test.expect();
        }
    }
    // The index check's refusals of a function whose player index is at that argument.
    template <class... A>
    void ExpectIndexRefused(CompiledFunction function, bool allForm, const A&... before)
    {
        // The cursor as text, taken before the refused calls. Comparing it afterwards shows that
        // the index was checked before anything was written to cursor 0.
        const Value kept = Call(f_string, nullptr, nullptr, Cursor(0));
        // The index goes last, after whatever arguments the function takes ahead of it; passing
        // too few in "before" would put -1 in the place of another argument.
        EXPECT_EQ(ThrownMessageOf([&] { Run(function, before..., Real(-1)); }), InputError(kInvalidMinusOne));
        EXPECT_EQ(ThrownMessageOf([&] { Run(function, before..., Real(4)); }), InputError(kTooLarge));
        // A function with an all-players form would carry out the call for -3, so that refusal is
        // asked for only where the form does not exist.
        if (!allForm) {
            EXPECT_EQ(ThrownMessageOf([&] { Run(function, before..., Real(-3)); }), InputError(kInvalidAll));
        }
        EXPECT_TRUE(Call(f_string, nullptr, nullptr, Cursor(0)) == kept) << "nothing changed";
    }
};

TEST_F(CursorApi, PlacementSpeedAndTranslation)
{
    const Value none = Undefined();
    // Later steps take over earlier positions, above all in the translations. In the step with
    // index 3.7 the fraction is cut off: rounding would give 4, which is refused.
    RunCases({
        {"set (100, 50) with nothing else: player 0, previous position too, undefined back",
         [&] {
             Place(0, 3, 4);
             EXPECT_TRUE(Run(twl_Script_input_cursor_set, Real(100), Real(50)).IsUndefined());
         },
         [&] {
             EXPECT_EQ(At(0), "100,50");
             EXPECT_EQ(Previous(0), "100,50");
         }},
        {"relative (10, -5) for player 1 moves both positions",
         [&] {
             // Place leaves the previous position at (0, 0), so the two results differ: the
             // position goes from (1, 1) to (11, -4), the previous one from (0, 0) to (10, -5).
             Place(1, 1, 1);
             Run(twl_Script_input_cursor_set, Real(10), Real(-5), Real(1), Bool(true));
         },
         [&] {
             EXPECT_EQ(At(1), "11,-4");
             EXPECT_EQ(Previous(1), "10,-5");
         }},
        {"(0, 0) for all players", [&] { Run(twl_Script_input_cursor_set, Real(0), Real(0), Real(kAll)); },
         [&] {
             for (int p = 0; p < 4; ++p) EXPECT_EQ(At(p), "0,0") << p;
         }},
        {"a new cursor's speed is 5; 8 for all players; 0 is taken",
         [&] {
             // The default has to be read before the next line overwrites it for all players.
             EXPECT_EQ(Run(twl_Script_input_cursor_speed_get).ToReal(), 5);
             Run(twl_Script_input_cursor_speed_set, Real(8), Real(kAll));
         },
         [&] {
             EXPECT_EQ(Run(twl_Script_input_cursor_speed_get, Real(2)).ToReal(), 8);
             // Zero is stored as a real speed and not taken as a request for the default, which
             // would read back as 5.
             Run(twl_Script_input_cursor_speed_set, Real(0));
             EXPECT_EQ(Run(twl_Script_input_cursor_speed_get).ToReal(), 0);
         }},
        {"index 3.7 addresses player 3", [&] { Run(twl_Script_input_cursor_set, Real(7), Real(7), Real(3.7)); },
         [&] { EXPECT_EQ(At(3), "7,7"); }},
        {"translate x to 200 over 30 ticks, y undefined: y left alone",
         [&] {
             // A tick can put the cursor under the pointer, as the coordinate space test shows, so
             // player 0 gives up the mouse before its translation is followed. This holds for the
             // remaining steps too.
             Do(Player(0), n___source_remove, GetGlobal(n___input_source_mouse));
             Set(Player(0), n___ghost, Bool(true));
             Place(0, 20, 9);
             Run(twl_Script_input_cursor_translate, Real(200), none, Real(30));
             // Half of the 30 ticks: 20 + (200 - 20) * 15 / 30 = 110. The undefined y keeps its 9.
             for (int t = 0; t < 15; ++t) FrameAndTick();
         },
         [&] { EXPECT_EQ(At(0), "110,9"); }},
        {"a second translation starts from where the first has got to",
         [&] {
             // The last argument makes the target relative, and it is measured from the current
             // 110, not from the first translation's target of 200: 110 + 50 = 160. The first
             // translation is replaced with 15 of its ticks still to go.
             Run(twl_Script_input_cursor_translate, Real(50), Real(0), Real(10), Real(0), Bool(true));
             // Read before any further tick, so the end point is fixed when the call is made.
             EXPECT_EQ(TextOf(Get(Cursor(0), n___translation_end_x)), "160");
             for (int t = 0; t < 10; ++t) FrameAndTick();
         },
         [&] { EXPECT_EQ(At(0), "160,9"); }},
        {"duration 0 is on the target at the next tick",
         [&] {
             Run(twl_Script_input_cursor_translate, Real(1), Real(2), Real(0));
             FrameAndTick();
         },
         [&] { EXPECT_EQ(At(0), "1,2"); }},
        {"duration -5 too (the mend)",
         [&] {
             // A negative duration acts like 0: one tick reaches the target and also ends the
             // translation, where a plain division of elapsed time by -5 would give a negative
             // share of the way.
             Run(twl_Script_input_cursor_translate, Real(3), Real(4), Real(-5));
             FrameAndTick();
         },
         [&] {
             EXPECT_EQ(At(0), "3,4");
             EXPECT_FALSE(bool(Get(Cursor(0), n___translation_active)));
         }},
    });
    // The flag says whether the function takes all players. Setting position and speed do; reading
    // a speed and translating work on one player and refuse -3.
    ExpectIndexRefused(twl_Script_input_cursor_set, true, Real(1), Real(1));
    ExpectIndexRefused(twl_Script_input_cursor_speed_get, false);
    ExpectIndexRefused(twl_Script_input_cursor_speed_set, true, Real(1));
    ExpectIndexRefused(twl_Script_input_cursor_translate, false, Real(1), Real(1), Real(1));
}

TEST_F(CursorApi, CoordinateSpaces)
{
    // The start of the message only; each row below adds the refused value as text and the closing
    // bracket.
    const std::string refusal = "Coordinate space must be INPUT_COORD_SPACE.ROOM, .GUI or .DEVICE (was ";
    RunCases({
        {"a new cursor is in room space, the integer 0", [&] {},
         [&] {
             // The default is an int64, while the next step stores a real 1 and gets a real back:
             // the setter keeps the value's type, so callers can see either.
             const Value space = Run(twl_Script_input_cursor_coord_space_get);
             EXPECT_TRUE(bool(Call(f_is_int64, nullptr, nullptr, space)));
             EXPECT_EQ(space.ToReal(), 0);
         }},
        {"GUI for player 0 alone, the real kept as given; the position stays",
         [&] {
             Place(0, 12, 13);
             Run(twl_Script_input_cursor_coord_space_set, Real(1));
         },
         [&] {
             EXPECT_FALSE(bool(Call(f_is_int64, nullptr, nullptr, Run(twl_Script_input_cursor_coord_space_get))));
             EXPECT_EQ(Run(twl_Script_input_cursor_coord_space_get).ToReal(), 1);
             EXPECT_EQ(Run(twl_Script_input_cursor_coord_space_get, Real(1)).ToReal(), 0);
             // Changing the space does not convert the coordinates; the same numbers are simply
             // read in the new space from then on.
             EXPECT_EQ(At(0), "12,13");
             EXPECT_EQ(Run(twl_Script_input_mouse_coord_space_get).ToReal(), 0) << "the mouse's space is apart";
         }},
        {"device space for all players",
         [&] { Run(twl_Script_input_cursor_coord_space_set, Int64(kCoordSpaceDevice), Real(kAll)); },
         [&] {
             for (int p = 0; p < 4; ++p) EXPECT_EQ(Run(twl_Script_input_cursor_coord_space_get, Real(p)).ToReal(), 2);
         }},
        {"the mouse's space leaves every cursor's alone",
         [&] { Run(twl_Script_input_mouse_coord_space_set, Int64(kCoordSpaceGui)); },
         [&] {
             EXPECT_EQ(Run(twl_Script_input_cursor_coord_space_get).ToReal(), 2);
             // Back to room space, because the refusals below expect the mouse's space to be 0
             // still.
             Run(twl_Script_input_mouse_coord_space_set, Int64(kCoordSpaceRoom));
         }},
    });
    // The mend: both setters refuse what is no space, keep theirs, and the tick runs on.
    const struct {
        const char* name;
        Value space;
        const char* shown;
    } refused[] = {{"3", Real(3), "3"},
                   {"-1", Real(-1), "-1"},
                   {"1.5", Real(1.5), "1.50"},
                   {"undefined", Undefined(), "undefined"},
                   {"text", "1"_s, "1"}};
    for (const auto& bad : refused) {
        SCOPED_TRACE(bad.name);
        EXPECT_EQ(ThrownMessageOf([&] { Run(twl_Script_input_cursor_coord_space_set, bad.space); }),
                  InputError(refusal + bad.shown + ")"));
        EXPECT_EQ(ThrownMessageOf([&] { Run(twl_Script_input_mouse_coord_space_set, bad.space); }),
                  InputError(refusal + bad.shown + ")"));
        // Device space for the cursor and room space for the mouse are what the steps above left
        // behind; a refused call must not replace either.
        EXPECT_EQ(Run(twl_Script_input_cursor_coord_space_get).ToReal(), 2);
        EXPECT_EQ(Run(twl_Script_input_mouse_coord_space_get).ToReal(), 0);
        // A tick after the refusal has to follow the pointer as usual, which shows that no
        // unusable space was stored for it to trip over.
        PointAt(40, 30);
        EXPECT_EQ(ThrownMessageOf([&] { FrameAndTick(); }), "(no error)");
        EXPECT_EQ(At(0), "40,30");
        EXPECT_EQ(Run(twl_Script_input_mouse_x).ToReal(), 40);
        PointAt(10, 10);
    }
    ExpectIndexRefused(twl_Script_input_cursor_coord_space_get, false);
    ExpectIndexRefused(twl_Script_input_cursor_coord_space_set, true, Real(0));
}

TEST_F(CursorApi, Limits)
{
    // The expected text of a record with no limit, keys in the order Record writes them.
    const std::string none = "left=undefined top=undefined right=undefined bottom=undefined circle_x=undefined "
                             "circle_y=undefined circle_radius=undefined";
    const Value unset = Undefined();
    RunCases({
        {"a new cursor has no limit: seven undefined keys", [&] {},
         [&] { EXPECT_EQ(Record(Run(twl_Script_input_cursor_limit_get)), none); }},
        {"a box (0, 0, 100, 50) clamps (150, 80) before any tick",
         [&] {
             // Outside the box on both axes. The limit call itself moves the cursor, since no tick
             // runs before the check: 150 becomes 100 and 80 becomes 50.
             Place(0, 150, 80);
             Run(twl_Script_input_cursor_limit_aabb, Real(0), Real(0), Real(100), Real(50));
         },
         [&] {
             EXPECT_EQ(Record(Run(twl_Script_input_cursor_limit_get)),
                       "left=0 top=0 right=100 bottom=50 circle_x=undefined circle_y=undefined "
                       "circle_radius=undefined");
             EXPECT_EQ(At(0), "100,50");
         }},
        {"a circle (0, 0, 10) after it clears the box and puts (20, 0) on the rim",
         [&] {
             // Twice the radius from the centre, so the offset (20, 0) is scaled by 10 / 20 to
             // (10, 0).
             Place(0, 20, 0);
             Run(twl_Script_input_cursor_limit_circle, Real(0), Real(0), Real(10));
         },
         [&] {
             EXPECT_EQ(Record(Run(twl_Script_input_cursor_limit_get)),
                       "left=undefined top=undefined right=undefined bottom=undefined circle_x=0 circle_y=0 "
                       "circle_radius=10");
             EXPECT_EQ(At(0), "10,0");
         }},
        {"a box of two values clears the circle and limits nothing",
         [&] {
             // Had the circle of radius 10 still been in force, this point would have been drawn
             // to its rim; staying at (500, 500) shows that it is gone.
             Place(0, 500, 500);
             Run(twl_Script_input_cursor_limit_aabb, Real(10), Real(20));
         },
         [&] {
             EXPECT_EQ(Record(Run(twl_Script_input_cursor_limit_get)),
                       "left=10 top=20 right=undefined bottom=undefined circle_x=undefined circle_y=undefined "
                       "circle_radius=undefined");
             EXPECT_EQ(At(0), "500,500");
         }},
        {"left 100 right 0 is stored as given and pins x to 0",
         [&] { Run(twl_Script_input_cursor_limit_aabb, Real(100), Real(0), Real(0), Real(1000)); },
         [&] {
             // The bounds are not swapped. The result shows which one has the last word: 500 held
             // to at least 100 and then to at most 0 ends at 0, while the other order would end at
             // 100. The y of 500 lies within 0 to 1000.
             EXPECT_EQ(TextOf(Get(Run(twl_Script_input_cursor_limit_get), n_left)), "100");
             EXPECT_EQ(At(0), "0,500");
         }},
        {"removing leaves the cursor where it is, unbounded",
         [&] {
             Run(twl_Script_input_cursor_limit_remove);
             Place(0, -5, 999);
             // Runs the cursor's own limit step at once, without a tick, so nothing but a leftover
             // bound could move it from (-5, 999).
             CallMember(Cursor(0), n___limit, nullptr);
         },
         [&] {
             EXPECT_EQ(Record(Run(twl_Script_input_cursor_limit_get)), none);
             EXPECT_EQ(At(0), "-5,999");
         }},
        {"a box for all players clamps each at once; remove for all clears them",
         [&] {
             for (int p = 0; p < 4; ++p) Place(p, 150, 80);
             Run(twl_Script_input_cursor_limit_aabb, Real(0), Real(0), Real(100), Real(50), Real(kAll));
             // Checked inside act because the limits are removed straight afterwards, and expect
             // would then see only the cleared records.
             for (int p = 0; p < 4; ++p) EXPECT_EQ(At(p), "100,50") << p;
             Run(twl_Script_input_cursor_limit_remove, Real(kAll));
         },
         [&] {
             for (int p = 0; p < 4; ++p) EXPECT_EQ(Record(Run(twl_Script_input_cursor_limit_get, Real(p))), none);
         }},
        {"the record is a copy, new on every call",
         [&] {
             const Value record = Run(twl_Script_input_cursor_limit_get);
             // Writes to the returned struct only. The limit read afterwards must still be
             // undefined, so a caller cannot change a cursor through its record.
             Set(record, n_left, Real(1));
             EXPECT_FALSE(Run(twl_Script_input_cursor_limit_get) == record);
         },
         [&] { EXPECT_EQ(Record(Run(twl_Script_input_cursor_limit_get)), none); }},
    });
    // Undefined limits fill the places before the index; the index is refused all the same.
    ExpectIndexRefused(twl_Script_input_cursor_limit_aabb, true, unset, unset, unset, unset);
    ExpectIndexRefused(twl_Script_input_cursor_limit_circle, true, unset, unset, unset);
    ExpectIndexRefused(twl_Script_input_cursor_limit_remove, true);
    ExpectIndexRefused(twl_Script_input_cursor_limit_get, false);
}

TEST_F(CursorApi, Elastic)
{
    // Every step depends on the anchor and position left by the one before. An elastic counts as
    // active while its strength is above 0, and only an active one drags the cursor when its
    // anchor moves.
    RunCases({
        {"a new cursor: x and y undefined, strength 0", [&] {},
         [&] { EXPECT_EQ(Record(Run(twl_Script_input_cursor_elastic_get)), "x=undefined y=undefined strength=0"); }},
        {"the first anchor moves nothing",
         [&] {
             // The cursor starts away from the anchor, so any pull towards it would show at once.
             Place(0, 50, 60);
             Run(twl_Script_input_cursor_elastic_set, Real(100), Real(100), Real(0.1));
         },
         [&] {
             EXPECT_EQ(At(0), "50,60");
             EXPECT_EQ(Record(Run(twl_Script_input_cursor_elastic_get)), "x=100 y=100 strength=0.10");
         }},
        {"moving an active anchor drags the cursor by the same offset at once",
         [&] { Run(twl_Script_input_cursor_elastic_set, Real(120), Real(90), Real(0.2)); },
         [&] {
             // The anchor went from (100, 100) to (120, 90), an offset of (20, -10), so the cursor
             // goes from (50, 60) to (70, 50).
             EXPECT_EQ(At(0), "70,50");
             // The previous position was still (0, 0), since Place does not write it, and it takes
             // the same offset.
             EXPECT_EQ(Previous(0), "20,-10") << "relative placement";
             EXPECT_EQ(Record(Run(twl_Script_input_cursor_elastic_get)), "x=120 y=90 strength=0.20");
         }},
        {"strength 0 (the active elastic drags once more), then negative: later anchors drag nothing",
         [&] {
             // The elastic was active at strength 0.2 when this call came, so the anchor's move
             // from (120, 90) to (0, 0) still drags: (70, 50) becomes (-50, -40). The new strength
             // 0 counts only from the next call, so the moves to 30 and 60 change nothing.
             Run(twl_Script_input_cursor_elastic_set, Real(0), Real(0), Real(0));
             Run(twl_Script_input_cursor_elastic_set, Real(30), Real(30), Real(-1));
             Run(twl_Script_input_cursor_elastic_set, Real(60), Real(60), Real(-1));
         },
         [&] { EXPECT_EQ(At(0), "-50,-40"); }},
        {"removed: nothing moves, the record is clear, the next anchor drags nothing",
         [&] {
             // Makes the elastic active again without a drag, because the strength before it was
             // negative.
             Run(twl_Script_input_cursor_elastic_set, Real(0), Real(0), Real(0.5));
             Run(twl_Script_input_cursor_elastic_remove);
             EXPECT_EQ(Record(Run(twl_Script_input_cursor_elastic_get)), "x=undefined y=undefined strength=0");
             // An anchor still remembered at (0, 0) would drag the cursor by 9 on each axis here.
             Run(twl_Script_input_cursor_elastic_set, Real(9), Real(9), Real(0.5));
         },
         [&] { EXPECT_EQ(At(0), "-50,-40"); }},
        {"for all players: each dragged by its own anchor's offset",
         [&] {
             // Removal has no all-players form, so player 1 is cleared by its own index, which
             // makes certain it has no anchor for the next call to drag from.
             Run(twl_Script_input_cursor_elastic_remove, Real(1));
             Place(1, 0, 0);
             Run(twl_Script_input_cursor_elastic_set, Real(10), Real(10), Real(0.5), Real(kAll));
         },
         [&] {
             // Player 0's anchor moves from (9, 9) to (10, 10), which adds 1 to each axis of (-50,
             // -40).
             EXPECT_EQ(At(0), "-49,-39") << "its anchor was (9, 9)";
             EXPECT_EQ(At(1), "0,0") << "it had none";
             // Players differ in how far they were dragged, but all four end with the same anchor
             // and strength.
             for (int p = 0; p < 4; ++p)
                 EXPECT_EQ(Record(Run(twl_Script_input_cursor_elastic_get, Real(p))), "x=10 y=10 strength=0.50");
         }},
        {"the record is a copy", [&] { Set(Run(twl_Script_input_cursor_elastic_get), n_strength, Real(3)); },
         [&] { EXPECT_EQ(TextOf(Get(Run(twl_Script_input_cursor_elastic_get), n_strength)), "0.50"); }},
    });
    // Only setting takes all players; reading and removing refuse -3.
    ExpectIndexRefused(twl_Script_input_cursor_elastic_set, true, Real(1), Real(1), Real(1));
    ExpectIndexRefused(twl_Script_input_cursor_elastic_get, false);
    ExpectIndexRefused(twl_Script_input_cursor_elastic_remove, false);
}

} // namespace
