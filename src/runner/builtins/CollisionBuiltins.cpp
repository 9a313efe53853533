/*
 * Answers scripts' questions about collisions, placement and distance. The shape, place and
 * position built-ins turn their arguments into a call of a Command function, then write an
 * instance reference, a count or a truth value into result; the list forms also fill the caller's
 * list. The point_in and rectangle_in tests compute from their arguments alone and touch no
 * instance. Bodies that cannot work without a calling instance get it from SelfInstance and leave
 * a default answer when it is null.
 */
#include "runner/builtins/CollisionBuiltins.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/ArgumentGetters.h"
#include "core/Error.h"
#include "core/FunctionTable.h"
#include "lib/DsList.h"
#include "runner/builtins/InstanceRef.h"
#include "runner/world/BoundingBox.h"
#include "runner/world/CollisionQueries.h"
#include "runner/world/Instance.h"
#include "runner/world/InstanceCollision.h"
#include "runner/world/InstanceCommands.h"
#include "runner/world/InstanceIdIndex.h"
#include "runner/world/Object.h"
#include "runner/world/Room.h"

namespace {

// The answer for "nothing found", given as a plain real and not as a reference; place_meeting also
// accepts it as a target that meets nothing.
constexpr int32_t kNoone = -4;

// Turns the outcome of a single-hit query into the script's value: a reference built from the
// instance's id, or the real -4 for null.
void MakeFound(RValue* result, const CInstance* instance)
{
    if (instance != nullptr)
        InstanceRef_Make(result, instance->m_id);
    else
        RValue_MakeReal(result, kNoone);
}

// The list forms: every hit appended to the caller's list as a reference (nearest first when
// ordered); the result is the number of hits.
void AppendHits(RValue* result, std::vector<CInstance*>& hits, int32_t listIndex, bool ordered, float ox, float oy)
{
    // The query has already run by this point; a null list leaves the answer at 0 even when there
    // were hits.
    CDS_List* list = GetDsList(listIndex);
    RValue_MakeReal(result, 0);
    if (list == nullptr) return;
    // Only the new hits are sorted, before they are added, so entries the list already held keep
    // their places in front.
    if (ordered) Collision_OrderHits(&hits, ox, oy);
    for (CInstance* instance : hits) {
        RValue ref;
        // A null hit is still entered, as a reference with id -1, which keeps the number of
        // entries added equal to the count returned.
        InstanceRef_Make(&ref, instance != nullptr ? instance->m_id : -1);
        list->Add(&ref);
    }
    RValue_MakeReal(result, double(hits.size()));
}

CollisionQuery ShapeQuery(CollisionShape shape, PTObjectBase* self, float x1, float y1, float x2, float y2,
                          const RValue* args, int at)
{
    CollisionQuery q;
    q.shape = shape;
    q.x1 = x1;
    q.y1 = y1;
    q.x2 = x2;
    q.y2 = y2;
    // The arguments after the shape keep one order in all shape built-ins: target, precise, not
    // me. For a rectangle at is 4, so they are arguments 4, 5 and 6.
    q.target = PTGetInt32(args, at);
    q.precise = PTGetBool(args, at + 1);
    q.notMe = PTGetBool(args, at + 2);
    // Null when the caller is not an instance; unlike the place tests, the shape queries raise no
    // error for that here.
    q.self = Instance_Of(self);
    return q;
}

// One built-in body for each shape in both forms: the arguments before the target give the
// shape, list and ordered follow "not me".
template <CollisionShape Shape, int Coordinates, bool List>
void ShapeBuiltin(RValue* result, PTObjectBase* self, RValue* args)
{
    float c[4];
    // Coordinates is 2 for a point, 3 for a circle and 4 for the other shapes, and it doubles as
    // the index of the first argument after the shape. Only that many entries of c are set, so
    // c[2] and c[3] may be read only inside the branches below.
    for (int i = 0; i < Coordinates; ++i) c[i] = PTGetFloat(args, i);
    float x1 = c[0], y1 = c[1], x2 = c[0], y2 = c[1];
    // The origin for ordering hits: the point or circle centre itself, the middle of a rectangle
    // or ellipse given by corners, and the first end of a line.
    float ox = c[0], oy = c[1];
    if (Coordinates == 3) { // a circle: centre and radius
        // A centre of (50, 40) with radius 10 becomes the box from (40, 30) to (60, 50), so a
        // circle runs as an ellipse query with equal axes.
        x1 = c[0] - c[2];
        y1 = c[1] - c[2];
        x2 = c[0] + c[2];
        y2 = c[1] + c[2];
    } else if (Coordinates == 4) {
        x2 = c[2];
        y2 = c[3];
        if (Shape != SHAPE_LINE) {
            ox = (c[0] + c[2]) * 0.5f;
            oy = (c[1] + c[3]) * 0.5f;
        }
    }
    const CollisionQuery q = ShapeQuery(Shape, self, x1, y1, x2, y2, args, Coordinates);
    // A null vector asks for one instance through the return value; the list form below ignores
    // that value and reads the vector.
    if (!List) {
        MakeFound(result, Command_Collision(q, nullptr));
        return;
    }
    // For a rectangle these are arguments 7 and 8, which is why its list form is registered with
    // 9.
    const int32_t list = PTGetInt32(args, Coordinates + 3);
    const bool ordered = PTGetBool(args, Coordinates + 4);
    std::vector<CInstance*> hits;
    Command_Collision(q, &hits);
    AppendHits(result, hits, list, ordered, ox, oy);
}

TWL_BUILTIN(F_CollisionPoint)
{
    ShapeBuiltin<SHAPE_POINT, 2, false>(result, self, args);
}
TWL_BUILTIN(F_CollisionPointList)
{
    ShapeBuiltin<SHAPE_POINT, 2, true>(result, self, args);
}
TWL_BUILTIN(F_CollisionRectangle)
{
    ShapeBuiltin<SHAPE_RECTANGLE, 4, false>(result, self, args);
}
TWL_BUILTIN(F_CollisionRectangleList)
{
    ShapeBuiltin<SHAPE_RECTANGLE, 4, true>(result, self, args);
}
TWL_BUILTIN(F_CollisionCircle)
{
    // The three coordinates select the centre-and-radius branch, while the shape handed to the
    // query is the ellipse.
    ShapeBuiltin<SHAPE_ELLIPSE, 3, false>(result, self, args);
}
TWL_BUILTIN(F_CollisionCircleList)
{
    ShapeBuiltin<SHAPE_ELLIPSE, 3, true>(result, self, args);
}
TWL_BUILTIN(F_CollisionEllipse)
{
    ShapeBuiltin<SHAPE_ELLIPSE, 4, false>(result, self, args);
}
TWL_BUILTIN(F_CollisionEllipseList)
{
    ShapeBuiltin<SHAPE_ELLIPSE, 4, true>(result, self, args);
}
TWL_BUILTIN(F_CollisionLine)
{
    ShapeBuiltin<SHAPE_LINE, 4, false>(result, self, args);
}
TWL_BUILTIN(F_CollisionLineList)
{
    ShapeBuiltin<SHAPE_LINE, 4, true>(result, self, args);
}

// Raises the error for a caller that is not an instance and still returns null, so each user must
// test the pointer before passing it on.
CInstance* SelfInstance(PTObjectBase* self)
{
    CInstance* instance = Instance_Of(self);
    if (instance == nullptr) PTError("current self is not an instance");
    return instance;
}

TWL_BUILTIN(F_InstancePlace)
{
    CInstance* me = SelfInstance(self);
    // Stored before the early return, so that a missing instance leaves a defined answer.
    RValue_MakeReal(result, kNoone);
    if (me == nullptr) return;
    MakeFound(result,
              Command_InstancePlace(me, PTGetFloat(args, 0), PTGetFloat(args, 1), PTGetInt32(args, 2), nullptr));
}

TWL_BUILTIN(F_InstancePlaceList)
{
    CInstance* me = SelfInstance(self);
    RValue_MakeReal(result, 0);
    if (me == nullptr) return;
    // The position serves twice: as the place tried for the calling instance and as the origin for
    // ordering the hits.
    const float x = PTGetFloat(args, 0), y = PTGetFloat(args, 1);
    std::vector<CInstance*> hits;
    Command_InstancePlace(me, x, y, PTGetInt32(args, 2), &hits);
    AppendHits(result, hits, PTGetInt32(args, 3), PTGetBool(args, 4), x, y);
}

TWL_BUILTIN(F_InstancePosition)
{
    // No calling instance is needed, because only the point and the target enter the test.
    MakeFound(result, Command_InstancePosition(PTGetFloat(args, 0), PTGetFloat(args, 1), PTGetInt32(args, 2), nullptr));
}

TWL_BUILTIN(F_InstancePositionList)
{
    const float x = PTGetFloat(args, 0), y = PTGetFloat(args, 1);
    std::vector<CInstance*> hits;
    Command_InstancePosition(x, y, PTGetInt32(args, 2), &hits);
    AppendHits(result, hits, PTGetInt32(args, 3), PTGetBool(args, 4), x, y);
}

TWL_BUILTIN(F_PlaceFree)
{
    CInstance* me = SelfInstance(self);
    // The null test comes first in the condition, so the command never receives a null instance
    // and a missing self answers 0.
    RValue_MakeReal(result, me != nullptr && Command_PlaceFree(me, PTGetFloat(args, 0), PTGetFloat(args, 1)) ? 1 : 0);
}

TWL_BUILTIN(F_PlaceEmpty)
{
    RValue_MakeReal(result, 0);
    // The row registers -1 as the argument count, so the body has to check argc itself before
    // reading the first two arguments.
    if (argc < 2) return Error_RaiseMessage("place_empty() - wrong number of arguments");
    CInstance* me = SelfInstance(self);
    // The target is optional; two arguments test against -3.
    const int32_t target = argc > 2 ? PTGetInt32(args, 2) : -3;
    RValue_MakeReal(result,
                    me != nullptr && Command_PlaceEmpty(me, PTGetFloat(args, 0), PTGetFloat(args, 1), target) ? 1 : 0);
}

// -1 and -2 name self and other where those instances exist.
int32_t TranslateTarget(int32_t target, PTObjectBase* self, PTObjectBase* other)
{
    // With a self whose id is 100001, a target of -1 becomes 100001. Where self is not an
    // instance, -1 passes through unchanged, as does a target other than -1 and -2.
    if (target == -1 && Instance_Of(self) != nullptr) return Instance_Of(self)->m_id;
    if (target == -2 && Instance_Of(other) != nullptr) return Instance_Of(other)->m_id;
    return target;
}

TWL_BUILTIN(F_PlaceMeeting)
{
    const float x = PTGetFloat(args, 0), y = PTGetFloat(args, 1);
    const int32_t target = TranslateTarget(PTGetInt32(args, 2), self, other);
    RValue_MakeReal(result, 0);
    // This test comes before SelfInstance, so asking about noone answers 0 without raising an
    // error when self is not an instance.
    if (target == kNoone) return;
    CInstance* me = SelfInstance(self);
    if (me != nullptr && Command_PlaceMeeting(me, target, x, y)) RValue_MakeReal(result, 1);
}

// Measures the distance to the nearest multiple of snap, with a tolerance of 0.001 for rounding.
// For value 33 and snap 16, 33 / 16 rounds to 2, the distance is 1 and the value is off the grid,
// while 32.0005 counts as on it. A snap of 0 or less switches the check off for that axis.
bool OffGrid(double value, double snap)
{
    return snap > 0.0 && std::fabs(value - std::nearbyint(value / snap) * snap) >= 0.001;
}

TWL_BUILTIN(F_PlaceSnapped)
{
    CInstance* me = SelfInstance(self);
    const double h = PTGetReal(args, 0), v = PTGetReal(args, 1);
    RValue_MakeReal(result, me != nullptr && !OffGrid(me->m_x, h) && !OffGrid(me->m_y, v) ? 1 : 0);
}

TWL_BUILTIN(F_PositionEmpty)
{
    // Inverts the query: a found instance gives 0, and null gives 1.
    RValue_MakeReal(result, Command_InstancePosition(PTGetFloat(args, 0), PTGetFloat(args, 1), -3, nullptr) ? 0 : 1);
}

TWL_BUILTIN(F_PositionMeeting)
{
    const int32_t target = TranslateTarget(PTGetInt32(args, 2), self, other);
    // The answer is a bool value here, where place_meeting gives the reals 1 and 0.
    RValue_MakeBool(result, Command_PositionMeeting(PTGetFloat(args, 0), PTGetFloat(args, 1), target));
}

// The active instances touching the point, taken before any event runs.
std::vector<CInstance*> AtPoint(float x, float y)
{
    std::vector<CInstance*> found;
    // Without a current room the vector stays empty, so the callers' loops do nothing.
    if (Run_Room == nullptr) return found;
    // The chain is followed to its end before a caller acts, since changing or destroying an
    // instance midway could alter the links being followed.
    for (CInstance* i = Run_Room->m_activeFirst; i != nullptr; i = i->m_roomNext)
        if (Instance_CollisionPoint(i, x, y, true)) found.push_back(i);
    return found;
}

TWL_BUILTIN(F_PositionChange)
{
    RValue_MakeUndefined(result);
    const float x = PTGetFloat(args, 0), y = PTGetFloat(args, 1);
    const int32_t object = PTGetInt32(args, 2);
    const bool perform = PTGetBool(args, 3);
    // The object is checked before the instances are gathered, so a bad index changes none of
    // them.
    if (!Object_Exists(object)) {
        PTError("Asking to change into non-existing object: %d", object);
        return;
    }
    for (CInstance* instance : AtPoint(x, y)) Command_InstanceChange(instance, object, perform);
}

TWL_BUILTIN(F_PositionDestroy)
{
    RValue_MakeUndefined(result);
    for (CInstance* instance : AtPoint(PTGetFloat(args, 0), PTGetFloat(args, 1))) Command_InstanceDestroy(instance);
}

// Edges count as inside. The corners must come in ascending order: with x1 = 10 and x2 = 0 no px
// can satisfy both comparisons.
bool PointInRect(double px, double py, double x1, double y1, double x2, double y2)
{
    return x1 <= px && px <= x2 && y1 <= py && py <= y2;
}

// Expresses the point as shares u and v of the sides running from the first corner to the third
// and the second. For corners (0, 0), (10, 0), (0, 10) and the point (2, 3), u is 0.3 and v is
// 0.2, so it is inside. Points on those two sides count as inside; points on the side opposite the
// first corner, where u + v is 1, do not.
bool PointInTriangle(double px, double py, double x1, double y1, double x2, double y2, double x3, double y3)
{
    const double ex = x3 - x1, ey = y3 - y1, fx = x2 - x1, fy = y2 - y1, gx = px - x1, gy = py - y1;
    const double d00 = ex * ex + ey * ey, d01 = ex * fx + ey * fy, d02 = ex * gx + ey * gy;
    const double d11 = fx * fx + fy * fy, d12 = fx * gx + fy * gy;
    // For a triangle whose area comes out as exactly zero the divisor is 0, u and v turn infinite
    // or NaN, and the final test is false.
    const double inv = 1.0 / (d00 * d11 - d01 * d01);
    const double u = (d11 * d02 - d01 * d12) * inv;
    const double v = (d00 * d12 - d01 * d02) * inv;
    return u >= 0.0 && v >= 0.0 && u + v < 1.0;
}

TWL_BUILTIN(F_PointInRectangle)
{
    RValue_MakeReal(result, PointInRect(PTGetReal(args, 0), PTGetReal(args, 1), PTGetReal(args, 2), PTGetReal(args, 3),
                                        PTGetReal(args, 4), PTGetReal(args, 5))
                                ? 1
                                : 0);
}

TWL_BUILTIN(F_PointInCircle)
{
    const double dx = PTGetReal(args, 0) - PTGetReal(args, 2), dy = PTGetReal(args, 1) - PTGetReal(args, 3);
    // The rim counts as inside, and a negative radius contains nothing because the distance is at
    // least 0.
    RValue_MakeReal(result, PTGetReal(args, 4) >= std::sqrt(dx * dx + dy * dy) ? 1 : 0);
}

TWL_BUILTIN(F_PointInTriangle)
{
    double a[8];
    for (int i = 0; i < 8; ++i) a[i] = PTGetReal(args, i);
    RValue_MakeReal(result, PointInTriangle(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]) ? 1 : 0);
}

