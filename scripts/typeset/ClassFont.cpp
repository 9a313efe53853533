// The font record (__typeset_class_font): one font as the library sees it, whatever made it. Its
// glyph grid holds 19 properties per glyph slot (TypesetGlyphColumn), its glyphs map ties code
// points to slots, its kerning map holds pairs by key. The constructor registers the record under
// its name; the four methods are shared by every record through the constructor's statics struct.
//
// Records that __copy_to made share their source's kerning map and source sprite. Each is held
// by a count on the prototype (__kerning_map_holders, __source_sprite_holders, by id): an id with
// no entry has one holder, its maker; __copy_to adds one, __destroy gives its own back, and the
// last holder destroys the map or deletes the sprite. So no record draws from a sprite another
// deleted, and no map outlives every record. Deleting a sprite flushes the library's caches, so no
// text laid out before draws from its freed texture.
//
// A destroyed record holds kDestroyedId where its structures stood: a second __destroy does
// nothing, and an operation on it raises the missing structure's error instead of reaching a
// structure that took one of its old ids.

#include "typeset/TypesetInternal.h"

using namespace twl;
using namespace typeset;

namespace {

// The members __copy_to handles by name; every other member is copied as it is.
enum class CopyRule { Value, GlyphsMap, GlyphGrid, KerningMap, SourceSprite, Name, Style };

struct CopyRow {
    const Name* member;
    CopyRule rule;
};
const CopyRow kCopyRows[] = {
    {&n___glyphs_map, CopyRule::GlyphsMap},
    {&n___glyph_data_grid, CopyRule::GlyphGrid},
    {&n___kerning_map, CopyRule::KerningMap},
    {&n___source_sprite, CopyRule::SourceSprite},
    {&n___name, CopyRule::Name},
    {&n___style_regular, CopyRule::Style},
    {&n___style_bold, CopyRule::Style},
    {&n___style_italic, CopyRule::Style},
    {&n___style_bold_italic, CopyRule::Style},
};

// The rule of a member name, as the switch compares the name's text with its cases.
CopyRule RuleOf(const Value& member)
{
    const std::string text = member.ToText();
    for (const CopyRow& row : kCopyRows)
        if (text == row.member->Text()) return row.rule;
    return CopyRule::Value;
}

// The holders of id under holders: its entry, or the one holder that made it.
Value HoldersOf(const Value& holders, const Value& id, PTObjectBase* self, PTObjectBase* other)
{
    const Value count = Call(f_ds_map_find_value, self, other, holders, id);
    return count.IsUndefined() ? Real(1) : count;
}

// Deletes every registry entry that holds the record (self): its own name's, and any other a
// loader gave it (a sprite font's runner font name), so no name is left on a record whose
// structures are freed. An entry of its name that holds another record is that record's.
void RemoveEntriesNaming(const Value& fonts, PTObjectBase* self, PTObjectBase* other)
{
    const Value record = Object(self);
    const Value names = Call(f_ds_map_keys_to_array, self, other, fonts);
    const int64_t count = Call(f_array_length, self, other, names).ToInt64();
    for (int64_t i = 0; i < count; ++i) {
        const Value name = names.At(Real(double(i)));
        if (Call(f_ds_map_find_value, self, other, fonts, name) == record)
            Call(f_ds_map_delete, self, other, fonts, name);
    }
}

} // namespace

void typeset::FontHolder_Add(const Value& holders, const Value& id, PTObjectBase* self, PTObjectBase* other)
{
    Call(f_ds_map_set, self, other, holders, id, HoldersOf(holders, id, self, other) + Real(1));
}

// One holder left needs no entry.
bool typeset::FontHolder_Release(const Value& holders, const Value& id, PTObjectBase* self, PTObjectBase* other)
{
    const Value left = HoldersOf(holders, id, self, other) - Real(1);
    if (left > Real(1)) {
        Call(f_ds_map_set, self, other, holders, id, left);
        return false;
    }
    Call(f_ds_map_delete, self, other, holders, id);
    return left < Real(1);
}

