#pragma once
// The collision and placement built-ins: shape queries and their list forms, place and
// position tests, changes and destruction at a point, pure geometry tests and distances.

void RegisterCollisionFunctions();
