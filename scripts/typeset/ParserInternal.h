#pragma once
// What the markup parser's files share: the parser's state for one run (its statics, the element's
// settings, the format state, the counters and the tag being handled), and the steps its files
// hold: the main loop (Parser.cpp), glyph rows (ParserGlyphs.cpp), complex scripts
// (ParserComplexScripts.cpp), the built-in command tags (ParserCommandTags.cpp), the named tags
// (ParserNamedTags.cpp) and the tag epilogue (ParserTagEpilogue.cpp).
//
// Invariants of a run:
// - Rows are written only through the writers here: each reserves its row in its grid first
//   (GeneratorGrid_Reserve), writes all of the row's columns, and counts it.
// - The code points of the loop (the one decoded, the one written, the last two written) are
//   held as 64-bit integers, as the decoder makes them.
// - A step that returns false ended the run (a fatal library error that returned); the loop then
//   stops at once and the run's result is false.


#include "typeset/GeneratorInternal.h"

namespace typeset {

// The parser's statics.
TWL_NAME(_command_tag_lookup_accelerator_map);
TWL_NAME(_effects_map);
TWL_NAME(_effects_slash_map);
TWL_NAME(_typewriter_events_map);
TWL_NAME(_external_sound_map);
TWL_NAME(_string_buffer);
TWL_NAME(_other_string_buffer);
TWL_NAME(_glyph_data_struct);
TWL_NAME(_global_glyph_bidi_map);
TWL_NAME(_arabic_join_next_map);
TWL_NAME(_arabic_join_prev_map);
TWL_NAME(_arabic_isolated_map);
TWL_NAME(_arabic_initial_map);
TWL_NAME(_arabic_medial_map);
TWL_NAME(_arabic_final_map);
TWL_NAME(_thai_base_map);
TWL_NAME(_thai_base_descender_map);
TWL_NAME(_thai_base_ascender_map);
TWL_NAME(_thai_top_map);
TWL_NAME(_thai_lower_map);
TWL_NAME(_thai_upper_map);

// The library's getters the parser takes its tables from.
TWL_NAME(__typeset_get_typewriter_events_map);
TWL_NAME(__typeset_get_external_sound_map);
TWL_NAME(__typeset_class_event);

TWL_FUNCTION(buffer_copy);
TWL_FUNCTION(buffer_get_size);
TWL_FUNCTION(buffer_read);
TWL_FUNCTION(buffer_resize);
TWL_FUNCTION(buffer_seek);
TWL_FUNCTION(buffer_tell);
TWL_FUNCTION(clamp);
TWL_FUNCTION(floor);
TWL_FUNCTION(sprite_get_height);
TWL_FUNCTION(sprite_get_number);
TWL_FUNCTION(sprite_get_width);
TWL_FUNCTION(string_byte_length);
TWL_FUNCTION(string_delete);
TWL_FUNCTION(surface_exists);
TWL_FUNCTION(surface_get_height);
TWL_FUNCTION(surface_get_texture);
TWL_FUNCTION(surface_get_width);

// Buffer types and seek bases the parser names.
constexpr int32_t buffer_string = 11;
constexpr int32_t buffer_u64 = 12;
constexpr int32_t buffer_text = 13;
constexpr double buffer_seek_start = 0;
constexpr double buffer_seek_relative = 1;

// Bounds the parser keeps so that no text can make it run without end or write without limit.
constexpr int32_t kMacroExpansionLimit = 1000;
constexpr int64_t kNbspCountLimit = 1000;

// The parser's messages.
inline const twl::Value& kNoDefaultFont =
    "The default font has not been set\nCheck that you've added fonts to Typeset (typeset_font_add() / typeset_font_add_from_sprite() etc.)"_s;
inline const twl::Value& kSpaceMissing = "The space character is missing from font definition for \""_s;
inline const twl::Value& kNoGlyphData = "Couldn't find glyph data for character code "_s;
inline const twl::Value& kOpenBracketSpaced = " ("_s;
inline const twl::Value& kInFont = ") in font \""_s;
inline const twl::Value& kNoMissingGlyph = "Couldn't find \"missing character\" glyph data, character code "_s;
inline const twl::Value& kQuestionMark = "?"_s;
inline const twl::Value& kValignTwice = "In-line vertical alignment cannot be set more than once"_s;
inline const twl::Value& kNotEnoughParameters = "Not enough parameters for ["_s;
inline const twl::Value& kTagBang = "] tag!"_s;
inline const twl::Value& kCouldNotReadArgument = "Warning! Could not read argument "_s;
inline const twl::Value& kOfTag = " of ["_s;
inline const twl::Value& kAsANumber = "] as a number"_s;
inline const twl::Value& kScaleClamped = "Warning! ["_s;
inline const twl::Value& kScaleBeyondLimit = "] scale "_s;
inline const twl::Value& kIsBeyondAMillion = " is beyond a million; "_s;
inline const twl::Value& kUsed = " used"_s;
inline const twl::Value& kNbspClamped = "Warning! [nbsp] count "_s;
inline const twl::Value& kClampedTo1000 = " is more than 1000; 1000 written"_s;
inline const twl::Value& kSurfaceMissing = "Warning! Surface "_s;
inline const twl::Value& kDoesNotExistShort = " does not exist"_s;
inline const twl::Value& kRegionNeedsName = "[region] tags must contain a name e.g. [region,This is a region]"_s;
inline const twl::Value& kTypistSoundArguments = "[typistSound] tags must use the same arguments as .sound()"_s;
inline const twl::Value& kTypistSoundPerCharArguments =
    "[typistSoundPerChar] tags must use the same arguments as .sound_per_char()"_s;
inline const twl::Value& kEventTypistSound = "__typeset_typist_sound__"_s;
inline const twl::Value& kEventTypistSoundPerChar = "__typeset_typist_sound_per_char__"_s;
inline const twl::Value& kEventAudioPlayback = "__typeset_audio_playback__"_s;
inline const twl::Value& kUnrecognisedTag = "Warning! Unrecognised command tag ["_s;
inline const twl::Value& kCloseBracket = "]"_s;
inline const twl::Value& kComma = ","_s;
inline const twl::Value& kHexPrefix = "0x"_s;
inline const twl::Value& kErrorQuote = "Error! \""_s;
inline const twl::Value& kNotAHexcode = "\" could not be converted into a hexcode"_s;
inline const twl::Value& kNotADecimal = "\" could not be converted into a decimal"_s;
inline const twl::Value& kMacroArgumentCount = "Macro argument count "_s;
inline const twl::Value& kUnsupported = " unsupported"_s;
inline const twl::Value& kMacroLimit = "Macro expansion limit (1000) reached at ["_s;
inline const twl::Value& kRegularStyleNotSet = "Regular style not set for font \""_s;
inline const twl::Value& kBoldStyleNotSet = "Bold style not set for font \""_s;
inline const twl::Value& kItalicStyleNotSet = "Italic style not set for font \""_s;
inline const twl::Value& kBoldItalicStyleNotSet = "Bold-Italic style not set for font \""_s;
inline const twl::Value& kRegularStyleFor = "\" not found (regular style for \""_s;
inline const twl::Value& kBoldStyleFor = "\" not found (bold style for \""_s;
inline const twl::Value& kItalicStyleFor = "\" not found (italic style for \""_s;
inline const twl::Value& kBoldItalicStyleFor = "\" not found (bold-italic style for \""_s;

// The cells of a row the parser makes itself (not copied from a font): every column of the glyph
// grid but CONTROL_COUNT, which the writer adds. What no table of the row names is plain: scale
// 1 (the scale flush multiplies it), no texture and no texture area, MSDF settings and filter
// undefined, no sprite, character index 0.
struct MadeRow {
    twl::Value unicode;
    int64_t bidi;
    twl::Value width, height, fontHeight, separation;
    twl::Value texture = twl::Real(0);
    twl::Value u1 = twl::Real(0), v1 = twl::Real(0);
    twl::Value sprite = twl::Real(-1), image = twl::Real(0), imageSpeed = twl::Real(0);
};

struct Parser {
    Parser(twl::Frame& frame_, PTObjectBase* self_, PTObjectBase* other_) : frame(frame_), self(self_), other(other_) {}

