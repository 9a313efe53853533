// The interface's pieces: the health bar's frame, fill and gloss (one pixel wide, stretched by the
// game), the fade overlay, the counters' panel and icons, the shop button and the player's
// crossbow, drawn back over nine frames.

#include "Art.h"
#include "Maths.h"
#include "Palette.h"
#include "Random.h"

namespace art {

namespace {

using namespace palette;

// A rounded rectangle, its corners of radius r.
void RoundRect(Canvas& c, double left, double top, double right, double bottom, double r, const Colour& colour)
{
    c.Paint(
        {left, top, right, bottom},
        [=](Point q) {
            if (q.x < left || q.x >= right || q.y < top || q.y >= bottom) return false;
            const double dx = q.x < left + r ? left + r - q.x : (q.x > right - r ? q.x - (right - r) : 0.0);
            const double dy = q.y < top + r ? top + r - q.y : (q.y > bottom - r ? q.y - (bottom - r) : 0.0);
            return dx * dx + dy * dy <= r * r;
        },
        [&colour](Point) { return colour; });
}

void Coin(Canvas& c, double cx, double cy)
{
    c.Ellipse(cx, cy + 1.3, 7.5, 3.0, Rgb(0xA8761E));
    c.Ellipse(cx, cy, 7.5, 3.0, Rgb(0xF2C14E));
    c.Ellipse(cx, cy, 5.3, 1.9, Rgb(0xDDA437));
    c.Ellipse(cx - 2.5, cy - 0.9, 1.6, 0.6, Rgb(0xFFF0B0));
}

void GoldIcon(Canvas& c, int)
{
    Coin(c, 11.0, 19.0);
    Coin(c, 12.6, 15.4);
    Coin(c, 11.4, 11.8);
    Coin(c, 12.2, 8.2);
    c.Outline(OutlineColour());
}

// A skull, for the enemies counted into the score.
void ScoreIcon(Canvas& c, int)
{
    const Colour bone = Rgb(0xEDE6D3);
    const Colour hollow = Rgb(0x2A2220);
    c.Circle(12.0, 10.0, 7.6, bone);
    RoundRect(c, 7.0, 12.0, 17.0, 20.5, 2.0, bone);
    c.Ellipse(9.0, 11.0, 2.2, 2.5, hollow);
    c.Ellipse(15.0, 11.0, 2.2, 2.5, hollow);
    c.Polygon({{12.0, 13.5}, {10.8, 16.0}, {13.2, 16.0}}, hollow);
    for (const double x : {9.5, 12.0, 14.5}) c.Line(x, 17.5, x, 20.0, 0.7, Shade(bone, 0.6));
    c.Ellipse(8.5, 6.0, 2.2, 1.2, Rgb(0xFFFFFF));
    c.Outline(OutlineColour());
}

// A quill, beside the title's credit line.
void CreditIcon(Canvas& c, int)
{
    const Colour vane = Rgb(0xF4EDE0);
    c.Polygon({{20.5, 1.5}, {15.0, 4.0}, {9.0, 10.0}, {6.0, 16.5}, {9.5, 14.5}, {15.5, 10.0}, {19.5, 5.0}}, vane);
    c.Polygon({{20.5, 1.5}, {17.0, 6.5}, {13.0, 10.5}, {9.5, 14.5}, {15.5, 10.0}, {19.5, 5.0}}, Shade(vane, 0.85));
    for (int k = 0; k < 4; ++k) {
        const double t = 0.25 + 0.18 * k;
        c.Line(Lerp(20.0, 6.5, t), Lerp(2.0, 16.5, t), Lerp(20.0, 6.5, t) - 2.5, Lerp(2.0, 16.5, t) - 0.6, 0.5,
               Rgb(0xB8B0A2));
    }
    c.Line(20.0, 2.0, 5.0, 19.0, 0.8, Rgb(0xC8BCA4));
    c.Polygon({{6.2, 17.0}, {3.0, 21.5}, {7.6, 18.5}}, Rgb(0x3A3A44));
    c.Circle(3.0, 21.8, 1.0, Rgb(0x2A3A7A));
    c.Outline(OutlineColour());
}

// The counters' board, drawn twice as wide and two thirds as tall as it is.
void Panel(Canvas& c, int)
{
    RoundRect(c, 0.0, 0.0, 32.0, 48.0, 3.0, Rgb(0x2E1C10));
    RoundRect(c, 2.0, 3.0, 30.0, 45.0, 2.0, Rgb(0x4A2F1A));
    for (const double x : {7.0, 13.5, 19.0, 25.0}) c.Line(x, 5.0, x + 0.5, 43.0, 0.5, Rgb(0x3C2514));
    c.Rect(2.0, 3.0, 30.0, 4.5, Rgb(0x6A4628));
    for (const double x : {4.0, 28.0})
        for (const double y : {6.0, 42.0}) c.Circle(x, y, 1.1, kIron);
}

// The shop's stone tile: lit from the top left.
void Button(Canvas& c, int)
{
    RoundRect(c, 0.0, 0.0, 48.0, 48.0, 5.0, Rgb(0x3E3A34));
    RoundRect(c, 2.0, 2.0, 46.0, 46.0, 4.0, Rgb(0xA8A398));
    RoundRect(c, 5.0, 5.0, 46.0, 46.0, 4.0, Rgb(0x56524A));
    RoundRect(c, 5.0, 5.0, 43.0, 43.0, 3.0, Rgb(0x837E74));
    Random random("spr_button");
    for (int k = 0; k < 14; ++k)
        c.Circle(random.Range(8.0, 40.0), random.Range(8.0, 40.0), random.Range(0.5, 1.2), Rgb(0x6E6A62, 0.7));
}

// The player's crossbow, pointing right from its grip, the string drawn back over the frames.
void Weapon(Canvas& c, int frame)
{
    const double drawn = double(frame) / 8.0;
    c.Polygon({{3.0, 10.0}, {8.0, 11.0}, {10.0, 19.5}, {6.5, 20.5}}, kWoodDark);
    c.Rect(2.0, 10.5, 40.0, 13.5, kWood);
    c.Rect(2.0, 10.5, 40.0, 11.3, kWoodLight);
    c.Path({{40.0, 10.0}, {44.5, 8.5}, {45.5, 12.0}, {44.5, 15.5}, {40.0, 14.0}}, 1.0, kIron);
    c.Line(13.5, 13.5, 12.5, 17.0, 1.0, kIron);
    const double tipX = 34.0 - 3.0 * drawn;
    const double nockX = tipX - 22.0 * drawn;
    if (nockX + 17.0 <= 47.0) {
        c.Line(nockX, 11.0, nockX + 14.0, 11.0, 1.1, kWoodLight);
        c.Polygon({{nockX + 14.0, 9.8}, {nockX + 17.0, 11.0}, {nockX + 14.0, 12.2}}, kIronLight);
        c.Polygon({{nockX - 0.5, 9.4}, {nockX + 2.5, 10.6}, {nockX + 2.5, 11.4}, {nockX - 0.5, 12.6}}, kScorpion);
    }
    c.Line(tipX, 1.5 + drawn, nockX, 12.0, 0.8, kRope);
    c.Line(tipX, 22.5 - drawn, nockX, 12.0, 0.8, kRope);
    c.Path({{37.5, 10.5}, {37.0, 5.0}, {tipX, 1.5 + drawn}}, 1.8, kIron);
    c.Path({{37.5, 13.5}, {37.0, 19.0}, {tipX, 22.5 - drawn}}, 1.8, kIron);
    c.Outline(OutlineColour());
}

} // namespace

std::vector<SpriteArt> InterfaceSprites()
{
    return {
        // The bar's pieces are one pixel wide: the game stretches them to the bar's length.
        {"spr_bar_frame", 1, 4, 1, [](Canvas& c, int) { c.Rect(0.0, 0.0, 1.0, 4.0, Rgb(0x1A1410)); }},
        {"spr_bar_fill", 1, 4, 1,
         [](Canvas& c, int) {
             c.Rect(0.0, 1.0, 1.0, 2.0, Rgb(0x7FDC56));
             c.Rect(0.0, 2.0, 1.0, 3.0, Rgb(0x3E9E2C));
         }},
        {"spr_bar", 1, 4, 1, [](Canvas& c, int) { c.Rect(0.0, 1.0, 1.0, 2.0, Rgb(0xFFFFFF, 0.4)); }},
        {"spr_fade", 64, 64, 1, [](Canvas& c, int) { c.Rect(0.0, 0.0, 64.0, 64.0, Rgb(0x000000)); }},
        {"spr_gold", 24, 24, 1, GoldIcon},
        {"spr_score", 24, 24, 1, ScoreIcon},
        {"spr_credit", 24, 24, 1, CreditIcon},
        {"spr_panel", 32, 48, 1, Panel},
        {"spr_button", 48, 48, 1, Button},
        {"spr_weapon", 48, 24, 9, Weapon},
    };
}

} // namespace art
