// The library's Unicode tables (__typeset_get_glyph_data): TypesetGlyphTables, fourteen maps by
// code point, made empty on the first call and filled once at start-up by
// __typeset_glyph_data_initialize: the bidirectional classes, four mirrored bracket pairs, the
// Arabic presentation forms of 37 letters and 8 lam-alef ligatures with their joining, and the
// Thai sets the parser places marks by. Every range is stored key by key, so each question about
// a character is one map lookup.

#include "typeset/TypesetInternal.h"

using namespace twl;
using namespace typeset;

namespace {

// The fourteen fields, in the order the struct literal sets them.
const Name* const kTableFields[] = {
    &n___bidi_map,
    &n___mirror_map,
    &n___arabic_isolated_map,
    &n___arabic_initial_map,
    &n___arabic_medial_map,
    &n___arabic_final_map,
    &n___arabic_join_prev_map,
    &n___arabic_join_next_map,
    &n___thai_base_map,
    &n___thai_base_descender_map,
    &n___thai_base_ascender_map,
    &n___thai_top_map,
    &n___thai_lower_map,
    &n___thai_upper_map,
};
static_assert(std::size(kTableFields) == 14);

// A run of code points, both ends included, and the value each of them gets.
struct Run {
    int32_t first, last;
    int64_t value;
};

// __bidi_map in its filling order: a later run of a key replaces what an earlier one stored, so
// U+060C, U+066B and U+066C, named before the Arabic block, end in its class 7.
constexpr Run kBidiRuns[] = {
    {-2, -1, TypesetBidi::SYMBOL}, // the code points of in-line sprite and surface rows
    {0x0000, 0x0009, TypesetBidi::SYMBOL},
    {0x000A, 0x000A, TypesetBidi::NEWLINE},
    {0x000B, 0x000D, TypesetBidi::SYMBOL},
    {0x0020, 0x0020, TypesetBidi::WHITESPACE},
    // The 28 ASCII punctuation characters.
    {0x0021, 0x0022, TypesetBidi::SYMBOL},
    {0x0026, 0x002A, TypesetBidi::SYMBOL},
    {0x002C, 0x002F, TypesetBidi::SYMBOL},
    {0x003A, 0x0040, TypesetBidi::SYMBOL},
    {0x005B, 0x0060, TypesetBidi::SYMBOL},
    {0x007B, 0x007E, TypesetBidi::SYMBOL},
    // The isolates, then the embeddings and overrides.
    {0x2066, 0x2069, TypesetBidi::WHITESPACE},
    {0x202A, 0x202E, TypesetBidi::WHITESPACE},
    {0x00A0, 0x00A0, TypesetBidi::SYMBOL},
    {0x060C, 0x060C, TypesetBidi::SYMBOL},
    {0x066B, 0x066C, TypesetBidi::R2L},
    // The blocks.
    {0x0590, 0x05FF, TypesetBidi::R2L},
    {0x0600, 0x06FF, TypesetBidi::R2L_ARABIC},
    {0x0900, 0x097F, TypesetBidi::DEVANAGARI},
    {0xFB50, 0xFDFF, TypesetBidi::R2L_ARABIC},
    {0xFE70, 0xFEFF, TypesetBidi::R2L_ARABIC},
};

// Each bracket and its partner.
constexpr int32_t kMirrorPairs[][2] = {
    {0x0028, 0x0029}, {0x0029, 0x0028}, {0x003C, 0x003E}, {0x003E, 0x003C},
    {0x005B, 0x005D}, {0x005D, 0x005B}, {0x007B, 0x007D}, {0x007D, 0x007B},
};

// An Arabic letter and its forms in Presentation Forms-B (U+FE70 to U+FEFF), which that block
// lists in the order isolated, final, initial, medial from the first: 4 forms for a letter that
// joins on both sides, 2 (isolated, final) for one that joins only to the letter before it, 1 for
// the hamza, none for the tatweel. Unicode's compatibility decompositions of the block give them.
struct ArabicLetter {
    int32_t letter;
    int32_t firstForm;
    int32_t forms;
};
constexpr ArabicLetter kArabicLetters[] = {
    {0x0621, 0xFE80, 1}, {0x0622, 0xFE81, 2}, {0x0623, 0xFE83, 2}, {0x0624, 0xFE85, 2}, {0x0625, 0xFE87, 2},
    {0x0626, 0xFE89, 4}, {0x0627, 0xFE8D, 2}, {0x0628, 0xFE8F, 4}, {0x0629, 0xFE93, 2}, {0x062A, 0xFE95, 4},
    {0x062B, 0xFE99, 4}, {0x062C, 0xFE9D, 4}, {0x062D, 0xFEA1, 4}, {0x062E, 0xFEA5, 4}, {0x062F, 0xFEA9, 2},
    {0x0630, 0xFEAB, 2}, {0x0631, 0xFEAD, 2}, {0x0632, 0xFEAF, 2}, {0x0633, 0xFEB1, 4}, {0x0634, 0xFEB5, 4},
    {0x0635, 0xFEB9, 4}, {0x0636, 0xFEBD, 4}, {0x0637, 0xFEC1, 4}, {0x0638, 0xFEC5, 4}, {0x0639, 0xFEC9, 4},
    {0x063A, 0xFECD, 4}, {0x0640, 0, 0},      {0x0641, 0xFED1, 4}, {0x0642, 0xFED5, 4}, {0x0643, 0xFED9, 4},
    {0x0644, 0xFEDD, 4}, {0x0645, 0xFEE1, 4}, {0x0646, 0xFEE5, 4}, {0x0647, 0xFEE9, 4}, {0x0648, 0xFEED, 2},
    {0x0649, 0xFEEF, 2}, {0x064A, 0xFEF1, 4},
};
static_assert(std::size(kArabicLetters) == 37);

// The lam-alef ligatures: both code points of a pair take its isolated (and initial) form, the
// odd one, and its final (and medial) form, the even one.
constexpr int32_t kFirstLigature = 0xFEF5;
constexpr int32_t kLastLigature = 0xFEFC;

constexpr int32_t kTatweel = 0x0640;

// One key's four forms.
struct ArabicForms {
    int32_t isolated, final, medial, initial;
};

// A letter's forms with the fallbacks where the block has none: isolated, else the letter itself;
// final, else the isolated form; initial, else the isolated form; medial, else the final form.
ArabicForms FormsOf(const ArabicLetter& letter)
{
    const auto form = [&](int32_t n) { return n < letter.forms ? letter.firstForm + n : -1; };
    ArabicForms forms{};
    forms.isolated = form(0) >= 0 ? form(0) : letter.letter;
    forms.final = form(1) >= 0 ? form(1) : forms.isolated;
    forms.initial = form(2) >= 0 ? form(2) : forms.isolated;
    forms.medial = form(3) >= 0 ? form(3) : forms.final;
    return forms;
}

ArabicForms LigatureFormsOf(int32_t ligature)
{
    const int32_t odd = ligature - ((ligature - kFirstLigature) & 1);
    return {odd, odd + 1, odd + 1, odd};
}

// The Thai sets, in their filling order, as runs of their members.
struct ThaiSet {
    const Name* field;
    Run runs[4];
    int count;
};
const ThaiSet kThaiSets[] = {
    {&n___thai_base_map, {{0x0E01, 0x0E2F, 0}, {0x0E30, 0x0E30, 0}, {0x0E40, 0x0E41, 0}}, 3},
    {&n___thai_base_descender_map, {{0x0E0E, 0x0E0F, 0}}, 1},
    {&n___thai_base_ascender_map,
     {{0x0E1B, 0x0E1B, 0}, {0x0E1D, 0x0E1D, 0}, {0x0E1F, 0x0E1F, 0}, {0x0E2C, 0x0E2C, 0}},
     4},
    {&n___thai_top_map, {{0x0E48, 0x0E4C, 0}}, 1},
    {&n___thai_lower_map, {{0x0E38, 0x0E3A, 0}}, 1},
    {&n___thai_upper_map, {{0x0E31, 0x0E31, 0}, {0x0E34, 0x0E37, 0}, {0x0E47, 0x0E47, 0}, {0x0E4D, 0x0E4D, 0}}, 4},
};

} // namespace

