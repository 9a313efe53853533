// Stage 9's records beside its geometry: a region becomes one TypesetRegion per page it touches,
// with one box per line segment from its glyph rows' quads, and an event is filed in its page's
// __events under the reveal position of the glyph it stands before. Part of the stage's script
// file (__typeset_gen_9_write_vbuffs); the places the stage calls them are marked there.

#include "typeset/ModelInternal.h"

using namespace twl;
using namespace typeset;

namespace P = TypesetGenVbuffPos;

// Box(from, to): { __x1: ds_grid_get_min(grid, from, 0, to, 0), __y1: ... min of column 1,
//                  __x2: ds_grid_get_max(grid, from, 2, to, 2), __y2: ... max of column 3 }
// over the rows' quad corners, the rows taken in either order and within the glyph rows, as the
// grid took them (the vertex-position grid held one row a glyph row).
Value RegionTracker::Box(const Value& from, const Value& to) const
{
    int32_t first = from.ToInt32(), last = to.ToInt32();
    if (first > last) std::swap(first, last);
    first = std::max(first, 0);
    last = std::min(last, m_glyphs.Width() - 1);
    const auto extreme = [&](int direction, int32_t corner) {
        if (first > last) return Undefined();
        double best = GlyphQuadCorner(m_glyphs, first, corner);
        for (int32_t row = first + 1; row <= last; ++row) {
            const double cell = GlyphQuadCorner(m_glyphs, row, corner);
            if (GenCell::CompareNumbers(cell, best) == direction) best = cell;
        }
        return Real(best);
    };
    const Value x1 = extreme(-1, P::LEFT);
    const Value y1 = extreme(-1, P::TOP);
    const Value x2 = extreme(1, P::RIGHT);
    const Value y2 = extreme(1, P::BOTTOM);
    return Struct({{n___x1, x1}, {n___y1, y1}, {n___x2, x2}, {n___y2, y2}});
}

// if (_region_start <= _end) {
//     array_push(_box_array, Box(_box_start, _end));
//     array_push(_page.__region_array, { __name: _region_name, __bbox_array: _box_array,
//                __start_glyph: _region_start - _page.__glyph_start, __end_glyph: _end - _page.__glyph_start });
// }
void RegionTracker::Close(int32_t end, const Value& page)
{
    const Value last = Real(end);
    if (!(m_start <= last)) return;
    Call(f_array_push, m_self, m_other, m_boxArray, Box(m_boxStart, last));
    const Value glyphStart = Get(page, n___glyph_start);
    Call(f_array_push, m_self, m_other, Page_OwnContainer(page, m_other, n___region_array),
         Struct({{n___name, m_name},
                 {n___bbox_array, m_boxArray},
                 {n___start_glyph, m_start - glyphStart},
                 {n___end_glyph, last - glyphStart}}));
}

void RegionTracker::Open(const Value& name, int32_t row)
{
    m_name = name;
    m_start = Real(row);
    m_boxStart = Real(row);
    m_boxArray = Call(f_array_create, m_self, m_other, Real(0));
}

// A region control at row i: an open region closes before the row, then the value opens the next
// (none when it is undefined).
void RegionTracker::Control(const Value& value, int32_t row, const Value& page)
{
    if (!m_name.IsUndefined()) Close(row - 1, page);
    Open(value, row);
}

// A page break (end = i - 1) or a newline (end = i) at row i: the segment's box, when the region
// has a row by then, and the next segment after end. The test is on the region's start, so a
// newline followed at once by a break still puts in a box (its rows taken in either order).
void RegionTracker::LineBreak(int32_t row, int32_t end)
{
    static_cast<void>(row);
    if (m_name.IsUndefined()) return;
    const Value last = Real(end);
    if (m_start <= last) Call(f_array_push, m_self, m_other, m_boxArray, Box(m_boxStart, last));
    m_boxStart = Real(end + 1);
}

// After a page's last row: an open region closes on this page and goes on, under its name, from
// the first row of the next.
void RegionTracker::PageEnd(int32_t row, const Value& page)
{
    if (m_name.IsUndefined()) return;
    Close(row - 1, page);
    Open(m_name, row);
}

// var _list = variable_struct_get(_page.__events, _position);
// if (!is_array(_list)) { _list = []; _page.__events[$ _position] = _list; }
// _event.position = _position;
// array_push(_list, _event);
void RegionTracker::FileEvent(const Value& event, const Value& position, const Value& page)
{
    Value events = Get(page, n___events);
    Value list = Call(f_variable_struct_get, m_self, m_other, events, position);
    if (!Call(f_is_array, m_self, m_other, list)) {
        list = Call(f_array_create, m_self, m_other, Real(0));
        events = Page_OwnContainer(page, m_other, n___events);
        Call(f_variable_struct_set, m_self, m_other, events, position, list);
    }
    Set(event, n_position, position);
    Call(f_array_push, m_self, m_other, list, event);
}
