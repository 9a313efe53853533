#pragma once
// Block capitals for the title and loss pictures: 5 x 7 cells a letter, one cell between letters.

#include <string>

#include "Canvas.h"

namespace art {

// The width in pixels of text set with cells of `cell` pixels.
double PixelText_Width(const std::string& text, double cell);
// Sets text from its top-left corner; letters it lacks are left blank.
void PixelText_Draw(Canvas& canvas, const std::string& text, double left, double top, double cell,
                    const Colour& colour);

} // namespace art
