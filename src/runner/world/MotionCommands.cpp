/*
 * Moves an instance either by giving it speed for later steps or by placing it at once through
 * SetPosition. The commands that look for a free place ask Free, which picks the blocking rule
 * from the caller's flag. Contact and outside walk in steps of length one, sharing Steps for the
 * limit and UnitStep for the vector. Directions are in degrees, and y grows downwards.
 */
#include "runner/world/MotionCommands.h"

#include <cmath>

#include "core/Error.h"
#include "core/Random.h"
#include "runner/world/BoundingBox.h"
#include "runner/world/CollisionQueries.h"
#include "runner/world/Instance.h"
#include "runner/world/InstanceCollision.h"
#include "runner/world/Room.h"

namespace {

constexpr float kPi = 3.1415927f;
constexpr int kDefaultSteps = 1000;

bool RequireInstance(const CInstance* self)
{
    if (self == nullptr) PTError("current self is not an instance");
    return self != nullptr;
}

bool Free(CInstance* self, float x, float y, bool all)
{
    return all ? Command_PlaceEmpty(self, x, y, -3) : Command_PlaceFree(self, x, y);
}

// A limit of 0 or less stands for 1000 steps, so a search that finds nothing still ends.
int Steps(float maxDistance)
{
    return maxDistance <= 0.0f ? kDefaultSteps : Collision_RoundSaturated(maxDistance);
}

// The sine is negated because y grows downwards: direction 90 gives about (0, -1), which is up on
// the screen.
void UnitStep(float direction, float* dx, float* dy)
{
    const float radians = direction * kPi / 180.0f;
    *dx = std::cos(radians);
    *dy = -std::sin(radians);
}

} // namespace

void Command_MoveTowardsPoint(CInstance* self, float x, float y, float speed)
{
    // The offset to the point goes in as speed first, for its direction. SetSpeed must come last,
    // since the offset's length is the distance and not the wanted speed.
    self->SetHspeed(x - self->m_x);
    self->SetVspeed(y - self->m_y);
    self->SetSpeed(speed);
}

void Command_MoveSnap(CInstance* self, float hsnap, float vsnap)
{
    if (!RequireInstance(self)) return;
    // Rounds to the nearest multiple: x 37 with hsnap 16 gives 2.3, then 2, then 32. A snap of 0
    // or less leaves its axis alone and avoids the division.
    const float x = hsnap > 0.0f ? std::nearbyint(self->m_x / hsnap) * hsnap : self->m_x;
    const float y = vsnap > 0.0f ? std::nearbyint(self->m_y / vsnap) * vsnap : self->m_y;
    self->SetPosition(x, y);
}

void Command_MoveWrap(CInstance* self, bool horizontal, bool vertical, float margin)
{
    if (Run_Room == nullptr) return;
    const float width = float(Run_Room->m_width), height = float(Run_Room->m_height);
    if (horizontal) {
        float x = self->m_x;
        // The jump spans the room and both margins. With width 640 and margin 10, x -15 becomes
        // 645 and x 655 becomes -5.
        if (x < -margin) x = x + width + 2.0f * margin;
        if (x > width + margin) x = x - width - 2.0f * margin;
        self->SetPosition(x, self->m_y);
    }
    if (vertical) {
        float y = self->m_y;
        if (y < -margin) y = y + height + 2.0f * margin;
        if (y > height + margin) y = y - height - 2.0f * margin;
        self->SetPosition(self->m_x, y);
    }
}

void Command_MoveRandom(CInstance* self, int hsnap, int vsnap)
{
    if (Run_Room == nullptr || self == nullptr) return;
    const float width = float(Run_Room->m_width), height = float(Run_Room->m_height);
    int xmin = 0, ymin = 0, xmax = Run_Room->m_width, ymax = Run_Room->m_height;
    MaskSprite mask;
    // With a mask, the range is narrowed to keep the box inside the room. In a room 640 wide, x
    // 100 with a box from 90 to 120 gives 10 to 620. The box is refreshed first to match the
    // current position.
    if (BoundingBox_MaskSprite(self, &mask)) {
        BoundingBox_Refresh(self);
        const float* box = self->m_bbox;
        xmin = Collision_RoundSaturated(self->m_x - box[0]);
        xmax = Collision_RoundSaturated(width + self->m_x - box[2]);
        ymin = Collision_RoundSaturated(self->m_y - box[1]);
        ymax = Collision_RoundSaturated(height + self->m_y - box[3]);
    }
    // The spans are computed in 64 bits and saturated: a huge box must not overflow them.
    auto span = [](int low, int high) {
        return int32_t(Collision_TruncSaturated(double(int64_t(high) - int64_t(low))));
    };
    // After 100 blocked tries the instance stays where it was.
    for (int attempt = 0; attempt < 100; ++attempt) {
        int64_t rx = xmin + int64_t(Random_Int(span(xmin, xmax)));
        int64_t ry = ymin + int64_t(Random_Int(span(ymin, ymax)));
        // Snapping comes before the test, so the place tested is the place taken. Floor goes down
        // for negatives too: with hsnap 16, 37 gives 32 and -5 gives -16.
        if (hsnap > 0) rx = int64_t(Collision_TruncSaturated(std::floor(double(rx) / hsnap))) * hsnap;
        if (vsnap > 0) ry = int64_t(Collision_TruncSaturated(std::floor(double(ry) / vsnap))) * vsnap;
        if (Command_PlaceFree(self, float(rx), float(ry))) {
            self->SetPosition(float(rx), float(ry));
            return;
        }
    }
}

