// The generator state (__typeset_class_generator_state): the one work area of the layout stages,
// its control grid, the build's texture array and the scalars the stages hand on to each other
// (the glyph, word, line, stretch and temp rows are the generator's tables, GeneratorTables.h); its
// getter; and the control grid's growth routine.

#include "typeset/GeneratorInternal.h"

using namespace twl;
using namespace typeset;

int32_t typeset::GeneratorGrid_Reserve(PTObjectBase* self, PTObjectBase* other, const Value& grid, int32_t rows)
{
    const int32_t width = Call(f_ds_grid_width, self, other, grid).ToInt32();
    if (width >= rows) return width;
    Call(f_ds_grid_resize, self, other, grid, Real(rows), Call(f_ds_grid_height, self, other, grid));
    return rows;
}

//  1 static __Reset = function() {
//  2     __element = undefined;
//  3     __glyph_count = 0; __control_count = 0; __word_count = 0; __line_count = 0;
//  4     __line_height_min = 0; __line_height_max = 0; __model_max_width = 0; __model_max_height = 0;
//  5     __overall_bidi = undefined;
//  6     __uses_halign_left = false; __uses_halign_center = false; __uses_halign_right = false;
//  7     __bezier_lengths_array = undefined;
//  8     __model_max_width = 0; __model_max_height = 0; __line_height_min = 0; __line_height_max = 0;
//  9     __line_spacing_add = 0; __line_spacing_multiply = 0;
// 10     __overall_bidi = __TYPESET_BIDI.L2R;
// 11     __glyph_count = 0; __control_count = 0;
// 12 };
TWL_SCRIPT(__typeset_class_generator_state___Reset)
{
    const auto zero = [&](std::initializer_list<const Name*> members) {
        for (const Name* member : members) Set(self, *member, Real(0));
    };
    frame.Line(2);
    Set(self, n___element, Undefined());
    frame.Line(3);
    zero({&n___glyph_count, &n___control_count, &n___word_count, &n___line_count});
    frame.Line(4);
    zero({&n___line_height_min, &n___line_height_max, &n___model_max_width, &n___model_max_height});
    frame.Line(5);
    Set(self, n___overall_bidi, Undefined());
    frame.Line(6);
    for (const Name* uses : {&n___uses_halign_left, &n___uses_halign_center, &n___uses_halign_right})
        Set(self, *uses, Bool(false));
    frame.Line(7);
    Set(self, n___bezier_lengths_array, Undefined());
    frame.Line(8);
    zero({&n___model_max_width, &n___model_max_height, &n___line_height_min, &n___line_height_max});
    frame.Line(9);
    zero({&n___line_spacing_add, &n___line_spacing_multiply});
    frame.Line(10);
    Set(self, n___overall_bidi, Int64(TypesetBidi::L2R));
    frame.Line(11);
    zero({&n___glyph_count, &n___control_count});
    return Undefined();
}

namespace {

const MethodMember kMethods[] = {
    {n___Reset, twl_Script___typeset_class_generator_state___Reset},
};

// The members a state holds: the control grid, the texture array, seventeen scalars.
constexpr int32_t kMemberCount = 2 + 17;

} // namespace

//  1 function __typeset_class_generator_state() constructor {
//  2     static __Reset = function() { ... };
//  3     (the glyph, word, line, stretch, temp and temp2 tables, 1000 rows each: GeneratorTables.h)
//  4     __control_grid   = ds_grid_create(1000, 2);
//  5     __texture_array  = [0];
//  6     __Reset();
//  7 }
//
// The tables are the grids the stages shared once (the glyph grid 23 cells a row, the word grid 6,
// the line grid 7, the stretch grid 3, the temp grid 6, the temp2 grid 23), held as typed columns:
// a glyph row as values cost 368 bytes. The vertex-position grid's quads are the glyph rows' own.
TWL_CONSTRUCTOR(__typeset_class_generator_state)
{
    if (frame.FirstRun()) {
        frame.Line(2);
        SetSharedMethods(frame.Statics(), kMethods);
    }
    ReserveMembers(self, kMemberCount);
    frame.Line(3);
    Generator_MakeTables();
    frame.Line(4);
    Set(self, n___control_grid,
        Call(f_ds_grid_create, self, other, Real(kGeneratorGridRows), Real(TypesetGenControl::COUNT)));
    frame.Line(5);
    Set(self, n___texture_array, Call(f_array_create, self, other, Real(1), Real(0)));
    frame.Line(6);
    CallMember(Object(self), n___Reset, self);
    return Undefined();
}

// 1 function __typeset_get_generator_state() {
// 2     static _generator_state = new __typeset_class_generator_state();
// 3     return _generator_state;
// 4 }
TWL_SCRIPT(__typeset_get_generator_state)
{
    const Value statics = frame.Statics();
    if (frame.FirstRun()) {
        frame.Line(2);
        Set(statics, n__generator_state, New(twl_Script___typeset_class_generator_state, self, other));
    }
    frame.Line(3);
    return Get(statics, n__generator_state);
}

// 1 __typeset_class_generator_state, __typeset_get_generator_state (the functions above, as global
//   method values)
TWL_GLOBAL_SCRIPT(__typeset_class_generator_state)
{
    frame.Line(1);
    BindGlobals(self, {{n___typeset_class_generator_state, twl_Script___typeset_class_generator_state},
                       {n___typeset_get_generator_state, twl_Script___typeset_get_generator_state}});
    return Undefined();
}
