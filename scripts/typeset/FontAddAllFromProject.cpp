// The start-up font sweep (__typeset_font_add_all_from_project): every font asset of the project,
// in index order up to the first index without a font (at most 1000), is loaded unless a tag
// says "typeset skip" in any capitalisation or the runner made it at run time ("__newfont..."); then
// every asset tagged with one of the five spellings of the MSDF tag, which must be sprites.

#include "typeset/TypesetInternal.h"

using namespace twl;
using namespace typeset;

namespace {

// The MSDF tag's spellings, matched exactly, in the order they are asked for.
const Value* const kMsdfTags[] = {&"Typeset MSDF"_s, &"typeset MSDF"_s, &"Typeset msdf"_s, &"typeset msdf"_s,
                                  &"typesetmsdf"_s};

constexpr int64_t kMostFonts = 1000;

} // namespace

//  1 function __typeset_font_add_all_from_project() {
//  2     var _font = 0;
//  3     repeat(1000) {
//  4         if (!font_exists(_font)) break;
//  5         var _skip = false;
//  6         var _tags = asset_get_tags(_font, asset_font);
//  7         var _i = 0;
//  8         repeat(array_length(_tags)) {
//  9             if (string_lower(_tags[_i]) == "typeset skip") { _skip = true; break; }
// 10             ++_i;
// 11         }
// 12         if (string_copy(font_get_name(_font), 1, 9) == "__newfont") _skip = true;
// 13         if (!_skip) __typeset_font_add_from_project(_font);
// 14         ++_font;
// 15     }
// 16     var _msdf_array = [];
// 17     var _tags = ["Typeset MSDF", "typeset MSDF", "Typeset msdf", "typeset msdf", "typesetmsdf"];
// 18     var _i = 0;
// 19     repeat(array_length(_tags)) {
// 20         var _assets = tag_get_assets(_tags[_i]);
// 21         array_copy(_msdf_array, array_length(_msdf_array), _assets, 0, array_length(_assets));
// 22         ++_i;
// 23     }
// 24     var _i = 0;
// 25     repeat(array_length(_msdf_array)) {
// 26         var _name = _msdf_array[_i];
// 27         if (asset_get_type(_name) != asset_sprite) __typeset_error("\"typeset msdf\" tag should only be applied to sprite assets (\"", _name, "\" had the tag)");
// 28         __typeset_font_add_msdf_from_project(asset_get_index(_name));
// 29         ++_i;
// 30     }
// 31 }
TWL_SCRIPT(__typeset_font_add_all_from_project)
{
    frame.Line(2);
    Value font = Real(0);
    frame.Line(3);
    for (int64_t round = 0; round < kMostFonts; ++round) {
        frame.Line(4);
        if (!Call(f_font_exists, self, other, font)) break;
        frame.Line(5);
        bool skip = false;
        frame.Line(6);
        const Value tags = Call(f_asset_get_tags, self, other, font, Real(asset_font));
        frame.Line(7);
        Value i = Real(0);
        frame.Line(8);
        for (int64_t count = RepeatCount(Call(f_array_length, self, other, tags)); count > 0; --count) {
            frame.Line(9);
            if (Call(f_string_lower, self, other, tags.At(i)) == kSkipTag) {
                skip = true;
                break;
            }
            frame.Line(10);
            i += Real(1);
        }
        frame.Line(12);
        if (Call(f_string_copy, self, other, Call(f_font_get_name, self, other, font), Real(1), Real(9)) ==
            kRuntimeFontPrefix)
            skip = true;
        frame.Line(13);
        if (!skip) Call(twl_Script___typeset_font_add_from_project, self, other, font);
        frame.Line(14);
        font += Real(1);
    }
    frame.Line(16);
    Value msdfArray = Array();
    frame.Line(17);
    for (const Value* tag : kMsdfTags) {
        frame.Line(20);
        const Value assets = Call(f_tag_get_assets, self, other, *tag);
        frame.Line(21);
        Call(f_array_copy, self, other, msdfArray, Call(f_array_length, self, other, msdfArray), assets, Real(0),
             Call(f_array_length, self, other, assets));
    }
    frame.Line(24);
    Value i = Real(0);
    frame.Line(25);
    for (int64_t count = RepeatCount(Call(f_array_length, self, other, msdfArray)); count > 0; --count) {
        frame.Line(26);
        const Value name = msdfArray.At(i);
        frame.Line(27);
        if (Call(f_asset_get_type, self, other, name) != Real(asset_sprite))
            ReportError(self, other, kMsdfTagOnlySprites, name, kHadTheTag);
        frame.Line(28);
        Call(twl_Script___typeset_font_add_msdf_from_project, self, other, Call(f_asset_get_index, self, other, name));
        frame.Line(29);
        i += Real(1);
    }
    return Undefined();
}

// 1 __typeset_font_add_all_from_project (the function above, as a global method value)
TWL_GLOBAL_SCRIPT(__typeset_font_add_all_from_project)
{
    frame.Line(1);
    BindGlobals(self, {{n___typeset_font_add_all_from_project, twl_Script___typeset_font_add_all_from_project}});
    return Undefined();
}
