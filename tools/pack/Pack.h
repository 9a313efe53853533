#pragma once
// The whole data file of a game, from its description and the code manifest of the program that
// runs it, with the chunks in the order the loader needs: scripts before the function
// references that name them, the string table last.

#include <cstdint>
#include <string>
#include <vector>

#include "GameDescription.h"
#include "script/CodeManifest.h"

// Scripts and global scripts come from the manifest: every "script" entry becomes a script
// record of its code index (bit 31 set for a constructor), every "global" entry joins the
// global-initialisation list in code-index order. Throws std::runtime_error for a tagged name
// that no asset holds.
std::vector<uint8_t> Pack_Build(const PackGame& input, const std::vector<CodeManifestEntry>& manifest);

// Reads and parses a code manifest file; false with the reason in error.
bool Pack_LoadManifest(const std::string& path, std::vector<CodeManifestEntry>* manifest, std::string* error);
