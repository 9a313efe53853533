// Generator stage 2, the markup parser (__typeset_gen_2_parser): its statics, the text buffer, the
// overall direction, grid sizing, the first rows, the main loop (UTF-8 decoding, tag reading and
// dispatch) and what the stage leaves; and the control rows and the font switch every tag uses.
// The characters, the tags and the complex scripts are the parser's other files
// (ParserInternal.h).

#include "typeset/ParserInternal.h"

using namespace twl;
using namespace typeset;

namespace {

struct StaticRow {
    const Name* name;
    Value Parser::*member;
};

// The statics the set-up reads into the run, the tables' in the order they are taken.
const StaticRow kStatics[] = {
    {&n__command_tag_lookup_accelerator_map, &Parser::accelerator},
    {&n__effects_map, &Parser::effectsMap},
    {&n__effects_slash_map, &Parser::effectsSlashMap},
    {&n__typewriter_events_map, &Parser::typewriterEventsMap},
    {&n__external_sound_map, &Parser::externalSoundMap},
    {&n__macros_map, &Parser::macrosMap},
    {&n__string_buffer, &Parser::stringBuffer},
    {&n__other_string_buffer, &Parser::otherStringBuffer},
    {&n__colors_struct, &Parser::coloursStruct},
    {&n__font_data_map, &Parser::fontDataMap},
    {&n__generator_state, &Parser::generatorState},
    {&n__global_glyph_bidi_map, &Parser::bidiMap},
    {&n__arabic_join_next_map, &Parser::arabicJoinNextMap},
    {&n__arabic_join_prev_map, &Parser::arabicJoinPrevMap},
    {&n__arabic_isolated_map, &Parser::arabicIsolatedMap},
    {&n__arabic_initial_map, &Parser::arabicInitialMap},
    {&n__arabic_medial_map, &Parser::arabicMedialMap},
    {&n__arabic_final_map, &Parser::arabicFinalMap},
    {&n__thai_base_map, &Parser::thaiBaseMap},
    {&n__thai_base_descender_map, &Parser::thaiBaseDescenderMap},
    {&n__thai_base_ascender_map, &Parser::thaiBaseAscenderMap},
    {&n__thai_top_map, &Parser::thaiTopMap},
    {&n__thai_lower_map, &Parser::thaiLowerMap},
    {&n__thai_upper_map, &Parser::thaiUpperMap},
};

// The glyph tables' fields the thirteen table statics take, in the order of kStatics from
// _global_glyph_bidi_map on.
const Name* const kTableFields[] = {
    &n___bidi_map,
    &n___arabic_join_next_map,
    &n___arabic_join_prev_map,
    &n___arabic_isolated_map,
    &n___arabic_initial_map,
    &n___arabic_medial_map,
    &n___arabic_final_map,
    &n___thai_base_map,
    &n___thai_base_descender_map,
    &n___thai_base_ascender_map,
    &n___thai_top_map,
    &n___thai_lower_map,
    &n___thai_upper_map,
};
constexpr size_t kFirstTableStatic = 11;
static_assert(std::size(kStatics) == kFirstTableStatic + std::size(kTableFields));

// Line 2: the statics on the first run.
void MakeStatics(Parser& p)
{
    PTObjectBase* self = p.self;
    PTObjectBase* other = p.other;
    const Value& statics = p.statics;
    Set(statics, n__command_tag_lookup_accelerator_map, Undefined());
    Set(statics, n__effects_map, Call(twl_Script___typeset_get_effects_map, self, other));
    Set(statics, n__effects_slash_map, Call(twl_Script___typeset_get_effects_slash_map, self, other));
    Set(statics, n__typewriter_events_map, Call(twl_Script___typeset_get_typewriter_events_map, self, other));
    Set(statics, n__external_sound_map, Call(twl_Script___typeset_get_external_sound_map, self, other));
    Set(statics, n__macros_map, Call(twl_Script___typeset_get_macros_map, self, other));
    Set(statics, n__string_buffer, Call(twl_Script___typeset_get_buffer_a, self, other));
    Set(statics, n__other_string_buffer, Call(twl_Script___typeset_get_buffer_b, self, other));
    Set(statics, n__colors_struct, Call(twl_Script___typeset_config_colours, self, other));
    Set(statics, n__font_data_map, Call(twl_Script___typeset_get_font_data_map, self, other));
    Set(statics, n__generator_state, Call(twl_Script___typeset_get_generator_state, self, other));
    const Value tables = Call(twl_Script___typeset_get_glyph_data, self, other);
    Set(statics, n__glyph_data_struct, tables);
    for (size_t i = 0; i < std::size(kTableFields); ++i)
        Set(statics, *kStatics[kFirstTableStatic + i].name, Get(tables, *kTableFields[i]));
}

// The code point whose lead byte is lead, its further bytes taken from next (each masked to its
// low six bits here).
template <class NextByte>
int64_t DecodeWith(int64_t lead, NextByte next)
{
    const auto more = [&] { return next() & 0x3F; };
    if ((lead & 0xE0) == 0xC0) return ((lead & 0x1F) << 6) | more();
    if ((lead & 0xF0) == 0xE0) {
        const int64_t b1 = more();
        return ((lead & 0x0F) << 12) | (b1 << 6) | more();
    }
    if ((lead & 0xF8) == 0xF0) {
        const int64_t b1 = more();
        const int64_t b2 = more();
        return ((lead & 0x07) << 18) | (b1 << 12) | (b2 << 6) | more();
    }
    return lead;
}

// The text the buffer was just given, read as the buffer would read it back (a zero past its
// end, where the buffer holds the terminator and the zero after it) without a buffer read a
// byte.
struct TextCursor {
    const std::string& text;
    size_t at = 0;
    int64_t Byte() { return at < text.size() ? uint8_t(text[at++]) : 0; }
    int64_t Read() { return DecodeWith(Byte(), [this] { return Byte(); }); }
    int64_t Peek() const
    {
        TextCursor ahead = *this;
        return ahead.Read();
    }
};

// Lines 8 to 15: the overall direction from the first strong character outside the tags, when the
// element gives none. A text that is a string is read from its own bytes, which are the buffer's;
// any other value as the buffer holds it.
void ScanDirection(Parser& p)
{
    PTObjectBase* self = p.self;
    PTObjectBase* other = p.other;
    bool inTag = false;
    p.bracketEscape = false;
    const int64_t bytes = Call(f_string_byte_length, self, other, p.elementText).ToInt64();
    const bool fromText = bool(Call(f_is_string, self, other, p.elementText));
    const std::string text = fromText ? p.elementText.ToText() : std::string();
    TextCursor cursor{text};
    for (int64_t i = 0; i < bytes; ++i) {
        const int64_t point = fromText ? cursor.Read() : 0;
        const Value code = fromText ? Int64(point) : BufferReadUnicode(p.stringBuffer);
        // A character of the text, or a one-byte character read back (an int32), is compared in
        // place; a longer one read back through the values.
        const RValue& raw = *code.Raw();
        const auto is = [&](int32_t n) {
            if (fromText) return point == n;
            return raw.Kind() == VALUE_INT32 ? raw.AsInt32() == n : code == Real(n);
        };
        if (is(0)) break;
        if (inTag) {
            if (is(93)) inTag = false;
            continue;
        }
        if (is(91) && !p.ignoringTags) {
            const Value next = fromText ? Int64(cursor.Peek())
                                        : Call(twl_Script___typeset_buffer_peek_unicode, self, other, p.stringBuffer,
                                               Call(f_buffer_tell, self, other, p.stringBuffer));
            if (next == Real(91)) {
                p.bracketEscape = true;
            } else if (p.bracketEscape) {
                p.bracketEscape = false;
            } else {
                inTag = true;
                continue;
            }
        }
        Value bidi = Call(f_ds_map_find_value, self, other, p.bidiMap, code);
        if (bidi.IsUndefined()) bidi = Int64(TypesetBidi::L2R);
        if (bidi == Int64(TypesetBidi::L2R)) {
            p.overallBidi = Int64(TypesetBidi::L2R);
            break;
        }
        if (bidi >= Int64(TypesetBidi::R2L)) {
            p.overallBidi = Int64(TypesetBidi::R2L);
            break;
        }
    }
    Call(f_buffer_seek, self, other, p.stringBuffer, Real(buffer_seek_start), Real(0));
    if (p.overallBidi != Int64(TypesetBidi::L2R) && p.overallBidi != Int64(TypesetBidi::R2L))
        p.overallBidi = Int64(TypesetBidi::L2R);
    Set(p.generatorState, n___overall_bidi, p.overallBidi);
}

// One byte of the text at the cursor, as a number.
int64_t ReadByte(Parser& p)
{
    return BufferReadByte_Fast(p.buffer).ToInt64();
}

// Line 25: the code point whose lead byte is lead, its further bytes read from the buffer.
int64_t Decode(Parser& p, int64_t lead)
{
    return DecodeWith(lead, [&] { return ReadByte(p); });
}

// Line 27: the "]" that closes the open tag: its parameters split where the commas and the
// bracket were, then the tag handled and its epilogue run. False when the run ended.
bool CloseTag(Parser& p)
{
    PTObjectBase* self = p.self;
    PTObjectBase* other = p.other;
    ++p.tagParameterCount;
    const Value position = Call(f_buffer_tell, self, other, p.stringBuffer);
    BufferPokeByte_Fast(p.stringBuffer, position - Real(1), Real(0));
    Call(f_buffer_seek, self, other, p.stringBuffer, Real(buffer_seek_start), p.tagStart);
    for (int32_t i = 0; i < p.tagParameterCount; ++i)
        p.tagParameters.SetAt(i, Call(f_buffer_read, self, other, p.stringBuffer, Real(buffer_string)));
    p.tagStart = Undefined();
    p.tagCommandName = p.tagParameters.At(0);
    p.newHalign = Undefined();
    p.newValign = Undefined();
    const Value id = Call(f_ds_map_find_value, self, other, p.accelerator, p.tagCommandName);
    const bool going = id.IsUndefined() ? Parser_NamedTag(p) : Parser_CommandTag(p, id.ToInt32());
    if (!going) return false;
    Parser_TagEpilogue(p);
    return true;
}

} // namespace

