#pragma once
// The script-visible properties of animation curves, channels and points: accessor members on
// the three classes' shared prototypes.

class CSequenceBaseClass;

// Makes a new curve, channel or point (by its object kind) a script struct of its class.
void AnimCurveProperties_Install(CSequenceBaseClass* object);
