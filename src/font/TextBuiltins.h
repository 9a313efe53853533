#pragma once
// The text built-ins of the graphics group: draw_text and its variants, string_width and
// string_height with their _ext forms, the font and alignment setters and getters.

void RegisterTextFunctions();
