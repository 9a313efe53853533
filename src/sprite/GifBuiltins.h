#pragma once
// GIF recording for scripts: gif_open, gif_add_surface, gif_save and gif_save_buffer.

// Their rows of the miscellaneous group, after debug output; registered only for data files of
// the camera mode (major version 2 or more).
void RegisterGifFunctions();
