#pragma once
// The gesture test game's objects: obj_pad (a 16 x 16 square) logs every local gesture event it
// gets, obj_tapper (the same square) defines only the local tap, and obj_watch logs every global
// gesture event with the keys and values of its map, read through event_data. A watch's global
// tap can make another watch or destroy the pads, as the tests ask.

#include <string>
#include <utility>
#include <vector>

// "L<kind>#<n>" for a local event, "G<kind>#<n>" for a global one (n: the instance id less
// 100000).
extern std::vector<std::string> g_gestureLog;
// The map of each global event, its keys in the map's order.
extern std::vector<std::vector<std::pair<std::string, double>>> g_gestureMaps;
// The map index event_data held in each logged event.
extern std::vector<double> g_gestureEventData;
// A watch's next global tap makes a watch at (0, 0), then clears this.
extern bool g_spawnWatchOnTap;
// A watch's next global tap destroys every pad, then clears this.
extern bool g_destroyPadsOnTap;
