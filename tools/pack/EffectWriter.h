#pragma once
// The filter and effect definitions chunk (FEDS): u32 version, u32 count, count offsets of
// entries; each entry the offsets of its name and of its JSON description text.

#include <string>
#include <vector>

class DataFileWriter;
struct PackShader;

struct PackEffect {
    std::string name;
    std::string file;        // the description's file, inside the game folder
    std::string description; // its text, read by Pack_ReadEffectFiles
};

// Reads every description file; false, with the entry and the reason in error, for a file that
// cannot be read or is not JSON. A filter (a description of "type" "filter") whose shader
// "<name>_shader" the game does not hold is packed with a warning on standard error.
bool Pack_ReadEffectFiles(const std::string& folder, std::vector<PackEffect>* effects,
                          const std::vector<PackShader>& shaders, std::string* error);
void Pack_WriteEffects(DataFileWriter& file, const std::vector<PackEffect>& effects);
