// Generator stage 3 (__typeset_gen_3_devanagari): Devanagari rewritten for Krutidev fonts, which
// draw each syllable from glyphs under ordinary character codes, in drawing order. The rows the
// parser wrote in text order are split (nukta letters), reordered (the short-i sign in front of
// its cluster, the reph behind it), recoded run by run through the Krutidev lookup map, and then
// reloaded from their fonts under the new codes.
//
// The steps are worked out on the rows' codes first, as a list of the rows to be (each naming the
// parser's row it takes its columns from, its code and the row whose control count it takes);
// then the glyph grid is written once in that order, each row from its font under its new code
// or, when no glyph of its font draws it, from the parser's row, through temp2 where the row
// moves. So every row is written once whatever the text's length, and both grids are grown to
// the rows they are given.

#include "typeset/KrutidevInternal.h"
#include "typeset/ModelInternal.h"
#include "typeset/ParserInternal.h"

using namespace twl;
using namespace typeset;

namespace G = TypesetGenGlyph;
namespace C = TypesetGenControl;

namespace {

// The codes the stage names.
constexpr double kApostrophe = 39;
constexpr double kDoubleQuote = 34;
constexpr double kRa = 0x0930;
constexpr double kNukta = 0x093C;
constexpr double kShortI = 0x093F;
constexpr double kVirama = 0x094D;
constexpr double kEndMarker = 65535;
constexpr double kOpeningApostrophe = KRUTIDEV_CODE_OFFSET + 94;
constexpr double kClosingApostrophe = KRUTIDEV_CODE_OFFSET + 42;
constexpr double kOpeningDoubleQuote = KRUTIDEV_CODE_OFFSET + 223;
constexpr double kClosingDoubleQuote = KRUTIDEV_CODE_OFFSET + 222;
constexpr double kMovedShortI = KRUTIDEV_CODE_OFFSET + 102;
constexpr double kMovedReph = KRUTIDEV_CODE_OFFSET + 90;
constexpr double kQuestionMarkCode = 63;

// The nukta letters and the base letter each splits into.
constexpr struct {
    double letter, base;
} kNuktaLetters[] = {
    {0x0929, 0x0928}, {0x0931, 0x0930}, {0x0958, 0x0915}, {0x0959, 0x0916}, {0x095A, 0x0917},
    {0x095B, 0x091C}, {0x095C, 0x0921}, {0x095D, 0x0922}, {0x095E, 0x092B}, {0x095F, 0x092F},
};

inline const Value& kBeyondTheEnd = "Warning! Devanagari parser extended beyond the end of the available characters"_s;
inline const Value& kInsertionTooLong = "Devanagari substring insertion length > 2. Please report this error"_s;

// A parser's row, read once: its code as a number (NaN when it is none), its control count and
// scale, and whether it is a bare Devanagari row the parser left to this stage.
struct SourceRow {
    Value code;
    double number;
    Value controlCount;
    Value scale;
    bool bare;
};

// A row to be: the parser's row it takes its columns from, its code (changed or the source's),
// and the parser's row whose control count it takes.
struct Entry {
    int32_t source;
    double code;
    bool changed;
    int32_t counted;
};

// A code as a field of a lookup key: the code itself when it can stand in a key (1 to 65534),
// else 0xFFFF, which no key holds. A code of 0 (a page break) would otherwise pack like the
// shorter run without it; a converted code is final.
uint64_t KeyField(double code)
{
    return code >= 1 && code < kEndMarker ? uint64_t(uint16_t(code)) : uint64_t(0xFFFF);
}

double NumberOf(const Value& code)
{
    if (code.IsReal()) return code.ToReal();
    const std::string_view kind = code.KindName();
    if (kind == "int64" || kind == "int32") return double(code.ToInt64());
    return __builtin_nan("");
}

struct DevanagariPass {
    Frame& frame;
    PTObjectBase* self;
    PTObjectBase* other;
    Value lookupMap, matraMap;
    GeneratorTables& tables;
    Value textures, controlGridValue;
    int32_t controlGrid = 0;
    int32_t n = 0;
    std::vector<SourceRow> sources = {};
    std::vector<Entry> rows = {};

