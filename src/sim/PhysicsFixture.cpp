/*
 * Keeps fixture records by id and turns their settings into kit shapes. A shape setter first
 * discards the former shape; boxes, circles and edges are complete at once, while polygons and
 * chains start empty, gather points through AddPoint and get their geometry only in BuildShape.
 * The table owns the records, so a pointer from Create or Find ends with the record's deletion or
 * with PhysicsFixtures_FreeAll. PhysicsShape_Offset works apart from the table and moves a kit
 * shape in place.
 */
#include "sim/PhysicsFixture.h"

#include <unordered_map>

#include "core/Error.h"
#include "runner/world/Instance.h"
#include "runner/world/Object.h"
#include "sim/PhysicsChecks.h"

namespace {

// Every shape but the circle takes the kit's skin radius.
constexpr float kSkinRadius = 0.01f;
// A hard limit for polygons, but only the starting capacity for chains.
constexpr int32_t kPolygonPoints = 8;

struct FixtureTable {
    // Each record has its own allocation, so a pointer to it stays good while others are added or
    // removed.
    std::unordered_map<int32_t, std::unique_ptr<CPhysicsFixture>> records;
    // Raised before use, so the first id is 1 and 0 never names a record.
    int32_t lastId = 0;
};

FixtureTable& Table()
{
    static FixtureTable table;
    return table;
}

} // namespace

// Leaves the material, the damping and m_loop alone. Since the setters call it before their
// checks, a refused setter leaves the fixture without a shape.
void CPhysicsFixture::ClearShape()
{
    m_shape.reset();
    m_kind = kPhysicsShapeNone;
    m_hasPointList = false;
    m_capacity = 0;
    m_points.clear();
}

void CPhysicsFixture::SetBoxShape(float halfWidth, float halfHeight)
{
    ClearShape();
    if (!PhysicsCheck_Finite("physics_fixture_set_box_shape", {halfWidth, halfHeight})) return;
    // The last test is on the full area, 4 times the product of the halves, which must exceed the
    // kit's epsilon of about 1.2e-7. Halves of 0.0001 each give 4e-8 and are refused although both
    // are above 0.
    if (!(halfWidth > 0.0f) || !(halfHeight > 0.0f) || !(4.0f * halfWidth * halfHeight > b2_epsilon)) {
        PTError("physics_fixture_set_box_shape: the half width and half height must be above 0");
        return;
    }
    auto polygon = std::make_unique<b2PolygonShape>();
    polygon->SetAsBox(halfWidth, halfHeight);
    m_shape = std::move(polygon);
    m_kind = kPhysicsShapePolygon;
}

void CPhysicsFixture::SetCircleShape(float radius)
{
    ClearShape();
    if (!PhysicsCheck_Finite("physics_fixture_set_circle_shape", {radius})) return;
    if (!(radius > 0.0f)) {
        PTError("physics_fixture_set_circle_shape: the radius must be above 0");
        return;
    }
    auto circle = std::make_unique<b2CircleShape>();
    circle->m_radius = radius;
    circle->m_p.SetZero();
    m_shape = std::move(circle);
    m_kind = kPhysicsShapeCircle;
}

void CPhysicsFixture::SetEdgeShape(float x1, float y1, float x2, float y2)
{
    ClearShape();
    const b2Vec2 a(x1, y1), b(x2, y2);
    if (!PhysicsCheck_Edge(a, b)) return;
    // The ends are stored so that PointCount answers 2; m_hasPointList stays false, so BuildShape
    // leaves the finished edge as it is.
    m_points = {a, b};
    m_capacity = 2;
    auto edge = std::make_unique<b2EdgeShape>();
    edge->SetTwoSided(a, b);
    edge->m_radius = kSkinRadius;
    m_shape = std::move(edge);
    m_kind = kPhysicsShapeEdge;
}

void CPhysicsFixture::SetPolygonShape()
{
    ClearShape();
    auto polygon = std::make_unique<b2PolygonShape>();
    // No vertices yet: the shape only marks the kind until BuildShape fills it.
    polygon->m_count = 0;
    polygon->m_radius = kSkinRadius;
    m_shape = std::move(polygon);
    m_kind = kPhysicsShapePolygon;
    m_hasPointList = true;
    m_capacity = kPolygonPoints;
    m_points.reserve(size_t(m_capacity));
}

void CPhysicsFixture::SetChainShape(bool loop)
{
    ClearShape();
    auto chain = std::make_unique<b2ChainShape>();
    chain->m_radius = kSkinRadius;
    m_shape = std::move(chain);
    m_kind = kPhysicsShapeChain;
    m_loop = loop;
    m_hasPointList = true;
    m_capacity = kPolygonPoints;
    m_points.reserve(size_t(m_capacity));
}

