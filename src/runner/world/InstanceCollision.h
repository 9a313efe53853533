#pragma once
// The collision tests of one instance against a point, a rectangle, an ellipse, a line or
// another instance: bounding box first, then the rotated mask rectangle where the sprite asks
// for one, then the sprite's precise masks when the caller asks for precision.
//
// Destroyed and destroy-pending instances, and instances without a mask sprite with frames,
// never collide; an instance never collides with itself. Every test makes the box valid first.

class CInstance;
class CRoom;

bool Instance_CollisionPoint(CInstance* instance, float x, float y, bool precise);
// The corners may come in any order.
bool Instance_CollisionRectangle(CInstance* instance, float x1, float y1, float x2, float y2, bool precise);
// The ellipse inscribed in the rectangle (x1, y1)-(x2, y2).
bool Instance_CollisionEllipse(CInstance* instance, float x1, float y1, float x2, float y2, bool precise);
bool Instance_CollisionLine(CInstance* instance, float x1, float y1, float x2, float y2, bool precise);
// Always precise where the sprites allow; updateBoxes recomputes dirty boxes first.
bool Instance_CollidesWith(CInstance* instance, CInstance* other, bool updateBoxes);

// The physics body of an instance of a physics object, in a room with a physics world (through
// the physics hooks): made, and made again after the old one goes.
void Instance_CreatePhysicsFixture(CInstance* instance, CRoom* room);
void Instance_RecreatePhysicsBody(CInstance* instance, CRoom* room);

// A float to a 32-bit integer: rounded to nearest (ties to even) or truncated, saturated at the
// ends of the range, NaN giving 0.
int Collision_RoundSaturated(double value);
int Collision_TruncSaturated(double value);
