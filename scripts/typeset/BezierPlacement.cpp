// Stage 9's placement of quads along the text's curve: a quad's centre x, a distance along the
// curve, becomes the curve's parameter, found from the 20 cumulative lengths stage 1 measured by
// a search that moves forward within a line. Part of the stage's script file
// (__typeset_gen_9_write_vbuffs).

#include "typeset/ModelInternal.h"

using namespace twl;
using namespace typeset;

// Bezier placement's start: on = is_array(lengths); index 0; d0 0; d1 lengths[1]; previous y
// -infinity.
void BezierPlacement::Start(const Value& lengths, PTObjectBase* self, PTObjectBase* other)
{
    m_on = bool(Call(f_is_array, self, other, lengths));
    if (!m_on) return;
    m_lengths = lengths;
    m_index = 0;
    m_d0 = 0;
    m_d1 = lengths.At(1).ToReal();
    m_previousY = -kLayoutInfinity;
}

// if (cy > previous y) { index = 0; d0 = 0; d1 = lengths[1]; }   (a new line)
// previous y = cy;
// while (cx > d1) { ++index; if (index >= 19) return 1.0; d0 = d1; d1 = lengths[index + 1]; }
// return step * ((cx - d0) / (d1 - d0) + index);
//
// Comparisons are the runtime's (within its epsilon). Where two neighbouring lengths are equal the
// segment has no length; a centre that stops in one takes the segment's start.
double BezierPlacement::Place(double cx, double cy)
{
    constexpr double kStep = 1.0 / 19.0;
    constexpr int32_t kSegments = 19;
    if (Real(cy) > Real(m_previousY)) {
        m_index = 0;
        m_d0 = 0;
        m_d1 = m_lengths.At(1).ToReal();
    }
    m_previousY = cy;
    while (Real(cx) > Real(m_d1)) {
        ++m_index;
        if (m_index >= kSegments) return 1.0;
        m_d0 = m_d1;
        m_d1 = m_lengths.At(m_index + 1).ToReal();
    }
    const double length = m_d1 - m_d0;
    if (length == 0) return kStep * m_index;
    return kStep * ((cx - m_d0) / length + m_index);
}
