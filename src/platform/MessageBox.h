#pragma once
// Modal message boxes from the windowing layer, with a seam through which tests answer them.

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

// Routes every later box to `handler`; null gives the boxes back to the window system.
void MessageBox_SetHandler(MessageBoxHandler handler);