//  1 static __copy_to = function(_target, _copy_styles) {
//  2     var _names = variable_struct_get_names(self);
//  3     var _i = 0;
//  4     repeat(array_length(_names)) {
//  5         var _name = _names[_i];
//  6         switch (_name) {
//  7             case "__glyphs_map":      ds_map_copy(_target.__glyphs_map, __glyphs_map); break;
//  8             case "__glyph_data_grid": ds_grid_copy(_target.__glyph_data_grid, __glyph_data_grid); break;
//  9             case "__kerning_map":
// 10                 if (_target.__kerning_map != __kerning_map) {
// 11                     if (__holder_release(__kerning_map_holders, _target.__kerning_map)) ds_map_destroy(_target.__kerning_map);
// 12                     _target.__kerning_map = __kerning_map;
// 13                     __holder_add(__kerning_map_holders, __kerning_map);
// 14                 }
// 15             break;
// 16             case "__source_sprite":
// 17                 if (_target.__source_sprite != __source_sprite) {
// 18                     if ((_target.__source_sprite != undefined) && __holder_release(__source_sprite_holders, _target.__source_sprite)) { sprite_delete(_target.__source_sprite); typeset_flush_everything(); }
// 19                     _target.__source_sprite = __source_sprite;
// 20                     if (__source_sprite != undefined) __holder_add(__source_sprite_holders, __source_sprite);
// 21                 }
// 22             break;
// 23             case "__name": break;
// 24             case "__style_regular": case "__style_bold": case "__style_italic": case "__style_bold_italic":
// 25                 if (_copy_styles) variable_struct_set(_target, _name, variable_struct_get(self, _name));
// 26             break;
// 27             default: variable_struct_set(_target, _name, variable_struct_get(self, _name)); break;
// 28         }
// 29         ++_i;
// 30     }
// 31 };
//
// __holder_add and __holder_release are FontHolder_Add and FontHolder_Release above.
TWL_SCRIPT(__typeset_class_font___copy_to)
{
    const Value target = frame.Arg(0);
    const Value copyStyles = frame.Arg(1);
    frame.Line(2);
    const Value names = Call(f_variable_struct_get_names, self, other, Object(self));
    frame.Line(3);
    Value i = Real(0);
    frame.Line(4);
    for (int64_t count = RepeatCount(Call(f_array_length, self, other, names)); count > 0; --count) {
        frame.Line(5);
        const Value name = names.At(i);
        frame.Line(6);
        switch (RuleOf(name)) {
        case CopyRule::GlyphsMap:
            frame.Line(7);
            Call(f_ds_map_copy, self, other, Get(target, n___glyphs_map), Get(self, n___glyphs_map));
            break;
        case CopyRule::GlyphGrid:
            frame.Line(8);
            Call(f_ds_grid_copy, self, other, Get(target, n___glyph_data_grid), Get(self, n___glyph_data_grid));
            break;
        case CopyRule::KerningMap: {
            frame.Line(10);
            const Value map = Get(self, n___kerning_map);
            const Value targetMap = Get(target, n___kerning_map);
            if (targetMap != map) {
                frame.Line(11);
                const Value holders = Get(self, n___kerning_map_holders);
                if (FontHolder_Release(holders, targetMap, self, other)) Call(f_ds_map_destroy, self, other, targetMap);
                frame.Line(12);
                Set(target, n___kerning_map, map);
                frame.Line(13);
                FontHolder_Add(holders, map, self, other);
            }
            break;
        }
        case CopyRule::SourceSprite: {
            frame.Line(17);
            const Value sprite = Get(self, n___source_sprite);
            const Value targetSprite = Get(target, n___source_sprite);
            if (targetSprite != sprite) {
                frame.Line(18);
                const Value holders = Get(self, n___source_sprite_holders);
                if (!targetSprite.IsUndefined() && FontHolder_Release(holders, targetSprite, self, other)) {
                    Call(f_sprite_delete, self, other, targetSprite);
                    Call(twl_Script_typeset_flush_everything, self, other);
                }
                frame.Line(19);
                Set(target, n___source_sprite, sprite);
                frame.Line(20);
                if (!sprite.IsUndefined()) FontHolder_Add(holders, sprite, self, other);
            }
            break;
        }
        case CopyRule::Name:
            frame.Line(23);
            break;
        case CopyRule::Style:
            frame.Line(25);
            if (copyStyles) SetByName(target, name, GetByName(Object(self), name));
            break;
        case CopyRule::Value:
            frame.Line(27);
            SetByName(target, name, GetByName(Object(self), name));
            break;
        }
        frame.Line(29);
        i += Real(1);
    }
    return Undefined();
}

