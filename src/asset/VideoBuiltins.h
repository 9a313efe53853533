#pragma once
// The video built-ins of scripts (video_open ... video_get_volume) and the surface and buffer
// that video_draw keeps between calls.

// Registers the 14 rows in their fixed order; the platform group calls it at their place.
void RegisterVideoFunctions();
// The end of a run: video_draw's kept surface, buffer and size forgotten (the tables that own
// them are emptied by their own resets).
void VideoBuiltins_Reset();
