// The four tower kinds, facing right: wood, iron and rope with the kind's colour on its shield,
// cloth and pennant. Each kind has an idle sheet (the pennant waves, the engine at rest), an attack
// sheet of 20 frames at one a step (wound up, let go at the kind's attack frame, settling after)
// and a shop icon. An idle and an attack sheet of one kind share their size, so the tower does not
// jump when its sprite changes.

#include "Art.h"
#include "Maths.h"
#include "Palette.h"

namespace art {

namespace {

using namespace palette;

constexpr int kAttackFrames = 20;
constexpr int kIdleFrames = 8;

// What a frame shows of the engine.
struct Pose {
    double pull = 0.0;   // crossbows: how far the string is drawn, 1 at full draw, below 0 overshooting
    double angle = 0.0;  // throwers: the arm's angle in degrees, anticlockwise from the right
    bool loaded = false; // a bolt or a stone is on board
    bool swoosh = false; // the frame of the release
    double recoil = 0.0; // pixels the crossbow kicks back
    double phase = 0.0;  // the pennant's wave, in turns
};

struct Kind {
    const char* name;
    int width;
    int height;
    int attackFrame; // the frame at which the shot leaves
    bool thrower;    // an arm that swings rather than a string that is drawn
    double rest;     // throwers: the arm's resting and wound-up angles
    double wound;
    void (*draw)(Canvas&, const Pose&);
};

void Pennant(Canvas& c, double x, double bottom, double top, const Colour& colour, double phase)
{
    c.Line(x, bottom, x, top - 0.5, 1.3, kWoodDark);
    const double w1 = 0.8 * Sin(kTau * phase);
    const double w2 = 1.2 * Sin(kTau * phase - 1.2);
    c.Polygon(
        {{x, top}, {x - 3.5, top + 0.8 + w1}, {x - 7.0, top + 2.5 + w2}, {x - 3.5, top + 4.2 + w1}, {x, top + 5.0}},
        colour);
    c.Polygon(
        {{x, top}, {x - 3.5, top + 0.8 + w1}, {x - 7.0, top + 2.5 + w2}, {x - 3.5, top + 2.0 + w1}, {x, top + 1.8}},
        Shade(colour, 1.35));
    c.Circle(x, top - 0.6, 0.8, kIronLight);
}

void Wheel(Canvas& c, double cx, double cy, double r, const Colour& hub)
{
    c.Circle(cx, cy, r, kIron);
    c.Circle(cx, cy, r - 0.9, kWood);
    c.Circle(cx, cy, r - 1.9, kWoodDark);
    for (int k = 0; k < 3; ++k) {
        const double a = 30.0 + 60.0 * k;
        const double dx = (r - 1.4) * CosDegrees(a);
        const double dy = (r - 1.4) * SinDegrees(a);
        c.Line(cx - dx, cy - dy, cx + dx, cy + dy, 1.1, kWood);
    }
    c.Circle(cx, cy, r * 0.34, hub);
    c.Circle(cx, cy, 0.5, kIronLight);
}

// A beam with a lighter top edge.
void Beam(Canvas& c, double left, double top, double right, double bottom, const Colour& colour)
{
    c.Rect(left, top, right, bottom, colour);
    c.Rect(left, top, right, top + 0.9, Shade(colour, 1.25));
    c.Rect(left, bottom - 0.6, right, bottom, Shade(colour, 0.75));
}

// The shot on a crossbow's stock: its back on the string, its head forward.
void Bolt(Canvas& c, double back, double y, double length, const Colour& fletch)
{
    c.Line(back, y, back + length - 2.5, y, 1.2, kWoodLight);
    c.Polygon({{back + length - 3.0, y - 1.3}, {back + length, y}, {back + length - 3.0, y + 1.3}}, kIronLight);
    c.Polygon({{back - 0.5, y - 1.6}, {back + 2.5, y - 0.3}, {back + 2.5, y + 0.3}, {back - 0.5, y + 1.6}}, fletch);
}

// A crossbow's arms and string: the arms from their roots to tips that sweep back as the string is
// drawn, the string a V from the tips to the nock.
void BowAndString(Canvas& c, Point topRoot, Point bottomRoot, double tipX, double topTipY, double bottomTipY,
                  double nockX, double nockY, const Colour& armColour)
{
    const Point topMid{(topRoot.x + tipX) / 2.0 + 0.8, (topRoot.y + topTipY) / 2.0};
    const Point bottomMid{(bottomRoot.x + tipX) / 2.0 + 0.8, (bottomRoot.y + bottomTipY) / 2.0};
    c.Line(tipX, topTipY, nockX, nockY, 0.8, kRope);
    c.Line(tipX, bottomTipY, nockX, nockY, 0.8, kRope);
    c.Path({topRoot, topMid, {tipX, topTipY}}, 2.0, armColour);
    c.Path({bottomRoot, bottomMid, {tipX, bottomTipY}}, 2.0, armColour);
    c.Circle(tipX, topTipY, 0.9, kIronLight);
    c.Circle(tipX, bottomTipY, 0.9, kIronLight);
}

// Translucent streaks behind an arm that has just swung.
void Swoosh(Canvas& c, Point pivot, double angle, double length)
{
    for (int k = 1; k <= 3; ++k) {
        const double a = angle + 11.0 * k;
        c.Line(pivot.x, pivot.y, pivot.x + length * CosDegrees(a), pivot.y - length * SinDegrees(a), 1.6,
               Colour{1.0, 1.0, 1.0, 0.42 - 0.11 * k});
    }
}

void Winch(Canvas& c, double cx, double cy, double r)
{
    c.Circle(cx, cy, r, kWoodDark);
    c.Line(cx - r, cy, cx + r, cy, 0.9, kWood);
    c.Line(cx, cy - r, cx, cy + r, 0.9, kWood);
    c.Circle(cx, cy, r * 0.4, kIron);
}

Point ArmEnd(Point pivot, double angle, double length)
{
    return {pivot.x + length * CosDegrees(angle), pivot.y - length * SinDegrees(angle)};
}

void DrawScorpion(Canvas& c, const Pose& pose)
{
    const Point hub{15.0, 19.0};
    c.Line(hub.x, hub.y, 21.0, 30.0, 2.2, kWoodDark);
    c.Line(hub.x, hub.y, 7.5, 30.5, 2.4, kWood);
    c.Line(hub.x, hub.y, 24.5, 30.5, 2.4, kWood);
    // A band of the kind's colour across each front leg.
    c.Line(9.4, 25.2, 11.6, 26.6, 1.1, kScorpion);
    c.Line(22.6, 25.2, 20.4, 26.6, 1.1, kScorpion);
    c.Ellipse(7.5, 30.6, 1.6, 1.0, kIron);
    c.Ellipse(24.5, 30.6, 1.6, 1.0, kIron);
    Beam(c, 12.5, 15.0, 17.5, 20.0, kWoodDark);

    c.Save();
    c.Translate(-pose.recoil, 0.0);
    Pennant(c, 8.0, 11.0, 1.5, kScorpion, pose.phase);
    Beam(c, 4.0, 11.5, 25.0, 14.5, kWood);
    c.Polygon({{4.0, 10.5}, {7.0, 11.5}, {7.0, 15.5}, {3.0, 16.5}}, kWoodDark);
    c.Line(10.0, 14.5, 9.0, 17.5, 1.0, kIron);
    c.Circle(15.0, 16.8, 1.0, kIronLight);
    // The shield plate with its rivets.
    c.Polygon({{21.0, 8.5}, {26.0, 9.8}, {26.0, 16.2}, {21.0, 17.5}}, kScorpion);
    c.Polygon({{21.0, 8.5}, {26.0, 9.8}, {26.0, 11.0}, {21.0, 10.0}}, Shade(kScorpion, 1.4));
    c.Circle(22.2, 11.2, 0.6, kIronLight);
    c.Circle(22.2, 15.0, 0.6, kIronLight);
    const double drawn = pose.pull > 0.0 ? pose.pull : 0.0;
    const double tipX = 25.0 - 2.5 * pose.pull;
    const double nockX = tipX - 13.0 * drawn;
    const double nockY = 13.0;
    if (pose.loaded && nockX + 14.0 <= 30.5) Bolt(c, nockX, 12.4, 14.0, kScorpion);
    BowAndString(c, {26.5, 11.5}, {26.5, 14.5}, tipX, 2.5 + 1.5 * drawn, 23.5 - 1.5 * drawn, nockX, nockY, kWoodDark);
    if (pose.swoosh) {
        c.Line(tipX + 2.0, 6.0, tipX + 2.0, 20.0, 0.8, Colour{1.0, 1.0, 1.0, 0.5});
        c.Line(tipX + 4.0, 8.0, tipX + 4.0, 18.0, 0.8, Colour{1.0, 1.0, 1.0, 0.3});
    }
    c.Restore();
}

void DrawBallista(Canvas& c, const Pose& pose)
{
    Pennant(c, 8.0, 23.0, 2.0, kBallista, pose.phase);
    Beam(c, 4.0, 23.0, 36.0, 27.0, kWoodDark);
    c.Polygon({{15.0, 24.5}, {25.0, 24.5}, {24.0, 31.0}, {16.0, 31.0}}, kBallista);
    c.Rect(15.5, 26.5, 24.5, 27.5, Shade(kBallista, 1.4));
    c.Line(14.0, 23.0, 19.0, 17.0, 1.6, kWoodDark);
    c.Line(26.0, 23.0, 21.0, 17.0, 1.6, kWoodDark);
    Beam(c, 18.0, 15.0, 22.0, 23.0, kWood);
    Beam(c, 15.0, 14.0, 25.0, 16.0, kIron);

    c.Save();
    c.Translate(-pose.recoil, 0.0);
    Beam(c, 3.0, 10.0, 33.0, 13.5, kWood);
    c.Polygon({{3.0, 9.0}, {6.0, 10.0}, {6.0, 14.5}, {2.0, 15.5}}, kWoodDark);
    c.Line(11.0, 13.5, 10.0, 16.5, 1.0, kIron);
    // The frame that holds the two twisted skeins.
    Beam(c, 28.5, 4.0, 33.5, 19.5, kWoodDark);
    for (const double y : {8.0, 15.5}) {
        c.Ellipse(31.0, y, 2.0, 3.0, kRope);
        c.Line(29.6, y - 1.5, 32.4, y - 0.5, 0.6, kRopeDark);
        c.Line(29.6, y + 0.5, 32.4, y + 1.5, 0.6, kRopeDark);
    }
    c.Rect(28.5, 10.8, 33.5, 12.7, kBallista);
    c.Rect(28.5, 10.8, 33.5, 11.4, Shade(kBallista, 1.4));
    const double drawn = pose.pull > 0.0 ? pose.pull : 0.0;
    const double tipX = 26.0 - 3.0 * pose.pull;
    const double nockX = tipX - 15.0 * drawn;
    if (pose.loaded && nockX + 17.0 <= 38.0) Bolt(c, nockX, 11.2, 17.0, kBallista);
    BowAndString(c, {31.0, 6.5}, {31.0, 17.0}, tipX, 1.5 + 1.2 * drawn, 22.0 - 1.2 * drawn, nockX, 11.75, kWoodLight);
    if (pose.swoosh) {
        c.Line(tipX + 2.5, 5.0, tipX + 2.5, 18.5, 0.8, Colour{1.0, 1.0, 1.0, 0.5});
        c.Line(tipX + 4.5, 7.0, tipX + 4.5, 16.5, 0.8, Colour{1.0, 1.0, 1.0, 0.3});
    }
    c.Restore();

    Wheel(c, 10.0, 29.5, 5.5, kBallista);
    Wheel(c, 30.0, 29.5, 5.5, kBallista);
}

void DrawCatapault(Canvas& c, const Pose& pose)
{
    const Point pivot{19.0, 25.0};
    const Point end = ArmEnd(pivot, pose.angle, 16.0);
    Pennant(c, 34.5, 27.0, 6.0, kCatapault, pose.phase);
    Beam(c, 2.0, 25.0, 35.0, 28.5, kWoodDark);
    c.Line(16.0, 26.0, 23.0, 14.0, 2.4, kWood);
    if (pose.swoosh) Swoosh(c, pivot, pose.angle, 16.0);
    // The arm, its bucket and the stone in it.
    c.Line(pivot.x, pivot.y, end.x, end.y, 2.3, kWoodLight);
    c.Line(pivot.x, pivot.y, end.x, end.y, 0.8, Shade(kWoodLight, 1.2));
    c.Circle(end.x, end.y, 3.0, kWoodDark);
    c.Circle(end.x, end.y - 0.6, 2.0, Shade(kWoodDark, 0.7));
    if (pose.loaded) {
        c.Circle(end.x, end.y - 1.4, 2.1, kStone);
        c.Circle(end.x - 0.6, end.y - 2.0, 0.8, Shade(kStone, 1.3));
    }
    c.Line(30.0, 26.0, 23.0, 14.0, 2.4, kWood);
    c.Line(19.5, 20.0, 26.5, 20.0, 1.5, kWoodDark);
    c.Rect(20.5, 12.5, 26.0, 15.5, kCatapault);
    c.Rect(20.5, 12.5, 26.0, 13.4, Shade(kCatapault, 1.4));
    c.Circle(23.2, 14.3, 0.7, kIronLight);
    Winch(c, 10.0, 23.5, 2.5);
    if (pose.loaded) {
        const Point mid = ArmEnd(pivot, pose.angle, 6.5);
        c.Line(10.0, 23.5, mid.x, mid.y, 0.7, kRope);
    }
    c.Circle(pivot.x, pivot.y, 1.6, kIron);
    Wheel(c, 8.0, 30.5, 5.0, kCatapault);
    Wheel(c, 29.0, 30.5, 5.0, kCatapault);
}

void DrawOnager(Canvas& c, const Pose& pose)
{
    const Point pivot{20.0, 29.5};
    const Point end = ArmEnd(pivot, pose.angle, 19.0);
    Pennant(c, 40.5, 30.0, 5.0, kOnager, pose.phase);
    Beam(c, 2.0, 30.0, 42.0, 34.0, kWoodDark);
    c.Line(35.0, 31.0, 26.5, 18.0, 2.0, kWoodDark);
    c.Line(26.0, 31.0, 26.0, 14.0, 3.0, kWood);
    if (pose.swoosh) Swoosh(c, pivot, pose.angle, 19.0);
    // The sling hangs from the arm's end; the pouch rests on the ground when the arm is down, and
    // flies out ahead at the release.
    Point pouch{end.x, end.y + 5.5};
    if (pose.swoosh) pouch = {end.x + 4.5, end.y - 3.5};
    if (pouch.y > 31.0) pouch = {pouch.x + (pouch.y - 31.0), 31.0};
    c.Line(pivot.x, pivot.y, end.x, end.y, 2.9, kWoodLight);
    c.Line(pivot.x, pivot.y, end.x, end.y, 0.9, Shade(kWoodLight, 1.2));
    for (const double t : {0.45, 0.8}) {
        const Point band = ArmEnd(pivot, pose.angle, 19.0 * t);
        c.Circle(band.x, band.y, 1.6, kIron);
    }
    c.Line(end.x, end.y, pouch.x, pouch.y, 0.7, kRope);
    c.Ellipse(pouch.x, pouch.y, 2.6, 1.7, kWoodDark);
    if (pose.loaded) {
        c.Circle(pouch.x, pouch.y - 0.9, 2.1, kStone);
        c.Circle(pouch.x - 0.6, pouch.y - 1.6, 0.8, Shade(kStone, 1.3));
    }
    c.Rect(21.5, 10.5, 29.0, 14.5, kOnager);
    c.Rect(21.5, 10.5, 29.0, 11.5, Shade(kOnager, 1.4));
    c.Circle(25.3, 13.2, 0.7, kIronLight);
    // The twisted skein the arm is wound against.
    const Colour skein = Mix(kRope, kOnager, 0.55);
    c.Ellipse(pivot.x, pivot.y, 3.4, 2.6, skein);
    c.Line(pivot.x - 2.4, pivot.y - 1.2, pivot.x + 1.0, pivot.y + 2.0, 0.6, Shade(skein, 0.7));
    c.Line(pivot.x - 0.8, pivot.y - 2.2, pivot.x + 2.6, pivot.y + 0.8, 0.6, Shade(skein, 0.7));
    c.Circle(pivot.x, pivot.y, 1.1, kIron);
    Winch(c, 9.0, 27.0, 3.0);
    if (pose.loaded) {
        const Point mid = ArmEnd(pivot, pose.angle, 8.0);
        c.Line(9.0, 27.0, mid.x, mid.y, 0.7, kRope);
    }
    Wheel(c, 9.0, 35.0, 4.5, kOnager);
    Wheel(c, 35.0, 35.0, 4.5, kOnager);
}

const Kind kKinds[] = {
    {"scorpion", 32, 32, 17, false, 0.0, 0.0, DrawScorpion},
    {"ballista", 40, 36, 15, false, 0.0, 0.0, DrawBallista},
    {"catapault", 37, 36, 15, true, 70.0, 160.0, DrawCatapault},
    {"onager", 44, 40, 15, true, 80.0, 172.0, DrawOnager},
};

const Kind& KindNamed(const std::string& name)
{
    for (const Kind& kind : kKinds)
        if (name == kind.name) return kind;
    return kKinds[0];
}

Pose IdlePose(const Kind& kind, int frame)
{
    Pose pose;
    pose.angle = kind.rest;
    pose.phase = double(frame) / kIdleFrames;
    return pose;
}

// Wound up until three frames before the release (held there, creaking), let go at the attack
// frame with an overshoot, settling after it.
Pose AttackPose(const Kind& kind, int frame)
{
    Pose pose;
    pose.phase = double(frame) / kIdleFrames;
    const int release = kind.attackFrame;
    if (frame < release) {
        pose.loaded = true;
        const double t = SmoothStep(0.0, double(release - 3), double(frame));
        pose.pull = t;
        pose.angle = Lerp(kind.rest, kind.wound, t);
        if (kind.thrower && frame >= release - 3) pose.angle += frame % 2 == 0 ? 0.8 : -0.8;
        return pose;
    }
    const int after = frame - release;
    const double decay = Pow2(-double(after));
    pose.swoosh = after == 0;
    pose.pull = -0.3 * Cos(1.7 * after) * decay;
    pose.recoil = 1.2 * decay;
    pose.angle = kind.rest - 10.0 * Cos(1.3 * after) * decay;
    return pose;
}

void DrawFramed(Canvas& c, const Kind& kind, const Pose& pose)
{
    kind.draw(c, pose);
    c.Outline(OutlineColour());
}

} // namespace

void DrawTowerIdle(Canvas& canvas, const std::string& name, int frame)
{
    const Kind& kind = KindNamed(name);
    kind.draw(canvas, IdlePose(kind, frame));
}

std::vector<SpriteArt> TowerSprites()
{
    std::vector<SpriteArt> sprites;
    for (const Kind& kind : kKinds) {
        const std::string name = std::string("spr_") + kind.name;
        sprites.push_back({name, kind.width, kind.height, kAttackFrames,
                           [&kind](Canvas& c, int frame) { DrawFramed(c, kind, AttackPose(kind, frame)); }});
        sprites.push_back({name + "_idle", kind.width, kind.height, kIdleFrames,
                           [&kind](Canvas& c, int frame) { DrawFramed(c, kind, IdlePose(kind, frame)); }});
        // The icon: the idle engine shrunk into 24 x 24, on the shop button.
        sprites.push_back({name + "_shop", 24, 24, 1, [&kind](Canvas& c, int) {
                               const double scale = 21.0 / double(kind.width > kind.height ? kind.width : kind.height);
                               c.Save();
                               c.Translate(12.0, 12.0);
                               c.Scale(scale, scale);
                               c.Translate(-kind.width / 2.0, -kind.height / 2.0);
                               kind.draw(c, IdlePose(kind, 0));
                               c.Restore();
                               c.Outline(OutlineColour());
                           }});
    }
    return sprites;
}

} // namespace art