    double Code(size_t k) const { return k < rows.size() ? rows[k].code : kEndMarker; }
    Entry Changed(const Entry& e, double code) const { return {e.source, code, true, e.counted}; }

    void Read()
    {
        sources.reserve(size_t(n));
        rows.reserve(size_t(n));
        for (int32_t row = 0; row < n; ++row) {
            const GenTable& glyphRows = tables.glyphs.Rows();
            Value code = glyphRows.Get(row, G::UNICODE);
            const double number = NumberOf(code);
            sources.push_back({code, number, glyphRows.Get(row, G::CONTROL_COUNT), glyphRows.Get(row, G::SCALE),
                               number >= 0x0900 && number <= 0x097F});
            rows.push_back({row, number, false, row});
        }
    }

    void QuotesAndNuktas();
    void ShortISigns();
    void Rephs();
    void Lookup();
    void Write();
    void Terminate();
};

void DevanagariPass::QuotesAndNuktas()
{
    bool single = false, dbl = false;
    std::vector<Entry> next;
    next.reserve(rows.size() + rows.size() / 8);
    for (const Entry& e : rows) {
        if (e.code == kApostrophe) {
            single = !single;
            next.push_back(Changed(e, single ? kOpeningApostrophe : kClosingApostrophe));
            continue;
        }
        if (e.code == kDoubleQuote) {
            dbl = !dbl;
            next.push_back(Changed(e, dbl ? kOpeningDoubleQuote : kClosingDoubleQuote));
            continue;
        }
        bool split = false;
        for (const auto& nukta : kNuktaLetters) {
            if (e.code != nukta.letter) continue;
            next.push_back(Changed(e, nukta.base));
            next.push_back(Changed(e, kNukta));
            split = true;
            break;
        }
        if (!split) next.push_back(e);
    }
    rows.swap(next);
}

// The sign goes in front of the whole cluster: the scan steps back over each consonant joined by
// a virama to the one before it. The sign's place takes the row in front of which it stood.
void DevanagariPass::ShortISigns()
{
    for (size_t i = 1; i < rows.size(); ++i) {
        if (rows[i].code != kShortI) continue;
        size_t j = i - 1;
        while (j >= 2 && rows[j - 1].code == kVirama) j -= 2;
        const Entry first = rows[j];
        for (size_t k = i; k > j; --k) rows[k] = rows[k - 1];
        rows[j] = Changed(first, kMovedShortI);
    }
}

// A reph (RA and virama) moves behind the cluster it stands in front of, with the cluster's vowel
// signs; at the very end of the text it has no cluster and stays for the lookup.
void DevanagariPass::Rephs()
{
    std::vector<Entry> next;
    next.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].code != kRa || Code(i + 1) != kVirama || i + 2 >= rows.size()) {
            next.push_back(rows[i]);
            continue;
        }
        size_t j = i + 2;
        while (j + 1 < rows.size() &&
               bool(Call(f_ds_map_exists, self, other, matraMap,
                         rows[j + 1].changed ? Real(rows[j + 1].code) : sources[rows[j + 1].source].code)))
            ++j;
        next.insert(next.end(), rows.begin() + std::ptrdiff_t(i + 2), rows.begin() + std::ptrdiff_t(j + 1));
        Entry reph = Changed(rows[i], kMovedReph);
        reph.counted = rows[j].counted;
        next.push_back(reph);
        i = j;
    }
    rows.swap(next);
}

