#pragma once
// The extension packages chunk (EXTN, laid out in ExtensionFormat.h) and the native libraries its
// files name, which are copied beside the data file where the runner's file rules find them.

#include <cstdint>
#include <string>
#include <vector>

#include "runner/data/format/ExtensionFormat.h"

class DataFileWriter;

struct PackExtensionFunction {
    std::string name;         // the name scripts call
    std::string externalName; // the name the library exports
    int32_t id = 0;
    uint32_t kind = 11; // EXTENSION_FUNCTION_KIND_CALL_TYPE_0 (12) selects call type 0
    uint32_t returnKind = EXTENSION_VALUE_REAL;
    std::vector<uint32_t> argKinds;
};

struct PackExtensionFile {
    std::string name; // a library (copied beside the data file) or a script file ("*.twl...")
    std::string init; // empty: none
    std::string final;
    uint32_t kind = 1;
    std::vector<PackExtensionFunction> functions;
};

struct PackExtensionOption {
    std::string name;
    std::string value;
    uint32_t kind = EXTENSION_OPTION_STRING;
};

struct PackExtension {
    std::string name;
    std::string folder;
    std::vector<PackExtensionFile> files;
    std::vector<PackExtensionOption> options;
};

// EXTN with one package record per extension, each followed by its lists and records.
void Pack_WriteExtensions(DataFileWriter& file, const std::vector<PackExtension>& extensions);

// Copies every library file the extensions name into the output folder, under the same relative
// name: from the libraries folder when one is given and holds it (a build's output, where the
// libraries it made lie), else from the game folder. When the name itself is not in a folder,
// every one of its Linux names (Extension_LibraryNameVariants) that is there is copied. False,
// with the reason in error, for a name leaving the game folder, a link, or a library found under
// none of its names in either folder.
bool Pack_CopyExtensionLibraries(const std::string& folder, const std::vector<PackExtension>& extensions,
                                 const std::string& outputFolder, std::string* error,
                                 const std::string& librariesFolder = {});
