// Shader assets: the SHDR reader, the table, and applying the pending shader with the engine
// uniforms.
#include "draw/ShaderAsset.h"

#include "core/Console.h"
#include "draw/LightTable.h"
#include "gfx/MatrixStore.h"
#include "gfx/VertexBatch.h"
#include "runner/data/DataReader.h"
#include "runner/data/format/ShaderFormat.h"

#include <cstring>
#include <memory>

namespace {

// Owns the assets; s_pending and s_current only point into it. Each asset has its own allocation,
// so moving the vector leaves those pointers good.
std::vector<std::unique_ptr<ShaderAsset>> s_assets;
ShaderAsset* s_pending = nullptr;
ShaderAsset* s_current = nullptr;
// True exactly when s_pending and s_current differ.
bool s_dirty = false;
uint64_t s_applied = 0;
// The lights as last sent to the current shader: a set that cancels a postponed reset sends them
// again only when they changed since.
ShaderLightTable s_sentLights;

// A pair-4 stage block: its bytes, or false when the offset or length leave the file.
bool ReadStageBlock(DataReader& chunk, uint32_t offset, const uint8_t** bytes, size_t* size)
{
    *bytes = nullptr;
    *size = 0;
    // Offset 0 means the stage has no block, which is no error: the bytes stay null and the size
    // 0.
    if (offset == 0) return true;
    const uint32_t length = chunk.U32At(offset);
    // The block is a 4-byte length followed by that many bytes, so the range check starts 4 past
    // the offset.
    if (chunk.Failed() || !chunk.Contains(size_t(offset) + 4, length)) {
        chunk.Fail("shader stage block at %u leaves the file", offset);
        return false;
    }
    *bytes = chunk.Image().base + offset + 4;
    *size = length;
    return true;
}

// The words are read in file order, so each read must stay in its place, even where the value is
// not kept.
bool ReadEntry(DataReader& chunk, uint32_t offset, ShaderAsset* asset)
{
    DataReader entry = chunk.RecordAt(offset, kShaderEntryFixedWords * 4);
    const char* name = entry.StringAt(entry.U32());
    asset->name = name ? name : "";
    uint32_t kind = entry.U32();
    for (uint32_t& pair : asset->pairs) pair = entry.U32();
    const uint32_t attributes = entry.U32();
    // Checked before the loop, so a corrupt count cannot drive the reads or grow the list.
    if (attributes > kShaderMaxAttributes || !entry.CountFits(attributes, 4)) {
        entry.Fail("shader %s has %u attributes", asset->name.c_str(), attributes);
        return false;
    }
    for (uint32_t i = 0; i < attributes; ++i) {
        const char* attribute = entry.StringAt(entry.U32());
        asset->attributes.emplace_back(attribute ? attribute : "");
    }
    // The flag says that a version word and further blocks follow the attributes. It is cleared so
    // that the stored kind is the plain value later given to Shader_SetCurrent.
    if (kind & kShaderKindExtended) {
        kind &= ~kShaderKindExtended;
        const uint32_t version = entry.U32();
        if (version >= 1) {
            for (uint32_t i = 0; i < kShaderExtendedBlocks; ++i) {
                asset->blocks[i] = entry.U32();
                asset->blockSizes[i] = entry.U32();
            }
        }
        if (version >= 2) {
            asset->furtherBlocks[0] = entry.U32();
            // Read only to step over the word between the two that are kept.
            entry.U32();
            asset->furtherBlocks[1] = entry.U32();
        }
    }
    asset->kind = int32_t(kind);
    NativeShaderSource& source = asset->source;
    source.name = asset->name;
    // Pairs 6 and 7 are the vertex and pixel halves of pair 4. The blobs point into the chunk's
    // image and are not copied, so the image must outlive their use.
    if (!ReadStageBlock(entry, asset->pairs[6], &source.vertexBlob, &source.vertexSize) ||
        !ReadStageBlock(entry, asset->pairs[7], &source.pixelBlob, &source.pixelSize))
        return false;
    return !entry.Failed();
}

void Build(ShaderAsset* asset)
{
    NativeShaderSource& source = asset->source;
    // A failed build must leave a non-empty error text, as Shader_ApplyCurrent and
    // shader_is_compiled judge by it. The layer's own text is kept; the general one is used only
    // when it gave none.
    if (NativeShader_Build(&source) || !source.errorText.empty()) return;
    g_DebugConsole->Output("Invalid shader (is it marked as incompatible type for this target?) \"%s\":\n",
                           asset->name.c_str());
    source.errorText = "Invalid shader";
}

void SendLights(const ShaderAsset* asset)
{
    const int* handles = asset->source.engineHandles;
    const ShaderLightTable& lights = Lights_ShaderTable();
    s_sentLights = lights;
    // Unpacked from the lowest byte up: 0xFF804020 gives 32/255, 64/255, 128/255 and 1.0.
    const double ambient[4] = {double(lights.ambient & 0xFF) / 255.0, double((lights.ambient >> 8) & 0xFF) / 255.0,
                               double((lights.ambient >> 16) & 0xFF) / 255.0, double(lights.ambient >> 24) / 255.0};
    Shader_SetUniformF(handles[eShaderAmbientColour], 4, ambient);
    float direction[4 * kMaxLights], colour[4 * kMaxLights], posRange[4 * kMaxLights];
    for (int i = 0; i < kMaxLights; ++i) {
        const ShaderLight& light = lights.lights[i];
        for (int c = 0; c < 4; ++c) {
            direction[4 * i + c] = light.direction[c];
            // Scaling by enable sends a light whose enable is 0 as black, so the arrays keep a
            // fixed place for each light.
            colour[4 * i + c] = light.colour[c] * light.enable;
            posRange[4 * i + c] = light.posRange[c];
        }
    }
    Shader_SetUniformFArray(handles[eShaderLightsDirection], 4 * kMaxLights, direction);
    Shader_SetUniformFArray(handles[eShaderLightsColour], 4 * kMaxLights, colour);
    Shader_SetUniformFArray(handles[eShaderLightsPosRange], 4 * kMaxLights, posRange);
    const double enabled[4] = {lights.lighting ? 1.0 : 0.0, 0, 0, 0};
    Shader_SetUniformI(handles[eShaderLightingEnabled], 1, enabled);
}

void SendEngineUniforms(const ShaderAsset* asset)
{
    Shader_SetUniformMatrix(asset->source.engineHandles[eShaderMatrices], kMatrixSlots, GR_GetMatrixStore()[0].m);
    SendLights(asset);
}

// Takes a postponed reset back: the shader is still bound and its matrices current.
void KeepCurrent()
{
    Shader_CancelPostponed();
    // s_current is not null here: Shader_SetPending comes this way only for an asset that equals
    // it and differs from the pending one, which the reset had made null.
    if (std::memcmp(&s_sentLights, &Lights_ShaderTable(), sizeof s_sentLights) != 0) SendLights(s_current);
}

} // namespace

