/*
 * Paints shapes into a grid of samples finer than the pixels and averages them into 8-bit RGBA at
 * the end. The shape calls each supply a bounding box, an inside test and a colour to one painting
 * routine, which maps sample centres back through the current transform and blends the hits over
 * what is stored. Outlining, layering and tinting work on the stored samples directly and ignore
 * the transform. Order matters throughout: later shapes cover earlier ones, and an outline
 * surrounds just what has been drawn by then.
 */
#include "Canvas.h"

#include <algorithm>

#include "Maths.h"

namespace art {

Colour Rgb(uint32_t hex, double alpha)
{
    return {double((hex >> 16) & 0xFF) / 255.0, double((hex >> 8) & 0xFF) / 255.0, double(hex & 0xFF) / 255.0, alpha};
}

Colour Mix(const Colour& from, const Colour& to, double t)
{
    return {Lerp(from.r, to.r, t), Lerp(from.g, to.g, t), Lerp(from.b, to.b, t), Lerp(from.a, to.a, t)};
}

Colour Shade(const Colour& colour, double factor)
{
    return {std::min(colour.r * factor, 1.0), std::min(colour.g * factor, 1.0), std::min(colour.b * factor, 1.0),
            colour.a};
}

Colour WithAlpha(const Colour& colour, double alpha)
{
    return {colour.r, colour.g, colour.b, alpha};
}

// The determinant must not be zero, which a scale by 0 would make it. The linear part is inverted
// first because the new offset is computed from it, chosen so that the old offset maps back to the
// origin.
Affine Affine::Inverse() const
{
    const double det = a * d - b * c;
    Affine inverse;
    inverse.a = d / det;
    inverse.b = -b / det;
    inverse.c = -c / det;
    inverse.d = a / det;
    inverse.e = -(inverse.a * e + inverse.c * f);
    inverse.f = -(inverse.b * e + inverse.d * f);
    return inverse;
}

// A matrix product in which a point passes through other first and this transform second. Swapping
// the two gives a different result as soon as a rotation or uneven scale meets an offset.
Affine Affine::After(const Affine& other) const
{
    Affine out;
    out.a = a * other.a + c * other.b;
    out.b = b * other.a + d * other.b;
    out.c = a * other.c + c * other.d;
    out.d = b * other.c + d * other.d;
    out.e = a * other.e + c * other.f + e;
    out.f = b * other.e + d * other.f + f;
    return out;
}

// Each factor is widened before multiplying so that the product is not formed in int. A 24 x 28
// canvas with 4 samples holds 96 * 112 * 4 = 43008 doubles, all zero, which is fully transparent.
Canvas::Canvas(int width, int height, int samples)
    : m_width(width), m_height(height), m_samples(samples),
      m_data(size_t(width) * size_t(samples) * size_t(height) * size_t(samples) * 4, 0.0)
{}

// Needs a matching Save before it, as taking the back of an empty vector is undefined.
void Canvas::Restore()
{
    m_transform = m_saved.back();
    m_saved.pop_back();
}

// The new step is placed inside the current transform, so it acts first on what is drawn later.
// Translate followed by Rotate therefore turns a drawing about the translated point.
void Canvas::Translate(double x, double y)
{
    m_transform = m_transform.After(Affine{1.0, 0.0, 0.0, 1.0, x, y});
}

void Canvas::Rotate(double degrees)
{
    // Positive turns clockwise on screen, where y grows downwards.
    const double c = CosDegrees(degrees);
    // At 90 degrees the point (1, 0) goes to (0, 1), which is down the screen.
    const double s = SinDegrees(degrees);
    m_transform = m_transform.After(Affine{c, s, -s, c, 0.0, 0.0});
}

void Canvas::Scale(double sx, double sy)
{
    m_transform = m_transform.After(Affine{sx, 0.0, 0.0, sy, 0.0, 0.0});
}

// Source-over blending. The incoming colour is straight and is multiplied by its alpha here, while
// the stored one already is: alpha 0.5 over an opaque sample gives 0.5 + 1 * 0.5 = 1.
void Canvas::Over(size_t sample, const Colour& colour)
{
    double* p = &m_data[sample * 4];
    const double a = colour.a;
    p[0] = colour.r * a + p[0] * (1.0 - a);
    p[1] = colour.g * a + p[1] * (1.0 - a);
    p[2] = colour.b * a + p[2] * (1.0 - a);
    p[3] = a + p[3] * (1.0 - a);
}

void Canvas::Paint(const Box& bounds, const std::function<bool(Point)>& inside,
                   const std::function<Colour(Point)>& shade)
{
    // The bounds' corners in pixels give the samples to visit.
    const Point corners[] = {
        m_transform.Apply({bounds.left, bounds.top}), m_transform.Apply({bounds.right, bounds.top}),
        m_transform.Apply({bounds.left, bounds.bottom}), m_transform.Apply({bounds.right, bounds.bottom})};
    // All four corners count, because under a rotation any of them can be the outermost.
    double left = corners[0].x, right = corners[0].x, top = corners[0].y, bottom = corners[0].y;
    for (const Point& p : corners) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    const int columns = m_width * m_samples;
    const int rows = m_height * m_samples;
    const double n = double(m_samples);
    // The ranges are cut to the grid, so a shape partly outside is clipped and one wholly outside
    // leaves a loop with nothing to visit. A left edge at 2.3 pixels with 4 samples starts at
    // sample 9.
    const int x0 = std::max(0, int(Floor(left * n)));
    const int x1 = std::min(columns - 1, int(Floor(right * n)) + 1);
    const int y0 = std::max(0, int(Floor(top * n)));
    const int y1 = std::min(rows - 1, int(Floor(bottom * n)) + 1);
    const Affine inverse = m_transform.Inverse();
    for (int sy = y0; sy <= y1; ++sy) {
        for (int sx = x0; sx <= x1; ++sx) {
            // The centre of the sample is tested, for example 0.125 pixels for the first of four.
            // Going back through the inverse lets the shapes test in drawing coordinates, so
            // stroke widths scale with the transform too.
            const Point local = inverse.Apply({(double(sx) + 0.5) / n, (double(sy) + 0.5) / n});
            if (!inside(local)) continue;
            const Colour colour = shade(local);
            if (colour.a > 0.0) Over(size_t(sy) * size_t(columns) + size_t(sx), colour);
        }
    }
}

void Canvas::Polygon(const std::vector<Point>& points, const Colour& colour)
{
    // The list must hold at least one point.
    Box box{points[0].x, points[0].y, points[0].x, points[0].y};
    for (const Point& p : points) {
        box.left = std::min(box.left, p.x);
        box.right = std::max(box.right, p.x);
        box.top = std::min(box.top, p.y);
        box.bottom = std::max(box.bottom, p.y);
    }
    // Even-odd crossings of a ray to the right.
    const auto inside = [&points](Point q) {
        bool in = false;
        // j trails i and starts at the last point, so the closing edge is tested without repeating
        // the first point.
        for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
            const Point& a = points[i];
            const Point& b = points[j];
            // Requiring the ends to lie on different sides of the ray skips horizontal edges,
            // which would otherwise divide by zero, and counts a shared vertex consistently.
            if ((a.y > q.y) != (b.y > q.y) && q.x < (b.x - a.x) * (q.y - a.y) / (b.y - a.y) + a.x) in = !in;
        }
        return in;
    };
    Paint(box, inside, [&colour](Point) { return colour; });
}

