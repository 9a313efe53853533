#pragma once
// The generator's tables: the glyph, word, line, stretch, temp and temp2 rows of the build in
// progress, held as typed columns rather than as grids of script values (a value is 16 bytes and
// a glyph row 23 of them, which made a megabyte of text cost 385 MB in its glyph grid alone, and
// every cell a call away). Rows and columns are numbered as the grids' were (row = x, column = y,
// the TypesetGen* column names), and the stages see every cell as the value the grid held.
//
// Invariants:
// - A cell is 8 bytes (GenCell): a number as itself; undefined, false, true and whole numbers of
//   the int64 kind below 2^47 in magnitude as NaNs of payloads of their own, which no arithmetic
//   makes (signalling NaNs: an operation on one gives a quiet NaN), so a cell read back is a value
//   of the kind written. Any other kind is stored as its number (ToReal).
// - A glyph row's texture, texture area, MSDF settings, filter and in-line sprite are its look:
//   one entry of the build's look list that every row of one font glyph shares. Writing one of
//   those cells gives the row a look of its own first. A look names its texture by its slot in
//   the generator state's texture array, which holds each texture value of the build once. Look 0
//   and slot 0 are a new grid's cells (all the real 0), which a row no stage wrote has.
// - Tables only grow while a build runs, and keep their rows for the next build (rows past a
//   build's counts keep what an earlier build left, which no stage reads); a build that needs a
//   small part of tables a far longer text grew gives the memory back first (GenTable::Fit).
// - One generator state, one build at a time: the tables are the process's one set, made anew by
//   the state's constructor as its grids were (a game started again in one process starts from
//   new ones), and hold no script values; what they name of the script world (textures) lives in
//   the generator state's array.

#include "typeset/TypesetInternal.h"

namespace typeset {

// The cells' boxes.
namespace GenCell {
// Whether the cell is a box (no plain number).
inline bool IsBox(double cell)
{
    uint64_t bits;
    std::memcpy(&bits, &cell, sizeof bits);
    return (bits & 0xFFF8000000000000ull) == 0x7FF0000000000000ull && (bits & 0x0007000000000000ull) != 0;
}
// The cell of a value, and the value of a cell (the boxes out of line).
double OfOther(const twl::Value& value);
twl::Value ValueOfBox(double cell);
inline double Of(const twl::Value& value)
{
    return value.IsReal() ? value.ToReal() : OfOther(value);
}
inline twl::Value ValueOf(double cell)
{
    return IsBox(cell) ? ValueOfBox(cell) : twl::Real(cell);
}
// An int64 box's value in *whole (false for any other cell).
inline bool Int64Of(double cell, int64_t* whole)
{
    uint64_t bits;
    std::memcpy(&bits, &cell, sizeof bits);
    // Tag 4 (bits 48 to 50) of a signalling NaN of sign 0.
    if ((bits & 0xFFFF000000000000ull) != 0x7FF4000000000000ull) return false;
    *whole = int64_t(bits << 16) >> 16;
    return true;
}
// The cell as a number: a box as the number its value converts to (an int64 its value, false 0,
// true 1; undefined, which converts to none, NaN).
double NumberOfBox(double cell);
inline double Number(double cell)
{
    return IsBox(cell) ? NumberOfBox(cell) : cell;
}
// Two numbers compared as ds_grid_get_max and _min compare cells (equal within the data
// structures' precision): -1, 0 or 1.
int CompareNumbers(double a, double b);
} // namespace GenCell

// An array of plain numbers whose new elements are zero, got from the allocator already zero
// (calloc): rows a table reserves and never writes cost no memory, since a large block's pages
// are only made when touched (a table is reserved for the text's characters, and a page break
// tag's eight characters make two rows).
template <class T>
class ZeroedArray {
public:
    ZeroedArray() = default;
    ZeroedArray(const ZeroedArray&) = delete;
    ZeroedArray& operator=(const ZeroedArray&) = delete;
    ~ZeroedArray() { std::free(m_data); }

