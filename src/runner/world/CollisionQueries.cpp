/*
 * Answers which instances a shape, a point or a moved instance touches. A query either walks the
 * target's candidates or searches the spatial index, as Collision_PrepareTarget's mode and the
 * shape decide; index searches first refresh dirty boxes and then filter by target, since the tree
 * holds more than the target. Visitors return true to go on, so a search without a hit list ends
 * at its first hit. Queries that try another place really move the instance and rely on a scoped
 * object to put it back.
 */
#include "runner/world/CollisionQueries.h"

#include <algorithm>
#include <cmath>

#include "core/Error.h"
#include "runner/data/Options.h"
#include "runner/world/BoundingBox.h"
#include "runner/world/Instance.h"
#include "runner/world/InstanceCollision.h"
#include "runner/world/InstanceIdIndex.h"
#include "runner/world/Object.h"
#include "runner/world/Room.h"
#include "runner/world/SpatialIndex.h"
#include "skeleton/SkeletonEvents.h"

namespace {

// Any one of these flags takes an instance out of the index searches that test for live instances.
constexpr uint32_t kNotLive = INSTANCE_DESTROYED | INSTANCE_DEACTIVATED | INSTANCE_DESTROY_PENDING;
// Splits the target numbers: from here up a target is an instance id, below it an object index,
// with -3 standing for every instance.
constexpr int32_t kFirstInstanceId = 100000;

bool ShapeTest(const CollisionQuery& q, CInstance* instance)
{
    switch (q.shape) {
    case SHAPE_POINT:
        return Instance_CollisionPoint(instance, q.x1, q.y1, q.precise);
    case SHAPE_RECTANGLE:
        return Instance_CollisionRectangle(instance, q.x1, q.y1, q.x2, q.y2, q.precise);
    case SHAPE_ELLIPSE:
        return Instance_CollisionEllipse(instance, q.x1, q.y1, q.x2, q.y2, q.precise);
    case SHAPE_LINE:
        return Instance_CollisionLine(instance, q.x1, q.y1, q.x2, q.y2, q.precise);
    }
    return false;
}

// Collects a hit; true to go on searching.
bool Take(CInstance* instance, CInstance** first, std::vector<CInstance*>* hits)
{
    // The first hit is remembered even when a list is filled, because it is the query's return
    // value.
    if (*first == nullptr) *first = instance;
    if (hits == nullptr) return false;
    hits->push_back(instance);
    return true;
}

// The line test against an index rectangle: the segment, ordered left to right, clipped to
// the rectangle widened by one pixel to the right and bottom.
bool LineMeetsRect(const CollisionQuery& q, const CollisionTree::Rect& r)
{
    float x = q.x1, y = q.y1, ex = q.x2, ey = q.y2;
    if (x > ex) {
        std::swap(x, ex);
        std::swap(y, ey);
    }
    const float right = r.max[0] + 1.0f, bottom = r.max[1] + 1.0f;
    // Rejects on the bounding boxes alone. It also ensures that a vertical segment which gets past
    // it has no left side to clip.
    if (x >= right || r.min[0] > ex || std::min(y, ey) >= bottom || r.min[1] > std::max(y, ey)) return false;
    const float dx = ex - x, dy = ey - y;
    float ya = y, yb = ey;
    // Finds the segment's height where it enters and leaves the rectangle, and rejects it when
    // both lie above or both below. The segment (0, 0) to (10, 10) against x 4 to 6, y 0 to 2 has
    // overlapping bounds, but its heights 4 and 6 are both past the bottom limit 3.
    if (r.min[0] > x && dx != 0.0f) ya = y + dy * (r.min[0] - x) / dx;
    if (ex > r.max[0] && dx != 0.0f) yb = y + dy * (r.max[0] - x) / dx;
    return !((ya < r.min[1] && yb < r.min[1]) || (ya >= bottom && yb >= bottom));
}

CInstance* WalkQuery(const CollisionQuery& q, std::vector<CInstance*>* hits)
{
    CInstance* first = nullptr;
    Collision_ForEachCandidate(q.target, [&](CInstance* instance) {
        // Returning true skips the asking instance without ending the walk.
        if (q.notMe && instance == q.self) return true;
        return !ShapeTest(q, instance) || Take(instance, &first, hits);
    });
    return first;
}

// Puts the instance back when the scope ends, on every return path. The box is restored too where
// it was recomputed for the tried place behind the index's back; it is written after SetPosition
// so that the saved values are the final ones.
struct SavedPlace {
    CInstance* self;
    float x, y;
    float box[4];
    bool keepBox;
    ~SavedPlace()
    {
        self->SetPosition(x, y);
        if (keepBox) std::copy(box, box + 4, self->m_bbox);
    }
};

// The caller must hold the result in a named local for as long as the tried place should apply; a
// discarded result would undo the move at once.
SavedPlace MoveTo(CInstance* self, float x, float y, bool keepBox)
{
    SavedPlace saved{self, self->m_x, self->m_y, {}, keepBox};
    std::copy(self->m_bbox, self->m_bbox + 4, saved.box);
    self->SetPosition(x, y);
    return saved;
}

void RequireInstance(const CInstance* self)
{
    // Callers test self again afterwards, which covers a PTError that returns.
    if (self == nullptr) PTError("current self is not an instance");
}

} // namespace

