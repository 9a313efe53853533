// The generator's tables (GeneratorTables.h): the cells' boxes, the tables' growth and their region
// operations, glyph rows and their looks, the build's texture array.

#include "typeset/GeneratorTables.h"

#include "typeset/LayoutInternal.h"

// Stores the layout stages' rows as columns of doubles, with undefined, booleans and int64s packed
// into NaN bit patterns. A glyph row keeps its texture, quad and sprite cells as an index into a
// list of looks shared by both glyph tables, and a look names its texture by a slot in the state's
// texture array. Generator_BeginBuild resets that chain and the font caches together, so it has to
// run before a build writes glyphs. Generator_FontRow then turns a font's grid row into cells and
// a look, cached for the build, and Generator_WriteFontRow copies them into a glyph row.
static_assert(typeset::TypesetGenGlyph::TEXTURE == 10 && typeset::TypesetGenGlyph::BILINEAR == 17 &&
                  typeset::TypesetGenGlyph::SPRITE_INDEX == 20 && typeset::TypesetGenGlyph::IMAGE_SPEED == 22,
              "GlyphLook_Slot's columns");

using namespace twl;
using namespace typeset;

namespace G = TypesetGenGlyph;

namespace {

// The boxes: a signalling NaN whose bits 48 to 50 say what it holds.
constexpr uint64_t kBoxBase = 0x7FF0000000000000ull;
constexpr uint64_t kBoxTagShift = 48;
// Tags start at 1 because tag 0 with an empty payload would be the bits of infinity, a real
// number.
constexpr uint64_t kBoxUndefined = 1;
constexpr uint64_t kBoxFalse = 2;
constexpr uint64_t kBoxTrue = 3;
constexpr uint64_t kBoxInt64 = 4;
static_assert((kBoxBase | (kBoxInt64 << kBoxTagShift)) == 0x7FF4000000000000ull, "GenCell::Int64Of's test");
constexpr uint64_t kPayloadMask = (1ull << kBoxTagShift) - 1;
// The payload holds 48 signed bits, so whole numbers strictly between -2^47 and 2^47 fit in a box.
constexpr int64_t kInt64BoxLimit = int64_t(1) << 47;

double Box(uint64_t tag, uint64_t payload = 0)
{
    // The mask keeps a negative payload's high bits out of the tag: -2 becomes 0x7FF4FFFFFFFFFFFE,
    // and WholeOf shifts the sign back down to give -2 again.
    const uint64_t bits = kBoxBase | (tag << kBoxTagShift) | (payload & kPayloadMask);
    double cell;
    std::memcpy(&cell, &bits, sizeof cell);
    return cell;
}

uint64_t BitsOf(double cell)
{
    uint64_t bits;
    std::memcpy(&bits, &cell, sizeof bits);
    return bits;
}

uint64_t TagOf(double cell)
{
    return (BitsOf(cell) >> kBoxTagShift) & 7;
}

int64_t WholeOf(double cell)
{
    const uint64_t payload = BitsOf(cell) & kPayloadMask;
    // The payload's top bit is the sign of 48 bits.
    return int64_t(payload << 16) >> 16;
}

// The data structures' precision, within which ds_grid_get_max and _min hold two numbers equal
// (the runtime's own, until a game sets another).
constexpr double kDataStructurePrecision = 1e-8;

} // namespace

// The difference is NaN either for two infinities of the same sign, which count as equal, or for a
// NaN operand, which gives 1 whichever side it is on. Otherwise 5 against 5.000000005 gives 0, and
// 5 against 5.1 gives -1.
int GenCell::CompareNumbers(double a, double b)
{
    double d = a - b;
    if (std::isnan(d)) d = std::isinf(a) && std::isinf(b) ? 0.0 : 2 * kDataStructurePrecision;
    if (std::fabs(d) <= kDataStructurePrecision) return 0;
    return d < 0 ? -1 : 1;
}

