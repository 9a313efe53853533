// The outside-room, intersect-boundary, outside-view and boundary-view stage.
//
// A view is tested as its axis-aligned rectangle first; a rotated view (a legacy view with an
// angle, or any camera view) is then also tested against its four edges. Which side of an edge
// is inner comes from the polygon's winding, so the corner order of either source serves.

#include <cmath>

#include "runner/world/BoundingBox.h"
#include "runner/world/Cameras.h"
#include "runner/world/EventDispatch.h"
#include "runner/world/EventPass.h"
#include "runner/data/GeneralInfo.h"
#include "runner/world/Profiler.h"
#include "runner/world/Room.h"
#include "sprite/SpriteQuery.h"
#include "runner/world/StepStages.h"

namespace {

constexpr int kProfilerKindStage = 6;
constexpr int kProfilerBoundary = 10;
constexpr int32_t kOutsideRoom = 0;
constexpr int32_t kIntersectBoundary = 1;
// The view's slot is added to this base and to kBoundaryView: slot 3 raises 43 when outside and 53
// on the boundary. Slots above 9 would make the two ranges run into each other.
constexpr int32_t kOutsideView = 40;
constexpr int32_t kBoundaryView = 50;
// In degrees, compared with the size of a legacy view's angle.
constexpr double kRotatedAngle = 0.0001;
constexpr double kPi = 3.14159265358979323846;

struct Point {
    double x, y;
};

struct Box {
    double left, top, right, bottom;
};

// The corners and winding count only while rotated is set; otherwise rect alone describes the
// view. Tests run only on active areas.
struct ViewArea {
    bool active = false;
    Box rect{0, 0, 0, 0};
    bool rotated = false;
    Point corners[4]{};
    double winding = 1.0; // the sign of the interior for Side
};

// Positive on the inner side of edge (corner e to corner e + 1), 0 on it, negative outside.
double Side(const ViewArea& area, int edge, Point q)
{
    // A cross product, not divided by the edge's length, so only its sign is meaningful. With
    // corners (0,0), (10,0), (10,10), (0,10), winding 1 and edge 0, the point (5,5) gives 10 * 5 -
    // 0 = 50, which is inside.
    const Point a = area.corners[edge];
    const Point b = area.corners[(edge + 1) % 4];
    return area.winding * ((b.x - a.x) * (q.y - a.y) - (b.y - a.y) * (q.x - a.x));
}

void CornersOf(const Box& box, Point out[4])
{
    out[0] = {box.left, box.top};
    out[1] = {box.right, box.top};
    out[2] = {box.right, box.bottom};
    out[3] = {box.left, box.bottom};
}

// Some edge has every corner of the box on its outer side or on it.
bool AnEdgeSeparates(const ViewArea& area, const Box& box)
{
    // Only the view's own edges are tried here. The box's axes are covered by the Overlaps test
    // that callers make first, and both are needed to prove two convex shapes apart. Because 0
    // counts as separated, a box that merely touches a rotated edge from outside does not overlap
    // the view.
    Point corners[4];
    CornersOf(box, corners);
    for (int edge = 0; edge < 4; ++edge) {
        bool separates = true;
        for (const Point& corner : corners) separates = separates && Side(area, edge, corner) <= 0.0;
        if (separates) return true;
    }
    return false;
}

// The polygon is convex, so testing the four corners is enough. A corner exactly on an edge still
// counts as inside.
bool BoxInsidePolygon(const ViewArea& area, const Box& box)
{
    Point corners[4];
    CornersOf(box, corners);
    for (int edge = 0; edge < 4; ++edge)
        for (const Point& corner : corners)
            if (Side(area, edge, corner) < 0.0) return false;
    return true;
}

// Touching counts as overlapping: a box whose right is 100 overlaps a rectangle whose left is 100.
bool Overlaps(const Box& box, const Box& rect)
{
    return box.left <= rect.right && box.right >= rect.left && box.top <= rect.bottom && box.bottom >= rect.top;
}

bool PointOutsideView(const ViewArea& area, Point p)
{
    const Box& r = area.rect;
    if (p.x < r.left || p.x > r.right || p.y < r.top || p.y > r.bottom) return true;
    if (!area.rotated) return false;
    for (int edge = 0; edge < 4; ++edge)
        if (Side(area, edge, p) < 0.0) return true;
    return false;
}

bool BoxOutsideView(const ViewArea& area, const Box& box)
{
    if (!Overlaps(box, area.rect)) return true;
    return area.rotated && AnEdgeSeparates(area, box);
}

bool BoxOnViewBoundary(const ViewArea& area, const Box& box)
{
    const Box& r = area.rect;
    if (!Overlaps(box, r)) return false;
    // The comparisons are strict, so in an upright view at 0 a box with left 0 is already on the
    // boundary. In a rotated view, a box touching an edge from within is not. A box larger than
    // the view counts in both cases.
    if (!area.rotated) return !(box.right < r.right && box.left > r.left && box.bottom < r.bottom && box.top > r.top);
    return !AnEdgeSeparates(area, box) && !BoxInsidePolygon(area, box);
}

// The corners must go round the outline in order, in either direction, since each neighbouring
// pair is taken as an edge.
void SetPolygon(ViewArea* area, const Point corners[4])
{
    double twiceArea = 0.0;
    Box extent{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
    for (int i = 0; i < 4; ++i) {
        const Point& a = corners[i];
        const Point& b = corners[(i + 1) % 4];
        // Shoelace sum, whose sign gives the direction of the corners. (0,0), (10,0), (10,10),
        // (0,10) sums to 200 and keeps winding 1; the reverse order gives -200 and winding -1, so
        // Side stays positive inside.
        twiceArea += a.x * b.y - b.x * a.y;
        extent = {std::fmin(extent.left, a.x), std::fmin(extent.top, a.y), std::fmax(extent.right, a.x),
                  std::fmax(extent.bottom, a.y)};
        area->corners[i] = a;
    }
    // Truncation goes toward zero, 10.7 to 10 and -10.7 to -10, while the corners keep their
    // fractions. The rectangle can therefore differ from the polygon's extent by less than one
    // unit on each side.
    area->rect = {std::trunc(extent.left), std::trunc(extent.top), std::trunc(extent.right), std::trunc(extent.bottom)};
    area->winding = twiceArea < 0.0 ? -1.0 : 1.0;
    area->rotated = true;
}

void SetCameraArea(ViewArea* area, int32_t cameraId)
{
    World_Cameras().updateWhenDirty(cameraId);
    const float* m = World_Cameras().inverseViewProjection(cameraId);
    // The area stays active with a rectangle of 0, 0, 0, 0, so instances away from the origin
    // count as outside this view.
    if (m == nullptr) return; // the empty rectangle
    // The matrix takes clip space back to the room: a and b are half the view's width and height
    // as vectors, t is its centre. With a = (320,0), b = (0,-240) and t = (320,240), the corners
    // are (0,0), (640,0), (640,480), (0,480).
    const Point a{m[0], m[1]};
    const Point b{m[4], m[5]};
    const Point t{m[12], m[13]};
    const Point corners[4] = {{t.x + b.x - a.x, t.y + b.y - a.y},
                              {t.x + b.x + a.x, t.y + b.y + a.y},
                              {t.x + a.x - b.x, t.y + a.y - b.y},
                              {t.x - a.x - b.x, t.y - a.y - b.y}};
    SetPolygon(area, corners);
}

void SetLegacyArea(ViewArea* area, const RoomView& view)
{
    const double x = view.viewX;
    const double y = view.viewY;
    const double w = view.viewWidth;
    const double h = view.viewHeight;
    // Either way round: a view turned by -30 degrees is as rotated as one turned by 330.
    if (std::fabs(double(view.angle)) <= kRotatedAngle) {
        // Both edges are rounded, not the size: x 10.4 with width 100.3 gives 10 to 111.
        area->rect = {std::round(x), std::round(y), std::round(x + w), std::round(y + h)};
        return;
    }
    const double hw = w / 2.0;
    const double hh = h / 2.0;
    const double cx = x + hw;
    const double cy = y + hh;
    const double radians = -double(view.angle) * kPi / 180.0;
    const double c = std::cos(radians);
    const double s = std::sin(radians);
    // The half sizes are turned about the view's centre. The order starts at the bottom left for
    // small angles and runs opposite to CornersOf, so SetPolygon finds winding -1.
    const Point corners[4] = {{cx - hw * c + hh * s, cy + hw * s + hh * c},
                              {cx + hw * c + hh * s, cy - hw * s + hh * c},
                              {cx + hw * c - hh * s, cy - hw * s - hh * c},
                              {cx - hw * c - hh * s, cy + hw * s - hh * c}};
    SetPolygon(area, corners);
}

ViewArea ViewAreaOf(const CRoom& room, int slot)
{
    ViewArea area;
    const RoomView& view = room.m_views[size_t(slot)];
    if (!room.m_viewsEnabled || !view.visible) return area;
    area.active = true;
    if (g_GeneralInfo.CurrentRuntime())
        SetCameraArea(&area, view.cameraId);
    else
        SetLegacyArea(&area, view);
    return area;
}

// The instance's box when its sprite or mask names a sprite, brought up to date first.
bool ShapeBox(CInstance* instance, Box* box)
{
    SpriteFacts facts;
    if (!SpriteQuery_Get(instance->m_spriteIndex, &facts) && !SpriteQuery_Get(instance->m_maskIndex, &facts))
        return false;
    // Must come before m_bbox is read, or an instance that has changed would be tested with its
    // old box.
    if ((instance->m_instanceFlags & INSTANCE_BBOX_DIRTY) != 0) BoundingBox_Compute(instance);
    *box = {instance->m_bbox[0], instance->m_bbox[1], instance->m_bbox[2], instance->m_bbox[3]};
    return true;
}

bool OutsideRoom(CInstance* instance, const CRoom& room)
{
    const double w = room.m_width;
    const double h = room.m_height;
    Box box;
    if (!ShapeBox(instance, &box))
        return instance->m_x < 0 || instance->m_x > w || instance->m_y < 0 || instance->m_y > h;
    // Outside means wholly outside: a box whose right is exactly 0 still touches the room.
    return !(box.right >= 0 && box.left <= w && box.bottom >= 0 && box.top <= h);
}

bool CrossesRoomBoundary(CInstance* instance, const CRoom& room)
{
    const double w = room.m_width;
    const double h = room.m_height;
    Box box;
    if (!ShapeBox(instance, &box))
        return instance->m_x < 0 || instance->m_x > w || instance->m_y < 0 || instance->m_y > h;
    // A box wholly outside fails this as well, so the event is not limited to boxes straddling the
    // edge.
    return !(box.left >= 0 && box.right <= w && box.top >= 0 && box.bottom <= h);
}

bool OutsideView(CInstance* instance, const ViewArea& area)
{
    Box box;
    if (!ShapeBox(instance, &box)) return PointOutsideView(area, {instance->m_x, instance->m_y});
    return BoxOutsideView(area, box);
}

bool OnViewBoundary(CInstance* instance, const ViewArea& area)
{
    Box box;
    // An instance without a shape is never on a view's boundary, as its position alone cannot
    // straddle an edge.
    return ShapeBox(instance, &box) && BoxOnViewBoundary(area, box);
}

// One pass of an other-event raised on every instance the test picks.
template <class Test>
void RaiseWhere(int32_t subtype, int64_t stamp, Test test)
{
    EventPass_ForEach(EVENT_OTHER, subtype, stamp, [&](CInstance* instance) {
        if (test(instance)) Instance_PerformEvent(instance, instance, EVENT_OTHER, subtype);
    });
}

} // namespace

void ProcessBoundaryEvents()
{
    ProfilerScope scope(kProfilerKindStage, kProfilerBoundary);
    if (Run_Room == nullptr) return;
    CRoom& room = *Run_Room;

    const int64_t outsideStamp = EventPass_Begin();
    EventPass_ForEach(EVENT_OTHER, kOutsideRoom, outsideStamp, [&](CInstance* instance) {
        const bool outside = OutsideRoom(instance, room);
        // Once per crossing: only the step that finds it newly outside raises the event.
        if (outside && (instance->m_instanceFlags & INSTANCE_WAS_OUTSIDE) == 0)
            Instance_PerformEvent(instance, instance, EVENT_OTHER, kOutsideRoom);
        // Stored after the event, from the test made before it: an instance its event moves back
        // inside stays marked until the next pass finds it inside, which lets the event be raised
        // again.
        instance->SetFlag(INSTANCE_WAS_OUTSIDE, outside);
    });

    // No flag is kept here, so the event repeats on each step while the test holds.
    RaiseWhere(kIntersectBoundary, EventPass_Begin(),
               [&](CInstance* instance) { return CrossesRoomBoundary(instance, room); });

    // Worked out once, after the room events and before the view events. Code in a view event that
    // moves a view does not alter the areas the remaining tests use.
    ViewArea areas[ROOM_SLOT_COUNT];
    for (int slot = 0; slot < ROOM_SLOT_COUNT; ++slot) areas[slot] = ViewAreaOf(room, slot);

    // One stamp is shared by the passes of all slots, and an instance can be outside several views
    // at once, raising one subtype for each.
    const int64_t outsideViewStamp = EventPass_Begin();
    for (int slot = 0; slot < ROOM_SLOT_COUNT; ++slot)
        if (areas[slot].active)
            RaiseWhere(kOutsideView + slot, outsideViewStamp,
                       [&](CInstance* instance) { return OutsideView(instance, areas[slot]); });

    const int64_t boundaryViewStamp = EventPass_Begin();
    for (int slot = 0; slot < ROOM_SLOT_COUNT; ++slot)
        if (areas[slot].active)
            RaiseWhere(kBoundaryView + slot, boundaryViewStamp,
                       [&](CInstance* instance) { return OnViewBoundary(instance, areas[slot]); });
}