void typeset::Parser_AppendControl(Parser& p, int64_t type, const Value& data)
{
    p.controlRows = GeneratorGrid_ReserveRow(p.self, p.other, p.controlGrid, p.controlCount, p.controlRows);
    DsGridSet_Fast(p.controlGrid.ToInt32(), p.controlCount, TypesetGenControl::TYPE, Int64(type));
    DsGridSet_Fast(p.controlGrid.ToInt32(), p.controlCount, TypesetGenControl::DATA, data);
    ++p.controlCount;
}

void typeset::Parser_TellModel(Parser& p, const Name& flag)
{
    Set(p.self, flag, Bool(true));
}

bool typeset::Parser_FontSwitch(Parser& p)
{
    PTObjectBase* self = p.self;
    PTObjectBase* other = p.other;
    p.fontData = Call(twl_Script___typeset_get_font_data, self, other, p.fontName);
    p.fontKrutidev = bool(Get(p.fontData, n___is_krutidev));
    if (p.fontKrutidev) Parser_TellModel(p, n___has_devanagari);
    p.fontGlyphDataGrid = Get(p.fontData, n___glyph_data_grid);
    p.fontGlyphsMap = Get(p.fontData, n___glyphs_map);
    p.fontKerningMap = Get(p.fontData, n___kerning_map);
    const Value space = Call(f_ds_map_find_value, self, other, p.fontGlyphsMap, Real(kSpaceCode));
    if (space.IsUndefined()) {
        ReportError(self, other, kSpaceMissing, p.fontName, kQuote);
        return false;
    }
    p.fontSpaceWidth = DsGridGet_Fast(p.fontGlyphDataGrid, space, Real(TypesetGlyphColumn::WIDTH));
    p.fontLineHeight = DsGridGet_Fast(p.fontGlyphDataGrid, space, Real(TypesetGlyphColumn::FONT_HEIGHT));
    Parser_AppendControl(p, TypesetGenControlType::FONT, p.fontName);
    return true;
}

