#pragma once
// Text: drawing and measuring UTF-8 text with the current font. A text is split into lines at
// line breaks and, given a width, wrapped at spaces; the lines are placed by the current
// alignment and drawn with the font's glyph drawing (Font.h) in the current draw colour and
// alpha. A second line builder lays out the text tracks of sequences (paragraphs, alignment,
// justification). Main thread only.

#include <cstdint>
#include <vector>

class CFontTW;

struct TextLine {
    // Zero-terminated, inside the list's buffer.
    uint32_t* text = nullptr;
    float x = 0.0f;
    float y = 0.0f;
    float justifyGap = 0.0f;
    float width = 0.0f;
    bool paragraphEnd = false;
    int32_t wordCount = 0;
};

struct TextLineList {
    std::vector<TextLine> lines;
    std::vector<uint32_t> buffer;
};

// The state the text built-ins set.
void Text_SetFont(int32_t index);
int32_t Text_GetFont();
// 1 and 2 are kept; anything else is 0.
void Text_SetHAlign(int32_t value);
void Text_SetVAlign(int32_t value);
int32_t Text_GetHAlign();
int32_t Text_GetVAlign();

// The current font, or the default font when it does not exist; becomes the font in use.
CFontTW* Text_SelectFont();
// The font the last text operation selected (null before the first).
CFontTW* Text_FontInUse();
// The default font, made on first need: the built-in font of DejaVu Sans Mono for games of
// major version 2 or more, the debug bitmap font for older ones.
CFontTW* Text_EnsureDefaultFont();

// Code points 0, 9-13, 32, U+0085, U+1680, U+180E, U+2000-U+2006, U+2008-U+200D, U+2028,
// U+2029, U+205F, U+3000.
bool IsUnicodeSpace(uint32_t c);

// Lines at CR, LF, CR LF and LF CR; with a width of 0 or more, wrapped at spaces with the font
// in use. A first character wider than the width writes "unable to fit" and ends the split.
void Text_SplitLines(const char* text, int32_t width, TextLineList* list);

// sep -1: the line height; width -1: no wrapping. Colours 0xBBGGRR, angles in degrees.
void Text_Draw(float x, float y, const char* text, int32_t sep, int32_t width);
void Text_DrawColour(float x, float y, const char* text, int32_t sep, int32_t width, uint32_t c1, uint32_t c2,
                     uint32_t c3, uint32_t c4, float alpha);
void Text_DrawTransformed(float x, float y, const char* text, int32_t sep, int32_t width, float xscale, float yscale,
                          float angle);
void Text_DrawTransformedColour(float x, float y, const char* text, int32_t sep, int32_t width, float xscale,
                                float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                                float alpha);
int32_t Text_StringWidth(const char* text, int32_t sep, int32_t width);
int32_t Text_StringHeight(const char* text, int32_t sep, int32_t width);

// The text tracks of sequences: alignment's low byte 0 left, 1 centre, 2 right, 3 justify, its
// next byte the vertical alignment 1 middle, 2 bottom. outWidth and outHeight may be null.
// Nothing calls these yet: sequence text tracks will, once the sequences subsystem is built.
void Text_BuildLines(const char* text, TextLineList* list, int32_t wrapWidth, int32_t frameHeight, uint32_t alignment,
                     bool wrap, float characterSpacing, float lineSpacing, float paragraphSpacing, int32_t* outWidth,
                     int32_t* outHeight);
void Text_DrawSequenceText(float x, float y, const TextLineList& list, float characterSpacing);

// The game's end: no font, left and top alignment, the default draw colour, opaque.
void Text_Reset();
// The end of a run: the default font is released.
void Text_Shutdown();