    size_t size() const { return m_size; }
    T* data() { return m_data; }
    const T* data() const { return m_data; }
    T& operator[](size_t i) { return m_data[i]; }
    const T& operator[](size_t i) const { return m_data[i]; }
    // To exactly n elements, the first ones kept, any new ones zero.
    void Resize(size_t n)
    {
        if (n == m_size) return;
        T* data = static_cast<T*>(std::calloc(n == 0 ? 1 : n, sizeof(T)));
        if (data == nullptr) throw std::bad_alloc();
        if (m_data) std::memcpy(data, m_data, std::min(n, m_size) * sizeof(T));
        std::free(m_data);
        m_data = data;
        m_size = n;
    }

private:
    T* m_data = nullptr;
    size_t m_size = 0;
};

// Rows of columns cells, each column one array.
class GenTable {
public:
    explicit GenTable(int32_t columns, uint64_t storedColumns = ~0ull);

    int32_t Columns() const { return m_columnCount; }
    // The rows the table holds (a grid's width).
    int32_t Width() const { return m_width; }
    // Grows to at least rows, keeping the cells; new cells hold the real 0. Returns the width.
    int32_t Reserve(int32_t rows);
    // Row row is about to be written into a table of width rows: it grows first when it must, to
    // twice its width. Returns the width afterwards.
    int32_t ReserveRow(int32_t row, int32_t width)
    {
        if (row < width) return width;
        const int32_t doubled = width > INT32_MAX / 2 ? INT32_MAX : width * 2;
        return Reserve(row >= doubled ? row + 1 : doubled);
    }
    // A build that needs rows: a table grown far past that (and past a size worth keeping) by an
    // earlier text gives its memory back and holds rows (at least the created width) again.
    void Fit(int32_t rows);

    // The cell as a value: undefined outside the table (a grid's read).
    twl::Value Get(int32_t row, int32_t column) const
    {
        if (row < 0 || row >= m_width || !Stores(column)) return twl::Undefined();
        return GenCell::ValueOf(m_cells[size_t(column)][size_t(row)]);
    }
    // Stores the value's cell; nothing outside the table (a grid's write).
    void Set(int32_t row, int32_t column, const twl::Value& value)
    {
        if (row < 0 || row >= m_width || !Stores(column)) return;
        m_cells[size_t(column)][size_t(row)] = GenCell::Of(value);
    }
    // The raw cell, inside the table.
    double Cell(int32_t row, int32_t column) const { return m_cells[size_t(column)][size_t(row)]; }
    // The cell as a number, inside the table.
    double Number(int32_t row, int32_t column) const { return GenCell::Number(m_cells[size_t(column)][size_t(row)]); }
    // A number into a cell inside the table.
    void SetNumber(int32_t row, int32_t column, double value) { m_cells[size_t(column)][size_t(row)] = value; }
    double* Column(int32_t column) { return m_cells[size_t(column)].data(); }
    const double* Column(int32_t column) const { return m_cells[size_t(column)].data(); }
    bool Stores(int32_t column) const { return column >= 0 && column < m_columnCount && (m_stored >> column) & 1; }

    // Rows from to to (inclusive, clipped to both tables) of source's columns first to last into
    // this table's columns from at, row for row from atRow (ds_grid_set_grid_region).
    void CopyRegion(const GenTable& source, int32_t from, int32_t first, int32_t to, int32_t last, int32_t atRow,
                    int32_t atColumn);
    // Every cell of rows from to to of the column added to (multiplied by) the number, as numbers.
    void AddRegion(int32_t from, int32_t to, int32_t column, double amount);
    void MultiplyRegion(int32_t from, int32_t to, int32_t column, double factor);
    void SetRegion(int32_t from, int32_t to, int32_t column, double cell);
    // The largest (smallest) number of rows from to to of the column, as ds_grid_get_max takes it:
    // a later cell wins only when it is larger by more than the data structures' precision; 0 for
    // no rows.
    double MaxOf(int32_t from, int32_t to, int32_t column) const;
    double MinOf(int32_t from, int32_t to, int32_t column) const;

private:
    // Rows from to to clipped to the table; false when none is left.
    bool Clip(int32_t* from, int32_t* to) const;
    void ResizeColumns(int32_t rows);

