#pragma once
// The audio panels of the debug overlay: the device layer's source table (overlay bit 16) and
// the Ogg player's sync-group status (bit 32), drawn in text and bars on a canvas, which is the
// overlay's debug font and rectangles (gfx/DebugDraw.h) in the runner and a recorder in tests.
// Game thread, inside the frame.

#include <cstdint>

class AudioDebugCanvas {
public:
    virtual ~AudioDebugCanvas() = default;
    virtual int LineHeight() = 0;
    virtual int TextWidth(const char* text) = 0;
    // The text in the outline colour around it, then in the colour.
    virtual void Text(float x, float y, uint32_t outline, uint32_t colour, const char* text) = 0;
    virtual void FillRect(float x, float y, float width, float height, uint32_t colour) = 0;
};

// The sources of the current context that are not initial, one row each with its queue's bars;
// nothing without a context. Holds the context's lock throughout.
void Audio_DebugDraw(AudioDebugCanvas& canvas);
// The status of the Ogg player's debug group (nothing for -1), read under the group's mutex.
void Audio_DebugOggStatus(AudioDebugCanvas& canvas);
// The overlay's audio panel: the source table for bit 16, the sync-group status for bit 32, on
// the overlay's font and rectangles.
void Audio_DebugPanel(uint32_t flags);
