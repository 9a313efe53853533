/*
 * Draws a fixed list of small images in memory and packs them into one byte table. Each shape is a
 * function from a position to an alpha, which DrawShape samples into an Image, while the font, the
 * glow and the start-up picture have drawing functions of their own. RawPage or PngPage then turns
 * each Image into the bytes of one entry. BuiltinImageMaker_Table appends these in a fixed order,
 * so an entry's index depends on the order of Shapes() and of the calls after it.
 */
#include "BuiltinImageMaker.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>

#include "sprite/BuiltinImages.h"
#include "sprite/WritePNG.h"

// The runner's built-in images drawn by code, in the table form that EmbeddedResource_Init takes.
// The build runs this once (make_builtin_images) and the runner carries the result, so none of
// this floating-point work is paid at start-up; the sprite tests compare the runner's table with a
// fresh run. The shapes are white with the shape in alpha, so that particles tint them with their
// colour.

namespace {

// The noise shapes scale by a literal 32, half this size, so the two have to change together.
constexpr int kShapeSize = 64;
// DrawFont lays out 16 columns and 8 rows of cells in this area, so kDebugFontCell can be at most
// 16.
constexpr int kFontWidth = 256;
constexpr int kFontHeight = 128;
constexpr int kGlyphScale = 2;
constexpr int kStartupWidth = 1920;
constexpr int kStartupHeight = 1080;
// Holds a 4-byte count and 8 bytes per entry, so at most 31 entries fit. The 18 entries now drawn
// take 148 bytes.
constexpr uint32_t kTableHeaderBytes = 256;
constexpr uint32_t kEntryAlignment = 128;

// Four bytes per pixel, rows top down without padding. The buffer starts as zeros, so pixels that
// are not set stay fully transparent.
struct Image {
    int width;
    int height;
    std::vector<uint8_t> rgba;

