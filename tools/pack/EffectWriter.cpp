/*
 * Loads the JSON description of each effect and writes names and descriptions into the FEDS chunk.
 * Pack_ReadEffectFiles must succeed first, since it fills the description text that
 * Pack_WriteEffects stores unchanged. The parsed JSON serves only for checking and is then
 * dropped.
 */
#include "EffectWriter.h"

#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "DataFileWriter.h"
#include "LayoutWriter.h"
#include "ShaderWriter.h"
#include "runner/data/format/ContainerFormat.h"

namespace {

constexpr uint32_t kFedsVersion = 1;
// An entry is two 32-bit offsets, one for the name and one for the description.
constexpr size_t kEntrySize = 8;

bool HasShader(const std::vector<PackShader>& shaders, const std::string& name)
{
    for (const PackShader& shader : shaders)
        if (shader.name == name) return true;
    return false;
}

} // namespace

bool Pack_ReadEffectFiles(const std::string& folder, std::vector<PackEffect>* effects,
                          const std::vector<PackShader>& shaders, std::string* error)
{
    for (size_t i = 0; i < effects->size(); ++i) {
        PackEffect& effect = (*effects)[i];
        const std::string where = "effects[" + std::to_string(i) + "] (" + effect.name + ")";
        std::ifstream file(folder + "/" + effect.file, std::ios::binary);
        if (!file) {
            *error = where + ": cannot read \"" + effect.file + "\"";
            return false;
        }
        std::ostringstream text;
        text << file.rdbuf();
        effect.description = text.str();
        // Exceptions are turned off here, so malformed text comes back as a discarded value
        // instead of throwing.
        const nlohmann::json parsed = nlohmann::json::parse(effect.description, nullptr, false);
        if (parsed.is_discarded()) {
            *error = where + ": \"" + effect.file + "\" is not JSON";
            return false;
        }
        // The object test must come first, because value() throws on arrays and plain values.
        if (!parsed.is_object() || parsed.value("type", std::string()) != "filter") continue;
        // Without a "name" key the effect's own name is used: an effect "blur" looks for
        // "blur_shader".
        const std::string shader = parsed.value("name", effect.name) + "_shader";
        if (!HasShader(shaders, shader))
            std::cerr << "warning: " << where << ": the filter's shader \"" << shader
                      << "\" is not among the shaders\n";
    }
    return true;
}

void Pack_WriteEffects(DataFileWriter& file, const std::vector<PackEffect>& effects)
{
    ChunkWriter& chunk = file.Chunk(CHUNK_FEDS);
    chunk.U32(kFedsVersion);
    Layout_WriteOffsetTable(chunk, std::vector<std::optional<size_t>>(effects.size(), kEntrySize));
    for (const PackEffect& effect : effects) {
        chunk.String(effect.name);
        chunk.String(effect.description);
    }
}
