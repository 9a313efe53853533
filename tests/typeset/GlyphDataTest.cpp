// The Unicode tables: fourteen maps made once and filled at start-up. The bidirectional classes at
// the block edges and for the single keys (1,383 keys, int64 classes; the three Arabic punctuation
// marks named before the Arabic block end in its class), the mirrored brackets, the Arabic forms
// and join maps of the 45 keys, and the six Thai sets.

#include "TypesetTestSupport.h"

#include <functional>

using namespace twl;
using namespace typeset;
using namespace typeset_tests;

namespace {

// Looks up single keys in the library's character tables and compares what they hold. The tables
// are one struct with a map in each member, so each helper reaches a map through its member's
// name, and a key that is absent reads as undefined. The cases sample keys at the edges of ranges
// and leave the rest to the size checks, which would notice keys that no sample asks for. Values
// are often compared as kind and text together, because the maps hold int64s, numbers and bools
// that would otherwise compare equal.
class GlyphData : public TypesetTest {
protected:
    static Value Tables() { return Run(twl_Script___typeset_get_glyph_data); }
    static Value Map(const Name& field) { return Get(Tables(), field); }
    static Value Find(const Name& field, double key) { return Run(f_ds_map_find_value, Map(field), Real(key)); }
    static int32_t Size(const Name& field) { return Run(f_ds_map_size, Map(field)).ToInt32(); }
};

TEST_F(GlyphData, TheTablesAreMadeOnceWithFourteenMaps)
{
    const Value tables = Tables();
    // The second call must return the same struct; otherwise the tables would be built again for
    // each caller.
    EXPECT_TRUE(Tables() == tables);
    // The list is complete and in alphabetical order, so a map added to the struct has to be
    // entered here and in the sizes below.
    EXPECT_EQ(MemberNames(tables),
              (Lines{"__arabic_final_map", "__arabic_initial_map", "__arabic_isolated_map", "__arabic_join_next_map",
                     "__arabic_join_prev_map", "__arabic_medial_map", "__bidi_map", "__mirror_map",
                     "__thai_base_ascender_map", "__thai_base_descender_map", "__thai_base_map", "__thai_lower_map",
                     "__thai_top_map", "__thai_upper_map"}));
    struct Row {
        const Name& field;
        int32_t size;
    };
    // The six Arabic maps share one size because each key has an entry in all of them. The mirror
    // map's 8 is four pairs entered in both directions.
    const Row rows[] = {
        {n___bidi_map, 1383},
        {n___mirror_map, 8},
        {n___arabic_isolated_map, 45},
        {n___arabic_initial_map, 45},
        {n___arabic_medial_map, 45},
        {n___arabic_final_map, 45},
        {n___arabic_join_prev_map, 45},
        {n___arabic_join_next_map, 45},
        {n___thai_base_map, 50},
        {n___thai_base_descender_map, 2},
        {n___thai_base_ascender_map, 4},
        {n___thai_top_map, 5},
        {n___thai_lower_map, 3},
        {n___thai_upper_map, 7},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.field.Text());
        EXPECT_EQ(Size(row.field), row.size);
    }
}