void Canvas::Ellipse(double cx, double cy, double rx, double ry, const Colour& colour)
{
    Paint(
        {cx - rx, cy - ry, cx + rx, cy + ry},
        [=](Point q) {
            const double dx = (q.x - cx) / rx;
            const double dy = (q.y - cy) / ry;
            return dx * dx + dy * dy <= 1.0;
        },
        [&colour](Point) { return colour; });
}

void Canvas::Rect(double left, double top, double right, double bottom, const Colour& colour)
{
    // Left and top belong to the rectangle, right and bottom do not, so two that share an edge
    // never paint the same sample twice.
    Paint(
        {left, top, right, bottom}, [=](Point q) { return q.x >= left && q.x < right && q.y >= top && q.y < bottom; },
        [&colour](Point) { return colour; });
}

void Canvas::Line(double x0, double y0, double x1, double y1, double width, const Colour& colour)
{
    const double r = width / 2.0;
    const double dx = x1 - x0;
    const double dy = y1 - y0;
    const double length2 = dx * dx + dy * dy;
    Paint(
        {std::min(x0, x1) - r, std::min(y0, y1) - r, std::max(x0, x1) + r, std::max(y0, y1) + r},
        [=](Point q) {
            // The sample is projected on the segment and clamped to its ends, which rounds them.
            // For a stroke from (0, 0) to (10, 0), the sample (12, 0) gets t = 1.2, cut to 1, and
            // a distance of 2. A zero length gives a dot.
            double t = length2 > 0.0 ? ((q.x - x0) * dx + (q.y - y0) * dy) / length2 : 0.0;
            t = Clamp(t, 0.0, 1.0);
            const double ex = q.x - (x0 + t * dx);
            const double ey = q.y - (y0 + t * dy);
            return ex * ex + ey * ey <= r * r;
        },
        [&colour](Point) { return colour; });
}

