#pragma once
// InputScript: a readable script of a player's input turned into the frames of the -record /
// -playback file, so a test can play a game with input written by hand.
//
// One instruction a line; '#' starts a comment; blank lines are skipped. Frames count from 0, the
// runner's first frame (or the first after the lead frames asked for), and the lines name them in
// order (never backwards):
//
//   window <x> <y>                  the window's desktop origin (once, before any frame line): the
//                                   desktop cursor of a frame is this plus the mouse position
//   <frame> mouse <x> <y>           the mouse moves to window pixel (x, y)
//   <frame> press left|right|middle
//   <frame> release left|right|middle
//   <frame> press key <name>        escape, enter, space, tab, backspace, left, up, right, down,
//   <frame> release key <name>      a-z, 0-9, f1-f12 (no typed characters: keyboard_string stays
//                                   as it was)
//
// The file holds the frames 0 to the last one named. Each frame is what the runner's live update
// makes of the same messages arriving before it: the script drives the input layer's own window
// handlers and merge, so held, pressed and released flags, the last and current key and button
// follow the live rules exactly; as live, the presses and releases that reach the first frame's
// update are dropped (it starts from the state scripts left), the mouse position is not. That uses
// the process's input state: convert before a run, not during one (the state is reset before and
// after).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct InputScript {
    int32_t windowX = 0;
    int32_t windowY = 0;
    uint64_t frames = 0;
    // frames whole records of 5,146 bytes.
    std::vector<uint8_t> records;
};

// The script converted into *out; leadFrames frames without input come first (frames the runner
// spends before the one the script's frame 0 stands for). False and *error ("line <n>: <why>")
// on the first bad line; *out is then left as it was.
bool InputScript_Convert(std::string_view text, uint64_t leadFrames, InputScript* out, std::string* error);
// The same from a file; a file that cannot be read is an error naming it.
bool InputScript_ConvertFile(const std::string& path, uint64_t leadFrames, InputScript* out, std::string* error);
