#pragma once
// Separating-axis tests of a rotated mask rectangle, given as its four corners (x, y) in the
// order left-top, right-top, right-bottom, left-bottom of the unrotated rectangle. Touching
// intervals count as apart everywhere.

bool RotatedBox_Intersect(const float a[8], const float b[8]);
// corners is changed: its x coordinates are scaled so that the ellipse becomes a circle.
bool RotatedBox_IntersectEllipse(float corners[8], float cx, float cy, float rx, float ry);
bool RotatedBox_IntersectLine(const float corners[8], float x1, float y1, float x2, float y2);
bool RotatedBox_ContainsPoint(const float corners[8], float x, float y);
