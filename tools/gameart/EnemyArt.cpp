// The three enemy kinds, facing left and walking in 8 frames: the goblin ("grunt"), the mule and
// the ogre ("brute"). Each has six variants, told apart by the shade of skin or coat and by gear.

#include "Art.h"
#include "Maths.h"
#include "Palette.h"

namespace art {

namespace {

using namespace palette;

// One full cycle of the walk, 45 degrees a frame. Frame 8 would equal frame 0, so the sheet loops
// without a jump.
constexpr int kWalkFrames = 8;
// The length of each gear table, and the number at which variants wrap round in DrawEnemy.
constexpr int kVariants = 6;

enum class Weapon { Club, Spear, Dagger, Axe };

// One row describes one variant of any kind, and each drawing function reads just the fields that
// concern it. The mule ignores weapon, helmet and shield, so the Club in its rows has no effect.
struct Gear {
    // Index into the skin or coat colours of the kind, 0 to 2, used without a range check.
    int shade;
    Weapon weapon;
    bool helmet;
    bool shield;  // goblins: a round shield; ogres: iron bracers
    // For the mule, an alpha of 0 means no blanket.
    Colour cloth; // tunic, loincloth or the mule's blanket
    bool packs;   // mules: saddle bags
    bool barrels; // mules: a load of barrels
    bool armour;  // mules: iron on the head and neck
};

struct Stride {
    double phase; // the walk, in radians
    double bob;   // how far the body drops as the legs spread
};

// The absolute sine makes the body drop twice a cycle, once for each step. Frames 2 and 6 have
// sines of 1 and -1 and both give the full 0.6, while frames 0 and 4 give none.
Stride StrideOf(int frame)
{
    const double phase = kTau * double(frame) / kWalkFrames;
    const double s = Sin(phase);
    return {phase, 0.6 * (s < 0 ? -s : s)};
}

// Zero degrees points straight down, as a hanging limb does. From (13.3, 12.2), 90 degrees and a
// length of 5 reach (8.3, 12.2).
Point Along(Point from, double degreesFromDown, double length)
{
    // Positive angles swing forward, which is to the left.
    return {from.x - length * SinDegrees(degreesFromDown), from.y + length * CosDegrees(degreesFromDown)};
}

// Parts drawn with a dark rim of their own, so a limb or a head stands out from the body behind.
Colour RimOf(const Colour& colour)
{
    // Three quarters of the way to the outline colour, so the rim keeps a hint of the part it
    // surrounds.
    return Mix(colour, OutlineColour(), 0.75);
}

// The wider stroke must come first: the narrower one then covers its middle and leaves 0.6 showing
// on each side.
void RimLine(Canvas& c, Point from, Point to, double width, const Colour& colour)
{
    c.Line(from.x, from.y, to.x, to.y, width + 1.2, RimOf(colour));
    c.Line(from.x, from.y, to.x, to.y, width, colour);
}

// The same 0.6 rim as the strokes have, so joined limbs and round parts match.
void RimEllipse(Canvas& c, double cx, double cy, double rx, double ry, const Colour& colour)
{
    c.Ellipse(cx, cy, rx + 0.6, ry + 0.6, RimOf(colour));
    c.Ellipse(cx, cy, rx, ry, colour);
}

// A straight leg from the hip, its foot lifted while it swings forward.
void Leg(Canvas& c, Point hip, double angle, double lift, double length, double width, const Colour& colour,
         const Colour& foot)
{
    Point end = Along(hip, angle, length);
    // The lift is taken off after the leg is swung, so it raises the foot straight up whatever the
    // angle.
    end.y -= lift;
    RimLine(c, hip, end, width, colour);
    // The foot is centred a little to the left of the leg's end, the way the figure faces, and
    // covers the end of the stroke.
    RimEllipse(c, end.x - width * 0.35, end.y + width * 0.15, width * 0.85, width * 0.45, foot);
}

void Arm(Canvas& c, Point shoulder, Point hand, double width, const Colour& skin)
{
    RimLine(c, shoulder, hand, width, skin);
    // The radius of 0.62 widths is more than the half width of the arm, so the hand shows as a
    // knob. Drawn after the weapon, it also hides the grip.
    c.Circle(hand.x, hand.y, width * 0.62, Shade(skin, 0.92));
}

// The weapon in a hand; `size` scales it to the bearer.
void HeldWeapon(Canvas& c, Weapon weapon, Point hand, double size)
{
    // Every offset below starts at the hand and is multiplied by size, so the weapon keeps its
    // proportions. The goblin passes 1.0 and the ogre 1.35.
    const Colour handle = kWood;
    switch (weapon) {
    case Weapon::Club: {
        const Point tip{hand.x - 5.0 * size, hand.y - 3.8 * size};
        RimLine(c, {hand.x + 1.2 * size, hand.y + 0.9 * size}, tip, 1.5 * size, handle);
        RimEllipse(c, tip.x, tip.y, 1.8 * size, 1.8 * size, kWoodDark);
        c.Circle(tip.x - 0.5 * size, tip.y - 0.6 * size, 0.7 * size, kWood);
        // Only the ogre's club passes this test and gets spikes. Their bases lie 1.5 from the
        // centre, inside the head's radius of 1.8, so no gap shows, and their points reach 2.8.
        if (size > 1.2)
            for (const double a : {-150.0, -80.0, 170.0})
                c.Polygon({{tip.x + 1.5 * size * CosDegrees(a + 20.0), tip.y + 1.5 * size * SinDegrees(a + 20.0)},
                           {tip.x + 2.8 * size * CosDegrees(a), tip.y + 2.8 * size * SinDegrees(a)},
                           {tip.x + 1.5 * size * CosDegrees(a - 20.0), tip.y + 1.5 * size * SinDegrees(a - 20.0)}},
                          kIronLight);
        return;
    }
    case Weapon::Spear: {
        const Point back{hand.x + 6.0 * size, hand.y + 1.6 * size};
        const Point tip{hand.x - 5.5 * size, hand.y - 1.6 * size};
        // The shaft goes first so that the iron point covers its end.
        RimLine(c, back, tip, 1.0 * size, handle);
        c.Polygon({{tip.x + 0.4 * size, tip.y - 1.3 * size},
                   {tip.x - 2.6 * size, tip.y - 0.7 * size},
                   {tip.x + 0.4 * size, tip.y + 1.1 * size}},
                  kIronLight);
        return;
    }
    case Weapon::Dagger:
        // Blade and guard are plain lines without a dark rim of their own, unlike the other
        // weapons' shafts.
        c.Line(hand.x, hand.y, hand.x - 4.8 * size, hand.y - 1.6 * size, 1.4 * size, kIronLight);
        c.Line(hand.x - 0.2 * size, hand.y - 1.3 * size, hand.x + 0.3 * size, hand.y + 1.3 * size, 0.9 * size,
               kWoodDark);
        return;
    case Weapon::Axe: {
        const Point top{hand.x - 1.6 * size, hand.y - 7.0 * size};
        RimLine(c, {hand.x + 0.5 * size, hand.y + 1.8 * size}, top, 1.4 * size, handle);
        const std::vector<Point> blade{{top.x + 0.2 * size, top.y + 0.3 * size},
                                       {top.x - 3.6 * size, top.y - 1.2 * size},
                                       {top.x - 4.2 * size, top.y + 2.6 * size},
                                       {top.x - 0.5 * size, top.y + 3.2 * size}};
        c.Polygon(blade, kIron);
        // A bright stroke along the blade's front, between its second and third corners, marks the
        // cutting edge.
        c.Line(top.x - 3.6 * size, top.y - 1.0 * size, top.x - 4.1 * size, top.y + 2.4 * size, 0.8 * size, kIronLight);
        return;
    }
    }
}

// A cap of iron over the top of a round head.
void Helmet(Canvas& c, Point head, double r, bool horns)
{
    // The cap is a disc of radius r + 0.6, just enough to cover the head's own rim, cut off 0.15 r
    // above the centre. For the goblin's 4.2 that means a radius of 4.8 and a cut 0.63 above the
    // centre.
    c.Paint(
        {head.x - r - 1.0, head.y - r - 1.0, head.x + r + 1.0, head.y},
        [=](Point q) {
            const double dx = q.x - head.x;
            const double dy = q.y - head.y;
            return dx * dx + dy * dy <= (r + 0.6) * (r + 0.6) && q.y < head.y - r * 0.15;
        },
        [=](Point q) { return q.x < head.x - r * 0.2 && q.y < head.y - r * 0.6 ? kIronLight : kIron; });
    // The brim lies on the cut and hides the straight edge, so it must use the same 0.15.
    c.Line(head.x - r - 0.3, head.y - r * 0.15, head.x + r + 0.3, head.y - r * 0.15, 1.0, Shade(kIron, 0.8));
    if (horns) {
        c.Polygon({{head.x - r * 0.7, head.y - r * 0.6},
                   {head.x - r * 1.3, head.y - r * 1.5},
                   {head.x - r * 0.2, head.y - r * 0.9}},
                  Rgb(0xE8DCC0));
        c.Polygon({{head.x + r * 0.5, head.y - r * 0.7},
                   {head.x + r * 1.1, head.y - r * 1.6},
                   {head.x + r * 0.9, head.y - r * 0.5}},
                  Rgb(0xD4C6A6));
    }
}

// ---- The goblin, 24 x 28 ----

const Colour kGoblinSkins[] = {Rgb(0x86C24F), Rgb(0x63A03A), Rgb(0x477A2C)};

// Row v - 1 serves variant v. The three skins each come twice, so weapon, gear and cloth have to
// tell the two apart.
const Gear kGoblinGear[kVariants] = {
    {0, Weapon::Club, false, false, Rgb(0x8B5E3C), false, false, false},
    {1, Weapon::Club, true, false, Rgb(0x6E4A7E), false, false, false},
    {2, Weapon::Spear, false, false, Rgb(0x7A6A3A), false, false, false},
    {0, Weapon::Spear, false, true, Rgb(0x4E6A8A), false, false, false},
    {1, Weapon::Dagger, true, true, Rgb(0x8A3A32), false, false, false},
    {2, Weapon::Club, true, true, Rgb(0x5A5A5A), false, false, false},
};

// Painted from back to front: far arm and leg, body, near leg, weapon, near arm, shield, head.
// Moving a step changes what hides what. The near limbs are the lighter ones.
void DrawGoblin(Canvas& c, const Gear& gear, int frame)
{
    const Stride stride = StrideOf(frame);
    const double s = Sin(stride.phase);
    const double k = Cos(stride.phase);
    // Added to every height, so the figure sinks as a whole. At full swing a leg of 7.5 at 26
    // degrees reaches only 6.74 down, and the drop of 0.6 makes up most of the loss, so the feet
    // stay near the ground.
    const double y = stride.bob;
    const Colour skin = kGoblinSkins[gear.shade];
    const Colour dark = Shade(skin, 0.72);
    const Colour pants = Shade(gear.cloth, 0.7);
    const Point hip{13.0, 18.5 + y};
    const Point shoulder{13.3, 12.2 + y};
    const double swing = 26.0;

    Arm(c, {14.3, 12.2 + y}, Along({14.3, 12.2 + y}, swing * s, 5.0), 1.9, dark);
    // The far leg takes the opposite angle to the near one. Its angle grows, which means it moves
    // forward, while the cosine is negative, so that is when it is lifted. The far arm swings
    // against it.
    Leg(c, hip, -swing * s, k < 0 ? -k * 1.2 : 0.0, 7.5, 2.5, Shade(pants, 0.8), Shade(dark, 0.8));
    RimEllipse(c, 13.3, 14.8 + y, 4.0, 4.8, gear.cloth);
    c.Ellipse(12.4, 13.6 + y, 2.0, 2.4, Shade(gear.cloth, 1.2));
    c.Rect(9.4, 16.4 + y, 17.2, 17.5 + y, kWoodDark);
    // Mirror of the far leg: it moves forward while the cosine is positive. In frame 0 it passes
    // upright under the hip at its highest lift, 1.2.
    Leg(c, hip, swing * s, k > 0 ? k * 1.2 : 0.0, 7.5, 2.5, pants, dark);

    // The weapon arm is held forward and sways just between 50 and 66 degrees, against the near
    // leg.
    const Point hand = Along(shoulder, 58.0 - 8.0 * s, 4.8);
    HeldWeapon(c, gear.weapon, hand, 1.0);
    Arm(c, shoulder, hand, 2.0, skin);
    if (gear.shield) {
        RimEllipse(c, 9.6, 16.0 + y, 2.4, 3.6, kIron);
        c.Ellipse(9.6, 16.0 + y, 1.8, 3.0, kWood);
        c.Circle(9.4, 16.0 + y, 0.8, kIronLight);
    }

    const Point head{11.2, 7.8 + y};
    // The ear is three nested triangles, rim, skin and inner shade, drawn before the head so that
    // the head covers their roots.
    c.Polygon({{head.x + 2.3, head.y - 1.5}, {head.x + 9.0, head.y - 4.5}, {head.x + 3.0, head.y + 1.5}}, RimOf(skin));
    c.Polygon({{head.x + 2.6, head.y - 1.3}, {head.x + 8.2, head.y - 4.0}, {head.x + 3.1, head.y + 0.9}}, skin);
    c.Polygon({{head.x + 3.2, head.y - 1.0}, {head.x + 7.0, head.y - 3.1}, {head.x + 3.4, head.y + 0.3}}, dark);
    RimEllipse(c, head.x, head.y, 4.2, 4.2, skin);
    c.Polygon({{head.x - 3.3, head.y - 0.4}, {head.x - 6.8, head.y + 1.7}, {head.x - 3.2, head.y + 2.2}},
              Shade(skin, 0.8));
    c.Circle(head.x - 2.0, head.y - 0.8, 1.25, Rgb(0xFFF4C8));
    c.Circle(head.x - 2.5, head.y - 0.7, 0.65, Rgb(0x1A1A1A));
    c.Line(head.x - 3.6, head.y - 2.3, head.x - 0.6, head.y - 1.9, 0.8, Shade(skin, 0.45));
    c.Line(head.x - 4.0, head.y + 2.9, head.x - 1.4, head.y + 3.2, 0.6, Rgb(0x3A1E14));
    c.Polygon({{head.x - 3.4, head.y + 2.9}, {head.x - 2.9, head.y + 3.9}, {head.x - 2.5, head.y + 3.0}},
              Rgb(0xF2EEDC));
    // Comes last to lie over the head and the root of the ear. The radius must be the head's own,
    // 4.2, for the cap to fit.
    if (gear.helmet) Helmet(c, head, 4.2, false);
}

// ---- The ogre, 32 x 40 ----

const Colour kOgreSkins[] = {Rgb(0xC9A27C), Rgb(0x8FA186), Rgb(0xA06E4E)};

const Gear kOgreGear[kVariants] = {
    {0, Weapon::Club, false, false, Rgb(0x7A5232), false, false, false},
    {1, Weapon::Club, true, false, Rgb(0x5E5A48), false, false, false},
    {2, Weapon::Axe, false, false, Rgb(0x6B3A2E), false, false, false},
    {0, Weapon::Axe, false, true, Rgb(0x44586E), false, false, false},
    {1, Weapon::Club, true, true, Rgb(0x7A2E2A), false, false, false},
    {2, Weapon::Axe, true, false, Rgb(0x4E4E36), false, false, false},
};

// Built like the goblin, with the same order from back to front and the same rule for lifting
// feet, but with thicker limbs and a shorter swing of 22 degrees.
void DrawOgre(Canvas& c, const Gear& gear, int frame)
{
    const Stride stride = StrideOf(frame);
    const double s = Sin(stride.phase);
    const double k = Cos(stride.phase);
    // The drop is enlarged to 0.84 at the widest step, a heavier gait than the goblin's 0.6.
    const double y = stride.bob * 1.4;
    const Colour skin = kOgreSkins[gear.shade];
    const Colour dark = Shade(skin, 0.72);
    const Point hip{17.5, 27.5 + y};
    const Point shoulder{15.0, 16.0 + y};
    const double swing = 22.0;

    Arm(c, {20.5, 15.5 + y}, Along({20.5, 15.5 + y}, swing * s, 8.5), 3.8, dark);
    Leg(c, hip, -swing * s, k < 0 ? -k * 1.6 : 0.0, 9.0, 4.4, dark, Shade(dark, 0.75));
    RimEllipse(c, 17.8, 20.0 + y, 8.0, 8.8, skin);
    c.Ellipse(15.8, 22.6 + y, 5.2, 5.2, Shade(skin, 1.1));
    c.Circle(15.4, 23.2 + y, 0.6, dark);
    c.Line(12.0, 13.5 + y, 23.5, 25.0 + y, 1.7, Rgb(0x5A3A20));
    c.Polygon({{11.0, 25.0 + y}, {24.0, 25.0 + y}, {22.5, 31.5 + y}, {12.5, 31.5 + y}}, gear.cloth);
    // The belt spans 24.2 to 25.8 and so hides the cloth's upper edge at 25. It has to follow the
    // cloth.
    c.Rect(10.5, 24.2 + y, 24.5, 25.8 + y, kWoodDark);
    c.Rect(16.0, 24.0 + y, 18.4, 26.0 + y, kIron);
    Leg(c, hip, swing * s, k > 0 ? k * 1.6 : 0.0, 9.0, 4.6, skin, Shade(skin, 0.7));

    const Point hand = Along(shoulder, 40.0 - 8.0 * s, 8.5);
    HeldWeapon(c, gear.weapon, hand, 1.35);
    Arm(c, shoulder, hand, 4.2, skin);
    if (gear.shield) {
        // The bracer uses the hand's angle at 6.2 of the arm's 8.5, so it stays on the forearm as
        // the arm sways. A change to the arm's angle must be made in both places.
        const Point wrist = Along(shoulder, 40.0 - 8.0 * s, 6.2);
        RimEllipse(c, wrist.x, wrist.y, 2.4, 2.4, kIron);
        c.Circle(wrist.x - 0.5, wrist.y - 0.5, 0.9, kIronLight);
    }

    const Point head{11.0, 9.5 + y};
    // The ear goes before the head, which covers its inner side. The jaw follows the head, and the
    // tusk comes after the jaw so that it stands in front.
    RimEllipse(c, head.x + 4.6, head.y + 0.3, 1.5, 1.9, dark);
    RimEllipse(c, head.x, head.y, 5.0, 5.0, skin);
    RimEllipse(c, head.x - 1.6, head.y + 3.2, 3.8, 2.4, Shade(skin, 0.95));
    c.Polygon({{head.x - 4.0, head.y + 3.4}, {head.x - 4.5, head.y + 0.4}, {head.x - 2.9, head.y + 3.0}},
              Rgb(0xF2EEDC));
    c.Line(head.x - 5.0, head.y - 2.1, head.x - 0.8, head.y - 1.4, 1.4, Shade(skin, 0.5));
    c.Circle(head.x - 2.6, head.y - 0.3, 0.95, Rgb(0xE8462E));
    c.Circle(head.x - 2.9, head.y - 0.3, 0.4, Rgb(0x1A1A1A));
    c.Ellipse(head.x - 5.0, head.y + 0.8, 1.1, 1.5, Shade(skin, 0.8));
    if (gear.helmet) Helmet(c, head, 5.0, true);
}

// ---- The mule, 36 x 30 ----

const Colour kMuleCoats[] = {Rgb(0x948E86), Rgb(0x8A6848), Rgb(0x5E4C40)};

const Gear kMuleGear[kVariants] = {
    {0, Weapon::Club, false, false, Rgb(0xB03A2E), false, false, false},
    {1, Weapon::Club, false, false, Rgb(0x000000, 0.0), true, false, false},
    {2, Weapon::Club, false, false, Rgb(0x2F5EA8), true, false, false},
    {0, Weapon::Club, false, false, Rgb(0x000000, 0.0), false, true, false},
    {1, Weapon::Club, false, false, Rgb(0x000000, 0.0), false, false, true},
    {2, Weapon::Club, false, false, Rgb(0x3E8A3A), false, false, true},
};

void DrawMule(Canvas& c, const Gear& gear, int frame)
{
    const Stride stride = StrideOf(frame);
    const double s = Sin(stride.phase);
    const double k = Cos(stride.phase);
    const double y = stride.bob;
    const Colour coat = kMuleCoats[gear.shade];
    const Colour far = Shade(coat, 0.75);
    const Colour hoof = Rgb(0x2A211C);
    const double swing = 24.0;
    const double length = 9.5;
    // Each lift belongs to one angle: the lead lift to legs at plus swing, the trail lift to legs
    // at minus swing. Near front and far back share the first pair, the other two legs the second,
    // which gives a trot.
    const double leadLift = k > 0 ? k * 1.4 : 0.0;
    const double trailLift = k < 0 ? -k * 1.4 : 0.0;

    // The far legs, then the body, then the near legs; front near and back far step together.
    Leg(c, {13.5, 17.0 + y}, -swing * s, trailLift, length, 2.2, far, hoof);
    Leg(c, {27.0, 17.0 + y}, swing * s, leadLift, length, 2.2, far, hoof);
    c.Path({{29.0, 10.5 + y}, {31.5, 14.0 + y}, {32.5 + 0.8 * s, 19.0 + y}}, 1.2, Shade(coat, 0.55));
    // The tuft moves sideways by the same 0.8 * s as the tail's last point, so the two stay
    // joined.
    c.Ellipse(32.6 + 0.8 * s, 20.0 + y, 1.2, 2.0, Shade(coat, 0.45));
    // Body, neck and head are plain shapes in one colour without rims, so they merge into a single
    // outline instead of showing seams.
    c.Ellipse(19.5, 13.5 + y, 10.5, 5.6, coat);
    c.Ellipse(19.5, 15.6 + y, 8.0, 3.0, Shade(coat, 1.12));
    c.Polygon({{12.0, 10.0 + y}, {7.5, 4.0 + y}, {4.0, 7.5 + y}, {10.5, 15.5 + y}}, coat);
    c.Path({{11.8, 9.6 + y}, {9.8, 6.8 + y}, {7.6, 4.0 + y}}, 1.3, Shade(coat, 0.5));
    c.Line(7.4, 4.5 + y, 9.8, 0.9 + y, 1.8, far);
    c.Line(8.2, 4.3 + y, 11.6, 1.3 + y, 1.8, coat);
    c.Save();
    // The head is drawn about its own centre and tilted 35 degrees anticlockwise. Its left end at
    // (-5, 0) lands near (0.9, 10.4 + y), where the muzzle is painted next. Restore is needed, or
    // everything after it would be tilted too.
    c.Translate(5.0, 7.5 + y);
    c.Rotate(-35.0);
    c.Ellipse(0.0, 0.0, 5.0, 2.7, coat);
    c.Restore();
    c.Circle(2.2, 10.2 + y, 1.9, Mix(coat, Rgb(0xD8CFC0), 0.5));
    c.Circle(1.3, 10.3 + y, 0.45, hoof);
    c.Circle(5.8, 6.0 + y, 0.7, Rgb(0x14100C));

    if (gear.cloth.a > 0.0) {
        c.Polygon({{14.5, 8.5 + y}, {24.5, 8.5 + y}, {25.5, 16.5 + y}, {13.5, 16.5 + y}}, gear.cloth);
        c.Rect(13.5, 15.5 + y, 25.5, 16.5 + y, Shade(gear.cloth, 1.35));
        c.Rect(14.5, 8.5 + y, 24.5, 9.5 + y, Shade(gear.cloth, 0.8));
    }
    // Bags are painted after the blanket so that they hang over it, and the strap joins them
    // across the back.
    if (gear.packs) {
        c.Ellipse(16.0, 14.0 + y, 2.6, 3.2, Rgb(0x7A5430));
        c.Ellipse(23.0, 14.0 + y, 2.6, 3.2, Rgb(0x6A4628));
        c.Line(16.0, 9.0 + y, 23.0, 9.0 + y, 0.8, kWoodDark);
    }
    if (gear.barrels) {
        // Each barrel is 4.4 wide, from 13.3 to 17.7 and from 19.3 to 23.7. They end at 9.5 while
        // the back's highest point is at 7.9, so they overlap the body and do not float.
        for (const double x : {15.5, 21.5}) {
            c.Rect(x - 2.2, 3.5 + y, x + 2.2, 9.5 + y, kWood);
            c.Rect(x - 2.2, 4.5 + y, x + 2.2, 5.2 + y, kIron);
            c.Rect(x - 2.2, 7.8 + y, x + 2.2, 8.5 + y, kIron);
        }
    }
    if (gear.armour) {
        c.Polygon({{11.5, 9.0 + y}, {8.0, 4.5 + y}, {5.5, 6.0 + y}, {10.0, 13.5 + y}}, kIron);
        c.Save();
        // Nearly the head's centre, with the same tilt, so the plate lies along the forehead. If
        // the head is moved or turned, this must follow.
        c.Translate(4.8, 7.4 + y);
        c.Rotate(-35.0);
        c.Rect(-2.5, -2.9, 2.8, -0.6, kIronLight);
        c.Restore();
    }

    Leg(c, {12.0, 17.0 + y}, swing * s, leadLift, length, 2.4, coat, hoof);
    Leg(c, {25.5, 17.0 + y}, -swing * s, trailLift, length, 2.4, coat, hoof);
}

// Ties a kind's name and canvas size to its gear rows and drawing function, so both functions
// below work from one table. The gear pointer must lead to kVariants rows.
struct EnemyKind {
    const char* name;
    int width;
    int height;
    const Gear* gear;
    void (*draw)(Canvas&, const Gear&, int);
};

const EnemyKind kEnemies[] = {
    {"grunt", 24, 28, kGoblinGear, DrawGoblin},
    {"mule", 36, 30, kMuleGear, DrawMule},
    {"brute", 32, 40, kOgreGear, DrawOgre},
};

} // namespace

// Variants count from 1 and wrap, so 7 draws as 1. The variant must be at least 1, since 0 would
// give the index -1. An unknown kind draws nothing, and no outline is added here.
void DrawEnemy(Canvas& canvas, const std::string& kind, int variant, int frame)
{
    for (const EnemyKind& enemy : kEnemies)
        if (kind == enemy.name) enemy.draw(canvas, enemy.gear[(variant - 1) % kVariants], frame);
}

// Gives 18 sheets, six for each of the three kinds, in table order. Nothing is drawn yet, as each
// entry holds a function to be called later for each frame.
std::vector<SpriteArt> EnemySprites()
{
    std::vector<SpriteArt> sprites;
    for (const EnemyKind& enemy : kEnemies)
        for (int v = 1; v <= kVariants; ++v)
            sprites.push_back({std::string("spr_") + enemy.name + "_" + std::to_string(v), enemy.width, enemy.height,
                               kWalkFrames, [&enemy, v](Canvas& c, int frame) {
                                   // The function runs after the loops have ended, so v is
                                   // captured by value. The reference to enemy stays valid because
                                   // the table lives as long as the program.
                                   enemy.draw(c, enemy.gear[v - 1], frame);
                                   // Must follow the whole drawing, because the rim is laid around
                                   // what is covered at this moment.
                                   c.Outline(OutlineColour());
                               }});
    return sprites;
}

} // namespace art
