/*
 * Keeps the current font and alignment, and turns UTF-8 text into lines of code points that are
 * measured or drawn through a CFontTW. The drawing and measuring calls select the font first, then
 * split the text, then walk the lines with a step between them. A line is a pointer into its
 * list's buffer, ended by a 0 written over a break or space, so the list must outlive its lines
 * and its buffer must not be reallocated. Sequence text is laid out once by Text_BuildLines and
 * drawn later from the stored positions.
 */
#include "font/Text.h"

#include "core/Console.h"
#include "core/Convert.h"
#include "font/DefaultFont.h"
#include "font/Font.h"
#include "font/FontTable.h"
#include "font/GlyphMemo.h"
#include "gfx/DebugOverlay.h"
#include "gfx/DrawState.h"
#include "runner/data/GeneralInfo.h"
#include "runner/data/Options.h"
#include "sprite/BuiltinImages.h"
#include "sprite/TexturePage.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// The font is held as an index, not a pointer, and is resolved again at each selection; -1 stands
// for the default font. Alignments are 0, 1 for centred, and 2 for right or bottom.
struct TextState {
    int32_t font = -1;
    int32_t halign = 0;
    int32_t valign = 0;
    std::unique_ptr<CFontTW> defaultFont;
    // The page the default font of an older game's run added for its sheet (-1 for none), and
    // the sheet's texture, by which the page is known to be still that one.
    int32_t defaultFontPage = -1;
    const Texture* defaultFontSheet = nullptr;
    // Borrowed from the font table or from defaultFont, and set by Text_SelectFont alone.
    CFontTW* inUse = nullptr;
};
TextState s_text;

bool IsBreak(uint32_t c)
{
    return c == 13 || c == 10;
}

// The second half of a CR LF or LF CR pair.
bool ClosesPair(uint32_t previous, uint32_t c)
{
    return (previous == 13 && c == 10) || (previous == 10 && c == 13);
}

// The caller must have written the line's closing 0, or the text would run on into the next line.
void AppendLine(TextLineList* list, size_t start)
{
    TextLine line;
    line.text = list->buffer.data() + start;
    list->lines.push_back(line);
}

// The old lines point into the old buffer, so they go before it is replaced. Callers take the
// buffer's size less one as the text's length, which relies on a closing 0.
void DecodeInto(const char* text, TextLineList* list)
{
    list->lines.clear();
    list->buffer = Font_DecodeUtf8(text);
}

// Lines without wrapping: each ends at a CR or LF, the second half of a pair ends none.
void SplitUnwrapped(TextLineList* list, size_t n)
{
    std::vector<uint32_t>& buf = list->buffer;
    // Starting from the first character itself is harmless, as no character closes a pair with
    // itself. For "a", CR, LF, "b" the CR ends line "a" and is remembered, the LF is skipped, and
    // "b" becomes the second line. Two LFs in a row give an empty line between.
    uint32_t remembered = buf[0];
    size_t s = 0;
    while (s < n) {
        size_t i = s;
        while (i < n && !IsBreak(buf[i])) ++i;
        if (i == s && i < n && ClosesPair(remembered, buf[i])) {
            // A pair ends one line; a break after it starts a new one.
            remembered = 0;
            ++s;
            continue;
        }
        remembered = buf[i];
        // At the last line i may equal n, which rewrites the closing 0. A break at the very end of
        // the text adds no empty line after it.
        buf[i] = 0;
        AppendLine(list, s);
        s = i + 1;
    }
}

