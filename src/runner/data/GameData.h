#pragma once
// The game data file: finding it, reading it whole into the image, and the files beside it
// ("options.ini", the debug side file). The passes over its chunks are the shell's (GameLoad.h).
//
// Invariants:
// - The image is read whole into one writable block that lives until FreeGameData; every record
//   read from it points into it.
// - Every chunk header is checked against the image before any reader runs, and a reader sees
//   only its own chunk's window through DataReader.
// - A container that is not sound (magic, size word, chunk bounds) or any malformed chunk makes
//   the load fail; an unknown tag is logged and makes it fail once the walk has finished.

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/Hook.h"
#include "runner/data/DataReader.h"

// What the loader asks of subsystems above it.
struct GameDataServices {
    // The open-file dialog that asks for a data file when none was given and the run is not
    // headless (the input subsystem's dialogs); false when cancelled. Empty: as if cancelled.
    Optional<bool(std::string* path)> askForGameFile;
    TWL_HOOK_FIELDS(askForGameFile)
};
GameDataServices& GameData_Services();

// Finds and reads the data file named by the switches, "options.ini" and the debug side file.
// False when there is no image: the message has been shown and the runner exits with code 1.
bool RunnerLoadGame();
// The message of a failure that stops the game: the error console, then a message box.
void GameData_ShowFailure(const char* text);
// Forgets the image (FreeGameData forgets the rest).
void GameData_FreeImage();

// Adopts a copy of bytes as the loaded image, as RunnerLoadGame would have read it.
void GameData_SetImage(const uint8_t* bytes, size_t size);
// Reads a whole file as the image; false (image unchanged), with the reason when one is asked for,
// when it cannot be read, is not a regular file, or is larger than an image can be.
bool GameData_ReadFile(const char* path, std::string* reason = nullptr);
const DataImage& GameData_Image();

const std::string& GameData_Path();
const std::string& GameData_Directory();
const std::string& GameData_IniPath();

// The name of the file beside the data file: its extension replaced by ".ptdebug".
std::string GameData_DebugPath(const std::string& dataPath);
// "options.ini" beside the data file; empty when the path names no directory.
std::string GameData_IniPathFor(const std::string& dataPath);

// The default data file: "game.dat" in the program's directory.
constexpr const char* GAME_DATA_DEFAULT_NAME = "game.dat";
// Its path, whether or not the file is there; empty when the program's path cannot be read.
std::string GameData_DefaultPath();
// The line that follows "No game file was given": each place the runner looked, and what it found
// there.
std::string GameData_PlacesTried();