bool Collision_Live(const CInstance* instance)
{
    return instance != nullptr && (instance->m_instanceFlags & kNotLive) == 0;
}

bool Collision_PassesTarget(const CInstance* instance, int32_t target)
{
    // Liveness comes first, so even a target naming an exact id does not match an instance that is
    // destroyed or deactivated.
    if (!Collision_Live(instance)) return false;
    if (target == -3) return true;
    if (target >= kFirstInstanceId) return instance->m_id == target;
    // An object target also matches instances of its descendants.
    return instance->m_objectIndex == target ||
           (instance->m_object != nullptr && instance->m_object->HasAncestor(target));
}

std::vector<CInstance*> Collision_Candidates(int32_t target)
{
    // The result is a snapshot of pointers, not filtered for liveness. An unknown id or object, or
    // having no room, gives an empty list.
    std::vector<CInstance*> list;
    if (Run_Room == nullptr) return list;
    if (target == -3) {
        for (CInstance* i = Run_Room->m_activeFirst; i != nullptr; i = i->m_roomNext) list.push_back(i);
    } else if (target >= kFirstInstanceId) {
        if (CInstance* one = FindInstanceById(target)) list.push_back(one);
    } else if (CObject* object = Object_Find(target)) {
        list.assign(object->m_familyInstances.begin(), object->m_familyInstances.end());
    }
    return list;
}

CInstance* Command_Collision(const CollisionQuery& q, std::vector<CInstance*>* hits)
{
    const SkeletonQueryScope query; // animation events wait until the search is over
    if (Run_Room == nullptr) return nullptr;
    // Points and ellipses never reach the index, so the code below deals with rectangles and
    // lines.
    if (q.shape == SHAPE_POINT || q.shape == SHAPE_ELLIPSE) return WalkQuery(q, hits);
    CObject* object = nullptr;
    const int32_t mode = Collision_PrepareTarget(q.target, &object);
    if (mode == -1) return nullptr;
    if (mode == 2) return WalkQuery(q, hits);
    // Must precede the search, which would otherwise compare against boxes from before the latest
    // moves.
    CollisionTree_RefreshDirty();
    // The only instance that could match is the one to be left out.
    if (q.shape == SHAPE_RECTANGLE && q.notMe && q.self != nullptr && q.target == q.self->m_id) return nullptr;
    CInstance* first = nullptr;
    auto visit = [&](CInstance* instance) {
        // The tree returns whatever overlaps, whichever object it belongs to, so the target is
        // checked for each find.
        if (!Collision_PassesTarget(instance, q.target)) return true;
        if (q.notMe && instance == q.self) return true;
        return !ShapeTest(q, instance) || Take(instance, &first, hits);
    };
    const CollisionTree& tree = SpatialIndex_Tree();
    if (q.shape == SHAPE_RECTANGLE) {
        const float box[4] = {q.x1, q.y1, q.x2, q.y2};
        tree.Search(SpatialIndex_RectOf(box), visit);
    } else {
        // A slanted line's bounding box can cover much that the line misses, so the tree is pruned
        // with the line itself.
        tree.SearchWith([&q](const CollisionTree::Rect& r) { return LineMeetsRect(q, r); }, visit);
    }
    return first;
}

