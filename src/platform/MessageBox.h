#pragma once
// Modal message boxes from the windowing layer, with a seam through which tests answer them.
//
// A box's text is fitted to the screen before it is shown, where the box's font can be measured
// (SDL's X11 box, which grows to its longest line and tallest text and has no scroll bar): lines
// wrapped, and lines past the screen's height left out with a last line that says how many.

#include <cstddef>
#include <functional>
#include <string>

// Plain shows no icon.
enum class MessageBoxKind { Error, Warning, Information, Plain };

struct MessageBoxButton {
    int id; // what MessageBox_Show returns when this button is chosen
    const char* text;
};

// Answers a box instead of the window system (tests, scripted runs).
using MessageBoxHandler = int (*)(MessageBoxKind kind, const char* title, const char* text,
                                  const MessageBoxButton* buttons, int buttonCount);

// Shows a modal box without an owner window and returns the id of the chosen button. Returns
// -1 at once when no box can be shown: no display, or a video driver without windows
// (offscreen, dummy), so a headless run or a test never waits on a box nobody sees.
int MessageBox_Show(MessageBoxKind kind, const char* title, const char* text, const MessageBoxButton* buttons,
                    int buttonCount);

// How wide one character (the bytes of one UTF-8 sequence) is drawn, in pixels.
using MessageBoxCharWidth = std::function<int(const char* bytes, size_t length)>;

// text as lines no wider than maxWidth pixels, at most maxLines of them (at least one), joined by
// '\n'; widths add up character by character, as the X server's core fonts draw. A line too wide
// breaks at its last space that fits, else between characters, and its continuation keeps its
// indentation; a line of one repeated character (a rule) is shortened instead. Line ends "\r\n",
// "\n\r", "\r" and "\n" are each one break. A text too tall keeps one blank line of each run and
// none at its end; when more lines remain than fit, the last line shown says how many more there
// are.
std::string MessageBox_FitText(const std::string& text, int maxWidth, int maxLines, const MessageBoxCharWidth& width);

// Routes every later box to `handler`; null gives the boxes back to the window system.
void MessageBox_SetHandler(MessageBoxHandler handler);
