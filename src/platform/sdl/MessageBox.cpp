#include "platform/MessageBox.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/QuitSignals.h"
#include "platform/sdl/X11Queries.h"

namespace {

MessageBoxHandler s_handler = nullptr;

bool MessageBox_IsWindowlessDriver(const char* driver)
{
    return driver != nullptr && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

// SDL falls back to talking to X11 directly when the active driver has no message boxes, so
// the offscreen driver alone does not stop a box from appearing on a developer's desktop.
bool MessageBox_CanShow()
{
    const char* driver = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCurrentVideoDriver() : SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (MessageBox_IsWindowlessDriver(driver)) return false;
    if (driver == nullptr && MessageBox_IsWindowlessDriver(std::getenv("SDL_VIDEODRIVER"))) return false;
    return std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
}

// What SDL's X11 box (SDL 2.26) adds around its text, measured on the X test server: 46 pixels
// across, and 130 down for the padding and the buttons; a window manager's frame and title bar
// take a little more.
constexpr int kBoxSides = 46 + 18;
constexpr int kBoxFrame = 130 + 30;
// The line that ends a text cut short.
constexpr const char* kMoreLinesFormat = "... %d more lines";

// The bytes of the UTF-8 sequence at `at`: 1 for a byte that starts none or a sequence cut short,
// so that no text is ever read past its end or split inside a character.
size_t SequenceLength(const std::string& text, size_t at)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    const size_t length = lead < 0x80           ? 1
                          : (lead >> 5) == 0x6  ? 2
                          : (lead >> 4) == 0xE  ? 3
                          : (lead >> 3) == 0x1E ? 4
                                                : 1;
    if (at + length > text.size()) return 1;
    for (size_t i = 1; i < length; ++i)
        if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return 1;
    return length;
}

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\r' && c != '\n') {
            line += c;
            continue;
        }
        lines.push_back(std::move(line));
        line.clear();
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        if ((next == '\r' || next == '\n') && next != c) ++i;
    }
    lines.push_back(std::move(line));
    return lines;
}

// A line of one character repeated, as reports draw their rules: shortened, never wrapped.
bool IsRule(const std::string& line)
{
    constexpr size_t kShortestRule = 8;
    if (line.size() < kShortestRule || line[0] == ' ' || static_cast<unsigned char>(line[0]) >= 0x80) return false;
    return line.find_first_not_of(line[0]) == std::string::npos;
}

void WrapLine(const std::string& line, int maxWidth, const MessageBoxCharWidth& width, std::vector<std::string>* out)
{
    if (IsRule(line)) {
        const int each = std::max(1, width(line.data(), 1));
        out->push_back(line.substr(0, size_t(std::max(1, maxWidth / each))));
        return;
    }
    size_t indentation = line.find_first_not_of(' ');
    if (indentation == std::string::npos) indentation = 0;
    int indentWidth = 0;
    for (size_t i = 0; i < indentation; ++i) indentWidth += width(" ", 1);
    // An indentation that leaves less than half the width is not repeated.
    if (indentWidth > maxWidth / 2) {
        indentation = 0;
        indentWidth = 0;
    }
    const std::string indent(indentation, ' ');
    size_t start = 0;
    for (bool first = true;; first = false) {
        int used = first ? 0 : indentWidth;
        // The first line's own indentation is no place to break.
        const size_t breakFrom = first ? indentation : start;
        size_t at = start;
        size_t lastSpace = std::string::npos;
        while (at < line.size()) {
            const size_t length = SequenceLength(line, at);
            const int w = width(line.data() + at, length);
            if (used + w > maxWidth && at > start) break; // at least one character a line
            if (line[at] == ' ' && at > breakFrom) lastSpace = at;
            used += w;
            at += length;
        }
        const std::string prefix = first ? std::string() : indent;
        if (at >= line.size()) {
            out->push_back(prefix + line.substr(start));
            return;
        }
        size_t end = at;
        size_t next = at;
        if (lastSpace != std::string::npos) {
            end = lastSpace;
            next = lastSpace + 1;
        }
        out->push_back(prefix + line.substr(start, end - start));
        while (next < line.size() && line[next] == ' ') ++next;
        if (next >= line.size()) return;
        start = next;
    }
}

