#include "runner/data/ChunkLists.h"

#include "runner/data/LayoutReader.h"
#include "runner/data/format/CodeFormat.h"

namespace {

std::vector<int32_t> s_globalScripts;
std::vector<int32_t> s_gameEndScripts;
std::vector<const char*> s_features;

bool ReadCodeIndices(DataReader& chunk, std::vector<int32_t>* out)
{
    CodeListRecord list;
    if (!Layout_Read(chunk, list)) return false;
    *out = std::move(list.codeIndices);
    return true;
}

} // namespace

bool GLOB_Load(DataReader& chunk)
{
    return ReadCodeIndices(chunk, &s_globalScripts);
}

bool TWEN_Load(DataReader& chunk)
{
    return ReadCodeIndices(chunk, &s_gameEndScripts);
}

bool FEAT_Load(DataReader& chunk)
{
    FeatureListRecord list;
    if (!Layout_Read(chunk, list)) return false;
    s_features = std::move(list.features);
    return true;
}

void ChunkLists_Clear()
{
    s_globalScripts.clear();
    s_gameEndScripts.clear();
    s_features.clear();
}

const std::vector<int32_t>& ChunkLists_GlobalScripts()
{
    return s_globalScripts;
}

const std::vector<int32_t>& ChunkLists_GameEndScripts()
{
    return s_gameEndScripts;
}

const std::vector<const char*>& ChunkLists_Features()
{
    return s_features;
}