    twl::Frame& frame;
    PTObjectBase* self;
    PTObjectBase* other;
    twl::Value statics;

    // Statics, read at the start of the run.
    twl::Value accelerator, effectsMap, effectsSlashMap, typewriterEventsMap, externalSoundMap, macrosMap;
    twl::Value coloursStruct, fontDataMap, generatorState;
    twl::Value bidiMap, arabicJoinNextMap, arabicJoinPrevMap, arabicIsolatedMap, arabicInitialMap, arabicMedialMap,
        arabicFinalMap, thaiBaseMap, thaiBaseDescenderMap, thaiBaseAscenderMap, thaiTopMap, thaiLowerMap, thaiUpperMap;
    // The text buffer being read and the other one; a macro swaps them (and the statics).
    twl::Value stringBuffer, otherStringBuffer;
    int32_t buffer = 0;

    // The generator state's grids and the element's settings.
    twl::Value glyphGrid, wordGrid, controlGrid, vbuffPosGrid, element;
    twl::Value elementText, startingColour, startingHalign, startingValign, ignoreCommandTags, startingFont;
    twl::Value bufferLength, overallBidi;
    bool ignoringTags = false;

    // Format state.
    twl::Value fontName, fontData, fontGlyphDataGrid, fontGlyphsMap, fontKerningMap, fontSpaceWidth, fontLineHeight;
    // The current font is a Krutidev font, whose glyphs stage 3 finds under converted codes.
    bool fontKrutidev = false;
    twl::Value stateColour, stateHalign, stateEffectFlags, stateScale, stateScaleStart;

