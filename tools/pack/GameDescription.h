#pragma once
// The game description: game.json, the file from which the packer builds a game's data file
// together with the code manifest. Later chunks add their own keys; an unknown key is an error,
// so that a misspelt option never passes unnoticed.

#include <string>
#include <vector>

#include "GeneralInfoWriter.h"
#include "ObjectWriter.h"
#include "OptionsWriter.h"
#include "RoomWriter.h"
#include "TimelineWriter.h"

struct PackGame {
    PackGeneral general;
    PackOptions options;
    std::vector<std::string> features;
    // Names the data file refers to and the runner must know at load (built-ins, scripts).
    std::vector<std::string> functions;
    std::vector<std::string> variables;
    // Not read from game.json yet: the tests describe them directly. Each chunk is written
    // only when its list is not empty.
    std::vector<PackObject> objects;
    std::vector<PackRoom> rooms;
    std::vector<PackTimeline> timelines;
};

// False, with the key and the reason in error, when the text is not a sound description.
bool GameDescription_Parse(const std::string& text, PackGame* input, std::string* error);
bool GameDescription_Load(const std::string& path, PackGame* input, std::string* error);
