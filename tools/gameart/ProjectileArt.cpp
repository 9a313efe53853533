// The towers' shots, small and bright so they read against grass and sand: the scorpion's and the
// ballista's bolts with a glint running along them, the catapault's tumbling stone and the onager's
// fireball. Four frames each; a shot that has hit shows until its cycle ends.

#include "Art.h"
#include "Maths.h"
#include "Palette.h"
#include "Random.h"

namespace art {

namespace {

using namespace palette;

constexpr int kFrames = 4;

void BoltShot(Canvas& c, int frame, double length, double height, const Colour& shaft, const Colour& fletch)
{
    const double y = height / 2.0;
    const double head = length - 1.0;
    c.Line(1.0, y, head - 2.5, y, 0.9, Colour{1.0, 1.0, 0.9, 0.35 + 0.15 * (frame % 2)});
    c.Line(2.5, y, head - 3.0, y, 1.4, shaft);
    c.Polygon({{head - 3.5, y - height * 0.3}, {head, y}, {head - 3.5, y + height * 0.3}}, Rgb(0xF4F8FF));
    c.Polygon({{1.0, y - height * 0.36}, {4.5, y - 0.4}, {4.5, y + 0.4}, {1.0, y + height * 0.36}}, fletch);
    const double glint = 4.0 + (head - 8.0) * double(frame) / (kFrames - 1);
    c.Circle(glint, y - 0.2, 0.8, Rgb(0xFFFFFF));
    c.Outline(OutlineColour());
}

void Stone(Canvas& c, int frame)
{
    c.Circle(5.0, 5.0, 3.9, Rgb(0xF1E7C9));
    c.Circle(4.0, 4.0, 1.6, Rgb(0xFFFCF0));
    for (int k = 0; k < 3; ++k) {
        const double a = 22.5 * frame + 120.0 * k;
        c.Circle(5.0 + 2.2 * CosDegrees(a), 5.0 + 2.2 * SinDegrees(a), 0.8, Rgb(0xB8A886));
    }
    c.Outline(OutlineColour());
}

void Fireball(Canvas& c, int frame)
{
    Random random("spr_onager_projectile" + std::to_string(frame));
    const Colour flame = Rgb(0xFF8A1E);
    for (int k = 0; k < 3; ++k) {
        const double y = 2.5 + 3.0 * k + random.Range(-0.6, 0.6);
        const double tip = 1.0 + random.Range(0.0, 2.5);
        c.Polygon({{8.0, y - 1.6}, {tip, y}, {8.0, y + 1.6}}, k == 1 ? Rgb(0xFFB23C) : flame);
    }
    c.Ellipse(8.6, 5.5, 4.6, 4.0, flame);
    c.Ellipse(9.2, 5.5, 3.2, 2.8, Rgb(0xFFC94A));
    c.Circle(9.6 + 0.3 * (frame % 2), 5.3, 1.8, Rgb(0xFFF7D0));
    c.Outline(OutlineColour());
}

} // namespace

std::vector<SpriteArt> ProjectileSprites()
{
    return {
        {"spr_scorpion_projectile", 14, 6, kFrames,
         [](Canvas& c, int f) { BoltShot(c, f, 14.0, 6.0, Rgb(0xFFE27A), kScorpion); }},
        {"spr_ballista_projectile", 18, 7, kFrames,
         [](Canvas& c, int f) { BoltShot(c, f, 18.0, 7.0, Rgb(0xE6F6FF), kBallista); }},
        {"spr_catapault_projectile", 10, 10, kFrames, Stone},
        {"spr_onager_projectile", 14, 11, kFrames, Fireball},
    };
}

} // namespace art