Uint32 MessageBox_Flags(MessageBoxKind kind)
{
    switch (kind) {
    case MessageBoxKind::Error:
        return SDL_MESSAGEBOX_ERROR;
    case MessageBoxKind::Warning:
        return SDL_MESSAGEBOX_WARNING;
    case MessageBoxKind::Plain:
        return 0;
    case MessageBoxKind::Information:
        break;
    }
    return SDL_MESSAGEBOX_INFORMATION;
}

} // namespace

std::string MessageBox_FitText(const std::string& text, int maxWidth, int maxLines, const MessageBoxCharWidth& width)
{
    if (text.empty()) return text;
    maxWidth = std::max(maxWidth, 1);
    maxLines = std::max(maxLines, 1);
    std::vector<std::string> lines;
    for (const std::string& line : SplitLines(text)) WrapLine(line, maxWidth, width, &lines);
    // Too tall: blank lines first give their room, a run of them kept as one and none at the end.
    if (lines.size() > size_t(maxLines)) {
        std::vector<std::string> kept;
        for (std::string& line : lines)
            if (!line.empty() || kept.empty() || !kept.back().empty()) kept.push_back(std::move(line));
        while (kept.size() > 1 && kept.back().empty()) kept.pop_back();
        lines = std::move(kept);
    }
    if (lines.size() > size_t(maxLines)) {
        const size_t kept = size_t(maxLines) - 1;
        char more[64];
        std::snprintf(more, sizeof more, kMoreLinesFormat, int(std::min<size_t>(lines.size() - kept, INT32_MAX)));
        lines.resize(kept);
        lines.emplace_back(more);
    }
    std::string fitted;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) fitted += '\n';
        fitted += lines[i];
    }
    return fitted;
}

int MessageBox_Show(MessageBoxKind kind, const char* title, const char* text, const MessageBoxButton* buttons,
                    int buttonCount)
{
    if (s_handler != nullptr) return s_handler(kind, title, text, buttons, buttonCount);
    // Once a quit is asked for, nobody is there to answer.
    if (!MessageBox_CanShow() || buttonCount <= 0 || buttons == nullptr || QuitSignals_Pending()) return -1;

    std::vector<SDL_MessageBoxButtonData> data(static_cast<size_t>(buttonCount));
    for (int i = 0; i < buttonCount; ++i) {
        data[size_t(i)].flags = 0;
        data[size_t(i)].buttonid = buttons[i].id;
        data[size_t(i)].text = buttons[i].text;
    }
    // The first button answers Return, the last Escape, as the caller ordered them.
    data.front().flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    data.back().flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;

    // SDL's X11 box grows with its text, off the screen's edges and past its bottom.
    std::string shown = text ? text : "";
    if (const CX11BoxFont font; font.IsOpen())
        shown = MessageBox_FitText(shown, font.ScreenWidth() - kBoxSides,
                                   (font.ScreenHeight() - kBoxFrame) / font.LineStep(),
                                   [&font](const char* bytes, size_t length) { return font.TextWidth(bytes, length); });

    SDL_MessageBoxData box{};
    box.flags = MessageBox_Flags(kind);
    box.window = nullptr;
    box.title = title ? title : "";
    box.message = shown.c_str();
    box.numbuttons = buttonCount;
    box.buttons = data.data();
    int chosen = -1;
    const QuitSignals_DialogScope waiting;
    if (SDL_ShowMessageBox(&box, &chosen) != 0) return -1;
    return chosen;
}

void MessageBox_SetHandler(MessageBoxHandler handler)
{
    s_handler = handler;
}