TEST_F(GlyphData, EveryCodePointReadsItsBidirectionalClass)
{
    struct Row {
        double code;
        const char* bidi; // kind and text; "undefined undefined" for no key (class 4)
    };
    // Most rows come in neighbours on either side of an edge: 0x058F has no key and 0x0590 is
    // class 6, 0x05FF is still 6 and 0x0600 is 7, and 0x0700 has none again. Among the ASCII signs
    // 0x23, 0x25 and 0x2B have no key although others around them are class 1. The keys -1 and -2
    // are in the map as well, and -3 shows where they stop.
    const Row rows[] = {
        {0x41, "undefined undefined"},
        {0x30, "undefined undefined"},
        {0x23, "undefined undefined"},
        {0x25, "undefined undefined"},
        {0x2B, "undefined undefined"},
        {0x7F, "undefined undefined"},
        {0x20, "int64 0"},
        {0x09, "int64 1"},
        {0x00, "int64 1"},
        {0x0A, "int64 2"},
        {0x0D, "int64 1"},
        {0xA0, "int64 1"},
        {0x21, "int64 1"},
        {0x22, "int64 1"},
        {0x26, "int64 1"},
        {0x2F, "int64 1"},
        {0x3A, "int64 1"},
        {0x40, "int64 1"},
        {0x5B, "int64 1"},
        {0x60, "int64 1"},
        {0x7B, "int64 1"},
        {0x7E, "int64 1"},
        {0x202A, "int64 0"},
        {0x202E, "int64 0"},
        {0x2066, "int64 0"},
        {0x2069, "int64 0"},
        {0x2065, "undefined undefined"},
        {0x058F, "undefined undefined"},
        {0x0590, "int64 6"},
        {0x05FF, "int64 6"},
        {0x0600, "int64 7"},
        {0x06FF, "int64 7"},
        {0x0700, "undefined undefined"},
        {0x060C, "int64 7"},
        {0x066B, "int64 7"},
        {0x066C, "int64 7"},
        {0x08FF, "undefined undefined"},
        {0x0900, "int64 5"},
        {0x097F, "int64 5"},
        {0x0980, "undefined undefined"},
        {0xFB4F, "undefined undefined"},
        {0xFB50, "int64 7"},
        {0xFDFF, "int64 7"},
        {0xFE00, "undefined undefined"},
        {0xFE6F, "undefined undefined"},
        {0xFE70, "int64 7"},
        {0xFEFF, "int64 7"},
        {0x3042, "undefined undefined"},
        {0x4E00, "undefined undefined"},
        {-1, "int64 1"},
        {-2, "int64 1"},
        {-3, "undefined undefined"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        // A class stored as an ordinary number would read "number 1" and fail, although its value
        // is the same.
        EXPECT_EQ(KindAndText(Find(n___bidi_map, row.code)), row.bidi);
    }
}

TEST_F(GlyphData, FourBracketPairsMirrorBothWays)
{
    const double pairs[][2] = {{0x28, 0x29}, {0x3C, 0x3E}, {0x5B, 0x5D}, {0x7B, 0x7D}};
    for (const auto& [open, close] : pairs) {
        SCOPED_TRACE(open);
        // Both directions are separate entries in the map, so each is looked up on its own.
        EXPECT_TRUE(Find(n___mirror_map, open) == Real(close));
        EXPECT_TRUE(Find(n___mirror_map, close) == Real(open));
    }
    // A character without a mirror image has no entry at all; it is not mapped to itself, so a
    // reader of this map has to handle undefined.
    EXPECT_TRUE(Find(n___mirror_map, 0x2F).IsUndefined());
}

TEST_F(GlyphData, ArabicKeysHaveTheirFormsAndJoining)
{
    struct Row {
        double key;
        double isolated, final, medial, initial;
        const char* joinPrev;
        const char* joinNext;
    };
    // The forms stand in the order isolated, final, medial, initial. A letter that does not join
    // the next one has no shapes of its own for the last two: 0x0622 repeats its final form 0xFE82
    // as medial and its isolated form 0xFE81 as initial. Keys such as 0xFEF8 are already shaped
    // forms, and looking one up leads back to its isolated form 0xFEF7.
    const Row rows[] = {
        {0x0621, 0xFE80, 0xFE80, 0xFE80, 0xFE80, "number 0", "number 0"}, // hamza
        {0x0622, 0xFE81, 0xFE82, 0xFE82, 0xFE81, "number 1", "number 0"},
        {0x0627, 0xFE8D, 0xFE8E, 0xFE8E, 0xFE8D, "number 1", "number 0"}, // alef joins the letter before only
        {0x0628, 0xFE8F, 0xFE90, 0xFE92, 0xFE91, "number 1", "number 1"}, // beh joins both sides
        {0x0626, 0xFE89, 0xFE8A, 0xFE8C, 0xFE8B, "number 1", "number 1"},
        {0x063A, 0xFECD, 0xFECE, 0xFED0, 0xFECF, "number 1", "number 1"},
        {0x0640, 0x0640, 0x0640, 0x0640, 0x0640, "bool 1", "bool 1"}, // tatweel
        {0x0644, 0xFEDD, 0xFEDE, 0xFEE0, 0xFEDF, "number 1", "number 1"},
        {0x0648, 0xFEED, 0xFEEE, 0xFEEE, 0xFEED, "number 1", "number 0"},
        {0x0649, 0xFEEF, 0xFEF0, 0xFEF0, 0xFEEF, "number 1", "number 0"},
        {0x064A, 0xFEF1, 0xFEF2, 0xFEF4, 0xFEF3, "number 1", "number 1"},
        {0xFEF5, 0xFEF5, 0xFEF6, 0xFEF6, 0xFEF5, "number 1", "number 0"},
        {0xFEF7, 0xFEF7, 0xFEF8, 0xFEF8, 0xFEF7, "number 1", "number 0"},
        {0xFEF8, 0xFEF7, 0xFEF8, 0xFEF8, 0xFEF7, "number 1", "number 0"},
        {0xFEFC, 0xFEFB, 0xFEFC, 0xFEFC, 0xFEFB, "number 1", "number 0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        EXPECT_TRUE(Find(n___arabic_isolated_map, row.key) == Real(row.isolated));
        EXPECT_TRUE(Find(n___arabic_final_map, row.key) == Real(row.final));
        EXPECT_TRUE(Find(n___arabic_medial_map, row.key) == Real(row.medial));
        EXPECT_TRUE(Find(n___arabic_initial_map, row.key) == Real(row.initial));
        // The kind matters here: the letters store the numbers 0 and 1, the tatweel stores true.
        EXPECT_EQ(KindAndText(Find(n___arabic_join_prev_map, row.key)), row.joinPrev);
        EXPECT_EQ(KindAndText(Find(n___arabic_join_next_map, row.key)), row.joinNext);
    }
    // Outside the 45 keys: no form, no joining.
    for (double key : {0x063B, 0x063F, 0x064B, 0x0660, 0x06A9}) {
        SCOPED_TRACE(key);
        // The keys 0x063B and 0x063F lie between the letters 0x063A and 0x0640, so the maps have a
        // gap there. A lookup must miss in all six maps together, never in only some.
        for (const Name* field : {&n___arabic_isolated_map, &n___arabic_final_map, &n___arabic_medial_map,
                                  &n___arabic_initial_map, &n___arabic_join_prev_map, &n___arabic_join_next_map})
            EXPECT_TRUE(Find(*field, key).IsUndefined()) << field->Text();
    }
    // The 23 letters that join both sides and the tatweel, and nothing else, join the letter after
    // them.
    int32_t joinsNext = 0;
    // The keys are taken from the map itself, because the rows above are only samples and could
    // not show an extra joining letter.
    const Value keys = Run(f_ds_map_keys_to_array, Map(n___arabic_join_next_map));
    // The tatweel's true compares equal to 1 and is counted, which makes 23 letters plus one, the
    // 24 expected below.
    for (int32_t i = 0; i < Length(keys); ++i)
        if (Run(f_ds_map_find_value, Map(n___arabic_join_next_map), keys.At(i)) == Real(1)) ++joinsNext;
    EXPECT_EQ(joinsNext, 24);
}

TEST_F(GlyphData, ThaiCharactersSortIntoTheSixSets)
{
    struct Row {
        double code;
        std::vector<const Name*> sets;
    };
    // The descender and ascender sets lie within the base set, so their characters are listed
    // under both. For the marks the rows give the ends of a run: 0x0E48 to 0x0E4C is five codes,
    // the size of the top set, and 0x0E38 to 0x0E3A is three, the size of the lower one. An empty
    // list means the character is in none of the sets.
    const Row rows[] = {
        {0x0E01, {&n___thai_base_map}},
        {0x0E2F, {&n___thai_base_map}},
        {0x0E30, {&n___thai_base_map}},
        {0x0E40, {&n___thai_base_map}},
        {0x0E41, {&n___thai_base_map}},
        {0x0E0E, {&n___thai_base_map, &n___thai_base_descender_map}},
        {0x0E0F, {&n___thai_base_map, &n___thai_base_descender_map}},
        {0x0E1B, {&n___thai_base_map, &n___thai_base_ascender_map}},
        {0x0E2C, {&n___thai_base_map, &n___thai_base_ascender_map}},
        {0x0E48, {&n___thai_top_map}},
        {0x0E4C, {&n___thai_top_map}},
        {0x0E38, {&n___thai_lower_map}},
        {0x0E3A, {&n___thai_lower_map}},
        {0x0E31, {&n___thai_upper_map}},
        {0x0E34, {&n___thai_upper_map}},
        {0x0E37, {&n___thai_upper_map}},
        {0x0E47, {&n___thai_upper_map}},
        {0x0E4D, {&n___thai_upper_map}},
        {0x0E32, {}},
        {0x0E33, {}},
        {0x0E3F, {}},
        {0x0E42, {}},
        {0x0E46, {}},
        {0x0E4E, {}},
        {0x0E5B, {}},
    };
    // Every row is tried against all six sets, so a character that turned up in a set not listed
    // for it fails as well.
    const Name* const all[] = {&n___thai_base_map, &n___thai_base_descender_map, &n___thai_base_ascender_map,
                               &n___thai_top_map,  &n___thai_lower_map,          &n___thai_upper_map};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        for (const Name* set : all) {
            // The search compares addresses, not texts. It works because both lists point at the
            // same global name objects.
            const bool member = std::find(row.sets.begin(), row.sets.end(), set) != row.sets.end();
            // Membership is stored as true, and a character outside a set has no key there, so the
            // answer for it is undefined and not false.
            EXPECT_EQ(KindAndText(Find(*set, row.code)), member ? "bool 1" : "undefined undefined") << set->Text();
        }
    }
}

} // namespace