TWL_BUILTIN(F_RectangleInRectangle)
{
    double a[8];
    for (int i = 0; i < 8; ++i) a[i] = PTGetReal(args, i);
    // Both rectangles are normalised first, so their corners may be given in either direction, and
    // PointInRect gets the ascending order it needs.
    const double sl = std::min(a[0], a[2]), sr = std::max(a[0], a[2]), st = std::min(a[1], a[3]),
                 sb = std::max(a[1], a[3]);
    const double dl = std::min(a[4], a[6]), dr = std::max(a[4], a[6]), dt = std::min(a[5], a[7]),
                 db = std::max(a[5], a[7]);
    int inside = 0;
    for (double x : {sl, sr})
        for (double y : {st, sb}) inside += PointInRect(x, y, dl, dt, dr, db) ? 1 : 0;
    // Four corners of the first rectangle inside the second mean it is contained. The reverse case
    // reaches 2 through the overlap test: a first rectangle from (0, 0) to (10, 10) around one
    // from (2, 2) to (4, 4) has no corner inside it.
    if (inside == 4) return RValue_MakeReal(result, 1);
    // The comparisons are strict, so rectangles that merely share an edge overlap.
    const bool overlap = !(sr < dl || dr < sl || sb < dt || db < st);
    RValue_MakeReal(result, inside > 0 || overlap ? 2 : 0);
}