// Fills each line until the width is reached, then settles where it ends: at a break, at the last
// space before an unfinished word, or past a word too long to fit. With shifts of 10 and width 80,
// "hello world" stops at the "r", goes back to the space, and gives "hello" and "world". The text
// must not be empty.
void SplitWrapped(const char* text, GlyphMemo& glyphs, int32_t width, TextLineList* list, size_t n)
{
    std::vector<uint32_t>& buf = list->buffer;
    uint32_t remembered = buf[0];
    size_t s = 0;
    while (s < n) {
        // Leading spaces stay in the line's text but do not count towards its width.
        size_t i = s;
        while (i < n && buf[i] == 32) ++i;
        int64_t total = 0;
        while (i < n && total < width && !IsBreak(buf[i])) total += glyphs.Shift(buf[i++]);
        if (i == s && i < n && ClosesPair(remembered, buf[i])) {
            remembered = 0;
            ++s;
            continue;
        }
        size_t b = i;
        // The scan stops on reaching the width, so only the last character can have passed it. At
        // width 50, five shifts of 10 fit exactly and stay; with shifts of 12 the fifth makes 60
        // and is given back.
        if (total > width && b > s) --b;
        // A break right after a line that just fits ends that line, rather than leaving an empty
        // one behind.
        if (b < n && IsBreak(buf[b])) {
            remembered = buf[b];
            buf[b] = 0;
            AppendLine(list, s);
            s = b + 1;
            continue;
        }
        // Not even one character fits: the width is 0 or the first glyph is wider than it. The
        // rest of the text is dropped, as going on would never advance; lines already made stay.
        if (b == s) {
            g_DebugConsole->Output("string \"%s\" with width %d - unable to fit\ncallstack - %s\n", text, width, "");
            return;
        }
        if (b < n && !IsUnicodeSpace(buf[b])) {
            size_t space = b;
            for (size_t j = b; j-- > s;)
                if (buf[j] == 32) {
                    space = j;
                    break;
                }
            // A space at the line's very start is no place to break, since the line would come out
            // empty.
            if (space != b && space > s) {
                b = space;
            } else {
                // A word longer than the width forms a line of its own.
                while (b < n && !IsUnicodeSpace(buf[b])) ++b;
            }
        }
        size_t end = b;
        while (end > s && IsUnicodeSpace(buf[end - 1])) --end;
        // A long word may have run up to a CR or LF. Remembering it lets the other half of the
        // pair be skipped at the start of the next line.
        remembered = buf[b];
        buf[end] = 0;
        buf[b] = 0;
        AppendLine(list, s);
        s = b + 1;
    }
}

int32_t LineHeightOf(const CFontTW& font)
{
    return font.LineHeight();
}

// The low 24 bits only; alpha is passed to the font separately.
uint32_t CurrentColour()
{
    return GR_Draw_GetColour() & 0xFFFFFFu;
}

// The x offset of a line of measured width w under the horizontal alignment.
float AlignOffset(int32_t w)
{
    if (s_text.halign == 1) return -float(w / 2);
    if (s_text.halign == 2) return -float(w);
    return 0.0f;
}

int64_t Clamp32(int64_t v)
{
    return std::clamp<int64_t>(v, INT32_MIN, INT32_MAX);
}

} // namespace

// The 0 counts as a space so that scans stop at a terminator. The no-break spaces 0xA0, 0x2007 and
// 0x202F are left out, so a line is not broken at them.
bool IsUnicodeSpace(uint32_t c)
{
    return c == 0 || (c >= 9 && c <= 13) || c == 32 || c == 0x85 || c == 0x1680 || c == 0x180E ||
           (c >= 0x2000 && c <= 0x2006) || (c >= 0x2008 && c <= 0x200D) || c == 0x2028 || c == 0x2029 || c == 0x205F ||
           c == 0x3000;
}

void Text_SetFont(int32_t index)
{
    if (!Font_Exists(index)) {
        // The default font is built here already, not at the first draw.
        Text_EnsureDefaultFont();
        s_text.font = -1;
        return;
    }
    s_text.font = index;
}

int32_t Text_GetFont()
{
    return s_text.font;
}

void Text_SetHAlign(int32_t value)
{
    // Any other value falls back to 0.
    s_text.halign = value == 1 || value == 2 ? value : 0;
}

void Text_SetVAlign(int32_t value)
{
    s_text.valign = value == 1 || value == 2 ? value : 0;
}

int32_t Text_GetHAlign()
{
    return s_text.halign;
}

int32_t Text_GetVAlign()
{
    return s_text.valign;
}

