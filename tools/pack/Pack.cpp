/*
 * Assembles a whole data file in memory from a PackGame and the code manifest. Pack_Build first
 * sorts the manifest into scripts, global scripts and code names, then calls one writer per kind
 * of content on a shared DataFileWriter and returns its finished bytes. The order of the calls
 * matters, as some results feed later writers: the bytecode's references go to functions and
 * variables, the sequences' places to the sprites. Pack_Build reports failure by throwing
 * std::runtime_error, while Pack_LoadManifest returns false with the reason in error.
 */
#include "Pack.h"

#include "AnimCurveWriter.h"
#include "CodeWriters.h"
#include "DataFileWriter.h"
#include "EffectWriter.h"
#include "ExtensionWriter.h"
#include "FontWriter.h"
#include "LanguageWriter.h"
#include "ObjectWriter.h"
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
#include "runner/data/format/CodeFormat.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

// The bitmap sprites, fonts and tile sets of each texture group, by the group of their first image;
// the skeleton sprites by the group they name.
std::vector<PackGroupContents> GroupContents(const PackGame& input)
{
    const PackTextures& textures = input.textures;
    // One entry for each group, at the group's own index, so a group without assets keeps an empty
    // one.
    std::vector<PackGroupContents> contents(textures.groups.size());
    // The member pointer picks which list of the group receives the asset, so sprites, fonts and
    // tile sets share one check.
    const auto add = [&](size_t image, std::vector<int32_t> PackGroupContents::*list, size_t asset) {
        // An asset whose image or page does not exist is left out of the lists. The cast turns a
        // negative page into a huge number, which fails the same test.
        if (image >= textures.entries.size() || size_t(textures.entries[image].page) >= textures.pages.size()) return;
        (contents[Pack_ImageGroup(textures, image)].*list).push_back(int32_t(asset));
    };
    for (size_t i = 0; i < input.sprites.size(); ++i)
        if (input.sprites[i].present && !input.sprites[i].frames.empty() && !input.sprites[i].skeleton)
            add(input.sprites[i].frames[0], &PackGroupContents::sprites, i);
    for (size_t i = 0; i < input.sprites.size(); ++i) {
        if (!input.sprites[i].present || !input.sprites[i].skeleton) continue;
        // The first group of that name takes the sprite; if none matches, the sprite is listed
        // nowhere.
        for (size_t g = 0; g < textures.groups.size(); ++g)
            if (textures.groups[g].name == input.sprites[i].textureGroup) {
                contents[g].skeletonSprites.push_back(int32_t(i));
                break;
            }
    }
    for (size_t i = 0; i < input.fonts.size(); ++i)
        if (input.fonts[i].present) add(input.fonts[i].sheet, &PackGroupContents::fonts, i);
    for (size_t i = 0; i < input.tilesets.size(); ++i)
        if (input.tilesets[i].present && input.tilesets[i].hasImage) add(input.tilesets[i].image, &PackGroupContents::tilesets, i);
    return contents;
}

} // namespace