    Image(int w, int h) : width(w), height(h), rgba(size_t(w) * size_t(h) * 4, 0) {}
    // The index is not checked, so x and y must lie inside the image.
    void Set(int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
    {
        uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
        p[0] = r;
        p[1] = g;
        p[2] = b;
        p[3] = a;
    }
};

// A shape is an alpha in [0, 1] of the offset from the image's centre in units of its radius.
using ShapeAlpha = std::function<double(double x, double y)>;

double Clamp01(double v)
{
    return std::clamp(v, 0.0, 1.0);
}

// A smooth edge of half a texel's width either side of the boundary at 1.
double Edge(double distance)
{
    // One radius is 32 texels, so alpha is 0.5 at distance 1, full at 1 - 1/64 and zero at 1 +
    // 1/64. A caller that divides its distance by a reach narrows the ramp in proportion.
    return Clamp01((1.0 - distance) * kShapeSize / 2.0 + 0.5);
}

uint32_t Hash(int x, int y, uint32_t seed)
{
    // The casts come before the products so that they wrap as unsigned numbers; signed overflow
    // would be undefined.
    uint32_t h = uint32_t(x) * 0x8DA6B343u ^ uint32_t(y) * 0xD8163841u ^ seed * 0xCB1AB31Fu;
    h ^= h >> 13;
    h *= 0x5BD1E995u;
    return h ^ (h >> 15);
}

// Value noise in [0, 1) with three octaves; coordinates in texels.
double Noise(double x, double y, uint32_t seed)
{
    double sum = 0;
    double weight = 0.5;
    // The cells measure 16, 8 and 4 texels, with weights 0.5, 0.25 and 0.125.
    double cell = 16;
    for (int octave = 0; octave < 3; ++octave, weight /= 2, cell /= 2) {
        const double gx = x / cell;
        const double gy = y / cell;
        const int ix = int(std::floor(gx));
        const int iy = int(std::floor(gy));
        const double fx = gx - ix;
        const double fy = gy - iy;
        auto at = [&](int dx, int dy) {
            // The low 16 bits over 65536 give a corner value below 1. Adding the octave to the
            // seed gives each octave its own lattice, so callers' seeds should differ by at least
            // 3.
            return double(Hash(ix + dx, iy + dy, seed + uint32_t(octave)) & 0xFFFF) / 65536;
        };
        // Bilinear interpolation between the four corners of the cell keeps the noise continuous
        // across cell borders.
        const double top = at(0, 0) + (at(1, 0) - at(0, 0)) * fx;
        const double bottom = at(0, 1) + (at(1, 1) - at(0, 1)) * fx;
        sum += weight * (top + (bottom - top) * fy);
    }
    // The weights add up to 0.875, so this brings the sum back to the full range.
    return sum / 0.875;
}

Image DrawShape(const ShapeAlpha& alpha)
{
    Image image(kShapeSize, kShapeSize);
    const double half = kShapeSize / 2.0;
    for (int y = 0; y < kShapeSize; ++y)
        for (int x = 0; x < kShapeSize; ++x) {
            // Sampling at texel centres keeps the image symmetric: x runs from -0.984375 to
            // 0.984375. The clamp is needed because some shapes leave [0, 1]: sphere is about
            // -0.39 in a corner and flare exceeds 1 at its centre.
            const double a = Clamp01(alpha((x + 0.5 - half) / half, (y + 0.5 - half) / half));
            image.Set(x, y, 255, 255, 255, uint8_t(std::lround(a * 255)));
        }
    return image;
}

// The lambdas capture radius and pi by copy because they outlive this call.
std::vector<ShapeAlpha> Shapes()
{
    auto radius = [](double x, double y) { return std::hypot(x, y); };
    const double pi = std::numbers::pi;
    return {
        // 0: no user; plain white.
        [](double, double) { return 1.0; },
        // pixel
        [](double x, double y) { return std::max(std::abs(x), std::abs(y)) < 0.125 ? 1.0 : 0.0; },
        // disk
        [=](double x, double y) { return Edge(radius(x, y) / 0.95); },
        // square
        [](double, double) { return 1.0; },
        // line: a bar across, fading towards its ends
        [](double x, double y) { return Edge(std::abs(y) / 0.1) * Clamp01((1 - std::abs(x)) * 4); },
        // star: five points
        [=](double x, double y) {
            // The quarter turn puts one point straight up, since y grows downwards.
            const double angle = std::atan2(y, x) + pi / 2;
            // The absolute cosine repeats every 72 degrees, giving five points. The reach runs
            // from 0.4 between points to 0.95 at a tip, and the cube makes the points slimmer.
            const double reach = 0.4 + 0.55 * std::pow(std::abs(std::cos(angle * 2.5)), 3);
            return Edge(radius(x, y) / reach);
        },
        // circle: an outline
        [=](double x, double y) { return Edge(std::abs(radius(x, y) - 0.85) / 0.08); },
        // ring: a soft band
        [=](double x, double y) { return std::exp(-std::pow((radius(x, y) - 0.65) / 0.15, 2)); },
        // sphere: bright centre, fading out
        [=](double x, double y) { return 1 - radius(x, y); },
        // flare: a hot core with a wide halo
        [=](double x, double y) {
            const double r = radius(x, y);
            return std::pow(Clamp01(1 - r), 3) + 0.5 * std::exp(-r * r * 40);
        },
        // spark: a thin cross
        [](double x, double y) {
            // Taking the larger arm instead of the sum keeps the crossing from getting brighter
            // than the arms.
            return std::max(std::exp(-x * x * 400) * (1 - std::abs(y)), std::exp(-y * y * 400) * (1 - std::abs(x)));
        },
        // explosion: a ragged burst
        [=](double x, double y) {
            // Maps [-1, 1] back to texels 0 to 64, the unit that Noise takes.
            const double n = Noise((x + 1) * 32, (y + 1) * 32, 11);
            // The factor 3 keeps the inner two thirds of the ragged radius opaque and fades the
            // rest.
            return Clamp01((1 - radius(x, y) / (0.55 + 0.45 * n)) * 3);
        },
        // cloud
        [=](double x, double y) {
            // Noise below 0.125 becomes a hole and noise above 0.75 counts as full.
            return Clamp01(1 - radius(x, y)) * Clamp01(Noise((x + 1) * 32, (y + 1) * 32, 23) * 1.6 - 0.2);
        },
        // smoke: a softer, fainter puff
        [=](double x, double y) { return 0.7 * Clamp01(1 - radius(x, y)) * Noise((x + 1) * 32, (y + 1) * 32, 37); },
        // snow: six thin arms
        [=](double x, double y) {
            const double r = radius(x, y);
            // Adding a full turn makes the angle positive, so fmod folds it into one 60-degree
            // sector.
            const double angle = std::fmod(std::atan2(y, x) + 2 * pi, pi / 3);
            // The distance at right angles to the nearer of the sector's two arms.
            const double across = r * std::sin(std::min(angle, pi / 3 - angle));
            // In texels, an arm is opaque up to 0.5 from its axis and gone at 1.5.
            return Edge(r / 0.95) * Clamp01(1.5 - across * kShapeSize / 2);
        },
    };
}

// The debug font's glyphs, 3 x 5 texels each, rows top down ('#' set). Letters have one case.
struct Glyph {
    char code;
    const char* rows;
};
constexpr Glyph kGlyphs[] = {
    {'!', ".#..#..#.....#."}, {'"', "#.##.#........."}, {'#', "#.#####.#####.#"},  {'$', ".####..#..####."},
    {'%', "#....#.#.#....#"}, {'&', ".#.#.#.#.#.#.##"}, {'\'', ".#..#.........."}, {'(', "..#.#..#..#...#"},
    {')', "#...#..#..#.#.."}, {'*', "...#.#.#.#.#..."}, {'+', "....#.###.#...."},  {',', "..........#.#.."},
    {'-', "......###......"}, {'.', ".............#."}, {'/', "..#..#.#.#..#.."},  {'0', "####.##.##.####"},
    {'1', ".#.##..#..#.###"}, {'2', "###..#####..###"}, {'3', "###..####..####"},  {'4', "#.##.####..#..#"},
    {'5', "####..###..####"}, {'6', "####..####.####"}, {'7', "###..#..#..#..#"},  {'8', "####.#####.####"},
    {'9', "####.####..####"}, {':', "....#.....#...."}, {';', "....#.....#.#.."},  {'<', "..#.#.#...#...#"},
    {'=', "...###...###..."}, {'>', "#...#...#.#.#.."}, {'?', "###..#.#.....#."},  {'@', ".#.#.#####...##"},
    {'A', ".#.#.#####.##.#"}, {'B', "##.#.###.#.###."}, {'C', ".###..#..#...##"},  {'D', "##.#.##.##.###."},
    {'E', "####..##.#..###"}, {'F', "####..##.#..#.."}, {'G', ".###..#.##.#.##"},  {'H', "#.##.#####.##.#"},
    {'I', "###.#..#..#.###"}, {'J', "..#..#..##.#.#."}, {'K', "#.##.###.#.##.#"},  {'L', "#..#..#..#..###"},
    {'M', "#.########.##.#"}, {'N', "##.#.##.##.##.#"}, {'O', ".#.#.##.##.#.#."},  {'P', "##.#.###.#..#.."},
    {'Q', ".#.#.##.###..##"}, {'R', "##.#.###.#.##.#"}, {'S', ".###...#...###."},  {'T', "###.#..#..#..#."},
    {'U', "#.##.##.##.####"}, {'V', "#.##.##.##.#.#."}, {'W', "#.##.########.#"},  {'X', "#.##.#.#.#.##.#"},
    {'Y', "#.##.#.#..#..#."}, {'Z', "###..#.#.#..###"}, {'[', "##.#..#..#..##."},  {'\\', "#..#...#...#..#"},
    {']', ".##..#..#..#.##"}, {'^', ".#.#.#........."}, {'_', "............###"},  {'`', "#...#.........."},
    {'{', ".##.#.##..#..##"}, {'|', ".#..#..#..#..#."}, {'}', "##..#..##.#.##."},  {'~', "...#..###..#..."},
};

const char* GlyphRows(int code)
{
    // Both cases share a glyph: 'a' (97) looks up 'A' (65).
    if (code >= 'a' && code <= 'z') code -= 'a' - 'A';
    for (const Glyph& glyph : kGlyphs)
        if (glyph.code == code) return glyph.rows;
    return nullptr;
}

Image DrawFont()
{
    Image image(kFontWidth, kFontHeight);
    for (int code = 0; code < 128; ++code) {
        const char* rows = GlyphRows(code);
        if (!rows) continue;
        // The cell follows the character code: 'A' (65) is at column 1, row 4, and 'a' (97) gets
        // its own copy at column 1, row 6. Codes without a glyph, such as the space, leave their
        // cell transparent.
        const int cellX = (code % 16) * kDebugFontCell;
        const int cellY = (code / 16) * kDebugFontCell;
        for (int i = 0; i < 15 && rows[i] != '\0'; ++i) {
            if (rows[i] != '#') continue;
            for (int dy = 0; dy < kGlyphScale; ++dy)
                for (int dx = 0; dx < kGlyphScale; ++dx)
                    image.Set(cellX + (i % 3) * kGlyphScale + dx, cellY + (i / 3) * kGlyphScale + dy, 255, 255, 255,
                              255);
        }
    }
    return image;
}

Image DrawGlow()
{
    return DrawShape([](double x, double y) { return std::exp(-(x * x + y * y) * 4); });
}

// A dark vertical gradient with a soft ring in the middle.
Image DrawStartup()
{
    Image image(kStartupWidth, kStartupHeight);
    const double cx = kStartupWidth / 2.0;
    const double cy = kStartupHeight / 2.0;
    for (int y = 0; y < kStartupHeight; ++y) {
        const double t = double(y) / kStartupHeight;
        for (int x = 0; x < kStartupWidth; ++x) {
            const double r = std::hypot(x - cx, y - cy) / 160;
            const double ring = std::exp(-std::pow((r - 1) * 12, 2));
            // The largest sums are 238, 216 and 154, so the conversions to a byte need no clamp.
            image.Set(x, y, uint8_t(18 + 20 * t + 200 * ring), uint8_t(22 + 24 * t + 170 * ring),
                      uint8_t(34 + 30 * t + 90 * ring), 255);
        }
    }
    return image;
}

std::vector<uint8_t> RawPage(const Image& image)
{
    // The 16 bytes are the four-character tag and three 32-bit words in the machine's byte order,
    // with the pixels directly behind them.
    std::vector<uint8_t> page(16 + image.rgba.size());
    std::memcpy(page.data(), "RAW ", 4);
    const uint32_t header[3] = {uint32_t(image.width), uint32_t(image.height), 0};
    std::memcpy(page.data() + 4, header, sizeof header);
    std::copy(image.rgba.begin(), image.rgba.end(), page.begin() + 16);
    return page;
}

// Encoding matters most for the start-up image, whose pixels alone take 1920 * 1080 * 4 = 8294400
// bytes.
std::vector<uint8_t> PngPage(const Image& image)
{
    std::vector<uint8_t> page;
    WritePNG_ToMemory(image.rgba.data(), image.width, image.height, &page, 1);
    return page;
}

} // namespace

std::vector<uint8_t> BuiltinImageMaker_Table()
{
    std::vector<std::vector<uint8_t>> entries;
    for (const ShapeAlpha& shape : Shapes()) entries.push_back(RawPage(DrawShape(shape)));
    entries.push_back(RawPage(DrawFont()));
    entries.push_back(PngPage(DrawGlow()));
    entries.push_back(PngPage(DrawStartup()));

    std::vector<uint8_t> table(kTableHeaderBytes, 0);
    const uint32_t count = uint32_t(entries.size());
    std::memcpy(table.data(), &count, 4);
    for (uint32_t i = 0; i < count; ++i) {
        // Taken before the append, when the table's length is a multiple of 128, so it is the
        // aligned start of this entry.
        const uint32_t offset = uint32_t(table.size());
        const uint32_t size = uint32_t(entries[i].size());
        // Size comes first, then offset: entry 2 has them at bytes 20 and 24. The size leaves out
        // the padding. data() is fetched again on each pass because the insert below may move the
        // buffer.
        std::memcpy(table.data() + 4 + 8 * i, &size, 4);
        std::memcpy(table.data() + 8 + 8 * i, &offset, 4);
        table.insert(table.end(), entries[i].begin(), entries[i].end());
        // Pads up to the next multiple of 128. The first shape takes 16400 bytes from 256 to
        // 16656, so the next entry starts at 16768.
        table.resize((table.size() + kEntryAlignment - 1) / kEntryAlignment * kEntryAlignment, 0);
    }
    return table;
}
