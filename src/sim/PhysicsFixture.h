#pragma once
// Fixture records: a shape and a material that scripts describe with the physics_fixture_*
// built-ins and then bind to instances. Ids start at 1 and are never reused; the table lives for
// the run (PhysicsFixtures_FreeAll at its end). Points are kept in metres (the built-ins scale).

#include <cstdint>
#include <memory>
#include <vector>

#include <box2d/box2d.h>

class CInstance;

enum PhysicsShapeKind : int32_t {
    kPhysicsShapeNone = -1,
    kPhysicsShapeCircle = 0,
    kPhysicsShapeEdge = 1,
    kPhysicsShapePolygon = 2,
    kPhysicsShapeChain = 3,
};

class CPhysicsFixture {
public:
    void SetBoxShape(float halfWidth, float halfHeight);
    void SetCircleShape(float radius);
    void SetEdgeShape(float x1, float y1, float x2, float y2);
    void SetPolygonShape();
    void SetChainShape(bool loop);
    // False for a shape without a point list, a ninth polygon point or a polygon outline that is
    // not convex and clockwise on screen (which raises and keeps the point).
    bool AddPoint(float x, float y);
    // The kit shape from the points, at a bind; false (raised) when they make none.
    bool BuildShape(const CInstance* instance);
    b2Shape* Shape() { return m_shape.get(); }
    int32_t Kind() const { return m_kind; }
    int32_t PointCount() const { return int32_t(m_points.size()); }
    int32_t PointCapacity() const { return m_capacity; }

    float m_linearDamping = 0.0f;
    float m_angularDamping = 0.0f;
    bool m_awake = true;
    bool m_kinematic = false;
    bool m_loop = false;
    int32_t m_id = 0;
    float m_density = 0.0f;
    float m_friction = 0.2f;
    float m_restitution = 0.0f;
    bool m_sensor = false;
    int32_t m_group = 0;

private:
    void ClearShape();
    std::unique_ptr<b2Shape> m_shape;
    int32_t m_kind = kPhysicsShapeNone;
    bool m_hasPointList = false;
    int32_t m_capacity = 0;
    std::vector<b2Vec2> m_points;
};

CPhysicsFixture* PhysicsFixture_Create();
CPhysicsFixture* PhysicsFixture_Find(int32_t id);
bool PhysicsFixture_Delete(int32_t id);
void PhysicsFixtures_FreeAll();
// Moves a shape by (dx, dy) metres.
void PhysicsShape_Offset(b2Shape* shape, float dx, float dy);