    // Counters and trackers; the grids' widths, below which rows need no check.
    int32_t glyphCount = 0, controlCount = 0;
    int32_t glyphRows = 0, controlRows = 0;
    int64_t glyphOrd = 0, glyphWrite = 0, glyphUnshaped = 0, glyphNext = 0;
    int64_t glyphPrev = 0, glyphPrevPrev = 0;
    bool glyphPrevArabicJoinNext = false;
    bool bracketEscape = false;
    twl::Value bufferOffset;

    // The tag being read and handled.
    twl::Value tagStart, tagParameters, tagCommandName, newHalign, newValign;
    int32_t tagParameterCount = 0;
    int32_t macroExpansions = 0;

    // Which scripts the model has been told of in this run.
    bool toldArabic = false, toldThai = false, toldHebrew = false, toldDevanagari = false;
};

// A control row (type, data) at the next index, the grid grown first when it is full.
void Parser_AppendControl(Parser& p, int64_t type, const twl::Value& data);
// Makes fontName the current font and writes its FONT row; false when the font has no space (the
// library's error returned).
bool Parser_FontSwitch(Parser& p);
// Sets a flag of the model to true.
void Parser_TellModel(Parser& p, const twl::Name& flag);

// Glyph rows (ParserGlyphs.cpp): the row at glyphCount is reserved, written whole and counted,
// and the previous-glyph rule run with its code point.
void Parser_ReserveGlyphRow(Parser& p);
void Parser_WriteMadeRow(Parser& p, const MadeRow& row, int64_t code);
// A whitespace or in-line row of the current font's space metrics: the line break, tab, space,
// no-break space, zero-width space and page break.
void Parser_WriteSpaceRow(Parser& p, int64_t code);
// A row of glyphWrite for stage 3 to convert and load from its font: its code point, the control
// count and the font's scale, the other columns as the grid held them.
void Parser_WriteBareRow(Parser& p);
// The glyph write of glyphWrite from the current font.
void Parser_GlyphWrite(Parser& p);
// A decoded code point outside a tag (and a "[" that stays text).
void Parser_Character(Parser& p);
// Columns 2 to 9 of the rows since the last scale change multiplied by the scale, when it is not 1.
void Parser_ScaleFlush(Parser& p);

// Complex scripts (ParserComplexScripts.cpp): a code point above 32 on its way to the glyph write.
void Parser_ComplexScript(Parser& p);

// Tags: the accelerator map's build, a built-in tag by id, a named tag, the epilogue. The
// handlers return false when the run ended.
twl::Value Parser_BuildCommandTagMap(Parser& p);
bool Parser_CommandTag(Parser& p, int32_t id);
bool Parser_NamedTag(Parser& p);
void Parser_TagEpilogue(Parser& p);

// Argument n of the tag read as a number; false, with the warning traced, when it reads as none.
bool Parser_TagNumber(Parser& p, int32_t n, twl::Value* number);
// That warning: "Warning! Could not read argument n of [name] as a number".
void Parser_TraceUnreadableArgument(Parser& p, int32_t n);
// The trace of a tag without the argument it needs: "Not enough parameters for [name] tag!".
void Parser_TraceMissingArgument(Parser& p);

} // namespace typeset