CInstance* Command_InstancePlace(CInstance* self, float x, float y, int32_t target, std::vector<CInstance*>* hits)
{
    const SkeletonQueryScope query; // animation events wait until the search is over
    if (Run_Room == nullptr) return nullptr;
    RequireInstance(self);
    if (self == nullptr) return nullptr;
    CObject* object = nullptr;
    const int32_t mode = Collision_PrepareTarget(target, &object);
    if (mode == -1) return nullptr;
    CInstance* first = nullptr;
    if (mode == 2) {
        SavedPlace saved = MoveTo(self, x, y, false);
        Collision_ForEachCandidate(target, [&](CInstance* candidate) {
            return !Instance_CollidesWith(candidate, self, true) || Take(candidate, &first, hits);
        });
        return first;
    }
    CollisionTree_RefreshDirty();
    // The order matters. Refreshing at the real place first gives MoveTo a current box to save;
    // after the move the box is recomputed without notice, so the index keeps the entry for the
    // real place. When saved goes out of scope, position and box agree with that entry again.
    BoundingBox_Refresh(self);
    SavedPlace saved = MoveTo(self, x, y, true);
    if ((self->m_instanceFlags & INSTANCE_BBOX_DIRTY) != 0) BoundingBox_Compute(self, false);
    SpatialIndex_Tree().Search(SpatialIndex_RectOf(self->m_bbox), [&](CInstance* candidate) {
        // The instance's own entry still lies at its real place, which the tried box may well
        // overlap.
        if (candidate == self || !Collision_PassesTarget(candidate, target)) return true;
        return !Instance_CollidesWith(candidate, self, false) || Take(candidate, &first, hits);
    });
    return first;
}

CInstance* Command_InstancePosition(float x, float y, int32_t target, std::vector<CInstance*>* hits)
{
    CollisionQuery q;
    q.shape = SHAPE_POINT;
    q.x1 = x;
    q.y1 = y;
    q.target = target;
    q.precise = true;
    return Command_Collision(q, hits);
}

bool Command_PlaceMeeting(CInstance* self, int32_t target, float x, float y)
{
    // Without a hit list the search stops at the first collision, which is enough for a yes or no.
    return Command_InstancePlace(self, x, y, target, nullptr) != nullptr;
}

bool Command_PlaceEmpty(CInstance* self, float x, float y, int32_t target)
{
    const SkeletonQueryScope query; // animation events wait until the search is over
    if (Run_Room == nullptr) return true;
    RequireInstance(self);
    if (self == nullptr) return true;
    CObject* object = nullptr;
    const int32_t mode = Collision_PrepareTarget(target, &object);
    bool empty = true;
    // Every mode other than 1 takes the walk, -1 included, unlike Command_InstancePlace, which
    // returns at once for -1.
    if (mode != 1) {
        SavedPlace saved = MoveTo(self, x, y, false);
        Collision_ForEachCandidate(target, [&](CInstance* candidate) {
            // The result doubles as the signal to go on: the first collision sets empty to false
            // and ends the walk, so no later candidate can overwrite it.
            empty = !Instance_CollidesWith(candidate, self, true);
            return empty;
        });
        return empty;
    }
    CollisionTree_RefreshDirty();
    SavedPlace saved = MoveTo(self, x, y, false);
    // Has to follow the move and precede the search, which reads m_bbox. Here the index is
    // notified of the tried box, and just the position is saved.
    BoundingBox_Refresh(self);
    SpatialIndex_Tree().Search(SpatialIndex_RectOf(self->m_bbox), [&](CInstance* candidate) {
        if (!Collision_Live(candidate) || candidate->m_id == self->m_id) return true;
        if (!Collision_PassesTarget(candidate, target)) return true;
        empty = !Instance_CollidesWith(candidate, self, false);
        return empty;
    });
    return empty;
}

