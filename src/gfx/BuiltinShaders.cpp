// The built-in shaders, in GLSL 330 with row-vector matrices (v * M, blocks row_major).
//
// GLSL links the uniform blocks of both stages into one namespace, so the pixel stage's
// material block cannot share the vertex stage's name: it is PSMaterialConstantBuffer, with
// an instance name so its members do not clash with the vertex block's. Its
// fog colour is three floats rather than a vec3 so the block keeps the packing of the device's
// 32-byte buffer (std140 would start a vec3 at offset 16). The sampler state bound at slot 0
// plays the part of simpleSampler.
#include "gfx/BuiltinShaders.h"

#include "gfx/CheckHR.h"
#include "gfx/GraphicsDevice.h"
#include "gfx/VertexBatch.h"

#include <cstring>

BuiltinShaderSet g_BuiltinShaders;

namespace {

#define BUILTIN_HEADER                                                                                                 \
    "#version 330\n"                                                                                                   \
    "#extension GL_ARB_shading_language_420pack : require\n"

#define BUILTIN_VERTEX_BLOCKS                                                                                          \
    "layout(std140, row_major, binding = 0) uniform ModelViewProjectionConstantBuffer {\n"                             \
    "    mat4 worldmat;\n"                                                                                             \
    "    mat4 worldviewmat;\n"                                                                                         \
    "    mat4 worldviewprojmat;\n"                                                                                     \
    "};\n"                                                                                                             \
    "layout(std140, binding = 1) uniform MaterialConstantBuffer {\n"                                                   \
    "    int lightingenable;\n"                                                                                        \
    "    int fogenable;\n"                                                                                             \
    "    float fogstart;\n"                                                                                            \
    "    float rcpfogrange;\n"                                                                                         \
    "};\n"                                                                                                             \
    "float FogFactor(vec4 p) {\n"                                                                                      \
    "    return fogenable != 0 ? ((p * worldviewmat).z - fogstart) * rcpfogrange : 0.0;\n"                             \
    "}\n"

#define BUILTIN_PIXEL_BLOCKS                                                                                           \
    "layout(std140, binding = 8) uniform PSMaterialConstantBuffer {\n"                                                 \
    "    int fogenable;\n"                                                                                             \
    "    float fogcolr;\n"                                                                                             \
    "    float fogcolg;\n"                                                                                             \
    "    float fogcolb;\n"                                                                                             \
    "    int alphatestenable;\n"                                                                                       \
    "    float alpharef;\n"                                                                                            \
    "    vec2 pad;\n"                                                                                                  \
    "} ps;\n"                                                                                                          \
    "vec4 Finish(vec4 colour, float fog) {\n"                                                                          \
    "    if (ps.alphatestenable != 0 && colour.a <= ps.alpharef) discard;\n"                                           \
    "    if (ps.fogenable != 0)\n"                                                                                     \
    "        colour.rgb = mix(colour.rgb, vec3(ps.fogcolr, ps.fogcolg, ps.fogcolb), clamp(fog, 0.0, 1.0));\n"          \
    "    return colour;\n"                                                                                             \
    "}\n"

const char kVertex16[] = BUILTIN_HEADER BUILTIN_VERTEX_BLOCKS "layout(location = 0) in vec3 in_Position;\n"
                                                              "layout(location = 2) in vec4 in_Colour;\n"
                                                              "out vec4 v_Colour;\n"
                                                              "out float v_Fog;\n"
                                                              "void main() {\n"
                                                              "    vec4 p = vec4(in_Position, 1.0);\n"
                                                              "    gl_Position = p * worldviewprojmat;\n"
                                                              "    v_Colour = in_Colour;\n"
                                                              "    v_Fog = FogFactor(p);\n"
                                                              "}\n";

// Pair 36 unlit is pair 24 with a normal it does not read.
const char kVertex24[] = BUILTIN_HEADER BUILTIN_VERTEX_BLOCKS "layout(location = 0) in vec3 in_Position;\n"
                                                              "layout(location = 2) in vec4 in_Colour;\n"
                                                              "layout(location = 4) in vec2 in_TexCoord;\n"
                                                              "out vec4 v_Colour;\n"
                                                              "out vec2 v_TexCoord;\n"
                                                              "out float v_Fog;\n"
                                                              "void main() {\n"
                                                              "    vec4 p = vec4(in_Position, 1.0);\n"
                                                              "    gl_Position = p * worldviewprojmat;\n"
                                                              "    v_Colour = in_Colour;\n"
                                                              "    v_TexCoord = in_TexCoord;\n"
                                                              "    v_Fog = FogFactor(p);\n"
                                                              "}\n";

const char kVertex36Lit[] = BUILTIN_HEADER BUILTIN_VERTEX_BLOCKS
    "struct LightEntry {\n"
    "    vec3 posdir;\n"
    "    float range;\n"
    "    vec4 diffusecol;\n"
    "};\n"
    "layout(std140, binding = 2) uniform LightingConstantBuffer {\n"
    "    vec4 ambientcol;\n"
    "    LightEntry m_dirlights[8];\n"
    "    LightEntry m_pointlights[8];\n"
    "};\n"
    "layout(location = 0) in vec3 in_Position;\n"
    "layout(location = 1) in vec3 in_Normal;\n"
    "layout(location = 2) in vec4 in_Colour;\n"
    "layout(location = 4) in vec2 in_TexCoord;\n"
    "out vec4 v_Colour;\n"
    "out vec2 v_TexCoord;\n"
    "out float v_Fog;\n"
    "void main() {\n"
    "    vec4 p = vec4(in_Position, 1.0);\n"
    "    gl_Position = p * worldviewprojmat;\n"
    "    v_Colour = in_Colour;\n"
    "    if (lightingenable != 0) {\n"
    "        vec3 n = normalize(in_Normal * mat3(worldmat));\n"
    "        vec3 w = (p * worldmat).xyz;\n"
    "        vec4 sum = vec4(0.0);\n"
    "        for (int i = 0; i < 8; ++i)\n"
    "            sum += max(dot(-n, m_dirlights[i].posdir), 0.0) * m_dirlights[i].diffusecol;\n"
    "        for (int i = 0; i < 8; ++i) {\n"
    "            vec3 toVertex = w - m_pointlights[i].posdir;\n"
    "            float d = length(toVertex);\n"
    "            if (d < m_pointlights[i].range)\n"
    "                sum += max(dot(-n, toVertex / d), 0.0) * m_pointlights[i].diffusecol;\n"
    "        }\n"
    "        v_Colour.rgb = min(sum.rgb * in_Colour.rgb + ambientcol.rgb, vec3(1.0));\n"
    "    }\n"
    "    v_TexCoord = in_TexCoord;\n"
    "    v_Fog = FogFactor(p);\n"
    "}\n";

const char kPixel16[] = BUILTIN_HEADER BUILTIN_PIXEL_BLOCKS "in vec4 v_Colour;\n"
                                                            "in float v_Fog;\n"
                                                            "out vec4 o_Colour;\n"
                                                            "void main() {\n"
                                                            "    o_Colour = Finish(v_Colour, v_Fog);\n"
                                                            "}\n";

const char kPixelTextured[] = BUILTIN_HEADER BUILTIN_PIXEL_BLOCKS
    "layout(binding = 0) uniform sampler2D simpleTexture;\n"
    "in vec4 v_Colour;\n"
    "in vec2 v_TexCoord;\n"
    "in float v_Fog;\n"
    "out vec4 o_Colour;\n"
    "void main() {\n"
    "    o_Colour = Finish(texture(simpleTexture, v_TexCoord) * v_Colour, v_Fog);\n"
    "}\n";

const char* const kVertexCode[kBuiltinPairs] = {kVertex24, kVertex36Lit, kVertex16, kVertex24};
const char* const kPixelCode[kBuiltinPairs] = {kPixelTextured, kPixelTextured, kPixel16, kPixelTextured};

const GpuInputElementDesc kLayout16[] = {
    {"POSITION", 0, GpuFormat::R32G32B32Float, 0, 0},
    {"COLOR", 0, GpuFormat::R8G8B8A8Unorm, 0, 12},
};
const GpuInputElementDesc kLayout24[] = {
    {"POSITION", 0, GpuFormat::R32G32B32Float, 0, 12},
    {"COLOR", 0, GpuFormat::R8G8B8A8Unorm, 0, 8},
    {"TEXCOORD", 0, GpuFormat::R32G32Float, 0, 0},
};
const GpuInputElementDesc kLayout36[] = {
    {"POSITION", 0, GpuFormat::R32G32B32Float, 0, 0},
    {"NORMAL", 0, GpuFormat::R32G32B32Float, 0, 12},
    {"COLOR", 0, GpuFormat::R8G8B8A8Unorm, 0, 24},
    {"TEXCOORD", 0, GpuFormat::R32G32Float, 0, 28},
};

constexpr const char* kSourceFile = "VertexBuilderM";

const ShaderInputEntry kSignature16[] = {{1, 0}, {2, 0}};
const ShaderInputEntry kSignature24[] = {{1, 0}, {2, 0}, {4, 0}};
const ShaderInputEntry kSignature36[] = {{1, 0}, {3, 0}, {2, 0}, {4, 0}};

void MakeLayout(const GpuInputElementDesc* elements, uint32_t count, int pair, GpuInputLayoutHandle* layout, int line)
{
    GR_D3D_CheckHR(GR_D3D_Device->CreateInputLayout(elements, count, g_BuiltinShaders.vertexCode[pair],
                                                    g_BuiltinShaders.vertexCodeSize[pair], layout),
                   "GR_D3D_Device->CreateInputLayout", kSourceFile, line);
}

} // namespace

