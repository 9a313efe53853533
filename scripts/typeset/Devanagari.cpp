// Generator stage 3 (__typeset_gen_3_devanagari): Devanagari rewritten for Krutidev fonts, which
// draw each syllable from glyphs under ordinary character codes, in drawing order. The rows the
// parser wrote in text order are split (nukta letters), reordered (the short-i sign in front of
// its cluster, the reph behind it), recoded run by run through the Krutidev lookup map, and then
// reloaded from their fonts under the new codes.
//
// Rows move only as blocks, through the temp2 grid; before every change both grids are grown to
// hold the rows after it and the end markers behind them, so no row is written outside a grid
// whatever the text's length.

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
// Rows behind the terminating row that hold the end marker, so that a look-ahead meets it.
constexpr int32_t kEndRows = 4;

// The nukta letters and the base letter each splits into.
constexpr struct {
    double letter, base;
} kNuktaLetters[] = {
    {0x0929, 0x0928}, {0x0931, 0x0930}, {0x0958, 0x0915}, {0x0959, 0x0916}, {0x095A, 0x0917},
    {0x095B, 0x091C}, {0x095C, 0x0921}, {0x095D, 0x0922}, {0x095E, 0x092B}, {0x095F, 0x092F},
};

inline const Value& kBeyondTheEnd = "Warning! Devanagari parser extended beyond the end of the available characters"_s;
inline const Value& kInsertionTooLong = "Devanagari substring insertion length > 2. Please report this error"_s;

// A row's code as a field of a lookup key: the code itself when it can stand in a key (1 to
// 65534), else 0xFFFF, which no key holds. A code of 0 (a page break) would otherwise pack like
// the shorter run without it.
uint16_t KeyField(const Value& code)
{
    double d;
    if (code.IsReal()) {
        d = code.ToReal();
    } else {
        const std::string_view kind = code.KindName();
        if (kind != "int64" && kind != "int32") return 0xFFFF;
        d = double(code.ToInt64());
    }
    return d >= 1 && d < kEndMarker ? uint16_t(d) : uint16_t(0xFFFF);
}

// A row's code as a number for the tests of the steps; what is no number matches no code.
double CodeNumber(const Value& code)
{
    const std::string_view kind = code.KindName();
    if (kind == "number" || kind == "int64" || kind == "int32") return code.ToReal();
    return -1;
}

struct DevanagariPass {
    Frame& frame;
    PTObjectBase* self;
    PTObjectBase* other;
    Value lookupMap, matraMap;
    Value glyphGridValue, temp2GridValue, controlGridValue;
    int32_t glyphGrid = 0, temp2Grid = 0, controlGrid = 0;
    int32_t glyphRows = 0, temp2Rows = 0;
    int32_t n = 0;

    Value Cell(int32_t row, int32_t column) const { return DsGridGet_Fast(glyphGrid, row, column); }
    void SetCell(int32_t row, int32_t column, const Value& value) { DsGridSet_Fast(glyphGrid, row, column, value); }
    double Code(int32_t row) const { return CodeNumber(Cell(row, G::UNICODE)); }
    void SetCode(int32_t row, double code) { SetCell(row, G::UNICODE, Real(code)); }

    // The glyph grid holds the rows up to the end markers behind the terminating row n.
    void Room() { glyphRows = GeneratorGrid_ReserveRow(self, other, glyphGridValue, n + kEndRows - 1, glyphRows); }
    void MarkTheEnd()
    {
        Room();
        for (int32_t row = n; row < n + kEndRows; ++row) SetCode(row, kEndMarker);
    }

    // Rows first to last of the glyph grid, all their columns, copied to row to of temp2, which
    // grows first when it must.
    void ToTemp(int32_t first, int32_t last, int32_t to)
    {
        if (last < first) return;
        temp2Rows = GeneratorGrid_ReserveRow(self, other, temp2GridValue, to + last - first, temp2Rows);
        Call(f_ds_grid_set_grid_region, self, other, temp2GridValue, glyphGridValue, Real(first), Real(0), Real(last),
             Real(G::COUNT - 1), Real(to), Real(0));
    }
    // Rows first to last of temp2 back into the glyph grid, the first at row to.
    void FromTemp(int32_t first, int32_t last, int32_t to)
    {
        Call(f_ds_grid_set_grid_region, self, other, glyphGridValue, temp2GridValue, Real(first), Real(0), Real(last),
             Real(G::COUNT - 1), Real(to), Real(0));
    }
    // Rows first to last move to start at row to; the rows outside the destination keep theirs.
    void Move(int32_t first, int32_t last, int32_t to)
    {
        if (last < first) return;
        ToTemp(first, last, first);
        FromTemp(first, last, to);
    }