bool SHDR_Load(DataReader& chunk)
{
    Shader_FreeAssets();
    const uint32_t count = chunk.U32();
    if (!chunk.CountFits(count, 4)) {
        chunk.Fail("SHDR count %u passes the chunk", count);
        return false;
    }
    std::vector<uint32_t> offsets(count);
    for (uint32_t& offset : offsets) offset = chunk.U32();
    std::vector<std::unique_ptr<ShaderAsset>> assets;
    for (uint32_t offset : offsets) {
        if (offset == 0) continue;
        auto asset = std::make_unique<ShaderAsset>();
        if (!ReadEntry(chunk, offset, asset.get()) || chunk.Failed()) {
            // Makes sure the failure is recorded on the chunk itself, even when ReadEntry only
            // returned false.
            if (!chunk.Failed()) chunk.Fail("malformed shader entry at %u", offset);
            return false;
        }
        asset->index = int32_t(assets.size());
        assets.push_back(std::move(asset));
    }
    // Entries are gathered aside and moved in once all have parsed, so a malformed chunk leaves
    // the table empty and builds nothing. A shader that fails to build does not fail the load.
    s_assets = std::move(assets);
    for (const std::unique_ptr<ShaderAsset>& asset : s_assets) Build(asset.get());
    return true;
}

