/*
 * Moves an instance toward a goal, either by one step or by simulating many steps into a path.
 * Both planners test a candidate point through Free before the instance is put there, so a blocked
 * point leaves it where it stands. A path computation really moves the instance, collects each
 * place in a Route, and relies on a SavedPlace to put it back on return. The turning limits sit in
 * one shared settings record that is read on each try, so a change applies from the next step on.
 */
#include "sim/MotionPlanning.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "runner/world/CPath.h"
#include "runner/world/CollisionQueries.h"
#include "runner/world/Instance.h"

namespace {

constexpr float kPi = 3.1415927f;
constexpr int32_t kAllInstances = -3;
constexpr float kPointSpeed = 100.0f;
// Passes in a row that leave a potential-field path's length unchanged before it gives up.
constexpr int32_t kMaxPassesWithoutProgress = 100;

PotentialSettings s_settings;

// PlaceMeeting reports a hit, so its answer is negated. The all flag matters only for object -3.
bool Free(CInstance* instance, float x, float y, int32_t object, bool all)
{
    if (object == kAllInstances)
        return all ? Command_PlaceEmpty(instance, x, y, kAllInstances) : Command_PlaceFree(instance, x, y);
    return !Command_PlaceMeeting(instance, object, x, y);
}

float Distance(const CInstance* instance, float x, float y)
{
    const float dx = x - instance->m_x, dy = y - instance->m_y;
    return std::sqrt(dx * dx + dy * dy);
}

bool AtGoal(const CInstance* instance, float x, float y)
{
    // Exact comparison is enough, because a step that reaches the goal sets the goal's own
    // coordinates and not computed ones.
    return instance->m_x == x && instance->m_y == y;
}

void MoveTo(CInstance* instance, float x, float y)
{
    // The direction is taken first: once the instance stands on the target, both points are equal
    // and the angle would be 0.
    instance->SetDirection(Motion_PointDirection(instance->m_x, instance->m_y, x, y));
    instance->SetPosition(x, y);
}

// One straight-line step: true when its target was the goal.
bool LinearStep(CInstance* instance, float goalX, float goalY, float step, int32_t object, bool all)
{
    const float d = Distance(instance, goalX, goalY);
    float tx = goalX, ty = goalY;
    // When this is false, d is above step, so a positive step never divides by 0. From (0, 0) to
    // (30, 40) with step 10, d is 50 and the target is (6, 8).
    const bool reaches = step >= d;
    if (!reaches) {
        tx = instance->m_x + (goalX - instance->m_x) * step / d;
        ty = instance->m_y + (goalY - instance->m_y) * step / d;
    }
    if (Free(instance, tx, ty, object, all)) MoveTo(instance, tx, ty);
    return reaches;
}

// Within one step of the goal: onto it when it is free.
void FinalMove(CInstance* instance, float goalX, float goalY, int32_t object, bool all)
{
    if (Free(instance, goalX, goalY, object, all)) MoveTo(instance, goalX, goalY);
}

// The directions away from the goal's, in pairs, until one moves the instance; else the turn on
// the spot.
void PotentialTurnAndStep(CInstance* instance, float goalX, float goalY, float step, int32_t object, bool all)
{
    const float g = Motion_PointDirection(instance->m_x, instance->m_y, goalX, goalY);
    // The smallest detour wins, and at equal detour the g - a side. With a rotation step of 10 the
    // offsets are 0, 10 and so on to 170. The setter keeps the rotation step at 1 or more, which
    // is what ends this loop.
    for (float a = 0; a < 180; a += s_settings.rotationStep) {
        if (Motion_TryDirection(g - a, instance, step, object, all)) return;
        if (Motion_TryDirection(g + a, instance, step, object, all)) return;
    }
    // The turn changes which directions pass the turning limit next time, so a hemmed-in instance
    // can come round to another way over several steps.
    if (s_settings.rotateOnSpot) instance->SetDirection(instance->m_direction + s_settings.maxRotation);
}

float Wrap360(float degrees)
{
    // fmod keeps the sign of its input: -30 stays -30 and becomes 330 below, while 370 gives 10.
    float d = std::fmod(degrees, 360.0f);
    if (d < 0) d += 360.0f;
    return d;
}

// Saves the instance's place and direction and puts them back when the computation ends.
class SavedPlace {
public:
    explicit SavedPlace(CInstance* instance)
        : m_instance(instance), m_x(instance->m_x), m_y(instance->m_y), m_direction(instance->m_direction)
    {}
    ~SavedPlace()
    {
        m_instance->SetPosition(m_x, m_y);
        m_instance->SetDirection(m_direction);
    }
    // A copy would restore the place a second time, perhaps after the instance had moved on.
    SavedPlace(const SavedPlace&) = delete;
    SavedPlace& operator=(const SavedPlace&) = delete;

private:
    CInstance* m_instance;
    float m_x, m_y, m_direction;
};

// The points of a path computation with the length the path will have, written into the path
// once at the end: a path recomputes its whole line on every point added.
class Route {
public:
    explicit Route(const CInstance* instance) { Add(instance->m_x, instance->m_y); }
    void Add(float x, float y)
    {
        if (!m_points.empty()) {
            // As the path sums its computed line.
            const float dx = x - m_points.back().x, dy = y - m_points.back().y;
            m_length += std::sqrt(dx * dx + dy * dy);
        }
        m_points.push_back({x, y, kPointSpeed});
    }
    void AddPositionOf(const CInstance* instance) { Add(instance->m_x, instance->m_y); }
    float Length() const { return m_length; }
    // The path becomes straight and open with these points.
    bool WriteInto(CPath* path, bool result)
    {
        // The points are moved out, so a Route can be written only once. The path keeps its own
        // precision.
        path->SetFromRecord(PATH_KIND_STRAIGHT, false, path->GetPrecision(), std::move(m_points));
        return result;
    }

private:
    std::vector<PathPoint> m_points;
    float m_length = 0;
};

} // namespace

