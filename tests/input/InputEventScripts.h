#pragma once
// The events test game's objects: each logs every event it gets as "type,subtype" (with "#n"
// for the hover instances, n their id less 100000). obj_mouse's no-button event can also make a
// hover instance under the cursor.

#include <string>
#include <vector>

extern std::vector<std::string> g_inputLog;
// obj_mouse's next no-button event makes an obj_hover at (0, 0), then clears this.
extern bool g_spawnHoverOnNoButton;