TWL_BUILTIN(F_RectangleInCircle)
{
    const double x1 = PTGetReal(args, 0), y1 = PTGetReal(args, 1), x2 = PTGetReal(args, 2), y2 = PTGetReal(args, 3);
    const double cx = PTGetReal(args, 4), cy = PTGetReal(args, 5), r = PTGetReal(args, 6);
    // Clamped to the rectangle as given (not normalised).
    const double nx = cx < x1 ? x1 : (cx > x2 ? x2 : cx);
    const double ny = cy < y1 ? y1 : (cy > y2 ? y2 : cy);
    // Compares squared distances, which needs no square root; the rim counts as within.
    auto within = [&](double x, double y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; };
    // For corners in ascending order (nx, ny) is the rectangle's closest point to the centre, so
    // if it is out of reach the rest is too. With a rectangle from (0, 0) to (10, 10) and centre
    // (15, 5) it is (10, 5), 5 away: radius 4 answers 0 and radius 6 answers 2.
    if (!within(nx, ny)) return RValue_MakeReal(result, 0);
    // A disc is convex, so four corners within it prove the whole rectangle within it.
    RValue_MakeReal(result, within(x1, y1) && within(x2, y1) && within(x1, y2) && within(x2, y2) ? 1 : 2);
}

TWL_BUILTIN(F_RectangleInTriangle)
{
    double a[10];
    for (int i = 0; i < 10; ++i) a[i] = PTGetReal(args, i);
    // The corners as x, y pairs in order around the rectangle, laid out like tri so that both can
    // be projected the same way.
    const double rect[8] = {a[0], a[1], a[2], a[1], a[2], a[3], a[0], a[3]};
    const double tri[6] = {a[4], a[5], a[6], a[7], a[8], a[9]};
    int inside = 0;
    for (int i = 0; i < 4; ++i)
        inside += PointInTriangle(rect[2 * i], rect[2 * i + 1], tri[0], tri[1], tri[2], tri[3], tri[4], tri[5]) ? 1 : 0;
    if (inside == 4) return RValue_MakeReal(result, 1);
    if (inside > 0) return RValue_MakeReal(result, 2);
    // With no rectangle corner inside, the shapes can still cross, so separating axes decide: the
    // two directions of the rectangle's sides, then one normal for each triangle side, filled in
    // by the loop.
    double axes[5][2] = {{0, 1}, {1, 0}, {}, {}, {}};
    for (int e = 0; e < 3; ++e) {
        const int b = (e + 1) % 3;
        // The side from corner e to corner b is turned by a right angle: (0, 0) to (10, 0) gives
        // the axis (0, 10). Its length does not matter, since both shapes are projected onto the
        // same axis.
        axes[2 + e][0] = tri[2 * e + 1] - tri[2 * b + 1];
        axes[2 + e][1] = tri[2 * b] - tri[2 * e];
    }
    for (const auto& axis : axes) {
        double tmin = INFINITY, tmax = -INFINITY, rmin = INFINITY, rmax = -INFINITY;
        for (int i = 0; i < 3; ++i) {
            const double p = tri[2 * i] * axis[0] + tri[2 * i + 1] * axis[1];
            tmin = std::min(tmin, p);
            tmax = std::max(tmax, p);
        }
        for (int i = 0; i < 4; ++i) {
            const double p = rect[2 * i] * axis[0] + rect[2 * i + 1] * axis[1];
            rmin = std::min(rmin, p);
            rmax = std::max(rmax, p);
        }
        // A gap on one axis is enough to prove the shapes apart, and ranges that only touch count
        // as a gap.
        if (tmin >= rmax || rmin >= tmax) return RValue_MakeReal(result, 0);
    }
    RValue_MakeReal(result, 2);
}