namespace {

// Tables this many rows long are kept between builds whatever the next one needs.
constexpr int32_t kKeptRows = 1 << 16;

} // namespace

// Booleans and int64s are boxed so that ValueOfBox can give them back with their type; converting
// them straight to a real would turn true into 1.
double GenCell::OfOther(const Value& value)
{
    if (value.IsUndefined()) return Box(kBoxUndefined);
    if (value.IsBool()) return Box(value ? kBoxTrue : kBoxFalse);
    if (value.IsInt64()) {
        const int64_t whole = value.ToInt64();
        if (whole > -kInt64BoxLimit && whole < kInt64BoxLimit) return Box(kBoxInt64, uint64_t(whole));
        // An int64 too large for the payload is kept as a plain real: it loses its type, and
        // beyond 2^53 it may be rounded.
        return double(whole);
    }
    return value.ToReal();
}

Value GenCell::ValueOfBox(double cell)
{
    switch (TagOf(cell)) {
    case kBoxFalse:
        return Bool(false);
    case kBoxTrue:
        return Bool(true);
    case kBoxInt64:
        return Int64(WholeOf(cell));
    default:
        return Undefined();
    }
}

// Undefined has no number and gives NaN, so arithmetic on it stays NaN instead of passing for 0.
double GenCell::NumberOfBox(double cell)
{
    switch (TagOf(cell)) {
    case kBoxFalse:
        return 0;
    case kBoxTrue:
        return 1;
    case kBoxInt64:
        return double(WholeOf(cell));
    default:
        return std::nan("");
    }
}

// Only the columns picked by storedColumns get cells; the others keep an empty entry, so column
// numbers still index m_cells directly.
GenTable::GenTable(int32_t columns, uint64_t storedColumns)
    : m_columnCount(columns), m_stored(storedColumns), m_cells(size_t(columns))
{
    Reserve(kGeneratorGridRows);
}

// The stored columns change length together, because m_width is the one row count that the region
// operations check against.
void GenTable::ResizeColumns(int32_t rows)
{
    for (int32_t column = 0; column < m_columnCount; ++column)
        if (Stores(column)) m_cells[size_t(column)].Resize(size_t(rows));
    m_width = rows;
}

// Grows to exactly the rows asked for and never shrinks, so a caller adding rows one by one should
// ask for more than it needs at once.
int32_t GenTable::Reserve(int32_t rows)
{
    if (rows > m_width) ResizeColumns(rows);
    return m_width;
}

// Gives memory back after a very long text, dropping the rows past the new width. A table of
// 200000 rows asked to fit 30000 is cut to 30000, since a quarter of it, 50000, is more; asked to
// fit 60000 it stays, which spares texts of similar length from shrinking and regrowing it.
void GenTable::Fit(int32_t rows)
{
    const int32_t kept = std::max(rows, kGeneratorGridRows);
    if (m_width <= kKeptRows || m_width / 4 <= kept) return;
    for (int32_t column = 0; column < m_columnCount; ++column) {
        if (!Stores(column)) continue;
        m_cells[size_t(column)].Resize(size_t(kept));
    }
    m_width = kept;
}

// Puts the bounds in order and cuts them to the table's rows, changing the caller's variables.
// With 1000 rows, 1200 and 990 become 990 to 999; -5 and -1 become 0 and -1, which returns false,
// and the caller must then touch no cell.
bool GenTable::Clip(int32_t* from, int32_t* to) const
{
    if (*from > *to) std::swap(*from, *to);
    *from = std::max(*from, 0);
    *to = std::min(*to, m_width - 1);
    return *from <= *to;
}