// 1 static __calculate_font_height = function() {
// 2     var _space_index = __glyphs_map[? 32];
// 3     __height = __glyph_data_grid[# _space_index, TypesetGlyphColumn.HEIGHT];
// 4     return __height;
// 5 };
TWL_SCRIPT(__typeset_class_font___calculate_font_height)
{
    frame.Line(2);
    const Value spaceIndex = Call(f_ds_map_find_value, self, other, Get(self, n___glyphs_map), Real(kSpaceCode));
    frame.Line(3);
    Set(self, n___height, DsGridGet_Fast(Get(self, n___glyph_data_grid), spaceIndex, Real(TypesetGlyphColumn::HEIGHT)));
    frame.Line(4);
    return Get(self, n___height);
}

// 1 static __clear = function() {
// 2     if (!__superfont) __typeset_error("Cannot clear non-superfont fonts");
// 3     ds_map_clear(__glyphs_map);
// 4     __msdf_pxrange = undefined;
// 5     __msdf = undefined;
// 6     __height = 0;
// 7 };
TWL_SCRIPT(__typeset_class_font___clear)
{
    frame.Line(2);
    if (!Get(self, n___superfont)) ReportError(self, other, kCannotClearNonSuperfont);
    frame.Line(3);
    Call(f_ds_map_clear, self, other, Get(self, n___glyphs_map));
    frame.Line(4);
    Set(self, n___msdf_pxrange, Undefined());
    frame.Line(5);
    Set(self, n___msdf, Undefined());
    frame.Line(6);
    Set(self, n___height, Real(0));
    return Undefined();
}

//  1 static __destroy = function() {
//  2     if (__glyphs_map == -1) return undefined;
//  3     ds_map_destroy(__glyphs_map);
//  4     ds_grid_destroy(__glyph_data_grid);
//  5     (every entry of __typeset_get_font_data_map() that holds this record is deleted)
//  6     if (__holder_release(__kerning_map_holders, __kerning_map)) ds_map_destroy(__kerning_map);
//  7     if (__source_sprite != undefined) {
//  8         if (__holder_release(__source_sprite_holders, __source_sprite)) { sprite_delete(__source_sprite); typeset_flush_everything(); }
//  9         __source_sprite = undefined;
// 10     }
// 11     __glyphs_map = -1;
// 12     __glyph_data_grid = -1;
// 13     __kerning_map = -1;
// 14 };
TWL_SCRIPT(__typeset_class_font___destroy)
{
    frame.Line(2);
    if (Get(self, n___glyphs_map) == Real(kDestroyedId)) return Undefined();
    frame.Line(3);
    Call(f_ds_map_destroy, self, other, Get(self, n___glyphs_map));
    frame.Line(4);
    Call(f_ds_grid_destroy, self, other, Get(self, n___glyph_data_grid));
    frame.Line(5);
    RemoveEntriesNaming(Call(twl_Script___typeset_get_font_data_map, self, other), self, other);
    frame.Line(6);
    const Value kerningMap = Get(self, n___kerning_map);
    if (FontHolder_Release(Get(self, n___kerning_map_holders), kerningMap, self, other))
        Call(f_ds_map_destroy, self, other, kerningMap);
    frame.Line(7);
    const Value sprite = Get(self, n___source_sprite);
    if (!sprite.IsUndefined()) {
        frame.Line(8);
        if (FontHolder_Release(Get(self, n___source_sprite_holders), sprite, self, other)) {
            Call(f_sprite_delete, self, other, sprite);
            // Laid-out text keeps the sprite's texture in its vertex buffers' records; drawn
            // again it would sample a freed page.
            Call(twl_Script_typeset_flush_everything, self, other);
        }
        frame.Line(9);
        Set(self, n___source_sprite, Undefined());
    }
    frame.Line(11);
    Set(self, n___glyphs_map, Real(kDestroyedId));
    frame.Line(12);
    Set(self, n___glyph_data_grid, Real(kDestroyedId));
    frame.Line(13);
    Set(self, n___kerning_map, Real(kDestroyedId));
    return Undefined();
}