std::vector<uint8_t> Pack_Build(const PackGame& input, const std::vector<CodeManifestEntry>& manifest)
{
    std::vector<PackScript> scripts;
    std::vector<int32_t> globalScripts;
    std::vector<std::string> codeNames;
    for (const CodeManifestEntry& entry : manifest) {
        if (entry.index >= 0) {
            // Entries may come in any order, so the list grows to the highest index met: 2 and
            // then 0 give three places, with the name at 1 left empty. A negative index names no
            // code entry.
            if (size_t(entry.index) >= codeNames.size()) codeNames.resize(size_t(entry.index) + 1);
            codeNames[size_t(entry.index)] = entry.name;
        }
        if (entry.kind == CODE_KIND_SCRIPT) {
            // A constructor is marked by a flag bit in the index word itself, so the plain index
            // is what remains without CODE_INDEX_FLAG.
            scripts.push_back({entry.name, uint32_t(entry.index) | (entry.constructor ? CODE_INDEX_FLAG : 0u), true});
        } else if (entry.kind == CODE_KIND_GLOBAL_SCRIPT) {
            globalScripts.push_back(entry.index);
        }
    }
    const bool newCodeFormat = input.general.formatVersion >= GENERAL_FORMAT_NEW_CODE;
    PackVariables variables;
    variables.newCodeFormat = newCodeFormat;
    for (const std::string& name : input.variables) variables.references.push_back({name, 0, {}});
    std::vector<PackReference> functions;
    for (const std::string& name : input.functions) functions.push_back({name, 0, {}});

    // A copy, because input is const and the instance counter worked out below replaces
    // lastInstanceId before the general info is written.
    PackGeneral general = input.general;
    uint32_t instanceIds = 0;
    std::string idError;
    if (!Pack_InstanceIdCounter(general.lastInstanceId, PACK_BASE_INSTANCE_ID, input.rooms, &instanceIds, &idError))
        throw std::runtime_error("lastInstanceId: " + idError);
    general.lastInstanceId = instanceIds;
    DataFileWriter file;
    Pack_WriteGeneralInfo(file, general);
    Pack_WriteOptions(file, input.options);
    // Real bytecode takes precedence: codeNames are written only when there is none, and with
    // neither no code entries are written.
    if (!input.bytecode.empty()) {
        if (!newCodeFormat) throw std::runtime_error("bytecode needs the new code format (formatVersion 15 or later)");
        // The functions and variables the code names, with their places, in place of the same
        // names without.
        const auto merge = [](std::vector<PackReference>& listed, std::vector<PackReference>& named) {
            // A named reference overwrites the listed one in place, and a new one goes to the end,
            // so listed names keep their positions: a, b merged with b, c gives a, b with its
            // places, c. The entries are moved out, which leaves the named list spent.
            for (PackReference& reference : named) {
                auto same = std::find_if(listed.begin(), listed.end(),
                                         [&](const PackReference& other) { return other.name == reference.name; });
                if (same != listed.end())
                    *same = std::move(reference);
                else
                    listed.push_back(std::move(reference));
            }
        };
        // This has to come before Pack_WriteFunctions and Pack_WriteVariables, which write the
        // merged lists.
        PackBytecodeReferences named = Pack_WriteBytecodeEntries(file, input.bytecode);
        merge(functions, named.functions);
        merge(variables.references, named.variables);
    } else if (!codeNames.empty()) {
        Pack_WriteCodeEntries(file, codeNames);
    }
    Pack_WriteScripts(file, scripts);
    Pack_WriteGlobalScripts(file, globalScripts);
    Pack_WriteFunctions(file, functions, newCodeFormat);
    Pack_WriteVariables(file, variables);
    Pack_WriteFeatures(file, input.features);
    if (!input.extensions.empty()) Pack_WriteExtensions(file, input.extensions);
    if (!input.timelines.empty()) Pack_WriteTimelines(file, input.timelines);
    if (!input.objects.empty()) Pack_WriteObjects(file, input.objects, input.general.formatVersion);
    // Before ROOM, whose reader makes the layers of the sequences rooms list; curves before the
    // sequences whose keys name them. The sprites' sequences stand in SEQN too, where their
    // records point: written in words while the file is still on a word.
    if (!input.animCurves.empty()) Pack_WriteAnimCurves(file, input.animCurves);
    // Pointers into input.sprites, gathered in sprite order; that order is what ties the places
    // returned below to their sprites.
    std::vector<const PackSequence*> spriteSequences;
    for (const PackSprite& sprite : input.sprites)
        if (sprite.sequence) spriteSequences.push_back(&*sprite.sequence);
    std::vector<PackSprite> sequencedSprites;
    if (!input.sequences.empty() || !spriteSequences.empty()) {
        const std::vector<size_t> at = Pack_WriteSequences(file, input.sequences, spriteSequences);
        if (!at.empty()) {
            // The places must be stored in the sprites, and input is const, so the sprites are
            // copied, but only when there are places to store.
            sequencedSprites = input.sprites;
            size_t next = 0;
            // Visits the sprites with the same test and order as the gathering loop, so next stays
            // in step: if sprites 1 and 4 have sequences, they get at[0] and at[1]. A change to
            // one loop's condition has to be made in both.
            for (PackSprite& sprite : sequencedSprites)
                if (sprite.sequence) sprite.sequenceAt = at[next++];
        }
    }
    // The copy is used only if it was filled; otherwise the input's sprites are written as they
    // are.
    const std::vector<PackSprite>& sprites = sequencedSprites.empty() ? input.sprites : sequencedSprites;
    if (!input.rooms.empty()) Pack_WriteRooms(file, input.rooms);
    if (!input.sounds.empty()) Pack_WriteSounds(file, input.sounds, input.audioGroupNames);
    // Unlike most asset writers here, this one runs without a check for empty input.
    Pack_WriteTextures(file, input.textures, GroupContents(input));
    if (!sprites.empty()) Pack_WriteSprites(file, sprites, input.textures, input.general.majorVersion);
    if (!input.tilesets.empty()) Pack_WriteTilesets(file, input.tilesets, input.textures, input.general.majorVersion);
    if (!input.shaders.empty()) Pack_WriteShaders(file, input.shaders);
    if (!input.fonts.empty()) Pack_WriteFonts(file, input.fonts, input.textures, input.general.formatVersion);
    if (!input.paths.empty()) Pack_WritePaths(file, input.paths);
    if (!input.effects.empty()) Pack_WriteEffects(file, input.effects);
    if (!input.tags.empty()) {
        // Tags can fall on scripts too, and those come from the manifest rather than from input,
        // so their names are passed separately. A tag that cannot be resolved ends the build.
        std::vector<std::string> scriptNames;
        for (const PackScript& script : scripts) scriptNames.push_back(script.name);
        std::vector<PackTaggedAsset> tagged;
        std::string error;
        if (!Pack_ResolveTags(input, scriptNames, &tagged, &error)) throw std::runtime_error(error);
        Pack_WriteTags(file, tagged);
    }
    if (!input.languages.languages.empty()) Pack_WriteLanguages(file, input.languages);
    file.StringTableHere();
    return file.Finish();
}

// The file is read whole before parsing. An empty file reaches the parser as an empty string,
// since the failure that << then records on text is not looked at; the parser's verdict is
// returned as it stands.
bool Pack_LoadManifest(const std::string& path, std::vector<CodeManifestEntry>* manifest, std::string* error)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        *error = "cannot read the code manifest \"" + path + "\"";
        return false;
    }
    std::ostringstream text;
    text << file.rdbuf();
    return CodeManifest_Parse(text.str(), manifest, error);
}