// Copies rows from..to of columns first..last so that the region's first row and column land on
// atRow and atColumn. Columns not stored on both sides are skipped, as are rows outside either
// table.
void GenTable::CopyRegion(const GenTable& source, int32_t from, int32_t first, int32_t to, int32_t last, int32_t atRow,
                          int32_t atColumn)
{
    if (from > to) std::swap(from, to);
    if (first > last) std::swap(first, last);
    // The cells are read whole before any is written, so a copy within one table moves its rows
    // as the grid's region copy does.
    std::vector<std::pair<int32_t, double>> cells;
    for (int32_t column = first; column <= last; ++column) {
        const int32_t target = atColumn + column - first;
        if (!source.Stores(column) || !Stores(target)) continue;
        cells.clear();
        for (int32_t row = std::max(from, 0); row <= to && row < source.Width(); ++row) {
            // The offset counts from the unclipped from, so cells keep their place when the start
            // is cut off: with from -2 and atRow 10, source row 0 lands on row 12.
            const int32_t at = atRow + row - from;
            if (at >= 0 && at < m_width) cells.emplace_back(at, source.m_cells[size_t(column)][size_t(row)]);
        }
        for (const auto& [at, cell] : cells) m_cells[size_t(target)][size_t(at)] = cell;
    }
}

// The sums are stored as plain reals, so a boxed int64 in the region loses its type. A column that
// is not stored, or a region outside the table, is left alone.
void GenTable::AddRegion(int32_t from, int32_t to, int32_t column, double amount)
{
    if (!Stores(column) || !Clip(&from, &to)) return;
    double* cells = Column(column);
    for (int32_t row = from; row <= to; ++row) cells[row] = GenCell::Number(cells[row]) + amount;
}

void GenTable::MultiplyRegion(int32_t from, int32_t to, int32_t column, double factor)
{
    if (!Stores(column) || !Clip(&from, &to)) return;
    double* cells = Column(column);
    for (int32_t row = from; row <= to; ++row) cells[row] = GenCell::Number(cells[row]) * factor;
}

// Takes a cell already in stored form, so a value that is not a plain number must go through
// GenCell::Of first.
void GenTable::SetRegion(int32_t from, int32_t to, int32_t column, double cell)
{
    if (!Stores(column) || !Clip(&from, &to)) return;
    double* cells = Column(column);
    for (int32_t row = from; row <= to; ++row) cells[row] = cell;
}

// An empty region gives 0, which looks the same as a true maximum of 0. A later cell wins only
// when it is larger by more than the precision, so 3 followed by 3.000000005 gives 3.
double GenTable::MaxOf(int32_t from, int32_t to, int32_t column) const
{
    if (!Stores(column) || !Clip(&from, &to)) return 0;
    const double* cells = Column(column);
    double best = GenCell::Number(cells[from]);
    for (int32_t row = from + 1; row <= to; ++row) {
        const double cell = GenCell::Number(cells[row]);
        if (GenCell::CompareNumbers(cell, best) == 1) best = cell;
    }
    return best;
}

double GenTable::MinOf(int32_t from, int32_t to, int32_t column) const
{
    if (!Stores(column) || !Clip(&from, &to)) return 0;
    const double* cells = Column(column);
    double best = GenCell::Number(cells[from]);
    for (int32_t row = from + 1; row <= to; ++row) {
        const double cell = GenCell::Number(cells[row]);
        if (GenCell::CompareNumbers(cell, best) == -1) best = cell;
    }
    return best;
}

namespace {

// The glyph columns a row holds itself: all but its look's.
uint64_t RowColumns()
{
    // Bit c stands for column c. Look columns stay clear, so the row table allots them no cells
    // and CopyRegion passes over them.
    uint64_t columns = 0;
    for (int32_t column = 0; column < G::COUNT; ++column)
        if (GlyphLook_Slot(column) < 0) columns |= uint64_t(1) << column;
    return columns;
}

} // namespace

// m_look holds one look index per row and has to stay as long as the row table; Reserve and Fit
// resize the two together.
GlyphTable::GlyphTable() : m_rows(G::COUNT, RowColumns())
{
    m_look.Resize(size_t(m_rows.Width()));
}