TWL_BUILTIN(F_DistanceToPoint)
{
    CInstance* me = SelfInstance(self);
    RValue_MakeReal(result, 0);
    if (me == nullptr) return;
    // Must come before m_bbox is read, so that the distance is measured from the instance's
    // current box.
    BoundingBox_Refresh(me);
    const double x = PTGetReal(args, 0), y = PTGetReal(args, 1);
    const float* b = me->m_bbox;
    // The gap on each axis is 0 while the point lies between the box's edges. With edges at 10 and
    // 20, x = 25 gives 5 and x = 15 gives 0, so a point inside the box has distance 0.
    const double dx = x < b[0] ? x - b[0] : (x > b[2] ? x - b[2] : 0.0);
    const double dy = y < b[1] ? y - b[1] : (y > b[3] ? y - b[3] : 0.0);
    RValue_MakeReal(result, std::sqrt(dx * dx + dy * dy));
}

TWL_BUILTIN(F_DistanceToObject)
{
    CInstance* me = SelfInstance(self);
    // Remains the answer when there is no calling instance.
    RValue_MakeReal(result, 1000000);
    if (me != nullptr) RValue_MakeReal(result, Instance_DistanceToObject(me, PTGetInt32(args, 0)));
}

// Ids are positions in the function table, so inserting or moving a row shifts the ids after it. A
// count has to cover the highest argument the body reads: collision_circle_list reads arguments 0
// to 7 and has 8.
constexpr BuiltinFunctionRow kCollisionFunctions[] = {
    {"collision_point", F_CollisionPoint, 5, 0},
    {"collision_point_list", F_CollisionPointList, 7, 0},
    {"collision_rectangle", F_CollisionRectangle, 7, 0},
    {"collision_rectangle_list", F_CollisionRectangleList, 9, 0},
    {"collision_circle", F_CollisionCircle, 6, 0},
    {"collision_circle_list", F_CollisionCircleList, 8, 0},
    {"collision_ellipse", F_CollisionEllipse, 7, 0},
    {"collision_ellipse_list", F_CollisionEllipseList, 9, 0},
    {"collision_line", F_CollisionLine, 7, 0},
    {"collision_line_list", F_CollisionLineList, 9, 0},
    {"instance_place", F_InstancePlace, 3, 0},
    {"instance_place_list", F_InstancePlaceList, 5, 0},
    {"instance_position", F_InstancePosition, 3, 0},
    {"instance_position_list", F_InstancePositionList, 5, 0},
    {"place_free", F_PlaceFree, 2, 0},
    {"place_empty", F_PlaceEmpty, -1, 0},
    {"place_meeting", F_PlaceMeeting, 3, 0},
    {"place_snapped", F_PlaceSnapped, 2, 0},
    {"position_empty", F_PositionEmpty, 2, 0},
    {"position_meeting", F_PositionMeeting, 3, 0},
    {"position_change", F_PositionChange, 4, 0},
    {"position_destroy", F_PositionDestroy, 2, 0},
    {"point_in_rectangle", F_PointInRectangle, 6, 0},
    {"point_in_circle", F_PointInCircle, 5, 0},
    {"point_in_triangle", F_PointInTriangle, 8, 0},
    {"rectangle_in_rectangle", F_RectangleInRectangle, 8, 0},
    {"rectangle_in_circle", F_RectangleInCircle, 7, 0},
    {"rectangle_in_triangle", F_RectangleInTriangle, 10, 0},
    {"distance_to_point", F_DistanceToPoint, 2, 0},
    {"distance_to_object", F_DistanceToObject, 1, 0},
};

} // namespace

void RegisterCollisionFunctions()
{
    Function_AddTable(kCollisionFunctions);
}