// Built on the first call and kept until Text_Shutdown. Which of the two kinds is made depends on
// g_GeneralInfo at that moment, so the general info must be in place before then.
CFontTW* Text_EnsureDefaultFont()
{
    if (s_text.defaultFont) return s_text.defaultFont.get();
    s_text.defaultFont = std::make_unique<CFontTW>();
    if (g_GeneralInfo.CurrentRuntime()) {
        s_text.defaultFont->InitFromRecord(DefaultFont_Description());
    } else {
        // The texture comes from image 15's own pixels: no embedded-texture factory is installed.
        Texture* texture = nullptr;
        const uint8_t* glyphs = nullptr;
        int glyphCount = 0;
        BuiltinImages_DebugFont(&texture, &glyphs, &glyphCount);
        const int32_t page = TexturePage_AddTexture(texture, 256, 128);
        s_text.defaultFontPage = page;
        s_text.defaultFontSheet = texture;
        s_text.defaultFont->InitBitmapFont(BuiltinImages_DebugFontGlyphs() + 32 * 4, 32, 136, page);
    }
    return s_text.defaultFont.get();
}

CFontTW* Text_SelectFont()
{
    // When the table has no font for the index the default one stands in, but the index itself is
    // kept.
    CFontTW* font = Font_Get(s_text.font);
    s_text.inUse = font != nullptr ? font : Text_EnsureDefaultFont();
    return s_text.inUse;
}

CFontTW* Text_FontInUse()
{
    return s_text.inUse;
}

namespace {

// glyphs: the font in use, which wraps the text when width is 0 or more.
void SplitLines(const char* text, int32_t width, TextLineList* list, GlyphMemo* glyphs)
{
    // A null text leaves the list as it was, while an empty one clears it and gives no lines.
    if (text == nullptr) return;
    DecodeInto(text, list);
    const size_t n = list->buffer.size() - 1;
    if (n == 0) return;
    if (width < 0) {
        SplitUnwrapped(list, n);
    } else {
        SplitWrapped(text, *glyphs, width, list, n);
    }
}

} // namespace

void Text_SplitLines(const char* text, int32_t width, TextLineList* list)
{
    // Only wrapping measures glyphs, so the other cases need neither a font nor a memo.
    if (width < 0 || text == nullptr || text[0] == 0) {
        SplitLines(text, width, list, nullptr);
        return;
    }
    // Wraps with the font last selected, so callers that measure or draw afterwards must have
    // selected theirs first.
    GlyphMemo glyphs(s_text.inUse != nullptr ? *s_text.inUse : *Text_SelectFont());
    SplitLines(text, width, list, &glyphs);
}

void Text_Draw(float x, float y, const char* text, int32_t sep, int32_t width)
{
    Profiler_Begin(0xFFFF00, "Text");
    CFontTW* font = Text_SelectFont();
    TextLineList list;
    Text_SplitLines(text, width, &list);
    const int64_t lh = LineHeightOf(*font);
    // A separation of 0 also means the line height here; the other forms take 0 as it is and put
    // all lines at one height.
    const int64_t step = sep <= 0 ? lh : sep;
    const int64_t n = int64_t(list.lines.size());
    // 64-bit: many lines at a large separation overflowed 32 bits.
    if (s_text.valign == 1) y -= float(lh / 2 + ((n - 1) * step) / 2);
    // The block is one line height plus the steps between lines: three lines of height 20 at
    // separation 30 move up 80 for the bottom and 40 for the middle.
    if (s_text.valign == 2) y -= float(lh + (n - 1) * step);
    for (const TextLine& line : list.lines) {
        if (line.text[0] != 0)
            font->DrawText(x + AlignOffset(font->TextWidth(line.text, 0.0f)), y, line.text, CurrentColour(),
                           GR_Draw_GetAlpha());
        // Empty lines are not drawn but still take their step.
        y += float(step);
    }
    Profiler_End();
}

void Text_DrawColour(float x, float y, const char* text, int32_t sep, int32_t width, uint32_t c1, uint32_t c2,
                     uint32_t c3, uint32_t c4, float alpha)
{
    CFontTW* font = Text_SelectFont();
    TextLineList list;
    Text_SplitLines(text, width, &list);
    const int64_t step = sep < 0 ? LineHeightOf(*font) : sep;
    const int64_t n = int64_t(list.lines.size());
    // This form counts a full step for every line, the last included: three lines at separation 30
    // move up 90 for the bottom and 45 for the middle.
    if (s_text.valign == 1) y -= float((n * step) / 2);
    if (s_text.valign == 2) y -= float(n * step);
    for (const TextLine& line : list.lines) {
        if (line.text[0] != 0)
            font->DrawTextColour(x + AlignOffset(font->TextWidth(line.text, 0.0f)), y, line.text, c1, c2, c3, c4,
                                 alpha);
        y += float(step);
    }
}

