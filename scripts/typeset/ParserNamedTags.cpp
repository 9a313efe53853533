// The markup parser's named tags: a tag name that is no built-in tag, tried in a fixed order as an
// effect on or off, a colour name, a typist event, a macro, a font, a sprite, a sound, a sound
// alias and a colour literal, and traced when it is none of them.

#include "typeset/ParserInternal.h"

using namespace twl;
using namespace typeset;

namespace {

constexpr double kAssetSprite = 1;
constexpr double kAssetSound = 2;
// A macro is called with at most this many arguments.
constexpr int32_t kMacroArgumentLimit = 8;

inline const Value& kHash = "#"_s;
inline const Value& kDollar = "$"_s;
inline const Value& kLowerD = "d"_s;
inline const Value& kUpperD = "D"_s;

bool Has(Parser& p, const Value& map)
{
    return bool(Call(f_ds_map_exists, p.self, p.other, map, p.tagCommandName));
}

Value Find(Parser& p, const Value& map)
{
    return Call(f_ds_map_find_value, p.self, p.other, map, p.tagCommandName);
}

void Event(Parser& p, const Value& name, const Value& data)
{
    Parser_AppendControl(p, TypesetGenControlType::EVENT,
                         New(twl_Script___typeset_class_event, p.self, p.other, name, data));
}

void MergeColour(Parser& p, const Value& colour)
{
    p.stateColour = (p.stateColour & Int64(0xFF000000)) | (colour & Int64(0x00FFFFFF));
    Parser_AppendControl(p, TypesetGenControlType::COLOUR, p.stateColour);
}

// 10 and 11: a colour literal's number, or the starting colour with the two traces when its text
// reads as none.
Value LiteralColour(Parser& p, const Value& text, bool hexadecimal)
{
    Value colour;
    bool read = true;
    Try(
        [&] {
            colour = hexadecimal ? Call(twl_Script_typeset_rgb_to_bgr, p.self, p.other,
                                        Call(f_real, p.self, p.other, kHexPrefix + text))
                                 : Call(f_real, p.self, p.other, text);
        },
        [&](const Value& error) {
            Trace(p.self, p.other, error);
            read = false;
        });
    if (read) return colour;
    Trace(p.self, p.other, kErrorQuote, text, hexadecimal ? kNotAHexcode : kNotADecimal);
    return p.startingColour;
}

// 5: the macro's result as text, spliced in front of the text still to be read.
bool Macro(Parser& p)
{
    PTObjectBase* self = p.self;
    PTObjectBase* other = p.other;
    if (p.macroExpansions >= kMacroExpansionLimit) {
        ReportError(self, other, kMacroLimit, p.tagCommandName, kCloseBracket);
        return true; // errors suppressed: the tag is left out
    }
    ++p.macroExpansions;
    const Value function = Find(p, p.macrosMap);
    const int32_t arguments = p.tagParameterCount - 1;
    if (arguments < 0 || arguments > kMacroArgumentLimit) {
        ReportError(self, other, kMacroArgumentCount, Real(p.tagParameterCount), kUnsupported);
        return true;
    }
    Value arrayOfArguments = Call(f_array_create, self, other, Real(arguments));
    for (int32_t i = 0; i < arguments; ++i) arrayOfArguments.SetAt(i, p.tagParameters.At(i + 1));
    Value result = CallMethodApply(function, self, other, arrayOfArguments);
    // The macro's code may have changed any font: what the build asked of them is asked again.
    p.tables->ForgetFonts();
    result = Call(f_string, self, other, result);

    const Value remaining = p.bufferLength - Call(f_buffer_tell, self, other, p.stringBuffer);
    p.bufferLength = Call(f_string_byte_length, self, other, result) + remaining;
    if (p.bufferLength > Call(f_buffer_get_size, self, other, p.otherStringBuffer))
        Call(f_buffer_resize, self, other, p.otherStringBuffer, p.bufferLength);
    Call(f_buffer_seek, self, other, p.otherStringBuffer, Real(buffer_seek_start), Real(0));
    BufferWrite_Fast(p.otherStringBuffer.ToInt32(), buffer_text, result);
    Call(f_buffer_copy, self, other, p.stringBuffer, Call(f_buffer_tell, self, other, p.stringBuffer), remaining,
         p.otherStringBuffer, Call(f_buffer_tell, self, other, p.otherStringBuffer));
    Call(f_buffer_seek, self, other, p.otherStringBuffer, Real(buffer_seek_start), Real(0));
    std::swap(p.stringBuffer, p.otherStringBuffer);
    p.buffer = p.stringBuffer.ToInt32();
    Set(p.statics, n__string_buffer, p.stringBuffer);
    Set(p.statics, n__other_string_buffer, p.otherStringBuffer);
    return true;
}

// 7: an in-line sprite row: image and speed from the arguments.
void Sprite(Parser& p)
{
    PTObjectBase* self = p.self;
    PTObjectBase* other = p.other;
    const Value sprite = Call(f_asset_get_index, self, other, p.tagCommandName);
    const Value width = Call(f_sprite_get_width, self, other, sprite);
    const Value height = Call(f_sprite_get_height, self, other, sprite);
    Value image = Real(0), speed = Real(1);
    if (p.tagParameterCount >= 2) {
        if (!Parser_TagNumber(p, 1, &image)) return;
        speed = Real(0);
        if (p.tagParameterCount >= 3 && !Parser_TagNumber(p, 2, &speed)) return;
    }
    speed = speed * Call(twl_Script___typeset_image_speed_get, self, other, sprite);
    if (speed != Real(0) && Call(f_sprite_get_number, self, other, sprite) > Real(1))
        Parser_TellModel(p, n___has_animation);
    MadeRow row{Real(-1), TypesetBidi::SYMBOL, width, height, height, width};
    row.sprite = sprite;
    row.image = image;
    row.imageSpeed = speed;
    Parser_WriteMadeRow(p, row, -1);
}

void Unrecognised(Parser& p)
{
    Value text = Call(f_string, p.self, p.other, p.tagCommandName);
    for (int32_t j = 1; j < p.tagParameterCount; ++j)
        text += kComma + Call(f_string, p.self, p.other, p.tagParameters.At(j));
    Trace(p.self, p.other, kUnrecognisedTag + text + kCloseBracket);
}

} // namespace