void GR_VB_CreateBuiltinShaders()
{
    GR_VB_ReleaseAll();
    if (!GR_D3D_Device) return;
    BuiltinShaderSet& set = g_BuiltinShaders;
    for (int pair = 0; pair < kBuiltinPairs; ++pair) {
        set.vertexCode[pair] = kVertexCode[pair];
        set.vertexCodeSize[pair] = std::strlen(kVertexCode[pair]);
        GR_D3D_CheckHR(
            GR_D3D_Device->CreateVertexShader(set.vertexCode[pair], set.vertexCodeSize[pair], &set.vertex[pair]), "",
            kSourceFile, 401);
    }
    for (int pair = 0; pair < kBuiltinPairs; ++pair) {
        GR_D3D_CheckHR(
            GR_D3D_Device->CreatePixelShader(kPixelCode[pair], std::strlen(kPixelCode[pair]), &set.pixel[pair]), "",
            kSourceFile, 418);
    }
    MakeLayout(kLayout36, 4, eBuiltin36Unlit, &set.layout36, 561);
    MakeLayout(kLayout16, 2, eBuiltin16, &set.layout16, 577);
    MakeLayout(kLayout24, 3, eBuiltin24, &set.layout24, 594);
}

void GR_VB_ReleaseBuiltinShaders()
{
    BuiltinShaderSet& set = g_BuiltinShaders;
    if (GR_D3D_Device) {
        for (int pair = 0; pair < kBuiltinPairs; ++pair) {
            GR_D3D_Device->Release(set.vertex[pair]);
            GR_D3D_Device->Release(set.pixel[pair]);
        }
        GR_D3D_Device->Release(set.layout16);
        GR_D3D_Device->Release(set.layout24);
        GR_D3D_Device->Release(set.layout36);
    }
    for (InputLayoutCache& cache : set.formatLayouts) InputLayoutCache_Release(&cache);
    set = BuiltinShaderSet{};
}