int32_t GlyphTable::Reserve(int32_t rows)
{
    m_rows.Reserve(rows);
    if (m_look.size() < size_t(m_rows.Width())) m_look.Resize(size_t(m_rows.Width()));
    return m_rows.Width();
}

void GlyphTable::Fit(int32_t rows)
{
    m_rows.Fit(rows);
    if (m_look.size() > size_t(m_rows.Width())) m_look.Resize(size_t(m_rows.Width()));
}

// Look columns are read through the row's look index. A texture cell holds only a slot number, so
// the textures array of the same build is needed to turn it back into a texture.
Value GlyphTable::Get(int32_t row, int32_t column, const Value& textures) const
{
    const int32_t slot = GlyphLook_Slot(column);
    if (slot < 0) return m_rows.Get(row, column);
    if (row < 0 || row >= Width()) return Undefined();
    const double cell = LookCell(row, column);
    return column == G::TEXTURE ? Generator_Texture(textures, cell) : GenCell::ValueOf(cell);
}

// Rows may share a look, so a look column is never changed in place: the row's look is copied, one
// cell altered, and the copy added as a new look. If rows 3 and 4 both use look 5, setting row 3
// leaves row 4 on look 5.
void GlyphTable::Set(PTObjectBase* self, PTObjectBase* other, int32_t row, int32_t column, const Value& value,
                     const Value& textures)
{
    const int32_t slot = GlyphLook_Slot(column);
    if (slot < 0) return m_rows.Set(row, column, value);
    if (row < 0 || row >= Width()) return;
    GeneratorTables& tables = Generator_Tables();
    const size_t current = size_t(m_look[size_t(row)]);
    // An index past the list can be left from an earlier build, since Generator_BeginBuild
    // shortens the list but not m_look; such a row starts from the zero look.
    GlyphLook look = current < tables.looks.size() ? tables.looks[current] : GlyphLook{};
    look.cells[slot] = column == G::TEXTURE ? Generator_TextureSlot(self, other, textures, value) : GenCell::Of(value);
    m_look[size_t(row)] = tables.AddLook(look);
}

// Looks are copied as bare indexes, which is right only because both tables use the same list of
// looks.
void GlyphTable::CopyRows(const GlyphTable& source, int32_t from, int32_t to, int32_t atRow)
{
    m_rows.CopyRegion(source.m_rows, from, 0, to, G::COUNT - 1, atRow, 0);
    std::vector<std::pair<int32_t, int32_t>> looks;
    for (int32_t row = std::max(from, 0); row <= to && row < source.Width(); ++row) {
        const int32_t at = atRow + row - from;
        if (at >= 0 && at < Width()) looks.emplace_back(at, source.m_look[size_t(row)]);
    }
    for (const auto& [at, look] : looks) m_look[size_t(at)] = look;
}

// The mask works only for a power-of-two size, which Put keeps by starting at 64 and doubling. The
// table must not be empty here.
size_t NumberCache::Slot(uint64_t key) const
{
    return size_t((key * 0x9E3779B97F4A7C15ull) >> 20) & (m_entries.size() - 1);
}

// Probes onward from the key's slot; entries are never removed singly, so the first free one
// proves the key absent. The pointer holds only until the next Put or Clear.
const double* NumberCache::Find(uint64_t key) const
{
    if (m_entries.empty()) return nullptr;
    for (size_t at = Slot(key);; at = (at + 1) & (m_entries.size() - 1)) {
        const Entry& entry = m_entries[at];
        if (!entry.used) return nullptr;
        if (entry.key == key) return &entry.value;
    }
}

