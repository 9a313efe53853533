// The markup parser's complex scripts: Arabic presentation forms and the lam-alef ligatures, bare
// Devanagari rows for stage 3, Thai marks moved to their private-use forms by their neighbours,
// Hebrew; and the model told which scripts the text holds.

#include "typeset/ParserInternal.h"

using namespace twl;
using namespace typeset;

namespace {

bool In(int64_t code, int64_t first, int64_t last)
{
    return code >= first && code <= last;
}

bool IsArabicDiacritic(int64_t code)
{
    return In(code, 0x064B, 0x0652);
}

// Whether the map holds a true value for the code point (an absent one is false).
bool Holds(Parser& p, const Value& map, int64_t code)
{
    return bool(Call(f_ds_map_find_value, p.self, p.other, map, Int64(code)));
}

// The map's value for the code point, or the code point itself when it has none.
int64_t FormOf(Parser& p, const Value& map, int64_t code)
{
    const Value form = Call(f_ds_map_find_value, p.self, p.other, map, Int64(code));
    return form.IsUndefined() ? code : form.ToInt64();
}

int64_t PeekAt(Parser& p, const Value& offset)
{
    return Call(twl_Script___typeset_buffer_peek_unicode, p.self, p.other, p.stringBuffer, offset).ToInt64();
}

Value Tell(Parser& p)
{
    return Call(f_buffer_tell, p.self, p.other, p.stringBuffer);
}

void TellOnce(Parser& p, bool& told, const Name& flag)
{
    if (told) return;
    told = true;
    Parser_TellModel(p, flag);
}

// The lam-alef ligatures: lam followed by each alef.
struct Ligature {
    int64_t alef, ligature;
};
constexpr Ligature kLamAlef[] = {{0x0622, 0xFEF5}, {0x0623, 0xFEF7}, {0x0625, 0xFEF9}, {0x0627, 0xFEFB}};

// Thai upper vowels and signs after a consonant with an ascender.
struct Shift {
    int64_t from, to;
};
constexpr Shift kThaiUpperLeft[] = {{0x0E31, 0xF710}, {0x0E34, 0xF701}, {0x0E35, 0xF702}, {0x0E36, 0xF703},
                                    {0x0E37, 0xF704}, {0x0E4D, 0xF711}, {0x0E47, 0xF712}};

constexpr int64_t kToneShiftedLeft = 0xE8CB;
constexpr int64_t kToneLowLeft = 0xE8BD;
constexpr int64_t kToneLow = 0xE8C2;
constexpr int64_t kLowerVowelLow = 0xE8E0;
constexpr int64_t kSaraAm = 0x0E33;
constexpr int64_t kNikhahit = 0x0E4D;
constexpr int64_t kNikhahitLeft = 0xF711;
constexpr int64_t kSaraAa = 0x0E32;

void Arabic(Parser& p)
{
    TellOnce(p, p.toldArabic, n___has_arabic);
    p.bufferOffset = Tell(p);
    p.glyphNext = PeekAt(p, p.bufferOffset);
    if (p.glyphWrite == 0x0644) {
        for (const Ligature& lamAlef : kLamAlef) {
            if (p.glyphNext != lamAlef.alef) continue;
            p.glyphWrite = lamAlef.ligature;
            p.glyphUnshaped = lamAlef.ligature;
            Call(f_buffer_seek, p.self, p.other, p.stringBuffer, Real(buffer_seek_relative), Real(2));
            p.bufferOffset += Real(2);
            p.glyphNext = PeekAt(p, p.bufferOffset);
            break;
        }
    }
    while (IsArabicDiacritic(p.glyphNext)) {
        p.bufferOffset += Real(2);
        p.glyphNext = PeekAt(p, p.bufferOffset);
    }
    const bool nextJoins = Holds(p, p.arabicJoinPrevMap, p.glyphNext);
    const Value& forms = p.glyphPrevArabicJoinNext ? (nextJoins ? p.arabicMedialMap : p.arabicFinalMap)
                                                   : (nextJoins ? p.arabicInitialMap : p.arabicIsolatedMap);
    p.glyphWrite = FormOf(p, forms, p.glyphWrite);
    if (!IsArabicDiacritic(p.glyphOrd)) p.glyphPrevArabicJoinNext = Holds(p, p.arabicJoinNextMap, p.glyphUnshaped);
    Parser_GlyphWrite(p);
}

void Devanagari(Parser& p)
{
    TellOnce(p, p.toldDevanagari, n___has_devanagari);
    Parser_WriteBareRow(p);
}

// A tone mark over a base consonant: its form by the base and by a SARA AM that follows, whose
// first half the mark then writes itself (the second goes to the caller's glyph write). A mark
// over no base stays as it is.
void ThaiToneMark(Parser& p)
{
    const int64_t base = Holds(p, p.thaiLowerMap, p.glyphPrev) && p.glyphCount >= 2 ? p.glyphPrevPrev : p.glyphPrev;
    if (!Holds(p, p.thaiBaseMap, base)) return;
    p.glyphNext = PeekAt(p, Tell(p));
    const bool saraAmFollows = p.glyphNext == kSaraAm || p.glyphNext == kNikhahit;
    const bool ascender = Holds(p, p.thaiBaseAscenderMap, base);
    if (ascender && saraAmFollows) {
        p.glyphWrite += kToneShiftedLeft;
        Parser_GlyphWrite(p);
        p.glyphWrite = kNikhahitLeft;
        if (p.glyphNext == kSaraAm) {
            Parser_GlyphWrite(p);
            p.glyphWrite = kSaraAa;
        }
        Call(f_buffer_seek, p.self, p.other, p.stringBuffer, Real(buffer_seek_relative), Real(3));
    } else if (ascender) {
        p.glyphWrite += kToneLowLeft;
    } else if (!saraAmFollows) {
        p.glyphWrite += kToneLow;
    }
}

void Thai(Parser& p)
{
    TellOnce(p, p.toldThai, n___has_thai);
    if (Holds(p, p.thaiTopMap, p.glyphWrite) && p.glyphCount >= 1) {
        ThaiToneMark(p);
    } else if (Holds(p, p.thaiUpperMap, p.glyphWrite) && p.glyphCount > 0 &&
               Holds(p, p.thaiBaseAscenderMap, p.glyphPrev)) {
        for (const Shift& shift : kThaiUpperLeft)
            if (p.glyphWrite == shift.from) {
                p.glyphWrite = shift.to;
                break;
            }
    } else if (Holds(p, p.thaiLowerMap, p.glyphWrite) && p.glyphCount > 0 &&
               Holds(p, p.thaiBaseDescenderMap, p.glyphPrev)) {
        p.glyphWrite += kLowerVowelLow;
    } else {
        p.glyphNext = PeekAt(p, Tell(p));
        if (Holds(p, p.thaiLowerMap, p.glyphNext)) {
            if (p.glyphWrite == 0x0E0D) p.glyphWrite = 0xF70F;
            if (p.glyphWrite == 0x0E10) p.glyphWrite = 0xF700;
        }
    }
    Parser_GlyphWrite(p);
}

} // namespace

void typeset::Parser_ComplexScript(Parser& p)
{
    const int64_t code = p.glyphWrite;
    if (In(code, 0x0600, 0x06FF)) return Arabic(p);
    p.glyphPrevArabicJoinNext = false;
    if (In(code, 0x0900, 0x097F)) return Devanagari(p);
    if (In(code, 0x0E00, 0x0E7F)) return Thai(p);
    if (In(code, 0x0590, 0x05FF)) TellOnce(p, p.toldHebrew, n___has_hebrew);
    Parser_GlyphWrite(p);
}