// The longest run of four to one rows from row i that has a key wins. The window packs the codes
// of rows i to i + 3 as the key fields; it slides a row at a time and is packed afresh after a
// replacement of more than one row. A shorter replacement drops the run's last rows, a longer one
// adds rows like the run's last.
void DevanagariPass::Lookup()
{
    const auto field = [&](size_t k) { return KeyField(Code(k)); };
    const auto pack = [&](size_t i) { return field(i) | field(i + 1) << 16 | field(i + 2) << 32 | field(i + 3) << 48; };
    std::vector<Entry> next;
    next.reserve(rows.size() + rows.size() / 2);
    size_t i = 0;
    uint64_t window = pack(0);
    while (i < rows.size()) {
        int32_t s = 0;
        Value replacement;
        int32_t usable = 0;
        while (usable < 4 && ((window >> (16 * usable)) & 0xFFFF) != 0xFFFF) ++usable;
        for (int32_t length = usable; length >= 1; --length) {
            const uint64_t mask = length == 4 ? ~uint64_t(0) : (uint64_t(1) << (16 * length)) - 1;
            if (!Krutidev_MayBeKey(window & mask, length)) continue;
            replacement = Call(f_ds_map_find_value, self, other, lookupMap, Int64(int64_t(window & mask)));
            if (!replacement.IsUndefined()) {
                s = length;
                break;
            }
        }
        if (s == 0) {
            next.push_back(rows[i]);
            ++i;
            window = window >> 16 | field(i + 3) << 48;
            continue;
        }
        const int32_t r = Call(f_array_length, self, other, replacement).ToInt32();
        if (r - s > 2) {
            ReportError(self, other, kInsertionTooLong);
            return;
        }
        for (int32_t k = 0; k < r; ++k) {
            const Entry& like = rows[i + size_t(std::min(k, s - 1))];
            next.push_back(Changed(like, KRUTIDEV_CODE_OFFSET + replacement.At(k).ToReal()));
        }
        i += size_t(s);
        window = s == 1 ? window >> 16 | field(i + 3) << 48 : pack(i);
    }
    rows.swap(next);
}

