#pragma once
// GIF recording: open animations, each a giflib encoder writing into a grow buffer, frames made
// from R, G, B, A pixels with the fixed 3-3-2 palette or a palette learnt per frame (NeuQuant),
// and the encoding that hands the buffer over.
//
// Invariants:
// - A slot of the table is empty or holds an open encoder whose user data is the index of its
//   buffer; saving or freeing empties the slot and leaves no encoder behind, whatever giflib
//   answered.
// - No exception crosses giflib: the buffer write behind its output function catches them.

#include <cstdint>

// The fixed palette's entry for a colour: 3 bits of red, 3 of green, 2 of blue.
inline int32_t GifRecorder_FixedIndex(uint8_t red, uint8_t green, uint8_t blue)
{
    return (red >> 5) * 32 + (green >> 5) * 4 + (blue >> 6);
}

// A new animation of that size whose background is the fixed palette's entry for the colour
// (0xBBGGRR; the entry 0 without one). The index, or -1 for a side outside 1 to 65535 or an
// encoder that could not be opened.
int32_t GifRecorder_Open(int32_t width, int32_t height, const int32_t* backgroundColour);
bool GifRecorder_IsOpen(int32_t index);
// The background's palette index of an open animation (-1 for none).
int32_t GifRecorder_Background(int32_t index);

// Appends a frame of the animation's size whose pixel (x, y) is the image's pixel (x + xOffset,
// y + yOffset) where that lies inside the image. factor 0 maps covered pixels to the fixed
// palette and leaves the others at the background index; any other factor is NeuQuant's
// sampling factor, over a picture whose uncovered pixels are black, and raises "Gif too small"
// for a frame of fewer than 503 pixels. Delay in hundredths of a second. 0, or -1 when the
// animation is not open or the frame cannot be allocated.
int32_t GifRecorder_AddFrame(int32_t index, const uint8_t* rgba, int32_t imageWidth, int32_t imageHeight, int32_t delay,
                             int64_t xOffset, int64_t yOffset, int32_t factor);

// Encodes the whole animation into its buffer and closes it: the buffer's index (the caller
// owns the buffer), or -1 when the animation is not open or encoding failed (the buffer is
// deleted then).
int32_t GifRecorder_Finish(int32_t index);

// Closes every animation and deletes their buffers (a new run).
void GifRecorder_FreeAll();
