// The markup parser's built-in command tags: the table from a tag's name to its id, made once, and
// the handlers by id (the format reset and restores, scale, alpha, alignment, non-breaking
// spaces, the colour cycle, style variants, in-line surfaces, regions, the zero-width space and
// the typist's sound events).

#include "typeset/ParserInternal.h"

using namespace twl;
using namespace typeset;

namespace {

struct TagKey {
    const char* name;
    int32_t id;
};

// The built-in tags in the order the map is filled; ids 5 and 9 are not used.
const TagKey kCommandTags[] = {
    {"", 0},
    {"/", 0},
    {"/font", 1},
    {"/f", 1},
    {"/colour", 2},
    {"/color", 2},
    {"/c", 2},
    {"/alpha", 3},
    {"/a", 3},
    {"/scale", 4},
    {"/s", 4},
    {"/page", 6},
    {"scale", 7},
    {"scaleStack", 8},
    {"alpha", 10},
    {"fa_left", 11},
    {"fa_center", 12},
    {"fa_centre", 12},
    {"fa_right", 13},
    {"fa_top", 14},
    {"fa_middle", 15},
    {"fa_bottom", 16},
    {"pin_left", 17},
    {"pin_center", 18},
    {"pin_centre", 18},
    {"pin_right", 19},
    {"fa_justify", 20},
    {"nbsp", 21},
    {"&nbsp", 21},
    {"nbsp;", 21},
    {"&nbsp;", 21},
    {"cycle", 22},
    {"/cycle", 23},
    {"r", 24},
    {"/b", 24},
    {"/i", 24},
    {"/bi", 24},
    {"b", 25},
    {"i", 26},
    {"bi", 27},
    {"surface", 28},
    {"region", 29},
    {"/region", 30},
    {"zwsp", 31},
    {"typistSound", 32},
    {"typistSoundPerChar", 33},
};
static_assert(std::size(kCommandTags) == 46);

// The alignments ids 11 to 20 request: horizontal, or vertical when vertical is set.
struct AlignmentTag {
    bool vertical;
    double value;
};
constexpr AlignmentTag kAlignments[] = {{false, 0}, {false, 1}, {false, 2}, {true, 0},  {true, 1},
                                        {true, 2},  {false, 3}, {false, 4}, {false, 5}, {false, 6}};

// The style variants, ids 24 to 27.
struct StyleTag {
    const Name* field;
    const Value* notSet;
    const Value* notFound;
};

inline const Value& kCycle = "cycle"_s;
inline const Value& kSlashCycle = "/cycle"_s;

bool StartingFont(Parser& p)
{
    if (p.fontName == p.startingFont) return true;
    p.fontName = p.startingFont;
    return Parser_FontSwitch(p);
}

void Colour(Parser& p, const Value& colour)
{
    p.stateColour = colour;
    Parser_AppendControl(p, TypesetGenControlType::COLOUR, p.stateColour);
}

Value Argument(Parser& p, int32_t n)
{
    return p.tagParameters.At(n);
}

// The bit of an effect, from its map.
Value EffectBit(Parser& p, const Value& map, const Value& name)
{
    return Int64(1) << Call(f_ds_map_find_value, p.self, p.other, map, name);
}

// 7 and 8: [scale,factor] and [scaleStack,factor]. A factor that is NaN or infinite is left out with
// the warning of an unreadable one: it would scale every later glyph to nothing or to infinity. A
// scale beyond a million either way is clamped there, as [nbsp] clamps its count: the glyphs'
// metrics multiplied by it, and the positions summed from them, stay finite.
void Scale(Parser& p, bool stack)
{
    if (p.tagParameterCount <= 1) return Parser_TraceMissingArgument(p);
    Value number;
    if (!Parser_TagNumber(p, 1, &number)) return;
    if (!IsFinite(number.ToReal())) return Parser_TraceUnreadableArgument(p, 1);
    Value scale = stack ? p.stateScale * number : number;
    if (!(scale.ToReal() >= -kScaleLimit && scale.ToReal() <= kScaleLimit)) {
        const Value limit = Real(scale.ToReal() > 0 ? kScaleLimit : -kScaleLimit);
        Trace(p.self, p.other,
              kScaleClamped + p.tagCommandName + kScaleBeyondLimit + Call(f_string, p.self, p.other, scale) +
                  kIsBeyondAMillion + Call(f_string, p.self, p.other, limit) + kUsed);
        scale = limit;
    }
    Parser_ScaleFlush(p);
    p.stateScale = scale;
}

// 21: [nbsp] and [nbsp,n]: n rows of the no-break space, at most 1,000.
void NonBreakingSpaces(Parser& p)
{
    Value count = Real(1);
    if (p.tagParameterCount == 2 && !Parser_TagNumber(p, 1, &count)) return;
    int64_t rows = RepeatCount(count);
    if (rows > kNbspCountLimit) {
        Trace(p.self, p.other, kNbspClamped + Call(f_string, p.self, p.other, Argument(p, 1)) + kClampedTo1000);
        rows = kNbspCountLimit;
    }
    for (int64_t i = 0; i < rows; ++i) Parser_WriteSpaceRow(p, 160);
}

// 22: [cycle,c1,c2,c3,c4]: the cycle's colours packed a byte apart, each at least 1 when given.
void CycleOn(Parser& p)
{
    Value colours[4];
    for (int32_t n = 1; n <= 4; ++n) {
        colours[n - 1] = Real(0);
        if (p.tagParameterCount <= n) continue;
        Value number;
        if (!Parser_TagNumber(p, n, &number)) return;
        colours[n - 1] = Math_Max_Fast(Real(1), number);
    }
    p.stateEffectFlags = p.stateEffectFlags | EffectBit(p, p.effectsMap, kCycle);
    Parser_AppendControl(p, TypesetGenControlType::EFFECT, p.stateEffectFlags);
    const auto whole = [](const Value& c) { return Int64(c.ToInt64()); };
    Parser_AppendControl(p, TypesetGenControlType::CYCLE,
                         (whole(colours[3]) << Int64(24)) | (whole(colours[2]) << Int64(16)) |
                             (whole(colours[1]) << Int64(8)) | whole(colours[0]));
    Parser_TellModel(p, n___has_animation);
}

// 24 to 27: the font of the style asked for, when the current font names one that is loaded.
bool Style(Parser& p, const StyleTag& tag, bool regular)
{
    const Value style = Get(p.fontData, *tag.field);
    if (style.IsUndefined()) {
        Trace(p.self, p.other, *tag.notSet, p.fontName, kQuote);
        return true;
    }
    if (!Call(f_ds_map_exists, p.self, p.other, p.fontDataMap, style)) {
        Trace(p.self, p.other, kFont, style, *tag.notFound, p.fontName, kQuoteClose);
        return true;
    }
    p.fontName = style;
    if (!Parser_FontSwitch(p)) return false;
    if (regular) Parser_ScaleFlush(p);
    return true;
}

// 28: [surface,n]: a row of the surface's size and texture; none for an id that names no surface.
void Surface(Parser& p)
{
    if (p.tagParameterCount <= 1) return Parser_TraceMissingArgument(p);
    Value surface;
    if (!Parser_TagNumber(p, 1, &surface)) return;
    PTObjectBase* self = p.self;
    PTObjectBase* other = p.other;
    if (!Call(f_surface_exists, self, other, surface)) {
        Trace(self, other, kSurfaceMissing + Argument(p, 1) + kDoesNotExistShort);
        return;
    }
    const Value width = Call(f_surface_get_width, self, other, surface);
    const Value height = Call(f_surface_get_height, self, other, surface);
    MadeRow row{Real(-2), TypesetBidi::SYMBOL, width, height, height, width};
    row.texture = Call(f_surface_get_texture, self, other, surface);
    row.u1 = Real(1);
    row.v1 = Real(1);
    Parser_WriteMadeRow(p, row, -2);
}

// 32 and 33: a typist sound event carrying the tag's parts, when it has as many as the typist's
// method takes.
void TypistSound(Parser& p, const Value& event, bool countFits, const Value& error)
{
    if (!countFits) return ReportError(p.self, p.other, error);
    Parser_AppendControl(p, TypesetGenControlType::EVENT,
                         New(twl_Script___typeset_class_event, p.self, p.other, event, p.tagParameters));
}

} // namespace

