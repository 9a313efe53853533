// The text element (__typeset_class_element): a text, its cache identity, every layout and draw
// setting chained onto it and the caches derived from them. Its constructor registers it in the
// element cache and sets every member to its first value; the methods live in the files of their
// families (ElementDraw, ElementFormat, ElementLayout, ElementModel, ElementStandardUniforms,
// ElementMsdf, ElementGeometry, ElementRegions, ElementPages) and are bound here, once, on the
// constructor's statics, every element's prototype (the older typewriter methods,
// ElementTypewriter, only to refuse).

#include "typeset/ElementInternal.h"

using namespace twl;
using namespace typeset;

namespace {

// Token pasting builds both halves of an entry from one word: draw becomes n_draw paired with
// twl_Script___typeset_class_element_draw. A member that begins with underscores keeps them, so
// __get_model gives n___get_model. Pasting is also what lets template, a C++ keyword, stand as a
// member name, since it is joined to a prefix before the compiler reads it.
#define TYPESET_ELEMENT_METHOD(member)                                                                                 \
    {                                                                                                                  \
        n_##member, twl_Script___typeset_class_element_##member                                                        \
    }

// Read in the constructor's first-run block only. A new element method needs its entry here as
// well as its script, or the statics will not carry it.
const MethodMember kMethods[] = {
    TYPESET_ELEMENT_METHOD(draw),
    TYPESET_ELEMENT_METHOD(starting_format),
    TYPESET_ELEMENT_METHOD(align),
    TYPESET_ELEMENT_METHOD(blend),
    TYPESET_ELEMENT_METHOD(gradient),
    TYPESET_ELEMENT_METHOD(fog),
    TYPESET_ELEMENT_METHOD(flash),
    TYPESET_ELEMENT_METHOD(origin),
    TYPESET_ELEMENT_METHOD(transform),
    TYPESET_ELEMENT_METHOD(skew),
    TYPESET_ELEMENT_METHOD(scale_to_box),
    TYPESET_ELEMENT_METHOD(wrap),
    TYPESET_ELEMENT_METHOD(fit_to_box),
    TYPESET_ELEMENT_METHOD(line_height),
    TYPESET_ELEMENT_METHOD(line_spacing),
    TYPESET_ELEMENT_METHOD(padding),
    TYPESET_ELEMENT_METHOD(bezier),
    TYPESET_ELEMENT_METHOD(right_to_left),
    TYPESET_ELEMENT_METHOD(region_detect),
    TYPESET_ELEMENT_METHOD(region_set_active),
    TYPESET_ELEMENT_METHOD(region_get_active),
    TYPESET_ELEMENT_METHOD(__update_bbox_matrix),
    TYPESET_ELEMENT_METHOD(get_left),
    TYPESET_ELEMENT_METHOD(get_top),
    TYPESET_ELEMENT_METHOD(get_right),
    TYPESET_ELEMENT_METHOD(get_bottom),
    TYPESET_ELEMENT_METHOD(get_width),
    TYPESET_ELEMENT_METHOD(get_height),
    TYPESET_ELEMENT_METHOD(get_bbox),
    TYPESET_ELEMENT_METHOD(get_bbox_revealed),
    TYPESET_ELEMENT_METHOD(page),
    TYPESET_ELEMENT_METHOD(get_page),
    TYPESET_ELEMENT_METHOD(get_pages),
    TYPESET_ELEMENT_METHOD(get_page_count),
    TYPESET_ELEMENT_METHOD(on_last_page),
    TYPESET_ELEMENT_METHOD(get_wrapped),
    TYPESET_ELEMENT_METHOD(get_text),
    TYPESET_ELEMENT_METHOD(get_glyph_data),
    TYPESET_ELEMENT_METHOD(get_glyph_count),
    TYPESET_ELEMENT_METHOD(get_line_count),
    TYPESET_ELEMENT_METHOD(reveal),
    TYPESET_ELEMENT_METHOD(get_reveal),
    TYPESET_ELEMENT_METHOD(animation_tick_speed),
    TYPESET_ELEMENT_METHOD(animation_speed),
    TYPESET_ELEMENT_METHOD(get_animation_speed),
    TYPESET_ELEMENT_METHOD(is_animated),
    TYPESET_ELEMENT_METHOD(animation_sync),
    TYPESET_ELEMENT_METHOD(animation_wave),
    TYPESET_ELEMENT_METHOD(animation_shake),
    TYPESET_ELEMENT_METHOD(animation_rainbow),
    TYPESET_ELEMENT_METHOD(animation_wobble),
    TYPESET_ELEMENT_METHOD(animation_pulse),
    TYPESET_ELEMENT_METHOD(animation_wheel),
    TYPESET_ELEMENT_METHOD(animation_cycle),
    TYPESET_ELEMENT_METHOD(animation_jitter),
    TYPESET_ELEMENT_METHOD(animation_blink),
    TYPESET_ELEMENT_METHOD(msdf_shadow),
    TYPESET_ELEMENT_METHOD(msdf_border),
    TYPESET_ELEMENT_METHOD(msdf_feather),
    TYPESET_ELEMENT_METHOD(build),
    TYPESET_ELEMENT_METHOD(flush),
    TYPESET_ELEMENT_METHOD(get_events),
    TYPESET_ELEMENT_METHOD(template),
    TYPESET_ELEMENT_METHOD(ignore_command_tags),
    TYPESET_ELEMENT_METHOD(z),
    TYPESET_ELEMENT_METHOD(get_z),
    TYPESET_ELEMENT_METHOD(overwrite),
    TYPESET_ELEMENT_METHOD(debug_draw_bbox),
    TYPESET_ELEMENT_METHOD(__get_model),
    TYPESET_ELEMENT_METHOD(__set_standard_uniforms),
    TYPESET_ELEMENT_METHOD(__set_msdf_uniforms),
    TYPESET_ELEMENT_METHOD(__update_scale_to_box_scale),
    TYPESET_ELEMENT_METHOD(__update_matrix),
    TYPESET_ELEMENT_METHOD(typewriter_off),
    TYPESET_ELEMENT_METHOD(typewriter_reset),
    TYPESET_ELEMENT_METHOD(typewriter_in),
    TYPESET_ELEMENT_METHOD(typewriter_out),
    TYPESET_ELEMENT_METHOD(typewriter_skip),
    TYPESET_ELEMENT_METHOD(typewriter_sound),
    TYPESET_ELEMENT_METHOD(typewriter_sound_per_char),
    TYPESET_ELEMENT_METHOD(typewriter_function),
    TYPESET_ELEMENT_METHOD(typewriter_pause),
    TYPESET_ELEMENT_METHOD(typewriter_unpause),
    TYPESET_ELEMENT_METHOD(typewriter_ease),
    TYPESET_ELEMENT_METHOD(get_typewriter_state),
    TYPESET_ELEMENT_METHOD(get_typewriter_paused),
    TYPESET_ELEMENT_METHOD(get_typewriter_pos),
};

#undef TYPESET_ELEMENT_METHOD

// The members the constructor sets, the matrix's two records of what it was built with, the world
// matrix of its inverse and the model's emptying count included.
constexpr int32_t kMemberCount = 91;

} // namespace

