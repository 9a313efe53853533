#pragma once
// The code manifest: the text form of the compiled-code table that the packer reads to write
// code indices, one entry a line: "<code index>\t<kind>\t<name>\t<constructor 0|1>"; lines
// starting with '#' are comments. Generated with the table (cmake/CompiledCodeTable.cmake).

#include <cstdint>
#include <string>
#include <vector>

#include "script/CodeTable.h"

struct CodeManifestEntry {
    int32_t index;
    CodeKind kind;
    std::string name;
    bool constructor;
};

// "script", "event", "global"; null for a kind that has no word.
const char* CodeKind_Word(CodeKind kind);

// False with a message naming the line when the text is malformed, or when the indices do not
// run 0, 1, 2, ... in order; entries then holds what was read before it.
bool CodeManifest_Parse(const std::string& text, std::vector<CodeManifestEntry>* entries, std::string* error);
