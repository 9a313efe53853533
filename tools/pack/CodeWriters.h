#pragma once
// The chunks that tie the data file to code (laid out in CodeFormat.h): the code entries' names
// (CODE), the variable references
// (VARI), the function references (FUNC), the scripts (SCPT), the global-initialisation and
// game-end lists (GLOB, TWEN) and the feature strings (FEAT).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Assembler.h"

class DataFileWriter;

// A place in a chunk's data, for references whose occurrences lie in the file.
struct PackPlace {
    std::string tag;
    uint32_t offset = 0;
};

// A name that code refers to; compiled games name it without occurrences.
struct PackReference {
    std::string name;
    uint32_t occurrences = 0;
    std::optional<PackPlace> first; // none: offset 0
};

struct PackVariables {
    bool newCodeFormat = true;
    uint32_t globalCount = 0;
    uint32_t instanceCount = 0;
    uint32_t largestLocalCount = 0;
    std::vector<PackReference> references;
};

// A script record: its name ("twl_Script_<name>" for compiled scripts) and its code index, with
// CODE_INDEX_FLAG set for a constructor. An absent script writes offset 0.
struct PackScript {
    std::string name;
    uint32_t codeIndex = 0;
    bool present = true;
};

// A bytecode entry as the assembler gives it: its own block of code, and the places in it that
// name a function, a variable or a string.
using PackCodeEntry = AssembledEntry;

// The references a bytecode CODE chunk's places make, one per name in first-use order, each with
// its occurrence chain through the code.
struct PackBytecodeReferences {
    std::vector<PackReference> functions;
    std::vector<PackReference> variables;
};

// CODE for bytecode: the records, then each entry's block from a word boundary of the chunk,
// its string operands the string table's indices of their texts. The calls and variable accesses
// become the FUNC and VARI references returned, whose occurrence chains the loader binds.
PackBytecodeReferences Pack_WriteBytecodeEntries(DataFileWriter& file, std::vector<PackCodeEntry> entries);

// The names of the code entries the file is packed against, in code-index order.
void Pack_WriteCodeEntries(DataFileWriter& file, const std::vector<std::string>& names);
void Pack_WriteVariables(DataFileWriter& file, const PackVariables& input);
// The new code format ends with the code-locals table, empty here.
void Pack_WriteFunctions(DataFileWriter& file, const std::vector<PackReference>& references, bool newCodeFormat);
void Pack_WriteScripts(DataFileWriter& file, const std::vector<PackScript>& scripts);
void Pack_WriteGlobalScripts(DataFileWriter& file, const std::vector<int32_t>& codeIndices);
void Pack_WriteGameEndScripts(DataFileWriter& file, const std::vector<int32_t>& codeIndices);
void Pack_WriteFeatures(DataFileWriter& file, const std::vector<std::string>& features);
