// pack: builds a game's data file from its folder (game.json and the asset files) and the code
// manifest of the program that runs it; a game whose code is bytecode (game.json's "bytecode")
// needs no manifest, and any runner program plays it.
//
//   pack <game folder> [--manifest <code.manifest>] [--libraries <folder>] [-o <data file>]
//
// The data file goes to "game.dat" in the current directory unless -o names another, and the
// extensions' libraries beside it: from the --libraries folder first (a build's output, where the
// libraries it made lie), else from the game folder. Nothing is written when the description, the
// manifest or the output fails.

#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>

#include "DebugInfoWriter.h"
#include "GameDescription.h"
#include "IncludedFiles.h"
#include "Pack.h"

namespace {

int Usage()
{
    std::fprintf(stderr,
                 "usage: pack <game folder> [--manifest <code.manifest>] [--libraries <folder>] [-o <data file>]\n");
    return 2;
}

// Everything the command does; every failure returns 1 with its reason on standard error.
// Where the runner looks for the debug side file (GameData_DebugPath): the data file's name with
// the extension ".ptdebug".
std::string DebugPathOf(const std::string& dataPath)
{
    const size_t dot = dataPath.rfind('.');
    const size_t separator = dataPath.find_last_of("/\\");
    if (dot == std::string::npos || (separator != std::string::npos && dot < separator)) return dataPath + ".ptdebug";
    return dataPath.substr(0, dot) + ".ptdebug";
}

bool WriteWhole(const std::string& path, const std::vector<uint8_t>& bytes)
{
    // Written beside the output first, so a failed write never leaves half a file.
    const std::string partial = path + ".partial";
    {
        std::ofstream file(partial, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!file.flush()) {
            std::remove(partial.c_str());
            return false;
        }
    }
    if (std::rename(partial.c_str(), path.c_str()) != 0) {
        std::remove(partial.c_str());
        return false;
    }
    return true;
}

int Pack(int argc, char** argv)
{
    std::string folder;
    std::string manifestPath;
    std::string librariesFolder;
    std::string output = "game.dat";
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if ((argument == "--manifest" || argument == "-o" || argument == "--libraries") && i + 1 < argc) {
            (argument == "-o" ? output : argument == "--libraries" ? librariesFolder : manifestPath) = argv[++i];
        } else if (!argument.empty() && argument[0] != '-' && folder.empty()) {
            folder = argument;
        } else {
            return Usage();
        }
    }
    if (folder.empty()) return Usage();

    std::string error;
    PackGame input;
    std::vector<CodeManifestEntry> manifest;
    if (!GameDescription_Load(folder + "/game.json", &input, &error)) {
        std::fprintf(stderr, "pack: %s\n", error.c_str());
        return 1;
    }
    // A game of bytecode brings its own code entries; a compiled game's are the program's.
    if (!input.bytecode.empty()) {
        if (!manifestPath.empty()) {
            std::fprintf(stderr, "pack: the game's code is bytecode, so --manifest names nothing to pack against\n");
            return 1;
        }
        manifest = GameDescription_BytecodeManifest(input);
    } else if (manifestPath.empty()) {
        return Usage();
    }
    if ((manifest.empty() && !Pack_LoadManifest(manifestPath, &manifest, &error)) ||
        !GameDescription_ResolveCode(&input, manifest, &error)) {
        std::fprintf(stderr, "pack: %s\n", error.c_str());
        return 1;
    }
    std::vector<uint8_t> image;
    try {
        image = Pack_Build(input, manifest);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pack: %s\n", e.what());
        return 1;
    }
    // Written beside the output first, so a failed write never leaves half a data file.
    const std::string partial = output + ".partial";
    {
        std::ofstream file(partial, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
        if (!file.flush()) {
            std::fprintf(stderr, "pack: cannot write %s\n", partial.c_str());
            std::remove(partial.c_str());
            return 1;
        }
    }
    if (std::rename(partial.c_str(), output.c_str()) != 0) {
        std::fprintf(stderr, "pack: cannot write %s\n", output.c_str());
        std::remove(partial.c_str());
        return 1;
    }
    // The bytecode's source lines, for the debugger and the error reports, and the names of the
    // placed instances' creation code, for the debugger, beside the data file.
    const std::vector<uint8_t> debugInfo = Pack_BuildBytecodeDebugInfo(input.bytecode,
                                                                       Pack_CreationCodeNames(input.rooms));
    if (!debugInfo.empty() && !WriteWhole(DebugPathOf(output), debugInfo)) {
        std::fprintf(stderr, "pack: cannot write %s\n", DebugPathOf(output).c_str());
        return 1;
    }
    // Streamed sounds are read from beside the data file.
    const std::filesystem::path outputFolder = std::filesystem::path(output).parent_path();
    if (!Pack_CopyStreamedSounds(folder, input.sounds, outputFolder.empty() ? "." : outputFolder.string(), &error)) {
        std::fprintf(stderr, "pack: %s\n", error.c_str());
        return 1;
    }
    // So are the audio groups' files.
    if (!Pack_WriteAudioGroupFiles(input.sounds, input.audioGroupNames.size(),
                                   outputFolder.empty() ? "." : outputFolder.string(), &error)) {
        std::fprintf(stderr, "pack: %s\n", error.c_str());
        return 1;
    }
    // External texture groups' pages lie in files of their own beside it.
    if (!Pack_WriteTexturePageFiles(input.textures, outputFolder.empty() ? "." : outputFolder.string(), &error)) {
        std::fprintf(stderr, "pack: %s\n", error.c_str());
        return 1;
    }
    // So are the extensions' libraries.
    if (!Pack_CopyExtensionLibraries(folder, input.extensions, outputFolder.empty() ? "." : outputFolder.string(),
                                     &error, librariesFolder)) {
        std::fprintf(stderr, "pack: %s\n", error.c_str());
        return 1;
    }
    // So are the distance-field fonts' descriptions, which the text library reads by name.
    if (!Pack_WriteMsdfDescriptions(input, outputFolder.empty() ? "." : outputFolder.string(), &error)) {
        std::fprintf(stderr, "pack: %s\n", error.c_str());
        return 1;
    }
    // The game's own files are read from beside the data file too.
    if (!Pack_CopyIncludedFiles(folder, input.includedFiles, outputFolder.empty() ? "." : outputFolder.string(),
                                &error)) {
        std::fprintf(stderr, "pack: %s\n", error.c_str());
        return 1;
    }
    std::printf("pack: wrote %s (%zu bytes, %zu code entries)\n", output.c_str(), image.size(), manifest.size());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // The readers report their errors with the file they came from; whatever still escapes them
    // (a failed allocation raised as an error, a library's exception) ends the run as a failure
    // with its text, never as an abort.
    try {
        return Pack(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pack: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "pack: an unexpected error ended the pack\n");
    }
    return 1;
}
