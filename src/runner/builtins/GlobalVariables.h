#pragma once
// The built-in global variables that belong to no room: the running script's arguments,
// constants, game facts and directories, score, lives and health, captions, input, the clock,
// the running event and the last error; and the registration of the whole global group in order.

#include <cstdint>
#include <string>

struct RValue;

// Registers every global variable after the instance variables, in the order that fixes their ids.
void GlobalVariables_Register();

// The running call's arguments as the argument variables see them; the call machinery sets them
// around a script call (args is borrowed for the call).
void GlobalVariables_SetArguments(RValue* args, int32_t count, bool relative);

// Start-up values of the state only these variables keep (score, lives, health, show flags,
// captions, cursor sprite, last error). Early initialisation calls it; a game restart keeps
// the state.
void GlobalVariables_Reset();

// The part of that state a saved game carries and a game load restores.
struct SavedGlobalState {
    int32_t score = 0;
    bool showScore = true;
    bool showScoreWritten = false;
    std::string captionScore;
    int32_t lives = -1;
    bool showLives = false;
    std::string captionLives;
    double health = 100.0;
    bool showHealth = false;
    std::string captionHealth = "Health: ";
    int32_t cursorSprite = -1;
};
SavedGlobalState GlobalVariables_SavedState();
void GlobalVariables_RestoreState(const SavedGlobalState& saved);

// The three runner-log lines that show the working directory once the data file is loaded;
// nothing for an empty directory.
void GlobalVariables_LogWorkingDirectory(const std::string& directory);

int32_t GlobalVariables_Score();
// cursor_sprite: the sprite the draw pass draws at the mouse (-1 none).
int32_t GlobalVariables_CursorSprite();
int32_t GlobalVariables_Lives();
double GlobalVariables_Health();
