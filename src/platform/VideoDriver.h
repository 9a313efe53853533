#pragma once
// VideoDriver: whether a run may go on with the video driver the windowing system started.
//
// Left to choose, SDL takes the first driver that starts, and when neither an X server nor a
// Wayland compositor can be reached (no DISPLAY, or a server that refused the connection) it goes
// on to drivers that show nothing on a desktop (offscreen, a console's KMS/DRM): the game would run
// unseen at full speed. A driver the user named (SDL_VIDEODRIVER) is always theirs to have.

#include <string>

// True when a game window on `chosen` can be seen, or the user named the driver (`named` not null
// nor empty); otherwise false with the reason and the way out in *error. A null `chosen` (no
// driver started) is refused too.
bool VideoDriver_Accept(const char* chosen, const char* named, std::string* error);