Value typeset::Parser_BuildCommandTagMap(Parser& p)
{
    const Value map = Call(f_ds_map_create, p.self, p.other);
    for (const TagKey& key : kCommandTags) Call(f_ds_map_set, p.self, p.other, map, String(key.name), Real(key.id));
    return map;
}

void typeset::Parser_TraceMissingArgument(Parser& p)
{
    Trace(p.self, p.other, kNotEnoughParameters + p.tagCommandName + kTagBang);
}

void typeset::Parser_TraceUnreadableArgument(Parser& p, int32_t n)
{
    Trace(p.self, p.other,
          kCouldNotReadArgument + Call(f_string, p.self, p.other, Real(n)) + kOfTag + p.tagCommandName + kAsANumber);
}

bool typeset::Parser_TagNumber(Parser& p, int32_t n, Value* number)
{
    bool read = true;
    Try([&] { *number = Call(f_real, p.self, p.other, p.tagParameters.At(n)); }, [&](const Value&) { read = false; });
    if (!read) Parser_TraceUnreadableArgument(p, n);
    return read;
}

bool typeset::Parser_CommandTag(Parser& p, int32_t id)
{
    PTObjectBase* self = p.self;
    PTObjectBase* other = p.other;
    Value number;
    switch (id) {
    case 0: // [/] and []
        Parser_ScaleFlush(p);
        if (!StartingFont(p)) return false;
        p.stateEffectFlags = Real(0);
        p.stateScale = Real(1);
        p.stateColour = Int64(0xFF000000) | p.startingColour;
        Parser_AppendControl(p, TypesetGenControlType::EFFECT, Real(0));
        Parser_AppendControl(p, TypesetGenControlType::COLOUR, p.stateColour);
        return true;
    case 1: // [/font]
        return StartingFont(p);
    case 2: // [/colour]: the alpha stays
        Colour(p, (p.stateColour & Int64(0xFF000000)) | p.startingColour);
        return true;
    case 3: // [/alpha]
        Colour(p, p.stateColour | Int64(0xFF000000));
        return true;
    case 4: // [/scale]
        Parser_ScaleFlush(p);
        p.stateScale = Real(1);
        return true;
    case 6: // [/page]
        Parser_WriteSpaceRow(p, 0);
        return true;
    case 7: // [scale,factor]
    case 8: // [scaleStack,factor]
        Scale(p, id == 8);
        return true;
    case 10: // [alpha,a], a from 0 to 1
        if (p.tagParameterCount <= 1) {
            Parser_TraceMissingArgument(p);
            return true;
        }
        if (!Parser_TagNumber(p, 1, &number)) return true;
        Colour(p, (Call(f_floor, self, other, Real(255) * Call(f_clamp, self, other, number, Real(0), Real(1)))
                   << Int64(24)) |
                      (p.stateColour & Int64(0xFFFFFF)));
        return true;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
    case 16:
    case 17:
    case 18:
    case 19:
    case 20: {
        const AlignmentTag& alignment = kAlignments[id - 11];
        (alignment.vertical ? p.newValign : p.newHalign) = Real(alignment.value);
        return true;
    }
    case 21:
        NonBreakingSpaces(p);
        return true;
    case 22:
        CycleOn(p);
        return true;
    case 23: // [/cycle]
        p.stateEffectFlags = p.stateEffectFlags & ~EffectBit(p, p.effectsSlashMap, kSlashCycle);
        Parser_AppendControl(p, TypesetGenControlType::EFFECT, p.stateEffectFlags);
        Parser_AppendControl(p, TypesetGenControlType::CYCLE, Undefined());
        return true;
    case 24:
    case 25:
    case 26:
    case 27: {
        // Made here, not at namespace scope: the texts are references bound during start-up.
        const StyleTag styles[] = {
            {&n___style_regular, &kRegularStyleNotSet, &kRegularStyleFor},
            {&n___style_bold, &kBoldStyleNotSet, &kBoldStyleFor},
            {&n___style_italic, &kItalicStyleNotSet, &kItalicStyleFor},
            {&n___style_bold_italic, &kBoldItalicStyleNotSet, &kBoldItalicStyleFor},
        };
        return Style(p, styles[id - 24], id == 24);
    }
    case 28:
        Surface(p);
        return true;
    case 29: // [region,name]
        if (p.tagParameterCount != 2) {
            ReportError(self, other, kRegionNeedsName);
            return true;
        }
        Parser_AppendControl(p, TypesetGenControlType::REGION, Argument(p, 1));
        return true;
    case 30: // [/region]
        Parser_AppendControl(p, TypesetGenControlType::REGION, Undefined());
        return true;
    case 31: // [zwsp]
        Parser_WriteSpaceRow(p, 8203);
        return true;
    case 32:
        TypistSound(p, kEventTypistSound, p.tagParameterCount == 5, kTypistSoundArguments);
        return true;
    case 33:
        TypistSound(p, kEventTypistSoundPerChar, p.tagParameterCount == 4 || p.tagParameterCount == 5,
                    kTypistSoundPerCharArguments);
        return true;
    default: // no built-in tag has this id: the name goes the named tags' way
        return Parser_NamedTag(p);
    }
}