//  1 function __typeset_class_element(_string, _unique_id = undefined) constructor {
//  2     static __typeset_state      = __typeset_get_state();
//  3     static __ecache_array       = __typeset_get_cache_state().__ecache_array;
//  4     static __ecache_dict        = __typeset_get_cache_state().__ecache_dict;
//  5     static __ecache_name_array  = __typeset_get_cache_state().__ecache_name_array;
//  6     (the methods)
//  7     __text = _string; __unique_id = _unique_id;
//  8     __cache_name = _string + ((_unique_id == undefined)? ":default" : (":" + string(_unique_id)));
//  9     var _weak = __ecache_dict[$ __cache_name];
// 10     if ((_weak != undefined) && weak_ref_alive(_weak) && !_weak.ref.__flushed) {
// 11         __typeset_trace("Warning! Flushing element \"", __cache_name, "\" due to cache name collision");
// 12         _weak.ref.flush();
// 13     }
// 14     __ecache_dict[$ __cache_name] = weak_ref_create(self); array_push(__ecache_array, self); array_push(__ecache_name_array, __cache_name);
// 15     (the members: __flushed ... __bbox_obb_y3)
// 16 }
TWL_CONSTRUCTOR(__typeset_class_element)
{
    const Value text = frame.Arg(0);
    const Value uniqueId = frame.Arg(1);
    // The statics are filled on the first construction only. Later steps read __ecache_dict,
    // __ecache_array and __typeset_state through self although they are set on the statics alone,
    // so this block has to come before them.
    if (frame.FirstRun()) {
        const Value statics = frame.Statics();
        // The numbers given to frame.Line are the steps of the script listing above the
        // constructor, not positions in this source, so they stay tied to that listing when code
        // here moves.
        frame.Line(2);
        Set(statics, n___typeset_state, Call(twl_Script___typeset_get_state, self, other));
        const Value cacheState = Call(twl_Script___typeset_get_cache_state, self, other);
        frame.Line(3);
        Set(statics, n___ecache_array, Get(cacheState, n___ecache_array));
        frame.Line(4);
        Set(statics, n___ecache_dict, Get(cacheState, n___ecache_dict));
        frame.Line(5);
        Set(statics, n___ecache_name_array, Get(cacheState, n___ecache_name_array));
        frame.Line(6);
        // Binding the methods here, before the collision check, matters even for the first
        // element: the check may call flush, which is found through these statics.
        SetSharedMethods(statics, kMethods);
    }
    ReserveMembers(self, kMemberCount);
    frame.Line(7);
    Set(self, n___text, text);
    Set(self, n___unique_id, uniqueId);
    frame.Line(8);
    // By step 8 of the listing, the text "Hi" without an id is named "Hi:default" and with the id
    // 7 "Hi:7". Two elements with equal text therefore collide unless their ids differ, and an id
    // of "default" collides with no id at all.
    const Value cacheName = ElementCacheName(self, other, text, uniqueId);
    Set(self, n___cache_name, cacheName);
    frame.Line(9);
    const Value dict = Get(self, n___ecache_dict);
    // The lookup has to precede the store at step 14, because after it the name leads to the new
    // element and the older holder can no longer be found by name.
    const Value weak = GetByName(dict, cacheName);
    frame.Line(10);
    // Three things must hold for a collision: the name has an entry, its weak reference is still
    // alive, and the element behind it is not flushed. An unused name or a dead entry is simply
    // overwritten below.
    if (ElementEntryLive(self, other, weak)) {
        frame.Line(11);
        Trace(self, other, kFlushingElement, cacheName, kDueToCollision);
        frame.Line(12);
        CallMember(Get(weak, n_ref), n_flush, self);
    }
    frame.Line(14);
    // The dictionary holds a weak reference, so an entry there does not keep its element alive,
    // while the array pushed to next holds the element itself.
    Call(f_variable_struct_set, self, other, dict, cacheName, Call(f_weak_ref_create, self, other, Object(self)));
    // The element and its name are pushed as a pair, so that one index can serve both arrays. Code
    // that removes an entry from one must remove the same index from the other.
    Call(f_array_push, self, other, Get(self, n___ecache_array), Object(self));
    Call(f_array_push, self, other, Get(self, n___ecache_name_array), cacheName);

    frame.Line(15);
    const Value state = Get(self, n___typeset_state);
    const Value no = Bool(false), yes = Bool(true), zero = Real(0), one = Real(1), none = Real(-1);
    // All three colour channels full: 255 + 255 * 256 + 255 * 65536 = 16777215, the same number
    // whichever end red is stored at.
    const Value white = Real(16777215);
    Set(self, n___flushed, no);
    // The raised flag agrees with the undefined name and model that follow: nothing has been
    // derived from the settings yet.
    Set(self, n___model_cache_name_dirty, yes);
    Set(self, n___model_cache_name, Undefined());
    Set(self, n___model, Undefined());
    // Starts at the present frame count instead of 0, so an age taken as frames minus this value
    // begins at 0 and a new element does not look long undrawn.
    Set(self, n___last_drawn, Get(state, n___frames));
    Set(self, n___freeze, no);
    // Read once, at construction: giving the state another default font later leaves this
    // element's starting font as it was.
    Set(self, n___starting_font, Get(state, n___default_font));
    // The starting colour passes through the colour script, whereas the blend colour below stores
    // the plain number.
    Set(self, n___starting_colour, Call(twl_Script___typeset_process_colour, self, other, white));
    Set(self, n___starting_halign, zero);
    Set(self, n___starting_valign, zero);
    Set(self, n___blend_colour, white);
    Set(self, n___blend_alpha, one);
    Set(self, n___skew_x, zero);
    Set(self, n___skew_y, zero);
    Set(self, n___gradient_colour, zero);
    Set(self, n___gradient_alpha, zero);
    Set(self, n___flash_colour, white);
    Set(self, n___flash_alpha, zero);
    Set(self, n___origin_x, zero);
    Set(self, n___origin_y, zero);
    // The neutral scale is 1. A scale of 0 would flatten the matrix, and a flattened matrix has no
    // inverse to keep in __matrix_inverse.
    Set(self, n___xscale, one);
    Set(self, n___yscale, one);
    Set(self, n___angle, zero);
    Set(self, n___matrix_dirty, yes);
    // Undefined marks these as not computed, which a number could not do for the position, as 0 is
    // a valid coordinate. The list holds pointers, so no Name is copied.
    for (const Name* unset : {&n___matrix, &n___matrix_inverse, &n___matrix_x, &n___matrix_y})
        Set(self, *unset, Undefined());
    // The wrap limits use -1 for none, while the scale-to-box limits further down start at 0, so a
    // test written for one pair does not suit the other.
    Set(self, n___wrap_max_width, none);
    Set(self, n___wrap_max_height, none);
    // Read by the word stage: while false, a run of letters of one class stays one word; when
    // true, a letter starts a new word unless it takes over a symbol word.
    Set(self, n___wrap_per_char, no);
    // While false, the page stage limits a page to the model's height divided by the fit scale: a
    // limit of 200 at scale 0.5 allows 400 units of unscaled lines. When true, the limit is
    // infinite and only page breaks split the text.
    Set(self, n___wrap_no_pages, no);
    Set(self, n___wrap_max_scale, one);
    Set(self, n___scale_to_box_dirty, yes);
    Set(self, n___scale_to_box_max_width, zero);
    Set(self, n___scale_to_box_max_height, zero);
    Set(self, n___scale_to_box_scale, Undefined());
    Set(self, n___line_height_min, none);
    Set(self, n___line_height_max, none);
    Set(self, n___line_spacing, "100%"_s);
    Set(self, n___page, zero);
    Set(self, n___ignore_command_tags, no);
    Set(self, n___template, Undefined());
    // Created per element, as is the reveal window array below. One array shared between elements
    // would let a write for one show up in another.
    Set(self, n___bezier_array, Call(f_array_create, self, other, Real(6), zero));
    Set(self, n___bezier_using, no);
    // Undefined keeps "no reveal set" apart from a reveal of 0, which is a position in its own
    // right.
    Set(self, n___tw_reveal, Undefined());
    Set(self, n___tw_reveal_window_array, Call(f_array_create, self, other, Real(6), zero));
    // Counting from the clock's present value makes the elapsed time start near 0 and not at the
    // whole running time of the game.
    Set(self, n___animation_time, GetGlobal(n_current_time));
    Set(self, n___animation_speed, one);
    Set(self, n___animation_blink_state, yes);
    for (const Name* pad : {&n___padding_l, &n___padding_t, &n___padding_r, &n___padding_b}) Set(self, *pad, zero);
    for (const Name* msdf :
         {&n___msdf_shadow_colour, &n___msdf_shadow_alpha, &n___msdf_shadow_xoffset, &n___msdf_shadow_yoffset,
          &n___msdf_shadow_softness, &n___msdf_border_colour, &n___msdf_border_thickness})
        Set(self, *msdf, zero);
    // Starts at 1, which is why it stays out of the loop that zeroes the other MSDF settings.
    Set(self, n___msdf_feather_thickness, one);
    Set(self, n___bidi_hint, Undefined());
    Set(self, n___z, zero);
    // Undefined is what says that no region is active. The zeros set next cannot say it, since
    // index 0 is a real glyph.
    Set(self, n___region_active, Undefined());
    for (const Name* region : {&n___region_glyph_start, &n___region_glyph_end, &n___region_colour, &n___region_blend})
        Set(self, *region, zero);
    Set(self, n___bbox_dirty, yes);
    Set(self, n___bbox_matrix, Undefined());
    // A size of 1 keeps a division by it finite before the box has been measured.
    Set(self, n___bbox_raw_width, one);
    Set(self, n___bbox_raw_height, one);
    for (const Name* edge : {&n___bbox_aabb_left, &n___bbox_aabb_top, &n___bbox_aabb_right, &n___bbox_aabb_bottom})
        Set(self, *edge, zero);
    // Until the box is first updated, width and height are 1 although the edges are all 0, so
    // right minus left does not give the width yet.
    Set(self, n___bbox_aabb_width, one);
    Set(self, n___bbox_aabb_height, one);
    for (const Name* corner : {&n___bbox_obb_x0, &n___bbox_obb_y0, &n___bbox_obb_x1, &n___bbox_obb_y1, &n___bbox_obb_x2,
                               &n___bbox_obb_y2, &n___bbox_obb_x3, &n___bbox_obb_y3})
        Set(self, *corner, zero);
    // An undefined fit scale equals no number, so a real scale of 1 is not mistaken for one
    // already built in. __model starts undefined too, so comparing models alone would show no
    // change; __matrix_dirty is what marks the first build as due.
    Set(self, n___matrix_model, Undefined());
    Set(self, n___matrix_fit_scale, Undefined());
    Set(self, n___matrix_inverse_world, Undefined());
    // Undefined differs from a count of 0, so a model that was never emptied is still told apart
    // from no record at all.
    Set(self, n___model_emptied, Undefined());
    return Undefined();
}

// 1 __typeset_class_element (the constructor above, as a global method value)
TWL_GLOBAL_SCRIPT(__typeset_class_element)
{
    frame.Line(1);
    // Binds the name only. The statics and the cache lookups wait for the first construction, so
    // this step does not need the cache state to exist.
    BindGlobals(self, {{n___typeset_class_element, twl_Script___typeset_class_element}});
    return Undefined();
}