void NumberCache::Put(uint64_t key, double value)
{
    // At least half the entries stay free, which is what ends the probing loops. With 64 entries
    // the 33rd key makes 66 > 64 and doubles the table to 128; reinserting the 32 old keys cannot
    // trigger another growth.
    if (2 * (m_count + 1) > m_entries.size()) {
        std::vector<Entry> old = std::move(m_entries);
        m_entries.assign(old.empty() ? 64 : old.size() * 2, Entry{0, 0, false});
        m_count = 0;
        for (const Entry& entry : old)
            if (entry.used) Put(entry.key, entry.value);
    }
    for (size_t at = Slot(key);; at = (at + 1) & (m_entries.size() - 1)) {
        Entry& entry = m_entries[at];
        if (entry.used && entry.key != key) continue;
        if (!entry.used) ++m_count;
        entry = {key, value, true};
        return;
    }
}

void NumberCache::Clear()
{
    if (m_count == 0) return;
    // A cache a long text filled is let go; a short one's entries are cleared in place.
    if (m_entries.size() > 4096)
        std::vector<Entry>().swap(m_entries);
    else
        std::fill(m_entries.begin(), m_entries.end(), Entry{0, 0, false});
    m_count = 0;
}

// Both glyph tables keep a pointer to this object's own looks, so the object must stay at one
// address; TablesHolder keeps it on the heap.
GeneratorTables::GeneratorTables()
    : words(TypesetGenWord::COUNT), lines(TypesetGenLine::COUNT), stretch(TypesetGenStretch::COUNT),
      temp(TypesetGenWord::COUNT)
{
    glyphs.UseLooks(&looks);
    temp2.UseLooks(&looks);
}

// Adds without looking for an equal look. The index stays valid until Generator_BeginBuild, but a
// reference into the list may not survive the next call.
int32_t GeneratorTables::AddLook(const GlyphLook& look)
{
    looks.push_back(look);
    return int32_t(looks.size() - 1);
}

// Cached font data is good for one build only, as calls such as typeset_font_scale may rewrite a
// font's glyph grid in between. fontRowIndexes points into fontRows, so the two must be emptied
// together.
void GeneratorTables::ForgetFonts()
{
    currentFont->Renew();
    glyphIndexes.Clear();
    kernings.Clear();
    fontRowIndexes.Clear();
    fontGridWidths.Clear();
    fontRows.clear();
}

namespace {

std::unique_ptr<GeneratorTables>& TablesHolder()
{
    static std::unique_ptr<GeneratorTables> tables;
    return tables;
}

} // namespace

GeneratorTables& typeset::Generator_Tables()
{
    std::unique_ptr<GeneratorTables>& tables = TablesHolder();
    if (!tables) tables = std::make_unique<GeneratorTables>();
    return *tables;
}

// Destroys any earlier tables, so a reference obtained from Generator_Tables before this call must
// not be used after it.
void typeset::Generator_MakeTables()
{
    TablesHolder() = std::make_unique<GeneratorTables>();
}

Value typeset::Generator_Texture(const Value& textures, double slot)
{
    return textures.At(int32_t(slot));
}

// Searches from the newest texture back and appends one it does not find, changing the caller's
// array. With [0, A, B], A gives 1, while C is appended and gives 3.
double typeset::Generator_TextureSlot(PTObjectBase* self, PTObjectBase* other, const Value& textures,
                                      const Value& texture)
{
    const int32_t n = Call(f_array_length, self, other, textures).ToInt32();
    for (int32_t i = n - 1; i >= 0; --i)
        if (textures.At(i) == texture) return double(i);
    Call(f_array_push, self, other, textures, texture);
    return double(n);
}

void typeset::Generator_BeginBuild(PTObjectBase* self, PTObjectBase* other, const Value& state)
{
    GeneratorTables& tables = Generator_Tables();
    // Look 0 is always the zero look, so the first look added gets index 1. Cached font rows name
    // looks and looks name texture slots, so none of these may outlive the others.
    tables.looks.assign(1, GlyphLook{});
    tables.lastMadeLook = -1;
    tables.ForgetFonts();
    const Value textures = Get(state, n___texture_array);
    // Slot 0 is the real 0, a new grid's cell, which the zero look names.
    Call(f_array_resize, self, other, textures, Real(1));
}