// Every row written in its new order: a row whose font draws its code takes the glyph's columns
// at the scale in force when the parser wrote its source; any other row keeps its source's
// columns (a bare Devanagari row made an empty glyph of class 5), copied through temp2 when it
// moved. The rows that move are saved first, so writing in place loses none.
void DevanagariPass::Write()
{
    const int32_t count = int32_t(rows.size());
    std::vector<int32_t> glyphs(rows.size(), -1);
    Value glyphDataGrid, glyphsMap, fontName;
    int32_t c = 0;
    const auto missing = [&](const Value& code) {
        Trace(self, other,
              kNoGlyphData + Call(f_string, self, other, code) + kOpenBracketSpaced + Call(f_chr, self, other, code) +
                  kInFont + Call(f_string, self, other, fontName) + kQuote);
    };
    std::vector<Value> fontGrids(rows.size());
    for (int32_t k = 0; k < count; ++k) {
        const Entry& e = rows[size_t(k)];
        const Value& controlCount = sources[size_t(e.counted)].controlCount;
        for (; Real(c) < controlCount; ++c) {
            if (DsGridGet_Fast(controlGrid, c, C::TYPE) != Int64(TypesetGenControlType::FONT)) continue;
            fontName = DsGridGet_Fast(controlGrid, c, C::DATA);
            const Value font = Call(twl_Script___typeset_get_font_data, self, other, fontName);
            glyphDataGrid = Get(font, n___glyph_data_grid);
            glyphsMap = Get(font, n___glyphs_map);
        }
        const Value code = e.changed ? Real(e.code) : sources[size_t(e.source)].code;
        if (e.code == kEndMarker) {
            Trace(self, other, kBeyondTheEnd);
            continue;
        }
        if (!(e.code >= 32) || glyphsMap.IsUndefined()) continue;
        Value index = Call(f_ds_map_find_value, self, other, glyphsMap, code);
        if (index.IsUndefined()) {
            missing(code);
            index = Call(f_ds_map_find_value, self, other, glyphsMap, Real(kQuestionMarkCode));
            if (index.IsUndefined()) {
                missing(Real(kQuestionMarkCode));
                continue;
            }
        }
        const int32_t glyph = index.ToInt32();
        if (DsGridGet_Fast(glyphDataGrid.ToInt32(), glyph, TypesetGlyphColumn::BIDI) == Int64(TypesetBidi::WHITESPACE))
            continue;
        glyphs[size_t(k)] = glyph;
        fontGrids[size_t(k)] = glyphDataGrid;
    }

    // The parser's rows that others take the columns of at another place: saved at their own
    // index in temp2 before any row is written.
    GlyphTable& glyphTable = tables.glyphs;
    GlyphTable& temp2 = tables.temp2;
    int32_t temp2Rows = temp2.Width();
    std::vector<bool> saved(sources.size() + 1, false);
    const auto kept = [&](int32_t k) {
        const Entry& e = rows[size_t(k)];
        return glyphs[size_t(k)] < 0 && !sources[size_t(e.source)].bare;
    };
    for (int32_t k = 0; k < count; ++k) {
        const int32_t source = rows[size_t(k)].source;
        if (!kept(k) || source == k || saved[size_t(source)]) continue;
        temp2Rows = temp2.ReserveRow(source, temp2Rows);
        temp2.CopyRows(glyphTable, source, source, source);
        saved[size_t(source)] = true;
    }
    // The terminating row follows the text to its new place, saved at its own index too.
    temp2Rows = temp2.ReserveRow(n, temp2Rows);
    temp2.CopyRows(glyphTable, n, n, n);

    glyphTable.Reserve(count + 1);
    GenTable& glyphRows = glyphTable.Rows();
    const auto set = [&](int32_t k, int32_t column, const Value& value) { glyphRows.Set(k, column, value); };
    for (int32_t k = 0; k < count; ++k) {
        const Entry& e = rows[size_t(k)];
        const SourceRow& source = sources[size_t(e.source)];
        const Value& controlCount = sources[size_t(e.counted)].controlCount;
        const int32_t glyph = glyphs[size_t(k)];
        if (glyph >= 0) {
            // The font's row (with no sprite), at the scale in force.
            if (const FontGlyphRow* font = Generator_FontRow(self, other, textures, fontGrids[size_t(k)], Real(glyph)))
                Generator_WriteFontRow(glyphTable, k, *font);
            set(k, G::CONTROL_COUNT, controlCount);
            glyphRows.SetNumber(k, G::CHARACTER_INDEX, 0);
            const Value own = glyphRows.Get(k, G::SCALE);
            if (source.scale != own && IsFiniteNumber(source.scale) && own != Real(0)) {
                const double factor = (source.scale / own).ToReal();
                for (int32_t column = G::X; column <= G::SCALE; ++column)
                    glyphRows.MultiplyRegion(k, k, column, factor);
            }
            continue;
        }
        if (source.bare) {
            set(k, G::UNICODE, e.changed ? Real(e.code) : source.code);
            set(k, G::BIDI, Int64(TypesetBidi::DEVANAGARI));
            for (int32_t column = G::X; column <= G::LEFT_OFFSET; ++column) glyphRows.SetNumber(k, column, 0);
            set(k, G::SCALE, source.scale);
            set(k, G::CONTROL_COUNT, controlCount);
            glyphRows.SetNumber(k, G::CHARACTER_INDEX, 0);
            const Value zero = Real(0);
            glyphTable.SetLook(k, Generator_MadeLook(self, other, textures, zero, zero, zero, Real(-1), zero, zero));
            continue;
        }
        if (e.source != k) glyphTable.CopyRows(temp2, e.source, e.source, k);
        if (e.changed) set(k, G::UNICODE, Real(e.code));
        if (e.counted != e.source) set(k, G::CONTROL_COUNT, controlCount);
    }
    if (count != n) glyphTable.CopyRows(temp2, n, n, count);
    n = count;
}