namespace {

// The transformed forms' shared walk: lines stepped along the rotated vertical, each drawn by
// draw(line, x, y, drawing x scale, drawing y scale).
template <class Draw>
void DrawTransformedLines(float x, float y, const char* text, int32_t sep, int32_t width, float xscale, float yscale,
                          float angle, Draw draw)
{
    CFontTW* font = Text_SelectFont();
    TextLineList list;
    Text_SplitLines(text, width, &list);
    const float a = angle * 3.1415927f / 180.0f;
    const float s = std::sin(a), c = std::cos(a);
    const float step = float(sep < 0 ? LineHeightOf(*font) : sep);
    // The step down the page turned by the angle. At 90 degrees with yscale 2 and a separation of
    // 20, each line lies 40 to the right of the one before, and the text itself runs upwards.
    const float stepX = s * yscale * step, stepY = c * yscale * step;
    const float n = float(list.lines.size());
    if (s_text.valign == 1) {
        x -= n * stepX * 0.5f;
        y -= n * stepY * 0.5f;
    } else if (s_text.valign == 2) {
        x -= n * stepX;
        y -= n * stepY;
    }
    // The font's own scale goes into the drawing only; the steps and the alignment offset apply
    // the caller's scale alone.
    const float drawX = xscale * font->m_scaleX, drawY = yscale * font->m_scaleY;
    for (const TextLine& line : list.lines) {
        if (line.text[0] != 0) {
            const float w = float(font->TextWidth(line.text, 0.0f));
            const float offset = s_text.halign == 1 ? -(w * xscale * 0.5f) : s_text.halign == 2 ? -(w * xscale) : 0.0f;
            // The offset runs along the rotated baseline, whose direction is (c, -s) because y
            // grows downwards.
            draw(*font, line.text, x + offset * c, y - offset * s, drawX, drawY);
        }
        x += stepX;
        y += stepY;
    }
}

} // namespace

void Text_DrawTransformed(float x, float y, const char* text, int32_t sep, int32_t width, float xscale, float yscale,
                          float angle)
{
    Profiler_Begin(0xFFFF00, "Text");
    DrawTransformedLines(x, y, text, sep, width, xscale, yscale, angle,
                         [&](CFontTW& font, const uint32_t* line, float px, float py, float xs, float ys) {
                             font.DrawTextTransformedExt(px, py, line, xs, ys, angle, CurrentColour(),
                                                         GR_Draw_GetAlpha());
                         });
    Profiler_End();
}

void Text_DrawTransformedColour(float x, float y, const char* text, int32_t sep, int32_t width, float xscale,
                                float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                                float alpha)
{
    DrawTransformedLines(x, y, text, sep, width, xscale, yscale, angle,
                         [&](CFontTW& font, const uint32_t* line, float px, float py, float xs, float ys) {
                             font.DrawTextTransformedColour(px, py, line, xs, ys, angle, c1, c2, c3, c4, alpha);
                         });
}

// The unnamed argument has no effect, as the distance between lines does not change their width.
int32_t Text_StringWidth(const char* text, int32_t, int32_t width)
{
    CFontTW* font = Text_SelectFont();
    // One memo for wrapping and measuring: a long text's characters are searched for once.
    GlyphMemo glyphs(*font);
    TextLineList list;
    SplitLines(text, width, &list, &glyphs);
    int32_t widest = 0;
    for (size_t i = 0; i < list.lines.size(); ++i) {
        const int32_t w = font->TextWidth(list.lines[i].text, 0.0f, glyphs);
        // The first line sets the start instead of 0, so a width below zero is not hidden; with no
        // lines the result is 0.
        widest = i == 0 ? w : std::max(widest, w);
    }
    return widest;
}

int32_t Text_StringHeight(const char* text, int32_t sep, int32_t width)
{
    CFontTW* font = Text_SelectFont();
    TextLineList list;
    Text_SplitLines(text, width, &list);
    if (list.lines.empty()) return 0;
    const int64_t step = sep < 0 ? LineHeightOf(*font) : sep;
    // Three lines of height 20 at separation 30 give 2 * 30 + 20 = 80. The sum is made in 64 bits
    // and held to the 32-bit range.
    return int32_t(Clamp32((int64_t(list.lines.size()) - 1) * step + LineHeightOf(*font)));
}