    int32_t m_columnCount;
    uint64_t m_stored;
    int32_t m_width = 0;
    std::vector<ZeroedArray<double>> m_cells;
};

// A glyph row's look: the cells of TEXTURE (its slot in the build's texture array, as a number),
// QUAD_U0, QUAD_U1, QUAD_V0, QUAD_V1, MSDF_PXRANGE, MSDF_THICKNESS_OFFSET, BILINEAR, SPRITE_INDEX,
// IMAGE_INDEX and IMAGE_SPEED, in that order.
struct GlyphLook {
    static constexpr int32_t kCells = 11;
    double cells[kCells];
};

// The glyph columns a look holds, by their place in a look (-1 for the columns a row holds): the
// texture (10) to the MSDF filter (17), then the sprite (20) to its speed (22).
inline int32_t GlyphLook_Slot(int32_t column)
{
    if (column >= 10 && column <= 17) return column - 10;
    if (column >= 20 && column <= 22) return column - 12;
    return -1;
}

// Glyph rows (the glyph and temp2 tables): the row columns in a table, the look columns through the
// row's look.
class GlyphTable {
public:
    GlyphTable();

    int32_t Width() const { return m_rows.Width(); }
    int32_t Reserve(int32_t rows);
    int32_t ReserveRow(int32_t row, int32_t width)
    {
        if (row < width) return width;
        const int32_t doubled = width > INT32_MAX / 2 ? INT32_MAX : width * 2;
        return Reserve(row >= doubled ? row + 1 : doubled);
    }
    void Fit(int32_t rows);

    // The cell as a value (undefined outside the table); a texture through the build's texture
    // array, which a write of the texture cell enters it in.
    twl::Value Get(int32_t row, int32_t column, const twl::Value& textures) const;
    void Set(PTObjectBase* self, PTObjectBase* other, int32_t row, int32_t column, const twl::Value& value,
             const twl::Value& textures);
    double Number(int32_t row, int32_t column) const { return m_rows.Number(row, column); }
    void SetNumber(int32_t row, int32_t column, double value) { m_rows.SetNumber(row, column, value); }
    GenTable& Rows() { return m_rows; }
    const GenTable& Rows() const { return m_rows; }
    int32_t Look(int32_t row) const { return m_look[size_t(row)]; }
    void SetLook(int32_t row, int32_t look) { m_look[size_t(row)] = look; }
    // A look cell of the row (a number-or-box cell; TEXTURE is the texture's slot).
    double LookCell(int32_t row, int32_t column) const
    {
        const size_t look = size_t(m_look[size_t(row)]);
        const int32_t slot = GlyphLook_Slot(column);
        return slot >= 0 && look < m_looks->size() ? (*m_looks)[look].cells[slot] : 0.0;
    }
    // The row's look (the zero look for an index past the list).
    const GlyphLook& LookOf(int32_t row) const
    {
        static const GlyphLook kZero{};
        const size_t look = size_t(m_look[size_t(row)]);
        return look < m_looks->size() ? (*m_looks)[look] : kZero;
    }
    // The build's look list the rows' looks index.
    void UseLooks(const std::vector<GlyphLook>* looks) { m_looks = looks; }

    // Whole rows from to to of source into this table from atRow (a glyph row copy: every column,
    // the look shared).
    void CopyRows(const GlyphTable& source, int32_t from, int32_t to, int32_t atRow);

private:
    GenTable m_rows;
    ZeroedArray<int32_t> m_look;
    const std::vector<GlyphLook>* m_looks = nullptr;
};

// Numbers by 64-bit keys, for the build's caches of what it asks the fonts: open addressing,
// growing at half full.
class NumberCache {
public:
    // The number under key, or null.
    const double* Find(uint64_t key) const;
    void Put(uint64_t key, double value);
    void Clear();

private:
    struct Entry {
        uint64_t key;
        double value;
        bool used;
    };
    size_t Slot(uint64_t key) const;
    std::vector<Entry> m_entries;
    size_t m_count = 0;
};

// A font glyph's row as a glyph row takes it: the cells of glyph columns UNICODE to SCALE (the
// font's columns UNICODE to FONT_SCALE) and the look of its texture, area, MSDF settings and
// filter, with no sprite.
struct FontGlyphRow {
    static constexpr int32_t kCells = 10;
    double cells[kCells];
    int32_t look;
};

// The current font's glyphs of the codes below 256 and its kerning of pairs of codes below 128, for
// the parser's glyph write: each entry holds the stamp of the font switch that made it, so a new
// font (or a forgetting) leaves every entry stale at once.
struct CurrentFontLines {
    static constexpr int64_t kGlyphCodes = 256;
    static constexpr int64_t kKerningCodes = 128;
    struct Glyph {
        uint32_t stamp;
        int32_t fontRow; // in GeneratorTables::fontRows
    };
    struct Kerning {
        uint32_t stamp;
        double cell; // the kerning's cell, undefined for none
    };
    uint32_t stamp = 1;
    Glyph glyphs[kGlyphCodes] = {};
    Kerning kerning[kKerningCodes * kKerningCodes] = {};

