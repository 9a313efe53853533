#pragma once
// PathDraw: a path drawn as a line strip of one vertex per 4 pixels of its length (closed paths
// one more), in the current draw colour, alpha and depth, through the white texture; the
// provider behind draw_path. Main thread only, inside the draw pass.

#include <cstdint>

class CPath;

// Not absolute: moved so that the path's start lies on (x, y). Absolute: moved by (x, y). A
// length that is not finite, or rounds to no vertex, draws nothing; a strip longer than the
// batch's largest request goes in pieces, each beginning on the vertex the last one ended on.
void Path_Draw(const CPath& path, float x, float y, bool absolute);
// draw_path's hook: false when the index names no live path.
bool Path_DrawByIndex(int32_t index, float x, float y, bool absolute);
