#pragma once
// A supersampled RGBA canvas: shapes are tested at several points inside every pixel and painted
// over what lies there, so their edges come out smooth when the samples are averaged. Drawing
// coordinates pass through the current transform (translate, rotate, scale) to pixels, so one
// drawing serves a tower and its shop icon alike. Colours are straight (not premultiplied) in
// [0, 1]; the samples keep premultiplied colour until the pixels are read.

#include <cstdint>
#include <functional>
#include <vector>

namespace art {

struct Colour {
    double r = 0.0, g = 0.0, b = 0.0, a = 1.0;
};

// 0xRRGGBB.
Colour Rgb(uint32_t hex, double alpha = 1.0);
Colour Mix(const Colour& from, const Colour& to, double t);
// The colour with its red, green and blue scaled (below 1 darker, above 1 lighter, capped at 1).
Colour Shade(const Colour& colour, double factor);
Colour WithAlpha(const Colour& colour, double alpha);

struct Point {
    double x = 0.0, y = 0.0;
};

// x' = a x + c y + e, y' = b x + d y + f.
struct Affine {
    double a = 1.0, b = 0.0, c = 0.0, d = 1.0, e = 0.0, f = 0.0;

    Point Apply(Point p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
    Affine Inverse() const;
    // This transform applied after other.
    Affine After(const Affine& other) const;
};

struct Box {
    double left, top, right, bottom;
};

class Canvas {
public:
    Canvas(int width, int height, int samples = 4);

    int Width() const { return m_width; }
    int Height() const { return m_height; }

    void Save() { m_saved.push_back(m_transform); }
    void Restore();
    void Translate(double x, double y);
    void Rotate(double degrees);
    void Scale(double sx, double sy);

    void Polygon(const std::vector<Point>& points, const Colour& colour);
    void Ellipse(double cx, double cy, double rx, double ry, const Colour& colour);
    void Circle(double cx, double cy, double r, const Colour& colour) { Ellipse(cx, cy, r, r, colour); }
    void Rect(double left, double top, double right, double bottom, const Colour& colour);
    // A stroke with round ends.
    void Line(double x0, double y0, double x1, double y1, double width, const Colour& colour);
    // A polyline of round-ended strokes.
    void Path(const std::vector<Point>& points, double width, const Colour& colour);

    // The region within bounds (drawing coordinates) for which inside holds, each sample in the
    // colour that shade gives for it; both take drawing coordinates.
    void Paint(const Box& bounds, const std::function<bool(Point)>& inside, const std::function<Colour(Point)>& shade);

    // A rim of the colour behind everything drawn so far, radius pixels wide around every sample
    // that is more than half covered.
    void Outline(const Colour& colour, double radius = 1.0);

    // Everything drawn on other, a canvas of the same size and samples, painted over this one.
    void Layer(const Canvas& other);
    // Every sample's colour mixed towards colour by amount, its coverage kept.
    void Tint(const Colour& colour, double amount);

    // 8-bit straight RGBA, rows from the top, each pixel the average of its samples.
    std::vector<uint8_t> Pixels() const;

private:
    void Over(size_t sample, const Colour& colour);

    int m_width;
    int m_height;
    int m_samples;
    // Premultiplied RGBA per sample, rows from the top.
    std::vector<double> m_data;
    Affine m_transform;
    std::vector<Affine> m_saved;
};

} // namespace art