//  1 function __typeset_gen_2_parser() {
//  2     static _command_tag_lookup_accelerator_map = undefined; static _effects_map = __typeset_get_effects_map();
//        ... (the statics of the parser, the glyph tables' thirteen maps last)
//  3     if (_command_tag_lookup_accelerator_map == undefined) _command_tag_lookup_accelerator_map = (the tag map);
//  4     var _glyph_grid = _generator_state.__glyph_grid; ... var _element = _generator_state.__element;
//  5     var _element_text = _element.__text; ... var _starting_font = _element.__starting_font;
//  6     if (_starting_font == undefined) __typeset_error("The default font has not been set\n...");
//  7     buffer_seek(_string_buffer, buffer_seek_start, 0); buffer_write(_string_buffer, buffer_string, _element_text);
//        buffer_write(_string_buffer, buffer_u64, 0); var _buffer_length = buffer_tell(_string_buffer);
//        buffer_seek(_string_buffer, buffer_seek_start, 0);
//  8     var _overall_bidi = _generator_state.__overall_bidi;
//  9     if ((_overall_bidi != __TYPESET_BIDI.L2R) && (_overall_bidi != __TYPESET_BIDI.R2L)) {
// 10         (the scan: the first character outside the tags whose class is L2R, or R2L and above)
// 15     }
// 16     var _needed = string_length(_element_text) + 2;
// 17     (each of _glyph_grid, _word_grid, _vbuff_pos_grid narrower than _needed: ds_grid_resize)
// 18     (the tag and counter variables at their first values)
// 19     var _font_name = _starting_font; (the font switch)
// 20     var _state_effect_flags = 0; var _state_colour = int64(_starting_colour) | 0xFF000000; ...
// 21     (control row HALIGN _state_halign, control row COLOUR _state_colour)
// 22     while (true) {
// 23         _glyph_ord = buffer_read(_string_buffer, buffer_u8);
// 24         if (_glyph_ord == 0) break;
// 25         (two to four bytes: the UTF-8 form decoded)
// 26         if (_tag_start != undefined) {
// 27             if (_glyph_ord == ord("]")) { (the tag closed, handled, its epilogue) }
// 28             else if (_glyph_ord == ord(",")) { ++_tag_parameter_count; buffer_poke(_string_buffer, buffer_tell(_string_buffer)-1, buffer_u8, 0); }
// 29         } else if ((_glyph_ord == ord("[")) && !_ignore_command_tags) {
// 30             if (_bracket_escape) _bracket_escape = false;
// 31             else if (__typeset_buffer_peek_unicode(_string_buffer, buffer_tell(_string_buffer)) == ord("[")) (the character);
// 32             else { _tag_start = buffer_tell(_string_buffer); _tag_parameter_count = 0; _tag_parameters = []; }
// 33         } else (the character);
// 34     }
// 35     (the last scale flushed; __has_r2l and __valign)
// 36     (the terminating row at _glyph_count)
// 37     _generator_state.__glyph_count = _glyph_count + 1;
// 38     _generator_state.__control_count = _control_count;
// 39 }
//
// The grids grow as rows go in (GeneratorGrid_Reserve): a macro's text and the Thai SARA AM rule
// can write more rows than the element's text has characters, and the control grid has no size
// of its own to keep. The word and vertex-buffer grids, which the later stages fill one row per
// glyph, end at least as wide as the glyph rows written.
TWL_SCRIPT(__typeset_gen_2_parser)
{
    Parser p(frame, self, other);
    p.statics = frame.Statics();
    if (frame.FirstRun()) {
        frame.Line(2);
        MakeStatics(p);
    }
    frame.Line(3);
    if (Get(p.statics, n__command_tag_lookup_accelerator_map).IsUndefined())
        Set(p.statics, n__command_tag_lookup_accelerator_map, Parser_BuildCommandTagMap(p));
    for (const StaticRow& row : kStatics) p.*row.member = Get(p.statics, *row.name);
    p.buffer = p.stringBuffer.ToInt32();

    frame.Line(4);
    p.glyphGrid = Get(p.generatorState, n___glyph_grid);
    p.wordGrid = Get(p.generatorState, n___word_grid);
    p.controlGrid = Get(p.generatorState, n___control_grid);
    p.vbuffPosGrid = Get(p.generatorState, n___vbuff_pos_grid);
    p.element = Get(p.generatorState, n___element);
    frame.Line(5);
    p.elementText = Get(p.element, n___text);
    p.startingColour = Get(p.element, n___starting_colour);
    p.startingHalign = Get(p.element, n___starting_halign);
    p.startingValign = Get(p.element, n___starting_valign);
    p.ignoreCommandTags = Get(p.element, n___ignore_command_tags);
    p.ignoringTags = bool(p.ignoreCommandTags);
    p.startingFont = Get(p.element, n___starting_font);
    frame.Line(6);
    if (p.startingFont.IsUndefined()) ReportError(self, other, kNoDefaultFont);
    p.fontName = p.startingFont;

    frame.Line(7);
    Call(f_buffer_seek, self, other, p.stringBuffer, Real(buffer_seek_start), Real(0));
    BufferWrite_Fast(p.buffer, buffer_string, p.elementText);
    BufferWrite_Fast(p.buffer, buffer_u64, Real(0));
    p.bufferLength = Call(f_buffer_tell, self, other, p.stringBuffer);
    Call(f_buffer_seek, self, other, p.stringBuffer, Real(buffer_seek_start), Real(0));

    frame.Line(8);
    p.overallBidi = Get(p.generatorState, n___overall_bidi);
    frame.Line(9);
    if (p.overallBidi != Int64(TypesetBidi::L2R) && p.overallBidi != Int64(TypesetBidi::R2L)) {
        frame.Line(10);
        ScanDirection(p);
    }

    frame.Line(16);
    const int32_t needed = Call(f_string_length, self, other, p.elementText).ToInt32() + 2;
    frame.Line(17);
    p.glyphRows = GeneratorGrid_Reserve(self, other, p.glyphGrid, needed);
    GeneratorGrid_Reserve(self, other, p.wordGrid, needed);
    GeneratorGrid_Reserve(self, other, p.vbuffPosGrid, needed);
    p.controlRows = Call(f_ds_grid_width, self, other, p.controlGrid).ToInt32();

    frame.Line(18);
    p.tagStart = Undefined();
    p.tagParameters = Undefined();
    p.tagCommandName = kEmpty;
    frame.Line(19);
    if (!Parser_FontSwitch(p)) return Bool(false);
    frame.Line(20);
    p.stateEffectFlags = Real(0);
    p.stateColour = Int64(p.startingColour.ToInt64()) | Int64(0xFF000000);
    p.stateHalign = p.startingHalign;
    p.bracketEscape = false;
    p.stateScale = Real(1);
    p.stateScaleStart = Real(0);
    frame.Line(21);
    Parser_AppendControl(p, TypesetGenControlType::HALIGN, p.stateHalign);
    Parser_AppendControl(p, TypesetGenControlType::COLOUR, p.stateColour);

    while (true) {
        frame.Line(23);
        p.glyphOrd = ReadByte(p);
        frame.Line(24);
        if (p.glyphOrd == 0) break;
        frame.Line(25);
        p.glyphOrd = Decode(p, p.glyphOrd);
        frame.Line(26);
        if (!p.tagStart.IsUndefined()) {
            if (p.glyphOrd == 93) {
                frame.Line(27);
                if (!CloseTag(p)) return Bool(false);
            } else if (p.glyphOrd == 44) {
                frame.Line(28);
                ++p.tagParameterCount;
                BufferPokeByte_Fast(p.stringBuffer, Call(f_buffer_tell, self, other, p.stringBuffer) - Real(1),
                                    Real(0));
            }
        } else if (frame.Line(29); p.glyphOrd == 91 && !p.ignoringTags) {
            frame.Line(30);
            if (p.bracketEscape) {
                p.bracketEscape = false;
            } else if (frame.Line(31); Call(twl_Script___typeset_buffer_peek_unicode, self, other, p.stringBuffer,
                                            Call(f_buffer_tell, self, other, p.stringBuffer)) == Real(91)) {
                Parser_Character(p);
            } else {
                frame.Line(32);
                p.tagStart = Call(f_buffer_tell, self, other, p.stringBuffer);
                p.tagParameterCount = 0;
                p.tagParameters = Array();
            }
        } else {
            frame.Line(33);
            Parser_Character(p);
        }
    }

    frame.Line(35);
    Parser_ScaleFlush(p);
    if (Get(self, n___has_arabic) || Get(self, n___has_hebrew)) Parser_TellModel(p, n___has_r2l);
    if (Get(self, n___valign).IsUndefined()) Set(self, n___valign, p.startingValign);

    frame.Line(36);
    MadeRow end{Real(0), 0, Real(0), Real(0), Real(0), Real(0)};
    Parser_ReserveGlyphRow(p);
    const int32_t grid = p.glyphGrid.ToInt32();
    // The terminating row's class is the overall direction, whatever its kind.
    DsGridSet_Fast(grid, p.glyphCount, TypesetGenGlyph::UNICODE, end.unicode);
    DsGridSet_Fast(grid, p.glyphCount, TypesetGenGlyph::BIDI, p.overallBidi);
    for (int32_t column = TypesetGenGlyph::X; column <= TypesetGenGlyph::LEFT_OFFSET; ++column)
        DsGridSet_Fast(grid, p.glyphCount, column, Real(0));
    DsGridSet_Fast(grid, p.glyphCount, TypesetGenGlyph::SCALE, Real(1));
    for (int32_t column = TypesetGenGlyph::TEXTURE; column <= TypesetGenGlyph::QUAD_V1; ++column)
        DsGridSet_Fast(grid, p.glyphCount, column, Real(0));
    for (int32_t column = TypesetGenGlyph::MSDF_PXRANGE; column <= TypesetGenGlyph::BILINEAR; ++column)
        DsGridSet_Fast(grid, p.glyphCount, column, Undefined());
    DsGridSet_Fast(grid, p.glyphCount, TypesetGenGlyph::CONTROL_COUNT, Real(p.controlCount));
    DsGridSet_Fast(grid, p.glyphCount, TypesetGenGlyph::CHARACTER_INDEX, Real(0));
    DsGridSet_Fast(grid, p.glyphCount, TypesetGenGlyph::SPRITE_INDEX, end.sprite);
    DsGridSet_Fast(grid, p.glyphCount, TypesetGenGlyph::IMAGE_INDEX, end.image);
    DsGridSet_Fast(grid, p.glyphCount, TypesetGenGlyph::IMAGE_SPEED, end.imageSpeed);
    GeneratorGrid_Reserve(self, other, p.wordGrid, p.glyphCount + 1);
    GeneratorGrid_Reserve(self, other, p.vbuffPosGrid, p.glyphCount + 1);

    frame.Line(37);
    Set(p.generatorState, n___glyph_count, Real(p.glyphCount + 1));
    frame.Line(38);
    Set(p.generatorState, n___control_count, Real(p.controlCount));
    return Undefined();
}

// 1 __typeset_gen_2_parser (the function above, as a global method value)
TWL_GLOBAL_SCRIPT(__typeset_gen_2_parser)
{
    frame.Line(1);
    BindGlobals(self, {{n___typeset_gen_2_parser, twl_Script___typeset_gen_2_parser}});
    return Undefined();
}