// Works in two passes: paragraphs are first cut into lines with a width and a y from the top, then
// the lines are shifted, since alignment needs the total height and the widest line. The low byte
// of alignment is horizontal and the next one vertical: 0x0102 is middle and right. A null text
// leaves the list and both results untouched.
void Text_BuildLines(const char* text, TextLineList* list, int32_t wrapWidth, int32_t frameHeight, uint32_t alignment,
                     bool wrap, float characterSpacing, float lineSpacing, float paragraphSpacing, int32_t* outWidth,
                     int32_t* outHeight)
{
    if (text == nullptr) return;
    CFontTW* font = Text_SelectFont();
    DecodeInto(text, list);
    std::vector<uint32_t>& buf = list->buffer;
    const size_t n = buf.size() - 1;
    // Paragraphs: every run of CR and LF is one break; a leading break leaves an empty first one.
    std::vector<std::pair<size_t, size_t>> paragraphs;
    // A paragraph is the range from its first character up to its break. Breaks at the end of the
    // text add no paragraph, and an empty text still gives one empty paragraph.
    for (size_t i = 0;;) {
        const size_t from = i;
        while (i < n && !IsBreak(buf[i])) ++i;
        paragraphs.push_back({from, i});
        while (i < n && IsBreak(buf[i])) buf[i++] = 0;
        if (i >= n) break;
    }
    const float advance = float(font->m_tallest) + lineSpacing;
    const float spaceWidth = float(font->GetShift(32));
    float y = 0.0f, widest = 0.0f;
    const auto addLine = [&](size_t at, float width, int32_t words, bool end) {
        TextLine line;
        line.text = buf.data() + at;
        line.y = y;
        line.width = width;
        line.wordCount = words;
        line.paragraphEnd = end;
        list->lines.push_back(line);
        widest = std::max(widest, width);
        y += advance;
    };
    for (const auto& [from, to] : paragraphs) {
        buf[to] = 0;
        if (!wrap) {
            // The paragraph is one line counted as one word and marked as its end, so it is never
            // justified.
            addLine(from, float(font->TextWidth(buf.data() + from, characterSpacing)), 1, true);
            y += paragraphSpacing;
            continue;
        }
        size_t p = from;
        while (p < to && buf[p] == 32) ++p;
        // A paragraph that is empty or only spaces takes up a line's height but adds no line.
        if (p == to) {
            y += advance + paragraphSpacing;
            continue;
        }
        // lineEnd follows the last word placed, so the closing 0 lands on the space after it and
        // that space is not drawn.
        size_t lineStart = p, lineEnd = p;
        float lineWidth = 0.0f;
        int32_t words = 0;
        size_t end = to;
        const auto endLine = [&](size_t next) {
            buf[lineEnd] = 0;
            addLine(lineStart, lineWidth, words, false);
            lineStart = next;
            lineWidth = 0.0f;
            words = 0;
        };
        while (p < end) {
            size_t wordEnd = p;
            while (wordEnd < end && buf[wordEnd] != 32) ++wordEnd;
            const float wordWidth = font->TextWidthN(buf.data() + p, int32_t(wordEnd - p), characterSpacing);
            // The line is closed before the new word is counted. An empty line is never closed, so
            // its first word is placed whatever its width.
            if (words > 0 && lineWidth + wordWidth > float(wrapWidth)) endLine(p);
            // Tested after the line may have been closed, so the first word of a new line gets no
            // space before it.
            if (words > 0) lineWidth += spaceWidth + characterSpacing;
            lineWidth += wordWidth;
            ++words;
            lineEnd = wordEnd;
            // Several spaces after a word count as one: the rest of the paragraph moves left.
            if (wordEnd + 1 < end && buf[wordEnd + 1] == 32) {
                size_t q = wordEnd + 1;
                while (q < end && buf[q] == 32) ++q;
                // In "a   b" the "b" moves from index 4 to 2 and end drops from 5 to 3. Only text
                // after the current word moves, so lines already stored keep their characters.
                std::copy(buf.begin() + std::ptrdiff_t(q), buf.begin() + std::ptrdiff_t(end),
                          buf.begin() + std::ptrdiff_t(wordEnd + 1));
                const size_t removed = q - (wordEnd + 1);
                std::fill(buf.begin() + std::ptrdiff_t(end - removed), buf.begin() + std::ptrdiff_t(end), 0u);
                end -= removed;
            }
            p = wordEnd < end ? wordEnd + 1 : end;
            // A word wider than the line stands alone.
            if (words == 1 && wordWidth > float(wrapWidth) && p < end) endLine(p);
        }
        if (words > 0) {
            buf[end] = 0;
            // Measured whole from its text once the spaces are settled, not taken from the running
            // sum.
            addLine(lineStart, font->TextWidthN(buf.data() + lineStart, int32_t(end - lineStart), characterSpacing),
                    words, true);
        } else if (!list->lines.empty()) {
            list->lines.back().paragraphEnd = true;
        }
        y += paragraphSpacing;
    }
    // Takes off the spacings added after the last line. Two one-line paragraphs with tallest 20,
    // line spacing 4 and paragraph spacing 10 bring y to 68, and the height is 54.
    const float height = y - lineSpacing - paragraphSpacing;
    const uint32_t vertical = (alignment >> 8) & 0xFFu, horizontal = alignment & 0xFFu;
    if (wrap && vertical != 0) {
        // In a frame 100 high, text of height 54 moves down 23 for the middle or 46 for the
        // bottom. Text taller than the frame gets a negative shift and starts above it.
        const float shift = (float(frameHeight) - height) * (vertical == 1 ? 0.5f : 1.0f);
        for (TextLine& line : list->lines) line.y += shift;
    }
    // Without wrapping, lines are aligned against the widest of them, as wrapWidth plays no part.
    const float reference = wrap ? float(wrapWidth) : widest;
    for (TextLine& line : list->lines) {
        if (horizontal == 1) line.x = (reference - line.width) * 0.5f;
        if (horizontal == 2) line.x = reference - line.width;
        // The space left over is shared among the gaps: 170 of 200 with four words gives 10 more
        // for each of three gaps. A single word has no gap to divide by, and a paragraph's last
        // line keeps its natural spacing.
        if (horizontal == 3 && !line.paragraphEnd && line.wordCount > 1)
            line.justifyGap = (reference - line.width) / float(line.wordCount - 1);
    }
    // Spacings from a track's keyframes may take either sum past any integer, or to infinity.
    if (outWidth != nullptr) *outWidth = Convert_ClampToInt32(widest);
    if (outHeight != nullptr) *outHeight = Convert_ClampToInt32(height);
}