    void TakeControlCount(int32_t row, int32_t from) { SetCell(row, G::CONTROL_COUNT, Cell(from, G::CONTROL_COUNT)); }

    // The parser writes a Devanagari row's code, control count and font scale only: the rest is
    // made here, an empty glyph that the reload fills when its font holds the code.
    void CompleteBareRows()
    {
        for (int32_t row = 0; row < n; ++row) {
            const double code = Code(row);
            if (code < 0x0900 || code > 0x097F) continue;
            SetCell(row, G::BIDI, Int64(TypesetBidi::DEVANAGARI));
            for (int32_t column = G::X; column <= G::LEFT_OFFSET; ++column) SetCell(row, column, Real(0));
            for (int32_t column = G::TEXTURE; column <= G::QUAD_V1; ++column) SetCell(row, column, Real(0));
            for (int32_t column = G::MSDF_PXRANGE; column <= G::BILINEAR; ++column) SetCell(row, column, Undefined());
            SetCell(row, G::CHARACTER_INDEX, Real(0));
            SetCell(row, G::SPRITE_INDEX, Real(-1));
            SetCell(row, G::IMAGE_INDEX, Real(0));
            SetCell(row, G::IMAGE_SPEED, Real(0));
        }
    }

    void QuotesAndNuktas();
    void ShortISigns();
    void Rephs();
    void Lookup();
    void Reload();
    void Terminate();
};

// A step that adds or drops rows writes the text anew into temp2 as it goes, the rows it keeps
// copied there in runs, and copies it back once at its end: every row moves twice at most,
// however many changes the text holds. The rows not yet passed are read where they stand.
struct RowStream {
    DevanagariPass& p;
    int32_t kept = 0; // the first row of the glyph grid not yet written to temp2
    int32_t out = 0;  // the next row of temp2
    bool changed = false;

    // The rows from kept up to (not including) row end, as they stand.
    void Keep(int32_t end)
    {
        p.ToTemp(kept, end - 1, out);
        out += std::max(0, end - kept);
        kept = end;
        changed = true;
    }
    void Copy(int32_t first, int32_t last)
    {
        p.ToTemp(first, last, out);
        out += last - first + 1;
    }
    // A copy of row, with code and the control count of row counted.
    void Add(int32_t row, const Value& code, int32_t counted)
    {
        p.ToTemp(row, row, out);
        DsGridSet_Fast(p.temp2Grid, out, G::UNICODE, code);
        DsGridSet_Fast(p.temp2Grid, out, G::CONTROL_COUNT, p.Cell(counted, G::CONTROL_COUNT));
        ++out;
    }
    void Drop(int32_t end) { kept = end; }
    // The rest of the text with its terminating row, back into the glyph grid; n follows.
    void Finish()
    {
        if (!changed) return;
        Keep(p.n + 1);
        p.n = out - 1;
        p.Room();
        p.FromTemp(0, out - 1, 0);
        p.MarkTheEnd();
    }
};

void DevanagariPass::QuotesAndNuktas()
{
    bool single = false, dbl = false;
    RowStream stream{*this};
    for (int32_t i = 0; i < n; ++i) {
        const double code = Code(i);
        if (code == kApostrophe) {
            single = !single;
            SetCode(i, single ? kOpeningApostrophe : kClosingApostrophe);
        } else if (code == kDoubleQuote) {
            dbl = !dbl;
            SetCode(i, dbl ? kOpeningDoubleQuote : kClosingDoubleQuote);
        } else {
            for (const auto& nukta : kNuktaLetters) {
                if (code != nukta.letter) continue;
                SetCode(i, nukta.base);
                stream.Keep(i + 1);
                stream.Add(i, Real(kNukta), i);
                break;
            }
        }
    }
    stream.Finish();
}