namespace {

// A cache key of a data structure's index and a 32-bit number; false for an index that is no
// whole number of 31 bits, which is asked every time.
bool KeyOf(const Value& index, int64_t number, uint64_t* key)
{
    if (!index.IsReal()) return false;
    const double d = index.ToReal();
    // Written as a negated range so that NaN is refused too, and tested before the cast, which is
    // undefined for a real outside int64's range.
    if (!(d >= 0 && d < 2147483648.0) || d != double(int64_t(d))) return false;
    *key = (uint64_t(d) << 32) | uint32_t(number);
    // The key keeps only 32 bits of the number, so one outside that range would share another's
    // key. Index 3 with number 65 gives 3 * 2^32 + 65.
    return number >= 0 && number <= 0xFFFFFFFFll;
}

// A missing entry is cached as undefined as well, so repeated misses ask the map once. Changes to
// the map during a build are not seen for keys already cached.
Value Cached(NumberCache& cache, PTObjectBase* self, PTObjectBase* other, const Value& map, int64_t number)
{
    uint64_t key = 0;
    const bool keyed = KeyOf(map, number, &key);
    if (keyed)
        if (const double* found = cache.Find(key)) return GenCell::ValueOf(*found);
    Value value = Call(f_ds_map_find_value, self, other, map, Int64(number));
    // Only plain values are kept: anything else (no font holds one) is asked again.
    if (keyed && (value.IsReal() || value.IsUndefined())) cache.Put(key, GenCell::Of(value));
    return value;
}

} // namespace

Value typeset::Generator_FontGlyph(PTObjectBase* self, PTObjectBase* other, const Value& glyphsMap, int64_t code)
{
    return Cached(Generator_Tables().glyphIndexes, self, other, glyphsMap, code);
}

Value typeset::Generator_Kerning(PTObjectBase* self, PTObjectBase* other, const Value& kerningMap, int64_t key)
{
    return Cached(Generator_Tables().kernings, self, other, kerningMap, key);
}

// Returns null when the row lies outside the grid or the grid has too few columns. The result
// points into fontRows, which ForgetFonts empties, so it must not be kept past the build.
const FontGlyphRow* typeset::Generator_FontRow(PTObjectBase* self, PTObjectBase* other, const Value& textures,
                                               const Value& glyphGrid, const Value& index)
{
    namespace F = TypesetGlyphColumn;
    GeneratorTables& tables = Generator_Tables();
    const int32_t row = index.ToInt32();
    uint64_t key = 0;
    const bool keyed = KeyOf(glyphGrid, row, &key);
    if (keyed)
        if (const double* found = tables.fontRowIndexes.Find(key))
            return *found < 0 ? nullptr : &tables.fontRows[size_t(*found)];
    // The grid's rows, asked once a build: a row past them was never copied.
    const int32_t grid = glyphGrid.ToInt32();
    const uint64_t gridKey = uint64_t(uint32_t(grid));
    const double* known = keyed ? tables.fontGridWidths.Find(gridKey) : nullptr;
    const double width = known ? *known : Call(f_ds_grid_width, self, other, glyphGrid).ToReal();
    if (keyed && !known) tables.fontGridWidths.Put(gridKey, width);
    if (row < 0 || double(row) >= width || Call(f_ds_grid_height, self, other, glyphGrid) < Real(F::COUNT)) {
        // -1 records that the row is absent, so later requests return null without asking the grid
        // again.
        if (keyed) tables.fontRowIndexes.Put(key, -1);
        return nullptr;
    }
    FontGlyphRow font{};
    // Cells are copied by position, and Generator_WriteFontRow writes them back from UNICODE on,
    // so the first kCells columns must run in the same order in both layouts.
    for (int32_t c = 0; c < FontGlyphRow::kCells; ++c)
        font.cells[c] = GenCell::Of(DsGridGet_Fast(grid, row, F::UNICODE + c));
    GlyphLook look{};
    look.cells[GlyphLook_Slot(G::TEXTURE)] = Generator_TextureSlot(self, other, textures,
                                                                   DsGridGet_Fast(grid, row, F::TEXTURE));
    const int32_t areaAndMsdf[] = {
        G::QUAD_U0, G::QUAD_U1, G::QUAD_V0, G::QUAD_V1, G::MSDF_PXRANGE, G::MSDF_THICKNESS_OFFSET, G::BILINEAR};
    // The font grid has these columns one place further on than a glyph row: QUAD_U0 is 11 here
    // and is read from column 12. Moving a column in either layout breaks this.
    for (int32_t column : areaAndMsdf)
        look.cells[GlyphLook_Slot(column)] = GenCell::Of(DsGridGet_Fast(grid, row, column + 1));
    look.cells[GlyphLook_Slot(G::SPRITE_INDEX)] = -1;
    font.look = tables.AddLook(look);
    tables.fontRows.push_back(font);
    if (keyed) tables.fontRowIndexes.Put(key, double(tables.fontRows.size() - 1));
    return keyed ? &tables.fontRows.back() : &tables.fontRows.back();
}