void Text_DrawSequenceText(float x, float y, const TextLineList& list, float characterSpacing)
{
    // The positions were measured with the font Text_BuildLines selected, so selecting another in
    // between would draw these lines with glyphs they were not laid out for.
    CFontTW* font = s_text.inUse != nullptr ? s_text.inUse : Text_SelectFont();
    for (const TextLine& line : list.lines)
        if (line.text[0] != 0)
            font->DrawTextSpaced(x + line.x, y + line.y, line.text, CurrentColour(), GR_Draw_GetAlpha(),
                                 characterSpacing, line.justifyGap);
}

// The default font and the font in use are kept. The colour comes from the options, which must be
// loaded by now.
void Text_Reset()
{
    s_text.font = -1;
    s_text.halign = 0;
    s_text.valign = 0;
    GR_Draw_SetColour(g_Options.defaultDrawColour);
    GR_Draw_SetAlpha(1.0f);
}

void Text_Shutdown()
{
    s_text.defaultFont.reset();
    // The data file's pages go with the run; this one is the runner's own, and kept it would stay
    // in use (a page id the next run's game does not have) and leak once a run.
    // (A page table freed whole since, as device tests do, took the page with it.)
    const TexturePage* page = TexturePage_GetEntry(s_text.defaultFontPage);
    if (page != nullptr && page->texture == s_text.defaultFontSheet) TexturePage_Free(s_text.defaultFontPage);
    s_text.defaultFontPage = -1;
    s_text.defaultFontSheet = nullptr;
    // It may point at the default font just freed; cleared, it makes the next split or sequence
    // draw select a font again.
    s_text.inUse = nullptr;
    s_text.font = -1;
}