// The sign goes in front of the whole cluster: the scan steps back over each consonant joined by
// a virama to the one before it.
void DevanagariPass::ShortISigns()
{
    for (int32_t i = 1; i < n; ++i) {
        if (Code(i) != kShortI) continue;
        int32_t j = i - 1;
        while (j >= 2 && Code(j - 1) == kVirama) j -= 2;
        Move(j, i - 1, j + 1);
        SetCode(j, kMovedShortI);
        TakeControlCount(j, j + 1);
    }
}

// A reph (RA and virama) moves behind the cluster it stands in front of, with the cluster's vowel
// signs; at the very end of the text it has no cluster and stays for the lookup.
void DevanagariPass::Rephs()
{
    RowStream stream{*this};
    for (int32_t i = 0; i < n; ++i) {
        if (Code(i) != kRa || Code(i + 1) != kVirama || i + 2 >= n) continue;
        int32_t j = i + 2;
        while (bool(Call(f_ds_map_exists, self, other, matraMap, Cell(j + 1, G::UNICODE)))) ++j;
        stream.Keep(i);
        stream.Copy(i + 2, j);
        stream.Add(i, Real(kMovedReph), j);
        stream.Drop(j + 1);
        i = j;
    }
    stream.Finish();
}

// The longest run of four to one rows from row i that has a key wins. The window packs rows i to
// i + 3 as the key fields; it slides a row at a time and is packed afresh after a replacement of
// more than one row. A replacement as long as its run is written in place; a shorter one drops
// the run's last rows, a longer one adds copies of its last row.
void DevanagariPass::Lookup()
{
    const auto field = [&](int32_t row) { return uint64_t(KeyField(Cell(row, G::UNICODE))); };
    const auto pack = [&](int32_t i) {
        return field(i) | field(i + 1) << 16 | field(i + 2) << 32 | field(i + 3) << 48;
    };
    RowStream stream{*this};
    int32_t i = 0;
    uint64_t window = pack(0);
    while (i < n) {
        int32_t s = 0;
        Value replacement;
        int32_t usable = 0;
        while (usable < 4 && ((window >> (16 * usable)) & 0xFFFF) != 0xFFFF) ++usable;
        for (int32_t length = usable; length >= 1; --length) {
            const uint64_t mask = length == 4 ? ~uint64_t(0) : (uint64_t(1) << (16 * length)) - 1;
            replacement = Call(f_ds_map_find_value, self, other, lookupMap, Int64(int64_t(window & mask)));
            if (!replacement.IsUndefined()) {
                s = length;
                break;
            }
        }
        if (s == 0) {
            ++i;
            window = window >> 16 | field(i + 3) << 48;
            continue;
        }
        const int32_t r = Call(f_array_length, self, other, replacement).ToInt32();
        const auto codeOf = [&](int32_t k) { return Real(KRUTIDEV_CODE_OFFSET) + replacement.At(k); };
        if (r - s > 2) {
            ReportError(self, other, kInsertionTooLong);
            return;
        }
        const int32_t m = std::min(s, r);
        for (int32_t k = 0; k < m; ++k) SetCell(i + k, G::UNICODE, codeOf(k));
        if (s == 1 && r == 1) {
            ++i;
            window = window >> 16 | field(i + 3) << 48;
            continue;
        }
        if (s != r) {
            stream.Keep(i + m);
            for (int32_t k = s; k < r; ++k) stream.Add(i + s - 1, codeOf(k), i + s - 1);
            stream.Drop(i + s);
        }
        i += s;
        window = pack(i);
    }
    stream.Finish();
}

