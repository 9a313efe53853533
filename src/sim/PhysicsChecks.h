#pragma once
// The check layer in front of the physics kit. Debian's build of the kit asserts (and so aborts
// the process) on input it cannot use and offers no hook to turn that into an error; each check
// here tests, before the kit call, what the kit would assert and raises a runtime error with the
// condition instead. A check that passes returns true; one that fails has raised (PTError), so
// callers return at once.

#include <cstdint>
#include <initializer_list>

#include <box2d/box2d.h>

class b2World;

// Every value finite; what names the call in the message.
bool PhysicsCheck_Finite(const char* what, std::initializer_list<float> values);
// A polygon's points (1 to 8 after the kit's welding, at least 3 on a hull of non-zero area);
// fixtureName names the fixture's owner in the message.
bool PhysicsCheck_Polygon(const b2Vec2* points, int32_t count, const char* ownerName);
// A chain: at least 2 points (3 for a loop), each apart from the one before it.
bool PhysicsCheck_Chain(const b2Vec2* points, int32_t count, bool loop);
// An edge whose two ends are apart.
bool PhysicsCheck_Edge(const b2Vec2& a, const b2Vec2& b);
// A material: density, friction and restitution finite and not negative.
bool PhysicsCheck_Material(float density, float friction, float restitution);
// A body's linear or angular damping: finite and not negative.
bool PhysicsCheck_Damping(const char* what, float linear, float angular);
// A limit pair, lower not above upper.
bool PhysicsCheck_Limits(const char* what, float lower, float upper);
// A maximum force or torque: finite and not negative.
bool PhysicsCheck_Maximum(const char* what, float value);
// No body, fixture or joint change while the kit is inside a step.
bool PhysicsCheck_Unlocked(const b2World* world);
// The ordered hull of the points after welding (the kit's own construction), at most 8 points;
// its count, 0 when it has no area.
int32_t PhysicsCheck_Hull(const b2Vec2* points, int32_t count, b2Vec2* hull);