void DevanagariPass::Terminate()
{
    GenTable& glyphRows = tables.glyphs.Rows();
    const auto set = [&](int32_t column, const Value& value) { glyphRows.Set(n, column, value); };
    set(G::UNICODE, Real(0));
    set(G::BIDI, Int64(TypesetBidi::NEWLINE));
    for (int32_t column = G::X; column <= G::SEPARATION; ++column) set(column, Real(0));
    set(G::CONTROL_COUNT, n > 0 ? glyphRows.Get(n - 1, G::CONTROL_COUNT) : Real(0));
}

} // namespace

//  1 function __typeset_gen_3_devanagari() {
//  2     static _krutidev_lookup_map = __typeset_get_krutidev_lookup_map();
//  3     static _krutidev_matra_lookup_map = __typeset_get_krutidev_matra_lookup_map();
//  4     static _generator_state = __typeset_get_generator_state();
//  5     if (!__has_devanagari) return;
//  6     with (_generator_state) { var _glyph_grid = __glyph_grid, _control_grid = __control_grid,
//            _temp2_grid = __temp2_grid, _glyph_count = __glyph_count; }
//  7     var _n = _glyph_count - 1;
//  8     (the codes, control counts and scales of rows 0 to _n - 1)
//  9     (quotes alternate opening and closing; a nukta letter splits into its base and a nukta)
// 10     (a short-i sign after row 0 moves in front of its cluster)
// 11     (a reph followed by a glyph moves behind that glyph's cluster and its vowel signs)
// 12     (runs of four to one rows replaced by their Krutidev codes, longest first)
// 13     (the rows written in their new order, each from its font under its code at its scale)
// 14     (row _n the terminating row: code 0, class 2, no size, the last glyph's control count)
// 15     _generator_state.__glyph_count = _n + 1;
// 16 }
TWL_SCRIPT(__typeset_gen_3_devanagari)
{
    const Value statics = frame.Statics();
    if (frame.FirstRun()) {
        frame.Line(2);
        Set(statics, n__krutidev_lookup_map, Call(twl_Script___typeset_get_krutidev_lookup_map, self, other));
        frame.Line(3);
        Set(statics, n__krutidev_matra_lookup_map,
            Call(twl_Script___typeset_get_krutidev_matra_lookup_map, self, other));
        frame.Line(4);
        Set(statics, n__generator_state, Call(twl_Script___typeset_get_generator_state, self, other));
    }
    frame.Line(5);
    if (!bool(Get(self, n___has_devanagari))) return Undefined();
    frame.Line(6);
    const Value state = Get(statics, n__generator_state);
    DevanagariPass p{frame,
                     self,
                     other,
                     Get(statics, n__krutidev_lookup_map),
                     Get(statics, n__krutidev_matra_lookup_map),
                     Generator_Tables(),
                     Get(state, n___texture_array),
                     Get(state, n___control_grid)};
    p.controlGrid = p.controlGridValue.ToInt32();
    frame.Line(7);
    p.n = Get(state, n___glyph_count).ToInt32() - 1;
    if (p.n < 0) return Undefined();
    frame.Line(8);
    p.Read();
    frame.Line(9);
    p.QuotesAndNuktas();
    frame.Line(10);
    p.ShortISigns();
    frame.Line(11);
    p.Rephs();
    frame.Line(12);
    p.Lookup();
    frame.Line(13);
    p.Write();
    frame.Line(14);
    p.Terminate();
    frame.Line(15);
    Set(state, n___glyph_count, Real(p.n + 1));
    return Undefined();
}

// 1 __typeset_gen_3_devanagari (the function above, as a global method value)
TWL_GLOBAL_SCRIPT(__typeset_gen_3_devanagari)
{
    frame.Line(1);
    BindGlobals(self, {{n___typeset_gen_3_devanagari, twl_Script___typeset_gen_3_devanagari}});
    return Undefined();
}