// Every row takes its glyph's columns from its font under its new code; the scale in force when
// the parser wrote it stays, which the font's row does not carry.
void DevanagariPass::Reload()
{
    int32_t c = 0;
    Value fontName, glyphDataGrid, glyphsMap;
    const auto missing = [&](const Value& code) {
        Trace(self, other,
              kNoGlyphData + Call(f_string, self, other, code) + kOpenBracketSpaced + Call(f_chr, self, other, code) +
                  kInFont + Call(f_string, self, other, fontName) + kQuote);
    };
    for (int32_t i = 0; i < n; ++i) {
        const Value count = Cell(i, G::CONTROL_COUNT);
        for (; Real(c) < count; ++c) {
            if (DsGridGet_Fast(controlGrid, c, C::TYPE) != Int64(TypesetGenControlType::FONT)) continue;
            fontName = DsGridGet_Fast(controlGrid, c, C::DATA);
            const Value font = Call(twl_Script___typeset_get_font_data, self, other, fontName);
            glyphDataGrid = Get(font, n___glyph_data_grid);
            glyphsMap = Get(font, n___glyphs_map);
        }
        const Value code = Cell(i, G::UNICODE);
        if (code == Real(kEndMarker)) {
            Trace(self, other, kBeyondTheEnd);
            continue;
        }
        if (code < Real(32) || glyphsMap.IsUndefined()) continue;
        Value index = Call(f_ds_map_find_value, self, other, glyphsMap, code);
        if (index.IsUndefined()) {
            missing(code);
            index = Call(f_ds_map_find_value, self, other, glyphsMap, Real(kQuestionMarkCode));
            if (index.IsUndefined()) {
                missing(Real(kQuestionMarkCode));
                continue;
            }
        }
        const int32_t glyphRow = index.ToInt32();
        if (DsGridGet_Fast(glyphDataGrid.ToInt32(), glyphRow, TypesetGlyphColumn::BIDI) ==
            Int64(TypesetBidi::WHITESPACE))
            continue;
        const Value scaleInForce = Cell(i, G::SCALE);
        Call(f_ds_grid_set_grid_region, self, other, glyphGridValue, glyphDataGrid, index,
             Real(TypesetGlyphColumn::UNICODE), index, Real(TypesetGlyphColumn::BILINEAR), Real(i), Real(0));
        const Value own = Cell(i, G::SCALE);
        if (scaleInForce != own && IsFiniteNumber(scaleInForce) && own != Real(0))
            Call(f_ds_grid_multiply_region, self, other, glyphGridValue, Real(i), Real(G::X), Real(i), Real(G::SCALE),
                 scaleInForce / own);
    }
}

void DevanagariPass::Terminate()
{
    SetCell(n, G::UNICODE, Real(0));
    SetCell(n, G::BIDI, Int64(TypesetBidi::NEWLINE));
    for (int32_t column = G::X; column <= G::SEPARATION; ++column) SetCell(n, column, Real(0));
    SetCell(n, G::CONTROL_COUNT, n > 0 ? Cell(n - 1, G::CONTROL_COUNT) : Real(0));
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
//  8     (grow both grids to _n + 4 rows; rows _n to _n + 3 get the end marker 65535)
//  9     (the parser's Devanagari rows made whole: an empty glyph of class 5 at their scale)
// 10     (quotes alternate opening and closing; a nukta letter splits into its base and a nukta row)
// 11     (a short-i sign after row 0 moves in front of its cluster)
// 12     (a reph followed by a glyph moves behind that glyph's cluster and its vowel signs)
// 13     (runs of four to one rows replaced by their Krutidev codes, longest first)
// 14     (every row below _n reloaded from its font under its code, at its scale)
// 15     (row _n the terminating row: code 0, class 2, no size, the last glyph's control count)
// 16     _generator_state.__glyph_count = _n + 1;
// 17 }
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
                     Get(state, n___glyph_grid),
                     Get(state, n___temp2_grid),
                     Get(state, n___control_grid)};
    p.glyphGrid = p.glyphGridValue.ToInt32();
    p.temp2Grid = p.temp2GridValue.ToInt32();
    p.controlGrid = p.controlGridValue.ToInt32();
    p.glyphRows = Call(f_ds_grid_width, self, other, p.glyphGridValue).ToInt32();
    p.temp2Rows = Call(f_ds_grid_width, self, other, p.temp2GridValue).ToInt32();
    frame.Line(7);
    p.n = Get(state, n___glyph_count).ToInt32() - 1;
    if (p.n < 0) return Undefined();
    frame.Line(8);
    p.MarkTheEnd();
    frame.Line(9);
    p.CompleteBareRows();
    frame.Line(10);
    p.QuotesAndNuktas();
    frame.Line(11);
    p.ShortISigns();
    frame.Line(12);
    p.Rephs();
    frame.Line(13);
    p.Lookup();
    frame.Line(14);
    p.Reload();
    frame.Line(15);
    p.Terminate();
    frame.Line(16);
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