bool Command_PlaceFree(CInstance* self, float x, float y)
{
    const SkeletonQueryScope query; // animation events wait until the search is over
    // Rollback games test the room's active list directly instead of the index. A null self falls
    // through to the error below.
    if (Collision_RollbackGameRuns() && self != nullptr && Run_Room != nullptr) {
        SavedPlace saved = MoveTo(self, x, y, false);
        for (CInstance* i = Run_Room->m_activeFirst; i != nullptr; i = i->m_roomNext)
            if ((i->m_instanceFlags & INSTANCE_SOLID) != 0 && Instance_CollidesWith(i, self, true)) return false;
        return true;
    }
    RequireInstance(self);
    if (self == nullptr || Run_Room == nullptr) return true;
    CollisionTree_RefreshDirty();
    SavedPlace saved = MoveTo(self, x, y, false);
    BoundingBox_Refresh(self);
    bool free = true;
    SpatialIndex_Tree().Search(SpatialIndex_RectOf(self->m_bbox), [&](CInstance* candidate) {
        if (!Collision_Live(candidate) || candidate->m_id == self->m_id) return true;
        // Only solid instances can block; the others are passed over before the costlier collision
        // test.
        if ((candidate->m_instanceFlags & INSTANCE_SOLID) == 0) return true;
        free = !Instance_CollidesWith(candidate, self, false);
        return free;
    });
    return free;
}

bool Command_PositionMeeting(float x, float y, int32_t target)
{
    const SkeletonQueryScope query; // animation events wait until the search is over
    CObject* object = nullptr;
    const int32_t mode = Collision_PrepareTarget(target, &object);
    if (mode == -1) return false;
    // This target cannot be answered from the index, so the point query walks the candidates.
    if (mode == 2) return Command_InstancePosition(x, y, target, nullptr) != nullptr;
    if (Run_Room == nullptr) return false;
    CollisionTree_RefreshDirty();
    // Done before both the search rectangle and the point test are built from the coordinates, so
    // that the two agree.
    if (g_Options.collisionCompatibility) {
        x = float(Collision_TruncSaturated(x));
        y = float(Collision_TruncSaturated(y));
    }
    bool found = false;
    // A rectangle without extent: the tree yields the boxes around the point, and the point test
    // then decides.
    const float point[4] = {x, y, x, y};
    SpatialIndex_Tree().Search(SpatialIndex_RectOf(point), [&](CInstance* candidate) {
        if (!Collision_PassesTarget(candidate, target)) return true;
        found = Instance_CollisionPoint(candidate, x, y, true);
        return !found;
    });
    return found;
}

void Collision_OrderHits(std::vector<CInstance*>* hits, float originX, float originY)
{
    struct Keyed {
        float distance;
        CInstance* instance;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(hits->size());
    for (CInstance* instance : *hits) {
        // Measured between positions, not boxes. Squared distances sort like real ones without a
        // root: from (0, 0), (3, 4) gives 25 and comes before (6, 0) with 36. Hits at equal
        // distance end up in no guaranteed order, as std::sort is not stable.
        const float dx = instance->m_x - originX, dy = instance->m_y - originY;
        keyed.push_back({dx * dx + dy * dy, instance});
    }
    // A total order: NaN distances after every number (a comparison with NaN alone would not be
    // a strict weak order).
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        const bool an = std::isnan(a.distance), bn = std::isnan(b.distance);
        if (an || bn) return !an && bn;
        return a.distance < b.distance;
    });
    for (size_t i = 0; i < keyed.size(); ++i) (*hits)[i] = keyed[i].instance;
}

float Instance_DistanceToObject(CInstance* self, int32_t target)
{
    // Also the answer when there is no other candidate, and the upper limit of the result.
    float best = 1000000.0f;
    BoundingBox_Refresh(self);
    Collision_ForEachCandidate(target, [&](CInstance* other) {
        // The instance overlaps itself and would always bring the distance down to 0.
        if (other == self) return true;
        BoundingBox_Refresh(other);
        const float* a = self->m_bbox;
        const float* b = other->m_bbox;
        // An axis on which the boxes overlap or touch keeps a gap of 0, so overlapping boxes are
        // at distance 0. Gaps to the left or above are negative, which the squaring removes; gaps
        // of 3 and -4 give 5.
        float dx = 0.0f, dy = 0.0f;
        if (b[0] > a[2])
            dx = float(Collision_TruncSaturated(b[0] - a[2]));
        else if (b[2] < a[0])
            dx = float(Collision_TruncSaturated(b[2] - a[0]));
        if (b[1] > a[3])
            dy = float(Collision_TruncSaturated(b[1] - a[3]));
        else if (b[3] < a[1])
            dy = float(Collision_TruncSaturated(b[3] - a[1]));
        best = std::min(best, std::sqrt(dx * dx + dy * dy));
        // Never stops early, because a later candidate may be nearer.
        return true;
    });
    return best;
}