void Shader_FreeAssets()
{
    // The waiting reset is dropped and the built-in shaders are bound before the assets go, so
    // nothing still selected refers to freed memory.
    Shader_CancelPostponed();
    if (s_current) Shader_SetCurrent(-1, 0, -1);
    s_assets.clear();
    s_pending = nullptr;
    s_current = nullptr;
    s_dirty = false;
    GR_VB_SetBaseTextureStage(0);
}

int32_t Shader_AssetCount()
{
    return int32_t(s_assets.size());
}

bool Shader_IsValidIndex(int32_t index)
{
    return index >= 0 && size_t(index) < s_assets.size() && s_assets[size_t(index)];
}

ShaderAsset* Shader_GetAsset(int32_t index)
{
    return Shader_IsValidIndex(index) ? s_assets[size_t(index)].get() : nullptr;
}

int32_t Shader_FindByName(const char* name)
{
    if (!name) return -1;
    for (const std::unique_ptr<ShaderAsset>& asset : s_assets)
        if (asset && asset->name == name) return asset->index;
    return -1;
}

// The text belongs to the asset and lasts only until the table is freed.
const char* Shader_GetName(int32_t index)
{
    const ShaderAsset* asset = Shader_GetAsset(index);
    return asset ? asset->name.c_str() : "<undefined>";
}

void Shader_SetPending(ShaderAsset* asset)
{
    if (asset == s_pending) return;
    if (Shader_IsPostponed()) {
        // After a reset of shader A was postponed, A is still current, pending is null and dirty
        // is set. Setting A again lands here and undoes all that without a flush; setting B first
        // carries out the reset.
        if (asset == s_current) {
            s_pending = asset;
            s_dirty = false;
            KeepCurrent();
            return;
        }
        // Any other shader comes after the reset, as it would have.
        Shader_ApplyPostponed();
    }
    s_pending = asset;
    s_dirty = s_current != asset;
}

ShaderAsset* Shader_GetPending()
{
    return s_pending;
}

// Not a plain read: a waiting reset is carried out first, so the caller never gets a shader that
// was already reset. ShaderReset_Fast therefore tests Shader_IsPostponed before it calls this.
ShaderAsset* Shader_GetCurrentAsset()
{
    Shader_ApplyPostponed();
    return s_current;
}

bool Shader_IsDirty()
{
    return s_dirty;
}

void Shader_ApplyCurrent()
{
    Shader_CancelPostponed();
    // Vertices already batched were meant for the shader chosen before, so they go out before the
    // switch.
    GR_VB_Flush();
    s_current = s_pending;
    s_dirty = false;
    ++s_applied;
    if (!s_current || !s_current->source.errorText.empty() || s_current->source.nativeIndex < 0) {
        // The built-in shaders draw until a shader that built is chosen, even when the chosen
        // one failed: its text is raised, but no draw asks for a program it never got.
        Shader_SetCurrent(-1, 0, -1);
        GR_VB_SetBaseTextureStage(0);
        // Dirty is already cleared, so Shader_ApplyIfDirty does not raise the text again for the
        // same selection.
        Shader_CheckCompiled(s_current ? &s_current->source : nullptr);
        return;
    }
    const int* handles = s_current->source.engineHandles;
    Shader_SetCurrent(s_current->source.nativeIndex, s_current->kind, handles[eShaderMatrices]);
    // A shader without the base sampler has a negative handle, and the batch's texture then goes
    // to stage 0.
    GR_VB_SetBaseTextureStage(handles[eShaderBaseTexture] >= 0 ? handles[eShaderBaseTexture] : 0);
    // Comes after Shader_SetCurrent, as the uniforms are meant for the shader just bound.
    SendEngineUniforms(s_current);
}

void Shader_ApplyIfDirty()
{
    if (s_dirty) Shader_ApplyCurrent();
}

uint64_t Shader_ApplyCount()
{
    return s_applied;
}