void Command_MoveContact(CInstance* self, float direction, float maxDistance, bool all)
{
    if (!RequireInstance(self)) return;
    const int steps = Steps(maxDistance);
    float dx, dy;
    UnitStep(direction, &dx, &dy);
    // An instance that starts out blocked does not move.
    if (!Free(self, self->m_x, self->m_y, all)) return;
    for (int i = 0; i < steps; ++i) {
        // The next place is tested before the move, so the instance ends on the last free place.
        const float x = self->m_x + dx, y = self->m_y + dy;
        if (!Free(self, x, y, all)) return;
        self->SetPosition(x, y);
    }
}

void Command_MoveOutside(CInstance* self, float direction, float maxDistance, bool all)
{
    if (!RequireInstance(self)) return;
    const int steps = Steps(maxDistance);
    float dx, dy;
    UnitStep(direction, &dx, &dy);
    if (Free(self, self->m_x, self->m_y, all)) return;
    for (int i = 0; i < steps; ++i) {
        // Here the move comes before the test. If the steps run out, the instance stays at the end
        // of the path, still blocked.
        self->SetPosition(self->m_x + dx, self->m_y + dy);
        if (Free(self, self->m_x, self->m_y, all)) return;
    }
}

void Command_MoveBounce(CInstance* self, bool advanced, bool all)
{
    if (!RequireInstance(self)) return;
    bool collided = false;
    if (!Free(self, self->m_x, self->m_y, all)) {
        self->SetPosition(self->m_xprevious, self->m_yprevious);
        collided = true;
    }
    const float x = self->m_x, y = self->m_y;
    if (!advanced) {
        // All three probes are taken before a speed changes, as they depend on the current speeds.
        const bool h = Free(self, x + self->m_hspeed, y, all);
        const bool v = Free(self, x, y + self->m_vspeed, all);
        const bool d = Free(self, x + self->m_hspeed, y + self->m_vspeed, all);
        if (!h) {
            self->SetHspeed(-self->m_hspeed);
            if (!v) self->SetVspeed(-self->m_vspeed);
        } else if (!v) {
            self->SetVspeed(-self->m_vspeed);
        } else if (!d) {
            // Each axis is free alone but the diagonal is not: a corner was hit, so both speeds
            // turn round.
            self->SetHspeed(-self->m_hspeed);
            self->SetVspeed(-self->m_vspeed);
        }
        return;
    }
    // Direction 47 becomes 50; the search then fans out from there in steps of 10 degrees.
    const float base = std::nearbyint(self->m_direction / 10.0f) * 10.0f;
    const float speed = self->m_speed;
    auto freeAt = [&](float angle) {
        const float radians = angle * kPi / 180.0f;
        return Free(self, x + std::cos(radians) * speed, y - std::sin(radians) * speed, all);
    };
    float a = base;
    for (int i = 1; i <= 35; ++i) {
        a = base - 10.0f * float(i);
        if (freeAt(a)) break;
        collided = true;
    }
    float b = base;
    bool ranOut = true;
    for (int i = 1; i <= 35; ++i) {
        b = base + 10.0f * float(i);
        if (freeAt(b)) {
            ranOut = false;
            break;
        }
        collided = true;
    }
    // Mirrors the heading between the free angles found on each side. Falling at 320 onto a floor
    // that leaves 180 and 360 free gives 180 + 360 + 180 - 320 = 400, the same heading as 40.
    if (ranOut || collided) self->SetDirection(a + b + 180.0f - base);
}
