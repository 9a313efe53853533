#include "InputScript.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <sstream>

#include "input/InputFrameRecord.h"
#include "input/InputState.h"
#include "input/InputUpdate.h"
#include "input/PointerEvents.h"
#include "input/WindowInput.h"

namespace {

// Ten minutes at 60 frames a second: a script beyond it is a typing slip, not a run.
constexpr uint64_t kMostFrames = 36'000;

enum class EventKind { Move, ButtonDown, ButtonUp, KeyDown, KeyUp };

struct Event {
    uint64_t frame;
    EventKind kind;
    int32_t a; // x, button or key code
    int32_t b; // y
};

struct KeyName {
    const char* name;
    int32_t code;
};

const KeyName kKeys[] = {
    {"escape", 27}, {"enter", 13}, {"space", 32}, {"tab", 9},   {"backspace", 8},
    {"left", 37},   {"up", 38},    {"right", 39}, {"down", 40},
};

const KeyName kButtons[] = {{"left", 1}, {"right", 2}, {"middle", 3}};

int32_t KeyCode(const std::string& name)
{
    for (const KeyName& key : kKeys)
        if (name == key.name) return key.code;
    if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z') return 'A' + (name[0] - 'a');
    if (name.size() == 1 && name[0] >= '0' && name[0] <= '9') return name[0];
    if (name.size() >= 2 && name.size() <= 3 && name[0] == 'f') {
        int n = 0;
        const auto [end, ec] = std::from_chars(name.data() + 1, name.data() + name.size(), n);
        if (ec == std::errc() && end == name.data() + name.size() && n >= 1 && n <= 12) return 111 + n;
    }
    return -1;
}

int32_t ButtonCode(const std::string& name)
{
    for (const KeyName& button : kButtons)
        if (name == button.name) return button.code;
    return -1;
}

template <typename T>
bool ParseNumber(const std::string& word, T* value)
{
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), *value);
    return ec == std::errc() && end == word.data() + word.size();
}

class Parser {
public:
    bool Parse(std::string_view text, std::string* error)
    {
        std::istringstream lines{std::string(text)};
        std::string line;
        int number = 0;
        while (std::getline(lines, line)) {
            ++number;
            std::string why;
            if (!ParseLine(line, &why)) {
                *error = "line " + std::to_string(number) + ": " + why;
                return false;
            }
        }
        if (!m_window) {
            *error = "line " + std::to_string(number) + ": the script has no window line";
            return false;
        }
        return true;
    }

    int32_t windowX = 0, windowY = 0;
    uint64_t frames = 0;
    std::vector<Event> events;

private:
    bool ParseLine(const std::string& line, std::string* why)
    {
        std::istringstream in(line.substr(0, line.find('#')));
        const std::vector<std::string> words{std::istream_iterator<std::string>(in), {}};
        if (words.empty()) return true;
        if (words[0] == "window") return ParseWindow(words, why);
        uint64_t frame = 0;
        if (!ParseNumber(words[0], &frame)) {
            *why = "'" + words[0] + "' is neither window nor a frame number";
            return false;
        }
        if (!m_window) {
            *why = "the window line must come before the first frame";
            return false;
        }
        if (frame >= kMostFrames) {
            *why = "frame " + words[0] + " lies past the last frame a script may name (" +
                   std::to_string(kMostFrames - 1) + ")";
            return false;
        }
        if (frame + 1 < frames) {
            *why = "frame " + words[0] + " comes after frame " + std::to_string(frames - 1);
            return false;
        }
        frames = std::max(frames, frame + 1);
        if (words.size() < 2) {
            *why = "frame " + words[0] + " names no action (mouse, press or release)";
            return false;
        }
        if (words[1] == "mouse") return ParseMouse(frame, words, why);
        if (words[1] == "press" || words[1] == "release") return ParseChange(frame, words, why);
        *why = "unknown action '" + words[1] + "' (mouse, press or release)";
        return false;
    }

    bool ParseWindow(const std::vector<std::string>& words, std::string* why)
    {
        if (m_window) {
            *why = "a second window line";
            return false;
        }
        if (words.size() != 3 || !ParseNumber(words[1], &windowX) || !ParseNumber(words[2], &windowY)) {
            *why = "expected: window <x> <y>";
            return false;
        }
        m_window = true;
        return true;
    }