// The named-tag lookup's steps, in order (lines of the parser's tag handling):
//  1 if (ds_map_exists(_effects_map, _tag_command_name)) { (the effect's bit set, EFFECT row, __has_animation) }
//  2 else if (ds_map_exists(_effects_slash_map, _tag_command_name)) { (the bit cleared, EFFECT row) }
//  3 else if (variable_struct_exists(_colors_struct, _tag_command_name)) { (the colour merged, COLOUR row) }
//  4 else if (ds_map_exists(_typewriter_events_map, _tag_command_name)) { (the event of the arguments) }
//  5 else if (ds_map_exists(_macros_map, _tag_command_name)) { (the macro expanded) }
//  6 else if (ds_map_exists(_font_data_map, _tag_command_name)) { (the font switch) }
//  7 else if (asset_get_type(_tag_command_name) == asset_sprite) { (the in-line sprite row) }
//  8 else if (asset_get_type(_tag_command_name) == asset_sound) { (the playback event) }
//  9 else if (ds_map_exists(_external_sound_map, _tag_command_name)) { (the alias's playback event) }
// 10 else if ((string_length(_tag_command_name) <= 7) && (first == "$" || first == "#")) { (hex colour) }
// 11 else if ((first == "d" || first == "D") && (second == "$" || second == "#")) { (decimal colour) }
// 12 else __typeset_trace("Warning! Unrecognised command tag [" + (the parts joined by ",") + "]");
//
// A macro's result is expanded at most 1,000 times in one parse, so that a macro whose text holds
// its own tag ends with the library's error instead of filling the buffers without end.
bool typeset::Parser_NamedTag(Parser& p)
{
    PTObjectBase* self = p.self;
    PTObjectBase* other = p.other;
    const Value& name = p.tagCommandName;
    if (Has(p, p.effectsMap)) {
        p.stateEffectFlags = p.stateEffectFlags | (Int64(1) << Find(p, p.effectsMap));
        Parser_AppendControl(p, TypesetGenControlType::EFFECT, p.stateEffectFlags);
        Parser_TellModel(p, n___has_animation);
        return true;
    }
    if (Has(p, p.effectsSlashMap)) {
        p.stateEffectFlags = p.stateEffectFlags & ~(Int64(1) << Find(p, p.effectsSlashMap));
        Parser_AppendControl(p, TypesetGenControlType::EFFECT, p.stateEffectFlags);
        return true;
    }
    if (Call(f_variable_struct_exists, self, other, p.coloursStruct, name)) {
        MergeColour(p, Call(f_variable_struct_get, self, other, p.coloursStruct, name));
        return true;
    }
    if (Has(p, p.typewriterEventsMap)) {
        Call(f_array_delete, self, other, p.tagParameters, Real(0), Real(1));
        Event(p, name, p.tagParameters);
        return true;
    }
    if (Has(p, p.macrosMap)) return Macro(p);
    if (Has(p, p.fontDataMap)) {
        p.fontName = name;
        return Parser_FontSwitch(p);
    }
    const Value type = Call(f_asset_get_type, self, other, name);
    if (type == Real(kAssetSprite)) {
        Sprite(p);
        return true;
    }
    if (type == Real(kAssetSound)) {
        Event(p, kEventAudioPlayback, p.tagParameters);
        return true;
    }
    if (Has(p, p.externalSoundMap)) {
        Event(p, kEventAudioPlayback, Array(Find(p, p.externalSoundMap)));
        return true;
    }
    const Value length = Call(f_string_length, self, other, name);
    const Value first = Call(f_string_char_at, self, other, name, Real(1));
    if (length <= Real(7) && (first == kDollar || first == kHash)) {
        const Value text = Call(f_string_delete, self, other, name, Real(1), Real(1));
        MergeColour(p, LiteralColour(p, text, true));
        return true;
    }
    const Value second = Call(f_string_char_at, self, other, name, Real(2));
    if ((first == kLowerD || first == kUpperD) && (second == kDollar || second == kHash)) {
        const Value text = Call(f_string_delete, self, other, name, Real(1), Real(2));
        MergeColour(p, LiteralColour(p, text, false));
        return true;
    }
    Unrecognised(p);
    return true;
}
