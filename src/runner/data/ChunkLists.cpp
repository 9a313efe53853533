#include "runner/data/ChunkLists.h"

#include "runner/data/DataReader.h"

namespace {

std::vector<int32_t> s_globalScripts;
std::vector<int32_t> s_gameEndScripts;
std::vector<const char*> s_features;

bool ReadCodeIndices(DataReader& chunk, std::vector<int32_t>* out)
{
    const uint32_t count = chunk.U32();
    if (!chunk.CountFits(count, 4)) return false;
    std::vector<int32_t> indices(count);
    for (int32_t& index : indices)
        index = chunk.I32();
    if (chunk.Failed()) return false;
    *out = std::move(indices);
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
    const uint32_t count = chunk.U32();
    if (!chunk.CountFits(count, 4)) return false;
    std::vector<const char*> features(count);
    for (const char*& feature : features)
        feature = chunk.StringAt(chunk.U32());
    if (chunk.Failed()) return false;
    s_features = std::move(features);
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
