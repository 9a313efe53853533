#pragma once
// The game description: game.json, the file from which the packer builds a game's data file
// together with the code manifest. Later chunks add their own keys; an unknown key is an error,
// so that a misspelt option never passes unnoticed.

#include <string>
#include <vector>

#include "AnimCurveWriter.h"
#include "CodeWriters.h"
#include "EffectWriter.h"
#include "ExtensionWriter.h"
#include "FontWriter.h"
#include "GeneralInfoWriter.h"
#include "LanguageWriter.h"
#include "MsdfFontWriter.h"
#include "ObjectWriter.h"
#include "OptionsWriter.h"
#include "PathWriter.h"
#include "RoomWriter.h"
#include "SequenceWriter.h"
#include "ShaderWriter.h"
#include "SoundWriter.h"
#include "SpriteWriter.h"
#include "TagWriter.h"
#include "TextureWriter.h"
#include "TilesetWriter.h"
#include "TimelineWriter.h"
#include "script/CodeManifest.h"

// A code entry that game.json names where a chunk takes a code index: an object's event, a
// room's creation code, an instance's creation or pre-create code. Code indices come from the
// manifest, so the description names entries and the names are resolved once it is read.
struct PackCodeName {
    enum Place { OBJECT_EVENT, ROOM_CREATION, INSTANCE_CREATION, INSTANCE_PRE_CREATE };
    Place place;
    size_t owner; // the object or room
    size_t item;  // the event or instance (unused for a room's own code)
    std::string name;
    std::string where; // the key, for messages
};

struct PackGame {
    PackGeneral general;
    PackOptions options;
    std::vector<std::string> features;
    // Names the data file refers to and the runner must know at load (built-ins, scripts).
    std::vector<std::string> functions;
    std::vector<std::string> variables;
    // Each chunk is written only when its list is not empty. Timelines are not read from
    // game.json yet: the tests describe them directly.
    std::vector<PackObject> objects;
    std::vector<PackRoom> rooms;
    std::vector<PackTimeline> timelines;
    // "sounds" (null: an empty slot); their files' bytes are read by GameDescription_Load (from the
    // description's folder).
    std::vector<PackSound> sounds;
    // "audioGroupNames": the audio groups, the default group 0 first; sounds of a group above 0
    // go to its file "audiogroup<n>.dat".
    std::vector<std::string> audioGroupNames;
    // The texture groups ("textureGroups", one "default" when absent) and the embedded images;
    // GameDescription_Load reads the images' files and lays out the pages.
    PackTextures textures;
    // "sprites": the sprite table (null: an empty slot); their frames join the textures' images.
    std::vector<PackSprite> sprites;
    // "tilesets": the backgrounds (null: an empty slot); their images join the textures' images.
    std::vector<PackTileset> tilesets;
    // Objects' sprites and masks given by name, while the description is read.
    // "fonts": the font table (null: an empty slot), baked; their sheets join the textures' images.
    std::vector<PackFont> fonts;
    // "msdfFonts": distance-field fonts, baked into sprites of their names; their descriptions are
    // written beside the data file.
    std::vector<PackMsdfFont> msdfFonts;
    struct SpriteName {
        int32_t* field;
        std::string name;
        std::string where;
    };
    std::vector<SpriteName> spriteNames;
    // Layers' tile sets given by name, likewise.
    std::vector<SpriteName> tilesetNames;
    // Collision events naming their other object (the event's subtype), likewise.
    struct EventObjectName {
        size_t object;
        size_t event;
        std::string name;
        std::string where;
    };
    std::vector<EventObjectName> eventObjectNames;
    // "animCurves": the data file's animation curves; the first is curve 0.
    std::vector<PackAnimCurve> animCurves;
    // "sequences": the sequence table; the first is sequence 0.
    std::vector<PackSequence> sequences;
    // "shaders": the game's GLSL shaders, compiled by GameDescription_Load.
    std::vector<PackShader> shaders;
    // "extensions": the extension packages; their library files are copied beside the data file.
    std::vector<PackExtension> extensions;
    // "paths": the path table (null: an empty slot).
    std::vector<PackPath> paths;
    // "effects": filter and effect definitions, each a name and its JSON description's file.
    std::vector<PackEffect> effects;
    // "tags": asset names with their tags, resolved to assets when the data file is built.
    PackTagNames tags;
    // "languages": the entry ids and each language's names and texts.
    PackLanguages languages;
    // The folder (inside the game folder) whose files are copied beside the data file.
    std::string includedFiles;
    // The code names of objects and rooms, until GameDescription_ResolveCode turns them into
    // code indices.
    std::vector<PackCodeName> codeNames;
    // "bytecode": listings in the game folder, assembled by GameDescription_Load into the code
    // entries in order; the game's code names then name their .code entries.
    std::vector<std::string> bytecodeFiles;
    std::vector<PackCodeEntry> bytecode;
};

// False, with the key and the reason in error, when the text is not a sound description.
bool GameDescription_Parse(const std::string& text, PackGame* input, std::string* error);
bool GameDescription_Load(const std::string& path, PackGame* input, std::string* error);
// The code manifest of an assembled game: its entries by index, each of the kind its name gives.
std::vector<CodeManifestEntry> GameDescription_BytecodeManifest(const PackGame& input);
// Writes the code index of every named code entry where it belongs and empties codeNames;
// false, with the key and the name in error, for a name the manifest does not hold, for a
// function a sequence's event or moment names that is no script of the manifest, no extension's
// function and none of "functions" or the bytecode's calls, and for an extension file's
// initialisation or finalisation that names neither a script nor a function of its package.
bool GameDescription_ResolveCode(PackGame* input, const std::vector<CodeManifestEntry>& manifest, std::string* error);