//  1 function __typeset_get_glyph_data() {
//  2     static _struct = {
//  3         __bidi_map:                ds_map_create(),
//        (lines 4 to 16: the other thirteen fields, each a new map, in the order of kTableFields)
// 17     };
// 18     return _struct;
// 19 }
TWL_SCRIPT(__typeset_get_glyph_data)
{
    const Value statics = frame.Statics();
    if (frame.FirstRun()) {
        frame.Line(2);
        const Value tables = Struct({});
        ReserveMembers(tables, int32_t(std::size(kTableFields)));
        int32_t line = 3;
        for (const Name* field : kTableFields) {
            frame.Line(line++);
            Set(tables, *field, Call(f_ds_map_create, self, other));
        }
        Set(statics, n__struct, tables);
    }
    frame.Line(18);
    return Get(statics, n__struct);
}

//  1 function __typeset_glyph_data_initialize() {
//  2     var _glyph_data = __typeset_get_glyph_data();
//  3     var _bidi_map = _glyph_data.__bidi_map;
//  4     (each run of kBidiRuns, in order, key by key: _bidi_map[? _code] = _class;)
//  5     var _mirror_map = _glyph_data.__mirror_map;
//  6     (each pair of kMirrorPairs: _mirror_map[? _bracket] = _partner;)
//  7     (for each Arabic letter in ascending order, then U+FEF5 to U+FEFC:)
//  8     _glyph_data.__arabic_isolated_map[? _key] = _isolated;
//  9     _glyph_data.__arabic_final_map[?    _key] = _final;
// 10     _glyph_data.__arabic_medial_map[?   _key] = _medial;
// 11     _glyph_data.__arabic_initial_map[?  _key] = _initial;
// 12     var _keys = ds_map_keys_to_array(_glyph_data.__arabic_isolated_map);
// 13     var _i = 0;
// 14     repeat(array_length(_keys)) {
// 15         var _key = _keys[_i];
// 16         var _isolated = _glyph_data.__arabic_isolated_map[? _key];
// 17         var _initial  = _glyph_data.__arabic_initial_map[? _key];
// 18         var _medial   = _glyph_data.__arabic_medial_map[? _key];
// 19         _glyph_data.__arabic_join_prev_map[? _key] = (_initial != _medial);
// 20         _glyph_data.__arabic_join_next_map[? _key] = (_isolated != _initial);
// 21         ++_i;
// 22     }
// 23     _glyph_data.__arabic_join_prev_map[? 0x0640] = true;
// 24     _glyph_data.__arabic_join_next_map[? 0x0640] = true;
// 25     (each Thai set of kThaiSets, in order, member by member: _set[? _code] = true;)
// 26 }
//
// The join tests store the real numbers 1 and 0, as a comparison's result is stored.
TWL_SCRIPT(__typeset_glyph_data_initialize)
{
    frame.Line(2);
    const Value glyphData = Call(twl_Script___typeset_get_glyph_data, self, other);
    frame.Line(3);
    const Value bidiMap = Get(glyphData, n___bidi_map);
    frame.Line(4);
    for (const Run& run : kBidiRuns)
        for (int32_t code = run.first; code <= run.last; ++code)
            Call(f_ds_map_set, self, other, bidiMap, Real(code), Int64(run.value));
    frame.Line(5);
    const Value mirrorMap = Get(glyphData, n___mirror_map);
    frame.Line(6);
    for (const auto& [bracket, partner] : kMirrorPairs)
        Call(f_ds_map_set, self, other, mirrorMap, Real(bracket), Real(partner));

    const Value isolatedMap = Get(glyphData, n___arabic_isolated_map);
    const Value finalMap = Get(glyphData, n___arabic_final_map);
    const Value medialMap = Get(glyphData, n___arabic_medial_map);
    const Value initialMap = Get(glyphData, n___arabic_initial_map);
    const auto storeForms = [&](int32_t key, const ArabicForms& forms) {
        const Value k = Real(key);
        frame.Line(8);
        Call(f_ds_map_set, self, other, isolatedMap, k, Real(forms.isolated));
        frame.Line(9);
        Call(f_ds_map_set, self, other, finalMap, k, Real(forms.final));
        frame.Line(10);
        Call(f_ds_map_set, self, other, medialMap, k, Real(forms.medial));
        frame.Line(11);
        Call(f_ds_map_set, self, other, initialMap, k, Real(forms.initial));
    };
    frame.Line(7);
    for (const ArabicLetter& letter : kArabicLetters) storeForms(letter.letter, FormsOf(letter));
    for (int32_t ligature = kFirstLigature; ligature <= kLastLigature; ++ligature)
        storeForms(ligature, LigatureFormsOf(ligature));

    frame.Line(12);
    const Value keys = Call(f_ds_map_keys_to_array, self, other, isolatedMap);
    const Value joinPrevMap = Get(glyphData, n___arabic_join_prev_map);
    const Value joinNextMap = Get(glyphData, n___arabic_join_next_map);
    frame.Line(13);
    Value i = Real(0);
    frame.Line(14);
    for (int64_t count = RepeatCount(Call(f_array_length, self, other, keys)); count > 0; --count) {
        frame.Line(15);
        const Value key = keys.At(i);
        frame.Line(16);
        const Value isolated = Call(f_ds_map_find_value, self, other, isolatedMap, key);
        frame.Line(17);
        const Value initial = Call(f_ds_map_find_value, self, other, initialMap, key);
        frame.Line(18);
        const Value medial = Call(f_ds_map_find_value, self, other, medialMap, key);
        frame.Line(19);
        Call(f_ds_map_set, self, other, joinPrevMap, key, Real(initial != medial ? 1 : 0));
        frame.Line(20);
        Call(f_ds_map_set, self, other, joinNextMap, key, Real(isolated != initial ? 1 : 0));
        frame.Line(21);
        i += Real(1);
    }
    frame.Line(23);
    Call(f_ds_map_set, self, other, joinPrevMap, Real(kTatweel), Bool(true));
    frame.Line(24);
    Call(f_ds_map_set, self, other, joinNextMap, Real(kTatweel), Bool(true));

    frame.Line(25);
    for (const ThaiSet& set : kThaiSets) {
        const Value map = Get(glyphData, *set.field);
        for (int r = 0; r < set.count; ++r)
            for (int32_t code = set.runs[r].first; code <= set.runs[r].last; ++code)
                Call(f_ds_map_set, self, other, map, Real(code), Bool(true));
    }
    return Undefined();
}

// 1 __typeset_get_glyph_data, __typeset_glyph_data_initialize (the functions above, as global
//   method values)
TWL_GLOBAL_SCRIPT(__typeset_get_glyph_data)
{
    frame.Line(1);
    BindGlobals(self, {{n___typeset_get_glyph_data, twl_Script___typeset_get_glyph_data},
                       {n___typeset_glyph_data_initialize, twl_Script___typeset_glyph_data_initialize}});
    return Undefined();
}