float Motion_PointDirection(float x1, float y1, float x2, float y2)
{
    const float dx = x2 - x1, dy = y2 - y1;
    // Vertical lines are answered without rounding: a point below gives 270, one above gives 90.
    if (dx == 0) return dy > 0 ? 270.0f : dy < 0 ? 90.0f : 0.0f;
    const float a = std::atan2(dy, dx) * 180.0f / kPi;
    // With y down, atan2 grows clockwise, so the sign is turned: dx 1, dy 1 gives 45 and returns
    // 315; dx 1, dy -1 gives -45 and returns 45.
    return a <= 0 ? -a : 360.0f - a;
}

bool Motion_LinearStep(CInstance* instance, float goalX, float goalY, float step, int32_t object, bool all)
{
    if (AtGoal(instance, goalX, goalY)) return true;
    return LinearStep(instance, goalX, goalY, step, object, all);
}

bool Motion_LinearPath(CInstance* instance, CPath* path, float goalX, float goalY, float step, int32_t object, bool all)
{
    // The negated comparison also refuses a step that is not a number. The path is untouched on
    // this return.
    if (path == nullptr || !(step > 0)) return false;
    const SavedPlace saved(instance);
    Route route(instance);
    for (int32_t steps = 0;; ++steps) {
        if (AtGoal(instance, goalX, goalY)) break;
        if (steps == kMotionMaxPathSteps) return route.WriteInto(path, false);
        const float x = instance->m_x, y = instance->m_y;
        if (LinearStep(instance, goalX, goalY, step, object, all)) break;
        // A straight line has only one next point, so a step that changed nothing would change
        // nothing again.
        if (instance->m_x == x && instance->m_y == y) return route.WriteInto(path, false);
        route.AddPositionOf(instance);
    }
    // The goal ends the path even when the last step could not move onto it. An instance already
    // on the goal gives two equal points.
    route.Add(goalX, goalY);
    return route.WriteInto(path, true);
}

bool Motion_TryDirection(float direction, CInstance* instance, float step, int32_t object, bool all)
{
    // The difference is folded to the shorter way round: 350 against 10 gives 340, then 20.
    float turn = std::fabs(Wrap360(direction) - Wrap360(instance->m_direction));
    if (turn > 180) turn = 360 - turn;
    if (turn > s_settings.maxRotation) return false;
    const float r = direction * kPi / 180.0f;
    const float c = std::cos(r), s = std::sin(r);
    // Two points are tested, the far one first: with step 4 and look-ahead 3, those at 12 and 4
    // pixels. Nothing is changed until both are free.
    const float ahead = step * s_settings.lookAhead;
    if (!Free(instance, instance->m_x + c * ahead, instance->m_y - s * ahead, object, all)) return false;
    const float x = instance->m_x + c * step, y = instance->m_y - s * step;
    if (!Free(instance, x, y, object, all)) return false;
    instance->SetDirection(direction);
    instance->SetPosition(x, y);
    return true;
}

bool Motion_PotentialStep(CInstance* instance, float goalX, float goalY, float step, int32_t object, bool all)
{
    if (AtGoal(instance, goalX, goalY)) return true;
    // Within one step the turning limit no longer applies; FinalMove goes straight onto the goal.
    if (step >= Distance(instance, goalX, goalY)) {
        FinalMove(instance, goalX, goalY, object, all);
        return true;
    }
    PotentialTurnAndStep(instance, goalX, goalY, step, object, all);
    return false;
}

bool Motion_PotentialPath(CInstance* instance, CPath* path, float goalX, float goalY, float step, float factor,
                          int32_t object, bool all)
{
    if (path == nullptr || !(factor >= 1) || !(step > 0)) return false;
    const SavedPlace saved(instance);
    // The length budget for the steps: a goal 200 away with factor 4 allows 800. The closing line
    // to the goal is not checked against it.
    const float longest = Distance(instance, goalX, goalY) * factor;
    Route route(instance);
    float length = route.Length();
    int32_t stalled = 0;
    for (int32_t steps = 0;; ++steps) {
        if (AtGoal(instance, goalX, goalY)) break;
        if (step >= Distance(instance, goalX, goalY)) {
            FinalMove(instance, goalX, goalY, object, all);
            break;
        }
        if (steps == kMotionMaxPathSteps) return route.WriteInto(path, false);
        PotentialTurnAndStep(instance, goalX, goalY, step, object, all);
        route.AddPositionOf(instance);
        if (route.Length() > longest) return route.WriteInto(path, false);
        // A pass that only turned on the spot adds a point but no length. Several such turns may
        // be needed before a way opens, so only the 101st in a row gives up.
        if (route.Length() == length) {
            if (++stalled > kMaxPassesWithoutProgress) return route.WriteInto(path, false);
        } else {
            stalled = 0;
        }
        length = route.Length();
    }
    route.Add(goalX, goalY);
    return route.WriteInto(path, true);
}

void Motion_SetPotentialSettings(float maxRotation, float rotationStep, float lookAhead, bool rotateOnSpot)
{
    // The argument order matters: std::max returns its first argument when the second is not a
    // number, so 1 is stored then.
    s_settings.maxRotation = std::max(1.0f, maxRotation);
    s_settings.rotationStep = std::max(1.0f, rotationStep);
    s_settings.lookAhead = std::max(1.0f, lookAhead);
    s_settings.rotateOnSpot = rotateOnSpot;
}

const PotentialSettings& Motion_PotentialSettings()
{
    return s_settings;
}

void Motion_ResetPotentialSettings()
{
    s_settings = PotentialSettings();
}