// Builds the look of a glyph that does not come from a font row: the quad's U0 and V0 stay 0, and
// the MSDF and bilinear cells are undefined.
int32_t typeset::Generator_MadeLook(PTObjectBase* self, PTObjectBase* other, const Value& textures,
                                    const Value& texture, const Value& u1, const Value& v1, const Value& sprite,
                                    const Value& image, const Value& imageSpeed)
{
    GlyphLook look{};
    const auto cell = [&](int32_t column, double value) { look.cells[GlyphLook_Slot(column)] = value; };
    cell(G::TEXTURE,
         texture.IsReal() && texture.ToReal() == 0 ? 0.0 : Generator_TextureSlot(self, other, textures, texture));
    cell(G::QUAD_U1, GenCell::Of(u1));
    cell(G::QUAD_V1, GenCell::Of(v1));
    const double none = GenCell::Of(Undefined());
    cell(G::MSDF_PXRANGE, none);
    cell(G::MSDF_THICKNESS_OFFSET, none);
    cell(G::BILINEAR, none);
    cell(G::SPRITE_INDEX, GenCell::Of(sprite));
    cell(G::IMAGE_INDEX, GenCell::Of(image));
    cell(G::IMAGE_SPEED, GenCell::Of(imageSpeed));
    GeneratorTables& tables = Generator_Tables();
    const int32_t last = tables.lastMadeLook;
    // Only the last made look is compared, which lets a run of identical glyphs share one. The
    // bytes are compared because undefined cells are NaNs, which == would never find equal.
    if (last >= 0 && std::memcmp(&tables.looks[size_t(last)], &look, sizeof look) == 0) return last;
    tables.lastMadeLook = tables.AddLook(look);
    return tables.lastMadeLook;
}

// Fills only the font's cells and the look; the row's other columns keep what they held, so the
// caller must set them. The row must already be reserved.
void typeset::Generator_WriteFontRow(GlyphTable& glyphs, int32_t row, const FontGlyphRow& font)
{
    for (int32_t c = 0; c < FontGlyphRow::kCells; ++c) glyphs.SetNumber(row, G::UNICODE + c, font.cells[c]);
    glyphs.SetLook(row, font.look);
}

Value typeset::Generator_GlyphCell(PTObjectBase* self, PTObjectBase* other, int32_t row, int32_t column)
{
    // The state is fetched before the tables because its first construction calls
    // Generator_MakeTables, which would replace tables obtained earlier.
    const Value state = Call(twl_Script___typeset_get_generator_state, self, other);
    return Generator_Tables().glyphs.Get(row, column, Get(state, n___texture_array));
}