namespace {

constexpr int32_t kMemberCount = 16;

// The four methods, in the order they are attached.
const MethodMember kMethods[] = {
    {n___copy_to, twl_Script___typeset_class_font___copy_to},
    {n___calculate_font_height, twl_Script___typeset_class_font___calculate_font_height},
    {n___clear, twl_Script___typeset_class_font___clear},
    {n___destroy, twl_Script___typeset_class_font___destroy},
};
static_assert(std::size(kMethods) == 4);

} // namespace

//  1 function __typeset_class_font(_name, _glyph_count, _msdf) constructor {
//  2     static __kerning_map_holders = ds_map_create();
//  3     static __source_sprite_holders = ds_map_create();
//  4     static __copy_to = function(_target, _copy_styles) { ... };   (and the three other methods,
//                                                                       lines 4 to 7)
//  8     __name = _name;
//  9     __typeset_get_font_data_map()[? _name] = self;
// 10     __glyph_data_grid = ds_grid_create(_glyph_count, 19);
// 11     __glyphs_map = ds_map_create();
// 12     __kerning_map = ds_map_create();
// 13     __is_krutidev = false;
// 14     __msdf = _msdf;
// 15     __msdf_pxrange = undefined;
// 16     __superfont = false;
// 17     __runtime = false;
// 18     __source_sprite = undefined;
// 19     __scale = 1;
// 20     __height = 0;
// 21     __style_regular = undefined;
// 22     __style_bold = undefined;
// 23     __style_italic = undefined;
// 24     __style_bold_italic = undefined;
// 25 }
TWL_CONSTRUCTOR(__typeset_class_font)
{
    const Value name = frame.Arg(0);
    const Value glyphCount = frame.Arg(1);
    const Value msdf = frame.Arg(2);
    if (frame.FirstRun()) {
        const Value statics = frame.Statics();
        frame.Line(2);
        Set(statics, n___kerning_map_holders, Call(f_ds_map_create, self, other));
        frame.Line(3);
        Set(statics, n___source_sprite_holders, Call(f_ds_map_create, self, other));
        frame.Line(4);
        SetSharedMethods(statics, kMethods);
    }
    ReserveMembers(self, kMemberCount);
    frame.Line(8);
    Set(self, n___name, name);
    frame.Line(9);
    Call(f_ds_map_set, self, other, Call(twl_Script___typeset_get_font_data_map, self, other), name, Object(self));
    frame.Line(10);
    Set(self, n___glyph_data_grid, Call(f_ds_grid_create, self, other, glyphCount, Real(TypesetGlyphColumn::COUNT)));
    frame.Line(11);
    Set(self, n___glyphs_map, Call(f_ds_map_create, self, other));
    frame.Line(12);
    Set(self, n___kerning_map, Call(f_ds_map_create, self, other));
    frame.Line(13);
    Set(self, n___is_krutidev, Bool(false));
    frame.Line(14);
    Set(self, n___msdf, msdf);
    frame.Line(15);
    Set(self, n___msdf_pxrange, Undefined());
    frame.Line(16);
    Set(self, n___superfont, Bool(false));
    frame.Line(17);
    Set(self, n___runtime, Bool(false));
    frame.Line(18);
    Set(self, n___source_sprite, Undefined());
    frame.Line(19);
    Set(self, n___scale, Real(1));
    frame.Line(20);
    Set(self, n___height, Real(0));
    int32_t line = 21;
    for (const Name* style : {&n___style_regular, &n___style_bold, &n___style_italic, &n___style_bold_italic}) {
        frame.Line(line++);
        Set(self, *style, Undefined());
    }
    return Undefined();
}

// 1 __typeset_class_font (the constructor above, as a global method value)
TWL_GLOBAL_SCRIPT(__typeset_class_font)
{
    frame.Line(1);
    BindGlobals(self, {{n___typeset_class_font, twl_Script___typeset_class_font}});
    return Undefined();
}
