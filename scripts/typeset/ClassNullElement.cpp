// The null element (__typeset_class_null_element): what draw and build return instead of the
// element, so a method chained behind them stops with an explanation rather than changing an
// element already drawn. It answers to the element's 82 public and shared method names, and each
// of them (region_detect and region_set_active too) reports the one error.

#include "typeset/ElementInternal.h"

using namespace twl;
using namespace typeset;

// 1 static __error = function() {
// 2     __typeset_error("Cannot call text element methods using the result from .draw()\nThis can occur in two situations:\n ...");
// 3 };
TWL_SCRIPT(__typeset_class_null_element___error)
{
    frame.Line(2);
    ReportError(self, other, kNullElement);
    return Undefined();
}

// 1 static draw = function() { __error(); };
// (and likewise for every other mirrored method)
TWL_SCRIPT(__typeset_class_null_element_mirrored)
{
    frame.Line(1);
    CallMember(Object(self), n___error, self);
    return Undefined();
}

namespace {

// The mirrored names, in the element's order: all its methods but __get_model, the two uniform
// setters, __update_scale_to_box_scale and __update_matrix.
const Name* const kMirrored[] = {
    &n_draw,
    &n_starting_format,
    &n_align,
    &n_blend,
    &n_gradient,
    &n_fog,
    &n_flash,
    &n_origin,
    &n_transform,
    &n_skew,
    &n_scale_to_box,
    &n_wrap,
    &n_fit_to_box,
    &n_line_height,
    &n_line_spacing,
    &n_padding,
    &n_bezier,
    &n_right_to_left,
    &n_region_detect,
    &n_region_set_active,
    &n_region_get_active,
    &n___update_bbox_matrix,
    &n_get_left,
    &n_get_top,
    &n_get_right,
    &n_get_bottom,
    &n_get_width,
    &n_get_height,
    &n_get_bbox,
    &n_get_bbox_revealed,
    &n_page,
    &n_get_page,
    &n_get_pages,
    &n_get_page_count,
    &n_on_last_page,
    &n_get_wrapped,
    &n_get_text,
    &n_get_glyph_data,
    &n_get_glyph_count,
    &n_get_line_count,
    &n_reveal,
    &n_get_reveal,
    &n_animation_tick_speed,
    &n_animation_speed,
    &n_get_animation_speed,
    &n_is_animated,
    &n_animation_sync,
    &n_animation_wave,
    &n_animation_shake,
    &n_animation_rainbow,
    &n_animation_wobble,
    &n_animation_pulse,
    &n_animation_wheel,
    &n_animation_cycle,
    &n_animation_jitter,
    &n_animation_blink,
    &n_msdf_shadow,
    &n_msdf_border,
    &n_msdf_feather,
    &n_build,
    &n_flush,
    &n_get_events,
    &n_template,
    &n_ignore_command_tags,
    &n_z,
    &n_get_z,
    &n_overwrite,
    &n_debug_draw_bbox,
    &n_typewriter_off,
    &n_typewriter_reset,
    &n_typewriter_in,
    &n_typewriter_out,
    &n_typewriter_skip,
    &n_typewriter_sound,
    &n_typewriter_sound_per_char,
    &n_typewriter_function,
    &n_typewriter_pause,
    &n_typewriter_unpause,
    &n_typewriter_ease,
    &n_get_typewriter_state,
    &n_get_typewriter_paused,
    &n_get_typewriter_pos,
};
static_assert(std::size(kMirrored) == 82);

} // namespace

// 1 function __typeset_class_null_element() constructor {
// 2     static __error = function() { ... };
// 3     static draw = function() { __error(); }; (and the other 81)
// 4 }
//
// Unlike the source, whose region_detect and region_set_active do nothing, every mirrored method
// reports: a region asked of what draw returned is the same mistake as any other method.
TWL_CONSTRUCTOR(__typeset_class_null_element)
{
    if (frame.FirstRun()) {
        const Value statics = frame.Statics();
        frame.Line(2);
        const MethodMember error[] = {{n___error, twl_Script___typeset_class_null_element___error}};
        SetSharedMethods(statics, error);
        frame.Line(3);
        ReserveMembers(statics, int32_t(1 + std::size(kMirrored)));
        const Value mirrored = Method(twl_Script___typeset_class_null_element_mirrored);
        for (const Name* name : kMirrored) Set(statics, *name, mirrored);
    }
    return Undefined();
}

// 1 __typeset_class_null_element (the constructor above, as a global method value)
TWL_GLOBAL_SCRIPT(__typeset_class_null_element)
{
    frame.Line(1);
    BindGlobals(self, {{n___typeset_class_null_element, twl_Script___typeset_class_null_element}});
    return Undefined();
}