bool CPhysicsFixture::AddPoint(float x, float y)
{
    if (m_shape == nullptr) {
        PTError("physics_fixture_add_point called without shape having been set");
        return false;
    }
    // Boxes, circles and edges take no points; this is a quiet false, without an error.
    if (!m_hasPointList || m_kind == kPhysicsShapeEdge) return false;
    if (m_kind == kPhysicsShapeChain) {
        if (int32_t(m_points.size()) == m_capacity) {
            // Grows by half, rounded down: 8, 12, 18, 27. This is the figure PointCapacity
            // reports, whatever the vector itself reserves.
            m_capacity = m_capacity * 3 / 2;
            m_points.reserve(size_t(m_capacity));
        }
        m_points.emplace_back(x, y);
        return true;
    }
    if (int32_t(m_points.size()) >= kPolygonPoints) return false;
    m_points.emplace_back(x, y);
    const int32_t n = int32_t(m_points.size());
    if (n < 3) return true;
    // From the third point on, the whole outline is tested after each point, closing edge
    // included, so it must be convex at every stage and not only at the end.
    for (int32_t i = 0; i < n; ++i) {
        const b2Vec2& p = m_points[size_t(i)];
        const b2Vec2 e = m_points[size_t((i + 1) % n)] - p;
        for (int32_t k = 0; k < n; ++k) {
            if (k == i || k == (i + 1) % n) continue;
            const b2Vec2& q = m_points[size_t(k)];
            // Asks on which side of edge e the point q lies. (0,0), (1,0), (1,1) gives 1 for the
            // first edge and passes; (0,0), (1,1), (1,0) gives -1 and raises. The small tolerance
            // lets points on a straight line through, and BuildShape refuses them if they all are.
            if ((q.y - p.y) * e.x - (q.x - p.x) * e.y <= -1e-5f) {
                PTError("ERROR: The polygon shape for fixture %d is concave or ordered anti-clockwise", m_id);
                return false;
            }
        }
    }
    return true;
}

bool CPhysicsFixture::BuildShape(const CInstance* instance)
{
    // Shapes without a point list are complete already, and a fixture with no shape also answers
    // true.
    if (!m_hasPointList || m_shape == nullptr) return true;
    const char* owner = instance != nullptr ? Object_GetName(instance->m_objectIndex) : nullptr;
    const int32_t n = int32_t(m_points.size());
    if (m_kind == kPhysicsShapePolygon) {
        // The kit builds the hull itself; what it would assert on is refused first.
        if (!PhysicsCheck_Polygon(m_points.data(), n, owner)) return false;
        auto* polygon = static_cast<b2PolygonShape*>(m_shape.get());
        polygon->Set(m_points.data(), n);
        polygon->m_radius = kSkinRadius;
        return true;
    }
    if (m_kind == kPhysicsShapeChain) {
        if (!PhysicsCheck_Chain(m_points.data(), n, m_loop)) return false;
        // A chain shape can be filled only once, so each bind makes a new one instead of refilling
        // the old.
        auto chain = std::make_unique<b2ChainShape>();
        // An open chain takes its own end points as the ghost vertices the kit asks for.
        if (m_loop)
            chain->CreateLoop(m_points.data(), n);
        else
            chain->CreateChain(m_points.data(), n, m_points.front(), m_points.back());
        chain->m_radius = kSkinRadius;
        m_shape = std::move(chain);
    }
    return true;
}

CPhysicsFixture* PhysicsFixture_Create()
{
    FixtureTable& table = Table();
    auto record = std::make_unique<CPhysicsFixture>();
    record->m_id = ++table.lastId;
    CPhysicsFixture* raw = record.get();
    table.records[raw->m_id] = std::move(record);
    return raw;
}

CPhysicsFixture* PhysicsFixture_Find(int32_t id)
{
    const auto found = Table().records.find(id);
    return found != Table().records.end() ? found->second.get() : nullptr;
}

bool PhysicsFixture_Delete(int32_t id)
{
    return Table().records.erase(id) > 0;
}

void PhysicsFixtures_FreeAll()
{
    // lastId is kept, so ids go on from where they were: after 3 comes 4, even in an emptied
    // table.
    Table().records.clear();
}

void PhysicsShape_Offset(b2Shape* shape, float dx, float dy)
{
    if (shape == nullptr) return;
    const b2Vec2 d(dx, dy);
    switch (shape->GetType()) {
    case b2Shape::e_circle:
        static_cast<b2CircleShape*>(shape)->m_p += d;
        break;
    case b2Shape::e_edge: {
        auto* edge = static_cast<b2EdgeShape*>(shape);
        // Vertices 0 and 3 are the ghost neighbours of the edge and must keep their place relative
        // to it.
        edge->m_vertex0 += d;
        edge->m_vertex1 += d;
        edge->m_vertex2 += d;
        edge->m_vertex3 += d;
        break;
    }
    case b2Shape::e_polygon: {
        auto* polygon = static_cast<b2PolygonShape*>(shape);
        for (int32 i = 0; i < polygon->m_count; ++i) polygon->m_vertices[i] += d;
        // The centroid is stored, not worked out on demand, so it has to move along; the normals
        // do not change under a shift.
        polygon->m_centroid += d;
        break;
    }
    case b2Shape::e_chain: {
        auto* chain = static_cast<b2ChainShape*>(shape);
        for (int32 i = 0; i < chain->m_count; ++i) chain->m_vertices[i] += d;
        chain->m_prevVertex += d;
        chain->m_nextVertex += d;
        break;
    }
    default:
        break;
    }
}