    // Every entry stale.
    void Renew()
    {
        if (++stamp != 0) return;
        *this = CurrentFontLines();
    }
};

// The build's tables and lists.
struct GeneratorTables {
    GlyphTable glyphs;
    GlyphTable temp2;
    GenTable words;
    GenTable lines;
    GenTable stretch;
    GenTable temp;
    std::vector<GlyphLook> looks;
    // What the build asked the fonts: glyph rows by (glyphs map, code point), kerning by (kerning
    // map, pair), font rows by (glyph grid, row) and the fonts' grids' widths. A font may change
    // only between builds or in a macro's call, after which they are forgotten.
    NumberCache glyphIndexes;
    NumberCache kernings;
    NumberCache fontRowIndexes;
    NumberCache fontGridWidths;
    std::vector<FontGlyphRow> fontRows;
    std::unique_ptr<CurrentFontLines> currentFont = std::make_unique<CurrentFontLines>();
    // The last look a row the parser made took, which the next made row of the same cells takes
    // too (-1 for none).
    int32_t lastMadeLook = -1;

    GeneratorTables();
    GeneratorTables(const GeneratorTables&) = delete;
    GeneratorTables& operator=(const GeneratorTables&) = delete;
    // A new look, its cells given; its index.
    int32_t AddLook(const GlyphLook& look);
    // The caches of what the fonts said let go.
    void ForgetFonts();
};

// The process's tables, and the making of them anew (1000 rows each), as the generator state's
// constructor makes its grids.
GeneratorTables& Generator_Tables();
void Generator_MakeTables();

// The texture of a slot of the build's texture array (the generator state's __texture_array), and
// the slot of a texture, entered at the end when the array holds no equal value.
twl::Value Generator_Texture(const twl::Value& textures, double slot);
double Generator_TextureSlot(PTObjectBase* self, PTObjectBase* other, const twl::Value& textures,
                             const twl::Value& texture);

// A new build on the state: the last one's looks and textures let go (the parser's first step).
void Generator_BeginBuild(PTObjectBase* self, PTObjectBase* other, const twl::Value& state);

// The glyph row of a font's glyphs map for the code point (the map's value; undefined when the map
// has none), through the build's cache.
twl::Value Generator_FontGlyph(PTObjectBase* self, PTObjectBase* other, const twl::Value& glyphsMap, int64_t code);
// The kerning of a font's kerning map for the pair key (undefined for none), through the cache.
twl::Value Generator_Kerning(PTObjectBase* self, PTObjectBase* other, const twl::Value& kerningMap, int64_t key);
// Row index of a font's glyph grid as a glyph row takes it (through the cache), or null when the
// grid has no such row (the row is then not written, as the region copy that made it wrote none).
const FontGlyphRow* Generator_FontRow(PTObjectBase* self, PTObjectBase* other, const twl::Value& textures,
                                      const twl::Value& glyphGrid, const twl::Value& index);
// The look of a row the stages make themselves: its texture (the real 0 for none), its area from
// (0, 0) to (u1, v1), MSDF settings and filter undefined, its sprite, first image and speed; the
// last made row's look when the cells are the same (the spaces of a text share one).
int32_t Generator_MadeLook(PTObjectBase* self, PTObjectBase* other, const twl::Value& textures,
                           const twl::Value& texture, const twl::Value& u1, const twl::Value& v1,
                           const twl::Value& sprite, const twl::Value& image, const twl::Value& imageSpeed);
// Writes the font glyph's row into glyph row row, its look too: no sprite.
void Generator_WriteFontRow(GlyphTable& glyphs, int32_t row, const FontGlyphRow& font);

// A glyph row's cell as the stages left it, for readers outside the stages (the tests, the
// fixtures that log rows): the generator state's textures looked up.
twl::Value Generator_GlyphCell(PTObjectBase* self, PTObjectBase* other, int32_t row, int32_t column);

} // namespace typeset
