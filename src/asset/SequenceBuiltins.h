#pragma once
// The sequence built-ins of the resource group: sequences made, found, read, changed and
// destroyed, their track trees walked, a keyframe read as a map, tracks, keyframes and key data
// made to build sequences at run time, and the object of a playing instance's instance tracks
// replaced.

void RegisterSequenceFunctions();
