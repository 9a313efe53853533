// The frame benchmark's game: instances of one object whose Step event counts a hit and walks
// one pixel to the right, wrapping at the room's width, as the plain C++ frame floor steps its
// objects. The benchmark's script writes the room with as many instances as it measures.

#include "script/Kit.h"

using namespace twl;

namespace frame_game {

TWL_NAME(hits);
TWL_NAME(x);

} // namespace frame_game

using namespace frame_game;

namespace {

constexpr double kRoomWidth = 640;

} // namespace

TWL_OBJECT_EVENT(obj_walker, Create, 0)
{
    frame.Line(1);
    Set(self, n_hits, Real(0));
}

TWL_OBJECT_EVENT(obj_walker, Step, 0)
{
    frame.Line(1);
    Set(self, n_hits, Get(self, n_hits) + Real(1));
    frame.Line(2);
    Set(self, n_x, Get(self, n_x) + Real(1));
    frame.Line(3);
    if (Get(self, n_x) >= Real(kRoomWidth)) Set(self, n_x, Get(self, n_x) - Real(kRoomWidth));
}
