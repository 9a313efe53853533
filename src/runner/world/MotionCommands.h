#pragma once
// The motion commands of an instance: towards a point, snapped, wrapped, to a random free
// place, up to or out of contact, and bouncing off what blocks it. "all" makes every instance
// block (place empty against every instance), otherwise only solid ones do (place free).

class CInstance;

void Command_MoveTowardsPoint(CInstance* self, float x, float y, float speed);
void Command_MoveSnap(CInstance* self, float hsnap, float vsnap);
void Command_MoveWrap(CInstance* self, bool horizontal, bool vertical, float margin);
void Command_MoveRandom(CInstance* self, int hsnap, int vsnap);
void Command_MoveContact(CInstance* self, float direction, float maxDistance, bool all);
void Command_MoveOutside(CInstance* self, float direction, float maxDistance, bool all);
void Command_MoveBounce(CInstance* self, bool advanced, bool all);
