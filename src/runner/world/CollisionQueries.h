#pragma once
// The collision and placement queries behind the collision built-ins and the motion commands:
// which instances of a target touch a shape, or the calling instance moved to another place.
//
// Targets: -3 every active instance, 100000 or more one instance by id, otherwise an object
// with its descendants; -1 and -2 name no object here and find nothing. Only live instances
// (none of destroyed, deactivated, destroy pending) are found. With hits, every instance found
// is appended in the order found; without, the first one ends the search.
// Main thread only; a shape test never runs script code, so searches do not nest.

#include <cstdint>
#include <vector>

class CInstance;

enum CollisionShape : int32_t { SHAPE_POINT, SHAPE_RECTANGLE, SHAPE_ELLIPSE, SHAPE_LINE };

struct CollisionQuery {
    CollisionShape shape = SHAPE_POINT;
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int32_t target = -3;
    bool precise = false;
    bool notMe = false;
    CInstance* self = nullptr;
};

// The first instance touching the shape (rectangles and lines through the index), or null.
CInstance* Command_Collision(const CollisionQuery& query, std::vector<CInstance*>* hits);
// Self moved to (x, y) against the target's instances; self is back at its place afterwards.
CInstance* Command_InstancePlace(CInstance* self, float x, float y, int32_t target, std::vector<CInstance*>* hits);
// Every live instance of the target touching the point, precise.
CInstance* Command_InstancePosition(float x, float y, int32_t target, std::vector<CInstance*>* hits);
bool Command_PlaceMeeting(CInstance* self, int32_t target, float x, float y);
bool Command_PlaceEmpty(CInstance* self, float x, float y, int32_t target);
bool Command_PlaceFree(CInstance* self, float x, float y);
bool Command_PositionMeeting(float x, float y, int32_t target);
// Hits ordered by the squared distance of their positions from the origin (NaN last).
void Collision_OrderHits(std::vector<CInstance*>* hits, float originX, float originY);
// From self's box to the nearest box of the target's instances; 1000000 when there is none.
float Instance_DistanceToObject(CInstance* self, int32_t target);
// Calls visit(instance) for each live candidate of the target, in list order, until it gives
// false.
template <class Visit>
void Collision_ForEachCandidate(int32_t target, Visit&& visit);
bool Collision_Live(const CInstance* instance);
bool Collision_PassesTarget(const CInstance* instance, int32_t target);
std::vector<CInstance*> Collision_Candidates(int32_t target);

template <class Visit>
void Collision_ForEachCandidate(int32_t target, Visit&& visit)
{
    for (CInstance* instance : Collision_Candidates(target))
        if (Collision_Live(instance) && !visit(instance)) return;
}
