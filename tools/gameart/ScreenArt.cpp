// The full pictures: the playfield's backdrop (grass, four sand lanes, the placement cells marked,
// the wall the enemies must not reach), the title picture and the loss picture. The scripts draw
// their texts over the pictures, so the places those texts take are kept dark and plain.

#include "Art.h"
#include "Maths.h"
#include "Noise.h"
#include "Palette.h"
#include "PixelFont.h"
#include "Random.h"

namespace art {

namespace {

using namespace palette;

// The backdrop is drawn at room y 39, so the lanes at room y 80, 160, 240 and 320 lie here.
constexpr double kBackdropTop = 39.0;
// In picture coordinates these come to y 41, 121, 201 and 281.
constexpr double kLaneCentres[] = {80.0 - kBackdropTop, 160.0 - kBackdropTop, 240.0 - kBackdropTop,
                                   320.0 - kBackdropTop};
// The half-height before the edges wander: LaneEdge moves each edge by up to 2 pixels, so a lane
// reaches between 15 and 19 pixels either side of its centre.
constexpr double kLaneHalfHeight = 17.0;
// The placement cells: three columns of 80 from x 0, four rows of 80 from room y 40.
constexpr double kCellSize = 80.0;
constexpr double kCellsRight = 240.0;
// This is picture y 1, which puts the middle of the first row at 1 + 40 = 41, exactly on the first
// lane's centre; the other rows line up the same way.
constexpr double kCellsTop = 40.0 - kBackdropTop;
// Enemies that reach x 16 have got through.
constexpr double kWallRight = 16.0;

// The y of a lane's upper or lower edge at x. Painting and scattering must pass the same seed, or
// tufts would be tested against edges other than the ones drawn.
double LaneEdge(int lane, double x, bool top, uint64_t seed)
{
    // Each of the eight edges reads its own whole-numbered noise row (lane 1's lower edge reads
    // row 21), so edges wander independently and vary only along x. The result lies in [-1, 1].
    const double wobble = 2.0 * (ValueNoise(x / 19.0, double(lane * 2 + (top ? 0 : 1)) * 7.0, seed) - 0.5);
    return kLaneCentres[lane] + (top ? -1.0 : 1.0) * (kLaneHalfHeight + 2.0 * wobble);
}

// The lane a point lies on, or -1.
int LaneAt(Point p, uint64_t seed)
{
    // Lanes are 80 apart and at most 38 tall, so no two overlap and the first match is the only
    // one.
    for (int lane = 0; lane < 4; ++lane)
        if (p.y >= LaneEdge(lane, p.x, true, seed) && p.y <= LaneEdge(lane, p.x, false, seed)) return lane;
    return -1;
}

// The ground's colour at one point, sand or grass. Each noise field mixes its own constant into
// the seed, so grain, tone and ruts don't follow one another.
Colour GroundAt(Point p, uint64_t seed)
{
    // The grain is looked up by whole pixel, so every point inside one pixel gets the same
    // speckle.
    const double px = Floor(p.x);
    const double py = Floor(p.y);
    const double speckle = LatticeValue(int64_t(px), int64_t(py), seed ^ 0x51ull) - 0.5;
    const int lane = LaneAt(p, seed);
    if (lane >= 0) {
        // Dividing x by more than y stretches the blotches along the lane.
        const double n = Fbm(p.x / 26.0, p.y / 11.0, seed ^ 0x5A4Dull);
        Colour sand = Mix(Rgb(0xDCC58F), Rgb(0xC2A66C), n);
        const double top = LaneEdge(lane, p.x, true, seed);
        const double bottom = LaneEdge(lane, p.x, false, seed);
        const double edge = p.y - top < bottom - p.y ? p.y - top : bottom - p.y;
        double shade = 1.0 + 0.07 * speckle;
        // The border darkens from 0.84 at the very edge to 0.99 at 2.5 pixels in, so it meets the
        // plain sand almost without a step.
        if (edge < 2.5) shade *= 0.84 + 0.06 * edge;
        // Two wheel ruts, 7 pixels either side of the centre and broken wherever the noise is 0.35
        // or less. The lane is not part of the lookup, so the breaks fall at the same x in all
        // four lanes.
        for (const double rut : {-7.0, 7.0}) {
            const double d = p.y - (kLaneCentres[lane] + rut);
            if (d > -1.4 && d < 1.4 && ValueNoise(p.x / 9.0, rut, seed ^ 0x77ull) > 0.35) shade *= 0.92;
        }
        return Shade(sand, shade);
    }
    const double n = Fbm(p.x / 42.0, p.y / 42.0, seed ^ 0x6A55ull);
    Colour grass = Mix(Rgb(0x467F33), Rgb(0x6AA747), n);
    double shade = 1.0 + 0.1 * speckle;
    // Cells whose column and row add up to an even number are 6% lighter, making a chequerboard.
    // No lower limit is tested because four rows from y 1 end at 321, the picture's bottom.
    if (p.x < kCellsRight && p.y >= kCellsTop) {
        const int column = int(Floor(p.x / kCellSize));
        const int row = int(Floor((p.y - kCellsTop) / kCellSize));
        if ((column + row) % 2 == 0) shade *= 1.06;
    }
    return Shade(grass, shade);
}

// Scatters grass tufts, then flowers, over the grass only. Rejected tries are not repeated, so the
// counts are upper limits.
void Tufts(Canvas& c, Random& random, uint64_t seed)
{
    for (int k = 0; k < 1400; ++k) {
        // Every random value is drawn before the lane test, so a skipped tuft uses up as many
        // numbers as a drawn one and a change to the lanes doesn't move the other tufts.
        const Point p{random.Range(kWallRight + 4.0, 640.0), random.Range(0.0, 321.0)};
        const bool light = random.Uniform() < 0.4;
        const double height = random.Range(2.0, 3.8);
        const double lean = random.Range(-1.2, 1.2);
        // Blades grow upwards, so the tip's height is tested as well as the root; otherwise a tuft
        // just below a lane would stick up into the sand.
        if (LaneAt(p, seed) >= 0 || LaneAt({p.x, p.y - height}, seed) >= 0) continue;
        const Colour colour = light ? Rgb(0x86C25A, 0.9) : Rgb(0x33632A, 0.85);
        // Three blades from one root. With height 3 and lean 1, the middle tip is 3 up and 1
        // across, the outer ones 2.1 up at -0.2 and 2.2 across.
        for (const double spread : {-1.0, 0.0, 1.0})
            c.Line(p.x, p.y, p.x + lean + spread * 1.2, p.y - height * (spread == 0.0 ? 1.0 : 0.7), 0.6, colour);
    }
    const Colour petals[] = {Rgb(0xF4F0E6), Rgb(0xF2D54A), Rgb(0xB8C8F0)};
    for (int k = 0; k < 70; ++k) {
        const Point p{random.Range(kWallRight + 6.0, 640.0), random.Range(0.0, 321.0)};
        const Colour& petal = petals[random.Int(0, 2)];
        if (LaneAt(p, seed) >= 0) continue;
        c.Circle(p.x, p.y, 0.9, petal);
        c.Circle(p.x, p.y, 0.35, Rgb(0xE0A030));
    }
}

// Needs no lane test: a pebble reaches at most 12 + 0.3 + 0.98 pixels from the centre, inside the
// narrowest half-height of 15.
void Pebbles(Canvas& c, Random& random)
{
    for (int lane = 0; lane < 4; ++lane)
        for (int k = 0; k < 70; ++k) {
            const double x = random.Range(kWallRight + 2.0, 640.0);
            const double y = kLaneCentres[lane] + random.Range(-12.0, 12.0);
            const double r = random.Range(0.5, 1.4);
            const Colour stone = Mix(Rgb(0x8E8676), Rgb(0xE8E0CC), random.Uniform());
            // The dark ellipse goes down first and slightly lower, so only a sliver shows beneath
            // the stone as its shadow.
            c.Ellipse(x, y + 0.3, r, r * 0.7, Rgb(0x6A5A40, 0.6));
            c.Ellipse(x, y, r, r * 0.7, stone);
        }
}

// A line of 4-pixel dashes with 4-pixel gaps. It must run straight down or straight right: one of
// the two differences is then zero and their sum is the length. A negative length draws nothing.
void Dash(Canvas& c, double x0, double y0, double x1, double y1)
{
    const Colour mark{1.0, 1.0, 1.0, 0.2};
    const double length = x1 - x0 + y1 - y0;
    for (double t = 0.0; t < length; t += 8.0) {
        // The last dash is cut at the line's end: over a length of 10, the second runs from 8 to
        // 10.
        const double t1 = t + 4.0 < length ? t + 4.0 : length;
        if (x0 == x1) {
            c.Line(x0, y0 + t, x0, y0 + t1, 1.0, mark);
        } else {
            c.Line(x0 + t, y0, x0 + t1, y0, 1.0, mark);
        }
    }
}

void CellMarks(Canvas& c)
{
    const double bottom = kCellsTop + 4.0 * kCellSize;
    // Vertical lines fall at x 80, 160 and 240. The horizontal ones below fall at y 81, 161 and
    // 241 and start at the wall's face.
    for (double x = kCellSize; x <= kCellsRight; x += kCellSize) Dash(c, x, kCellsTop, x, bottom);
    for (double y = kCellsTop + kCellSize; y < bottom; y += kCellSize) Dash(c, kWallRight, y, kCellsRight, y);
    const Colour corner{1.0, 1.0, 1.0, 0.45};
    for (double x = kCellSize; x <= kCellsRight; x += kCellSize)
        for (double y = kCellsTop; y <= bottom; y += kCellSize) {
            c.Line(x - 4.0, y, x + 4.0, y, 1.4, corner);
            c.Line(x, y - 4.0, x, y + 4.0, 1.4, corner);
        }
}

// Paints the brick wall, the shadow at its foot and the gates. It covers whatever lies left of x
// 16, so it has to come after the ground and its scatter.
void Wall(Canvas& c, uint64_t seed)
{
    c.Paint(
        {0.0, 0.0, kWallRight, 321.0}, [](Point) { return true; },
        [seed](Point p) {
            // Bricks are 8 by 8, with odd rows shifted by half a brick. The first pixel of each
            // brick's top and left is mortar, so upright joints start at x 0 and 8 in even rows, 4
            // and 12 in odd ones.
            const double row = Floor(p.y / 8.0);
            const double shift = int64_t(row) % 2 == 0 ? 0.0 : 4.0;
            const double column = Floor((p.x + shift) / 8.0);
            const double inRow = p.y - row * 8.0;
            const double inColumn = p.x + shift - column * 8.0;
            if (inRow < 1.0 || inColumn < 1.0) return Rgb(0x55514A);
            Colour brick = Mix(Rgb(0x8A857A), Rgb(0xACA79A), LatticeValue(int64_t(column), int64_t(row), seed));
            if (inRow < 2.0) brick = Shade(brick, 1.12);
            if (p.x > kWallRight - 2.0) brick = Shade(brick, 1.18);
            return brick;
        });
    // The shadow fades from 0.32 opaque at the wall to nothing 7 pixels out; halfway, at x 19.5,
    // it is 0.16.
    c.Paint(
        {kWallRight, 0.0, kWallRight + 7.0, 321.0}, [](Point) { return true; },
        [](Point p) {
            return Colour{0.0, 0.0, 0.0, 0.32 * (1.0 - (p.x - kWallRight) / 7.0)};
        });
    // A gate where each lane meets the wall.
    for (const double cy : kLaneCentres) {
        // A gate is 15 pixels either side of the centre, the least a lane can be, so it never
        // stands wider than the sand leading to it.
        c.Rect(4.0, cy - 15.0, kWallRight, cy + 15.0, kStoneDark);
        c.Rect(6.0, cy - 13.0, kWallRight, cy + 13.0, Rgb(0x4A2F1A));
        for (double y = cy - 13.0 + 3.25; y < cy + 13.0; y += 3.25) c.Line(6.0, y, kWallRight, y, 0.5, Rgb(0x35200F));
        for (const double band : {-8.0, 8.0}) c.Rect(6.0, cy + band - 0.6, kWallRight, cy + band + 0.6, kIron);
    }
}

// Back to front: ground, pebbles, tufts, marks, wall. Pebbles and tufts share one random stream,
// so swapping them or changing the number of pebbles moves every tuft.
void Backdrop(Canvas& c, int)
{
    const uint64_t seed = SeedOf("spr_background");
    Random random(seed);
    c.Paint(
        {0.0, 0.0, 640.0, 321.0}, [](Point) { return true; }, [seed](Point p) { return GroundAt(p, seed); });
    Pebbles(c, random);
    Tufts(c, random, seed);
    CellMarks(c);
    Wall(c, seed);
}

// A vertical gradient through colours at heights.
struct Stop {
    double y;
    Colour colour;
};

// Stops must be in rising order of y, and there must be at least one. Heights outside them take
// the nearest end's colour. With stops at 120 and 190, y 155 is an even mix of the two.
Colour Gradient(const std::vector<Stop>& stops, double y)
{
    if (y <= stops.front().y) return stops.front().colour;
    for (size_t i = 1; i < stops.size(); ++i)
        if (y <= stops[i].y)
            return Mix(stops[i - 1].colour, stops[i].colour, (y - stops[i - 1].y) / (stops[i].y - stops[i - 1].y));
    return stops.back().colour;
}

void Sky(Canvas& c, const std::vector<Stop>& stops, double bottom)
{
    c.Paint(
        {0.0, 0.0, 640.0, bottom}, [](Point) { return true; }, [&stops](Point p) { return Gradient(stops, p.y); });
}

// A ridge of hills whose top wanders about `height`.
void Hills(Canvas& c, double height, double roughness, double bottom, const Colour& colour, uint64_t seed)
{
    // The noise is read along a single row, so the ridge depends on x alone. It stays within
    // roughness of height, which is why the box can start at height - roughness: 208 and 12 give a
    // ridge between 196 and 220.
    c.Paint(
        {0.0, height - roughness, 640.0, bottom},
        [=](Point p) { return p.y >= height + roughness * (Fbm(p.x / 90.0, 0.5, seed) - 0.5) * 2.0; },
        [=](Point) { return colour; });
}

// A castle's silhouette: towers and a curtain wall, battlements on top, lit windows.
void Castle(Canvas& c, double ground, const Colour& stone, const Colour& light, bool ruined, uint64_t seed)
{
    struct Block {
        double left, top, right;
    };
    // The blocks share their side edges, at 92 and 204, so the silhouette has no gaps.
    const Block blocks[] = {{34.0, 120.0, 92.0}, {92.0, 172.0, 204.0}, {204.0, 146.0, 246.0}};
    Random random(seed);
    for (const Block& b : blocks) {
        if (ruined) {
            std::vector<Point> outline{{b.left, ground}};
            // A ruined top has a point every 6 pixels, each dropped by up to 40 below the intact
            // height.
            for (double x = b.left; x <= b.right; x += 6.0) outline.push_back({x, b.top + random.Range(0.0, 40.0)});
            outline.push_back({b.right, ground});
            c.Polygon(outline, stone);
            continue;
        }
        c.Rect(b.left, b.top, b.right, ground, stone);
        // Battlements are 7 wide with gaps of 5. On the last block the final one starts at 240 and
        // ends at 247, a pixel past the wall.
        for (double x = b.left; x + 6.0 <= b.right + 0.1; x += 12.0) c.Rect(x, b.top - 8.0, x + 7.0, b.top, stone);
    }
    // Windows go to the blocks in turn, so nine give three each and five give 2, 2 and 1. The
    // ranges keep them at least 6 pixels from a block's sides.
    for (int k = 0; k < (ruined ? 5 : 9); ++k) {
        const Block& b = blocks[size_t(k) % 3];
        const double x = random.Range(b.left + 6.0, b.right - 10.0);
        const double y = random.Range(b.top + 14.0, ground - 30.0);
        c.Rect(x, y, x + 4.0, y + 7.0, light);
        c.Ellipse(x + 2.0, y, 2.0, 2.0, light);
    }
}

// Centres the text and draws it on a layer of its own, so the outline follows the letters rather
// than everything already in the picture.
void TitleText(Canvas& c, const std::string& text, double top, double cell)
{
    Canvas layer(c.Width(), c.Height());
    const double left = Round((c.Width() - PixelText_Width(text, cell)) / 2.0);
    PixelText_Draw(layer, text, left + cell * 0.6, top + cell * 0.6, cell, Rgb(0x120C18, 0.8));
    PixelText_Draw(layer, text, left, top, cell, kText);
    layer.Outline(Rgb(0x120C18), 2.0);
    c.Layer(layer);
}

// Painted from the sky forwards, each step covering the last. The hills, castle and ground use
// seeds derived from the picture's, so changing the number of stars leaves them as they were.
void Title(Canvas& c, int)
{
    const uint64_t seed = SeedOf("spr_title");
    Random random(seed);
    Sky(c, {{0.0, Rgb(0x151C3A)}, {120.0, Rgb(0x3A3868)}, {190.0, Rgb(0x8C5A6E)}, {236.0, Rgb(0xE39A5E)}}, 250.0);
    for (int k = 0; k < 90; ++k)
        c.Circle(random.Range(0.0, 640.0), random.Range(0.0, 130.0), random.Range(0.4, 1.0),
                 Colour{1.0, 1.0, 0.92, random.Range(0.3, 0.9)});
    c.Circle(470.0, 232.0, 38.0, Rgb(0xF7CF72));
    c.Circle(470.0, 232.0, 46.0, Rgb(0xF7CF72, 0.25));
    Hills(c, 208.0, 12.0, 250.0, Rgb(0x3D3558), seed ^ 1);
    Castle(c, 250.0, Rgb(0x1E1A2C), Rgb(0xF2B45A), false, seed ^ 2);
    Hills(c, 236.0, 6.0, 252.0, Rgb(0x2A3826), seed ^ 3);
    // The ground starts at 245, above the bottom of the sky and hills, so no seam shows between
    // them. Both lanes are 7 to 9 pixels either side of their centre and darken towards the viewer
    // with the grass.
    c.Paint(
        {0.0, 245.0, 640.0, 360.0}, [](Point) { return true; },
        [seed](Point p) {
            Colour ground = Mix(Rgb(0x35622C), Rgb(0x1A3216), (p.y - 245.0) / 115.0);
            const double n = Fbm(p.x / 30.0, p.y / 12.0, seed ^ 4);
            for (const double lane : {272.0, 306.0})
                if (p.y > lane - 7.0 - 2.0 * n && p.y < lane + 7.0 + 2.0 * n)
                    ground = Mix(Rgb(0x9C8658), Rgb(0x5A4C32), (p.y - 245.0) / 115.0);
            return Shade(ground, 0.92 + 0.16 * n);
        });
    // The defenders and the attackers, large.
    Canvas units(c.Width(), c.Height());
    struct Placed {
        bool tower;
        const char* kind;
        int variant;
        double x, y, scale;
    };
    const Placed placed[] = {
        {true, "ballista", 0, 230.0, 268.0, 2.6}, {true, "catapault", 0, 128.0, 300.0, 2.4},
        {false, "brute", 3, 560.0, 270.0, 2.4},   {false, "grunt", 1, 470.0, 288.0, 2.4},
        {false, "mule", 2, 382.0, 300.0, 2.4},    {false, "grunt", 4, 600.0, 310.0, 2.4},
    };
    for (const Placed& p : placed) {
        units.Save();
        units.Translate(p.x, p.y);
        units.Scale(p.scale, p.scale);
        if (p.tower) {
            // Moves the drawing so that a chosen point of it lands on the given place: the
            // ballista's (20, 18) falls on (230, 268). Kinds are told apart by first letter, and
            // 'b' means ballista here but brute below, so a new kind needs its initial checked.
            units.Translate(p.kind[0] == 'b' ? -20.0 : -18.5, -18.0);
            DrawTowerIdle(units, p.kind, 2);
        } else {
            units.Translate(p.kind[0] == 'm' ? -18.0 : (p.kind[0] == 'b' ? -16.0 : -12.0),
                            p.kind[0] == 'm' ? -15.0 : (p.kind[0] == 'b' ? -20.0 : -14.0));
            DrawEnemy(units, p.kind, p.variant, 1);
        }
        units.Restore();
    }
    units.Outline(OutlineColour(), 2.0);
    c.Layer(units);
    TitleText(c, "LANE DEFENCE", 62.0, 7.0);
}

void Loss(Canvas& c, int)
{
    const uint64_t seed = SeedOf("spr_loss");
    Random random(seed);
    Sky(c, {{0.0, Rgb(0x140909)}, {170.0, Rgb(0x4A1812)}, {250.0, Rgb(0x9A4420)}}, 262.0);
    // Smoke rising from the fallen castle.
    for (int plume = 0; plume < 3; ++plume) {
        // Each plume climbs in 24 faint puffs, growing from radius 10 to about 35 and drifting
        // mostly right. They overlap, so the smoke thickens where they crowd.
        double x = 70.0 + 70.0 * plume;
        for (double y = 230.0; y > 20.0; y -= 9.0) {
            x += random.Range(-2.0, 5.0);
            const double r = 10.0 + (230.0 - y) * 0.12;
            c.Circle(x, y, r, Rgb(0x1A1212, 0.16));
        }
    }
    Hills(c, 238.0, 8.0, 262.0, Rgb(0x2A1410), seed ^ 1);
    Castle(c, 262.0, Rgb(0x120A0A), Rgb(0xE8662A), true, seed ^ 2);
    c.Paint(
        {0.0, 258.0, 640.0, 360.0}, [](Point) { return true; },
        [seed](Point p) {
            const double n = Fbm(p.x / 28.0, p.y / 14.0, seed ^ 4);
            return Shade(Mix(Rgb(0x2E2418), Rgb(0x140F0A), (p.y - 258.0) / 102.0), 0.9 + 0.2 * n);
        });
    // Fallen banners of the four kinds.
    const Colour banners[] = {kScorpion, kBallista, kCatapault, kOnager};
    // Banners stand about 95 pixels apart, moved by up to 15 either way, so neighbouring centres
    // stay at least 65 apart.
    for (int k = 0; k < 4; ++k) {
        const double x = 70.0 + 95.0 * k + random.Range(-15.0, 15.0);
        const double y = 318.0 + random.Range(0.0, 22.0);
        const Colour cloth = Shade(banners[k], 0.55);
        c.Line(x - 30.0, y + 10.0, x + 26.0, y - 5.0, 2.4, Rgb(0x3A2614));
        c.Polygon(
            {{x - 10.0, y + 4.0}, {x + 13.0, y - 2.5}, {x + 16.0, y + 15.0}, {x + 5.0, y + 10.0}, {x - 5.0, y + 18.0}},
            cloth);
        c.Polygon({{x - 10.0, y + 4.0}, {x + 13.0, y - 2.5}, {x + 13.6, y + 1.0}, {x - 9.0, y + 7.0}},
                  Shade(cloth, 1.3));
    }
    Canvas units(c.Width(), c.Height());
    struct Placed {
        const char* kind;
        int variant;
        double x, y;
    };
    const Placed placed[] = {
        {"brute", 5, 470.0, 284.0}, {"grunt", 3, 404.0, 292.0}, {"grunt", 6, 540.0, 296.0}, {"mule", 1, 598.0, 290.0}};
    for (const Placed& p : placed) {
        units.Save();
        units.Translate(p.x, p.y);
        units.Scale(2.2, 2.2);
        // The upward offsets are twice those in the title, so the given y marks a lower point of
        // each figure: the brute's (16, 40) lands on (470, 284).
        units.Translate(p.kind[0] == 'm' ? -18.0 : (p.kind[0] == 'b' ? -16.0 : -12.0),
                        p.kind[0] == 'm' ? -30.0 : (p.kind[0] == 'b' ? -40.0 : -28.0));
        DrawEnemy(units, p.kind, p.variant, 0);
        units.Restore();
    }
    // The tint is applied to the layer before it joins the picture, so it turns only the figures
    // into near-black shapes.
    units.Tint(Rgb(0x0E0606), 0.88);
    c.Layer(units);
    TitleText(c, "THE LANES ARE LOST", 56.0, 5.0);
}

} // namespace

std::vector<SpriteArt> ScreenSprites()
{
    // The painters use these sizes as plain numbers in their boxes and ranges, so a size changed
    // here must be changed there too.
    return {
        {"spr_background", 640, 321, 1, Backdrop},
        {"spr_title", 640, 360, 1, Title},
        {"spr_loss", 640, 360, 1, Loss},
    };
}

} // namespace art