int GR_VB_SelectBuiltinShader(uint32_t stride, uint32_t usageMask, bool lit)
{
    if (stride == 16 || usageMask == 0x6) return eBuiltin16;
    if (stride == 24 || usageMask == 0x16) return eBuiltin24;
    if (stride == 36 || usageMask == 0x1E) return lit ? eBuiltin36Lit : eBuiltin36Unlit;
    return -1;
}

GpuInputLayoutHandle GR_VB_GetFixedLayout(uint32_t stride)
{
    switch (stride) {
    case 16:
        return g_BuiltinShaders.layout16;
    case 24:
        return g_BuiltinShaders.layout24;
    case 36:
        return g_BuiltinShaders.layout36;
    default:
        break;
    }
    return {};
}

const ShaderInputEntry* GR_VB_GetBuiltinSignature(int pair, uint32_t* count)
{
    switch (pair) {
    case eBuiltin16:
        *count = 2;
        return kSignature16;
    case eBuiltin24:
        *count = 3;
        return kSignature24;
    case eBuiltin36Unlit:
    case eBuiltin36Lit:
        *count = 4;
        return kSignature36;
    default:
        break;
    }
    *count = 0;
    return nullptr;
}

GpuInputLayoutHandle GR_VB_GetFormatLayout(int pair, uint32_t format)
{
    uint32_t count = 0;
    const ShaderInputEntry* signature = GR_VB_GetBuiltinSignature(pair, &count);
    if (!signature) return {};
    BuiltinShaderSet& set = g_BuiltinShaders;
    return Shader_GetOrCreateInputLayout(format, &set.formatLayouts[pair], signature, count, set.vertexCode[pair],
                                         set.vertexCodeSize[pair]);
}

const char* GR_VB_GetBuiltinVertexCode(int pair)
{
    return (pair >= 0 && pair < kBuiltinPairs) ? kVertexCode[pair] : nullptr;
}

const char* GR_VB_GetBuiltinPixelCode(int pair)
{
    return (pair >= 0 && pair < kBuiltinPairs) ? kPixelCode[pair] : nullptr;
}