void Canvas::Path(const std::vector<Point>& points, double width, const Colour& colour)
{
    // Fewer than two points draw nothing. Segments are painted one by one, so a translucent colour
    // is laid twice where they join.
    for (size_t i = 1; i < points.size(); ++i)
        Line(points[i - 1].x, points[i - 1].y, points[i].x, points[i].y, width, colour);
}

void Canvas::Outline(const Colour& colour, double radius)
{
    const int columns = m_width * m_samples;
    const int rows = m_height * m_samples;
    std::vector<uint8_t> covered(size_t(columns) * size_t(rows));
    // Coverage is recorded before any rim is painted, otherwise the rim would count as drawn and
    // grow from itself.
    for (size_t i = 0; i < covered.size(); ++i) covered[i] = m_data[i * 4 + 3] > 0.5;
    const double reach = radius * double(m_samples);
    const int r = int(reach);
    // Offsets of the samples within reach: radius 1 with 4 samples gives a reach of 4 and 49
    // offsets.
    std::vector<std::pair<int, int>> disc;
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx)
            if (double(dx * dx + dy * dy) <= reach * reach) disc.push_back({dx, dy});
    const double a = colour.a;
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < columns; ++x) {
            bool near = false;
            for (const auto& [dx, dy] : disc) {
                const int nx = x + dx;
                const int ny = y + dy;
                if (nx >= 0 && ny >= 0 && nx < columns && ny < rows &&
                    covered[size_t(ny) * size_t(columns) + size_t(nx)]) {
                    near = true;
                    break;
                }
            }
            if (!near) continue;
            // Behind: what is there stays on top of the rim.
            double* p = &m_data[(size_t(y) * size_t(columns) + size_t(x)) * 4];
            const double rest = 1.0 - p[3];
            p[0] += colour.r * a * rest;
            p[1] += colour.g * a * rest;
            p[2] += colour.b * a * rest;
            p[3] += a * rest;
        }
    }
}

void Canvas::Layer(const Canvas& other)
{
    // Both sides are premultiplied, so one formula serves colour and coverage alike.
    for (size_t i = 0; i + 3 < m_data.size() && i + 3 < other.m_data.size(); i += 4) {
        const double* o = &other.m_data[i];
        double* p = &m_data[i];
        const double rest = 1.0 - o[3];
        for (int k = 0; k < 4; ++k) p[k] = o[k] + p[k] * rest;
    }
}

void Canvas::Tint(const Colour& colour, double amount)
{
    for (size_t i = 0; i < m_data.size(); i += 4) {
        double* p = &m_data[i];
        // The target is multiplied by the sample's coverage to match the stored form, so empty
        // samples stay empty.
        p[0] = Lerp(p[0], colour.r * p[3], amount);
        p[1] = Lerp(p[1], colour.g * p[3], amount);
        p[2] = Lerp(p[2], colour.b * p[3], amount);
    }
}

std::vector<uint8_t> Canvas::Pixels() const
{
    std::vector<uint8_t> pixels(size_t(m_width) * size_t(m_height) * 4);
    const int columns = m_width * m_samples;
    const double count = double(m_samples * m_samples);
    for (int y = 0; y < m_height; ++y) {
        for (int x = 0; x < m_width; ++x) {
            double sum[4] = {0.0, 0.0, 0.0, 0.0};
            for (int sy = 0; sy < m_samples; ++sy)
                for (int sx = 0; sx < m_samples; ++sx) {
                    const double* p =
                        &m_data[(size_t(y * m_samples + sy) * size_t(columns) + size_t(x * m_samples + sx)) * 4];
                    for (int k = 0; k < 4; ++k) sum[k] += p[k];
                }
            const double alpha = sum[3] / count;
            uint8_t* out = &pixels[(size_t(y) * size_t(m_width) + size_t(x)) * 4];
            for (int k = 0; k < 3; ++k) {
                // Dividing the colour sum by the alpha sum keeps empty samples from darkening
                // edges. A pixel with 4 of 16 samples opaque white stays white, 255, with alpha
                // 0.25, stored as 64.
                const double straight = sum[3] > 0.0 ? sum[k] / sum[3] : 0.0;
                out[k] = uint8_t(Clamp(Round(straight * 255.0), 0.0, 255.0));
            }
            out[3] = uint8_t(Clamp(Round(alpha * 255.0), 0.0, 255.0));
            // A pixel whose coverage rounds to nothing also loses its colour, so all fully
            // transparent pixels are equal.
            if (out[3] == 0) out[0] = out[1] = out[2] = 0;
        }
    }
    return pixels;
}

} // namespace art
