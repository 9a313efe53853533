#pragma once
// The animation-curve built-ins (animcurve_get .. animcurve_point_new), on the curve table of the
// script library.

void RegisterAnimCurveFunctions();