    bool ParseMouse(uint64_t frame, const std::vector<std::string>& words, std::string* why)
    {
        int32_t x = 0, y = 0;
        if (words.size() != 4 || !ParseNumber(words[2], &x) || !ParseNumber(words[3], &y)) {
            *why = "expected: <frame> mouse <x> <y>";
            return false;
        }
        events.push_back({frame, EventKind::Move, x, y});
        return true;
    }

    bool ParseChange(uint64_t frame, const std::vector<std::string>& words, std::string* why)
    {
        const bool press = words[1] == "press";
        if (words.size() == 4 && words[2] == "key") {
            const int32_t code = KeyCode(words[3]);
            if (code < 0) {
                *why = "unknown key '" + words[3] + "'";
                return false;
            }
            events.push_back({frame, press ? EventKind::KeyDown : EventKind::KeyUp, code, 0});
            return true;
        }
        const int32_t button = words.size() == 3 ? ButtonCode(words[2]) : -1;
        if (button < 0) {
            *why = "expected: <frame> " + words[1] + " left|right|middle, or <frame> " + words[1] + " key <name>";
            return false;
        }
        events.push_back({frame, press ? EventKind::ButtonDown : EventKind::ButtonUp, button, 0});
        return true;
    }

    bool m_window = false;
};

// Both input copies and the pointer records as a new run has them.
void ResetInputState()
{
    IO_Reset();
    std::fill(std::begin(g_PendingPointerEvents), std::end(g_PendingPointerEvents), PointerEventRecord{});
    std::fill(std::begin(g_FramePointerEvents), std::end(g_FramePointerEvents), PointerEventRecord{});
}

} // namespace

bool InputScript_Convert(std::string_view text, uint64_t leadFrames, InputScript* out, std::string* error)
{
    Parser parser;
    if (!parser.Parse(text, error)) return false;

    InputScript script;
    script.windowX = parser.windowX;
    script.windowY = parser.windowY;
    script.frames = leadFrames + parser.frames;
    script.records.resize(script.frames * kInputFrameRecordSize);
    ResetInputState();
    int32_t mouseX = 0, mouseY = 0;
    auto next = parser.events.begin();
    for (uint64_t frame = 0; frame < script.frames; ++frame) {
        for (; next != parser.events.end() && next->frame + leadFrames == frame; ++next) {
            switch (next->kind) {
            case EventKind::Move:
                mouseX = next->a;
                mouseY = next->b;
                IO_OnMouseMove(mouseX, mouseY);
                break;
            case EventKind::ButtonDown:
                IO_OnMouseDown(next->a, mouseX, mouseY);
                break;
            case EventKind::ButtonUp:
                IO_OnMouseUp(next->a, mouseX, mouseY);
                break;
            case EventKind::KeyDown:
                IO_OnKeyDown(next->a, 0, false);
                break;
            case EventKind::KeyUp:
                IO_OnKeyUp(next->a);
                break;
            }
        }
        IO_UpdateFrame();
        // The live update asks the desktop for the cursor; the script's desktop is the window's
        // origin plus the mouse.
        g_IOFrame.cursorScreen[0] = script.windowX + g_IOFrame.mouseX;
        g_IOFrame.cursorScreen[1] = script.windowY + g_IOFrame.mouseY;
        uint8_t record[kInputFrameRecordSize];
        InputFrameRecord_Encode(g_IOFrame, record);
        std::copy(std::begin(record), std::end(record), script.records.begin() + ptrdiff_t(frame * sizeof record));
    }
    ResetInputState();
    *out = std::move(script);
    return true;
}

bool InputScript_ConvertFile(const std::string& path, uint64_t leadFrames, InputScript* out, std::string* error)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        *error = "cannot read the input script " + path;
        return false;
    }
    const std::string text{std::istreambuf_iterator<char>(file), {}};
    if (!InputScript_Convert(text, leadFrames, out, error)) {
        *error = path + ", " + *error;
        return false;
    }
    return true;
}
