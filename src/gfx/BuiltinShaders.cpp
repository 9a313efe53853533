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
#include <string>

// The one set of built-in shader objects. GR_VB_CreateBuiltinShaders fills it,
// GR_VB_ReleaseBuiltinShaders puts it back to an empty set, and the getters below read it without
// creating shaders themselves.
BuiltinShaderSet g_BuiltinShaders;

namespace {

// Every text is compiled twice: with FOG 1 for draws with fog on, and with FOG 0 for the rest.
// Without fog, llvmpipe neither computes the fog factor (most of a second matrix product) for
// each vertex nor sets up its interpolant for each triangle; the pictures are the same, because
// with fog off the factor is never read.
constexpr char kHeader[] = "#version 330\n"
                           "#extension GL_ARB_shading_language_420pack : require\n";

// The fog factor is linear in view-space z: with fogstart 100 and rcpfogrange 0.0025, a vertex at
// z 300 gets (300 - 100) * 0.0025 = 0.5. It leaves here unclamped, so it may be below 0 or above
// 1. Finish clamps it per pixel, which keeps the ramp right across a triangle that straddles the
// start of the fog.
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

// The members sit at offsets 0 to 20, and pad at 24 fills the block to 32 bytes. Finish drops a
// pixel whose alpha equals alpharef as well as those below it, so a reference of 0 still discards
// fully transparent pixels. Fog mixes only rgb, so the alpha that blending sees is the one that
// was tested.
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
    "#if FOG\n"                                                                                                        \
    "in float v_Fog;\n"                                                                                                \
    "#endif\n"                                                                                                         \
    "vec4 Finish(vec4 colour) {\n"                                                                                     \
    "    if (ps.alphatestenable != 0 && colour.a <= ps.alpharef) discard;\n"                                           \
    "#if FOG\n"                                                                                                        \
    "    if (ps.fogenable != 0)\n"                                                                                     \
    "        colour.rgb = mix(colour.rgb, vec3(ps.fogcolr, ps.fogcolg, ps.fogcolb), clamp(v_Fog, 0.0, 1.0));\n"        \
    "#endif\n"                                                                                                         \
    "    return colour;\n"                                                                                             \
    "}\n"

// GLSL wants each # directive on its own line, so these two pieces may only follow text that ends
// in a newline.
#define FOG_OUT "#if FOG\nout float v_Fog;\n#endif\n"
// Uses the local p, so it has to come after MAIN_START inside main.
#define FOG_WRITE "#if FOG\n    v_Fog = FogFactor(p);\n#endif\n"
// What every vertex stage reads and writes, and how its main starts.
#define POSITION_COLOUR_IO                                                                                             \
    "layout(location = 0) in vec3 in_Position;\n"                                                                      \
    "layout(location = 2) in vec4 in_Colour;\n"                                                                        \
    "out vec4 v_Colour;\n" FOG_OUT
// The attribute locations match the first numbers in the kSignature tables only for colour (2) and
// texture coordinate (4). Position is location 0 here but 1 there, and the normal is location 1
// here but 3 there.
#define TEXCOORD_IO                                                                                                    \
    "layout(location = 4) in vec2 in_TexCoord;\n"                                                                      \
    "out vec2 v_TexCoord;\n"
// Opens main and leaves it open, so each vertex text must add its own closing brace. v_Colour gets
// the plain vertex colour here, which the lit text overwrites only when lighting is enabled.
#define MAIN_START                                                                                                     \
    "void main() {\n"                                                                                                  \
    "    vec4 p = vec4(in_Position, 1.0);\n"                                                                           \
    "    gl_Position = p * worldviewprojmat;\n"                                                                        \
    "    v_Colour = in_Colour;\n"

// The string literals join at compile time, so the order of the pieces is the order of the GLSL:
// blocks and FogFactor first, then inputs and outputs, then main.
const char kVertex16[] = BUILTIN_VERTEX_BLOCKS POSITION_COLOUR_IO MAIN_START FOG_WRITE "}\n";

// Pair 36 unlit is pair 24 with a normal it does not read.
const char kVertex24[] = BUILTIN_VERTEX_BLOCKS POSITION_COLOUR_IO TEXCOORD_IO MAIN_START
    "    v_TexCoord = in_TexCoord;\n" FOG_WRITE "}\n";

// A directional light's posdir points the way the light travels, hence the dot product with -n; it
// is not normalised, so its length scales the brightness. Point lights have no falloff: full
// strength inside range, nothing from range outwards. Both loops run over all 8 entries, so an
// unused one must add nothing, through a zero colour or, for a point light, a zero range. Ambient
// is added after the vertex colour is multiplied in, so it is not tinted: 0.5 * 0.8 + 0.2 = 0.6.
// Alpha stays the vertex's.
const char kVertex36Lit[] = BUILTIN_VERTEX_BLOCKS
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
    "layout(location = 1) in vec3 in_Normal;\n" POSITION_COLOUR_IO TEXCOORD_IO MAIN_START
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
    "    v_TexCoord = in_TexCoord;\n" FOG_WRITE "}\n";

// Has no sampler and no texture coordinate, because the 16-byte vertex carries only a position and
// a colour.
const char kPixel16[] = BUILTIN_PIXEL_BLOCKS "in vec4 v_Colour;\n"
                                             "out vec4 o_Colour;\n"
                                             "void main() {\n"
                                             "    o_Colour = Finish(v_Colour);\n"
                                             "}\n";

// The texture is multiplied by the vertex colour before Finish, so the alpha test sees the
// product: texture alpha 0.5 with vertex alpha 0.5 is tested as 0.25.
const char kPixelTextured[] = BUILTIN_PIXEL_BLOCKS
    "layout(binding = 0) uniform sampler2D simpleTexture;\n"
    "in vec4 v_Colour;\n"
    "in vec2 v_TexCoord;\n"
    "out vec4 o_Colour;\n"
    "void main() {\n"
    "    o_Colour = Finish(texture(simpleTexture, v_TexCoord) * v_Colour);\n"
    "}\n";

// Both tables are indexed by BuiltinShaderPair, so their order must follow the enum: 36 unlit, 36
// lit, 16, 24. A new pair needs an entry in each at the same index.
const char* const kVertexCode[kBuiltinPairs] = {kVertex24, kVertex36Lit, kVertex16, kVertex24};
const char* const kPixelCode[kBuiltinPairs] = {kPixelTextured, kPixelTextured, kPixel16, kPixelTextured};

// The whole texts, [fog][pair]: the header, the switch, the body.
struct Texts {
    std::string vertex[2][kBuiltinPairs];
    std::string pixel[2][kBuiltinPairs];
};

// Builds the sixteen texts on the first call and keeps them for the rest of the program. The c_str
// pointers handed out by the getters and stored in g_BuiltinShaders.vertexCode therefore stay
// valid, even after the shaders are released. No device is needed.
const Texts& AllTexts()
{
    static const Texts texts = [] {
        Texts made;
        for (int fog = 0; fog < 2; ++fog) {
            // The FOG switch goes between header and body: #version has to come before everything
            // else in a GLSL text, and the body's #if FOG lines need the macro already defined.
            const std::string head = std::string(kHeader) + (fog ? "#define FOG 1\n" : "#define FOG 0\n");
            for (int pair = 0; pair < kBuiltinPairs; ++pair) {
                made.vertex[fog][pair] = head + kVertexCode[pair];
                made.pixel[fog][pair] = head + kPixelCode[pair];
            }
        }
        return made;
    }();
    return texts;
}

// Three floats end at byte 12 and the four colour bytes end at 16, the whole stride.
const GpuInputElementDesc kLayout16[] = {
    {"POSITION", 0, GpuFormat::R32G32B32Float, 0, 0},
    {"COLOR", 0, GpuFormat::R8G8B8A8Unorm, 0, 12},
};
// The elements are listed as position, colour, texture coordinate, but lie in memory the other way
// round: texture coordinate at 0, colour at 8, position at 12, ending at 24. The offsets decide
// where data is read, so vertex writers must follow them and not the listing.
const GpuInputElementDesc kLayout24[] = {
    {"POSITION", 0, GpuFormat::R32G32B32Float, 0, 12},
    {"COLOR", 0, GpuFormat::R8G8B8A8Unorm, 0, 8},
    {"TEXCOORD", 0, GpuFormat::R32G32Float, 0, 0},
};
// Here memory order and listing agree: 12 bytes of position, 12 of normal, 4 of colour and 8 of
// texture coordinate make 36.
const GpuInputElementDesc kLayout36[] = {
    {"POSITION", 0, GpuFormat::R32G32B32Float, 0, 0},
    {"NORMAL", 0, GpuFormat::R32G32B32Float, 0, 12},
    {"COLOR", 0, GpuFormat::R8G8B8A8Unorm, 0, 24},
    {"TEXCOORD", 0, GpuFormat::R32G32Float, 0, 28},
};

// The file name that GR_D3D_CheckHR prints when one of the creation calls here fails.
constexpr const char* kSourceFile = "VertexBuilderM";

// The first numbers of a signature are the bits of the usage mask that GR_VB_SelectBuiltinShader
// accepts for the same pair: 1 and 2 give 0x6, adding 4 gives 0x16, and adding 3 gives 0x1E.
// Change the two together.
const ShaderInputEntry kSignature16[] = {{1, 0}, {2, 0}};
const ShaderInputEntry kSignature24[] = {{1, 0}, {2, 0}, {4, 0}};
const ShaderInputEntry kSignature36[] = {{1, 0}, {3, 0}, {2, 0}, {4, 0}};

// The set's shaders by [fog][pair]. The pairs without fog come first, so the common fog-off
// draws keep the lowest handles.
struct Stages {
    GpuVertexShaderHandle* vertex[2];
    GpuPixelShaderHandle* pixel[2];
};

// Index 0 is the variant without fog and index 1 the one with it, the same order as in Texts, so a
// bool can serve as the index. The result points into the set and owns nothing.
Stages StagesOf(BuiltinShaderSet& set)
{
    return {{set.vertexNoFog, set.vertex}, {set.pixelNoFog, set.pixel}};
}

// Reads the pair's code from g_BuiltinShaders, so vertexCode and vertexCodeSize must be filled
// before the call.
void MakeLayout(const GpuInputElementDesc* elements, uint32_t count, int pair, GpuInputLayoutHandle* layout, int line)
{
    GR_D3D_CheckHR(GR_D3D_Device->CreateInputLayout(elements, count, g_BuiltinShaders.vertexCode[pair],
                                                    g_BuiltinShaders.vertexCodeSize[pair], layout),
                   "GR_D3D_Device->CreateInputLayout", kSourceFile, line);
}

} // namespace

// Without a device it stops after the release, leaving no new shaders. Otherwise the order is
// shaders, then code pointers, then the layouts that need those pointers. The results of
// GR_D3D_CheckHR are not used, so one failed creation is reported and the rest still go ahead.
void GR_VB_CreateBuiltinShaders()
{
    GR_VB_ReleaseAll();
    if (!GR_D3D_Device) return;
    BuiltinShaderSet& set = g_BuiltinShaders;
    const Texts& texts = AllTexts();
    const Stages stages = StagesOf(set);
    for (int fog = 0; fog < 2; ++fog) {
        for (int pair = 0; pair < kBuiltinPairs; ++pair) {
            const std::string& code = texts.vertex[fog][pair];
            GR_D3D_CheckHR(GR_D3D_Device->CreateVertexShader(code.data(), code.size(), &stages.vertex[fog][pair]), "",
                           kSourceFile, 401);
        }
        for (int pair = 0; pair < kBuiltinPairs; ++pair) {
            const std::string& code = texts.pixel[fog][pair];
            GR_D3D_CheckHR(GR_D3D_Device->CreatePixelShader(code.data(), code.size(), &stages.pixel[fog][pair]), "",
                           kSourceFile, 418);
        }
    }
    // Both variants read the same inputs, so layouts made against one serve the other.
    for (int pair = 0; pair < kBuiltinPairs; ++pair) {
        // These are borrowed pointers into the static texts, so nothing frees them.
        // GR_VB_GetFormatLayout uses them later for layouts made on demand.
        set.vertexCode[pair] = texts.vertex[1][pair].c_str();
        set.vertexCodeSize[pair] = texts.vertex[1][pair].size();
    }
    // One layout serves the lit and the unlit pair, as GR_VB_GetFixedLayout knows only the stride.
    // It describes the normal although the unlit vertex text does not read it.
    MakeLayout(kLayout36, 4, eBuiltin36Unlit, &set.layout36, 561);
    MakeLayout(kLayout16, 2, eBuiltin16, &set.layout16, 577);
    MakeLayout(kLayout24, 3, eBuiltin24, &set.layout24, 594);
}

// Shaders and fixed layouts can only be released through the device, so that part is skipped when
// there is none. The set is emptied in either case.
void GR_VB_ReleaseBuiltinShaders()
{
    BuiltinShaderSet& set = g_BuiltinShaders;
    if (GR_D3D_Device) {
        const Stages stages = StagesOf(set);
        for (int fog = 0; fog < 2; ++fog) {
            for (int pair = 0; pair < kBuiltinPairs; ++pair) {
                GR_D3D_Device->Release(stages.vertex[fog][pair]);
                GR_D3D_Device->Release(stages.pixel[fog][pair]);
            }
        }
        GR_D3D_Device->Release(set.layout16);
        GR_D3D_Device->Release(set.layout24);
        GR_D3D_Device->Release(set.layout36);
    }
    // The caches must be released before the assignment below, which would otherwise overwrite
    // what they hold.
    for (InputLayoutCache& cache : set.formatLayouts) InputLayoutCache_Release(&cache);
    set = BuiltinShaderSet{};
}

// A match on either stride or mask is enough, and the tests run from the smallest pair up: stride
// 16 with mask 0x1E gives eBuiltin16, while stride 20 with mask 0x16 gives eBuiltin24. lit matters
// only for the 36 pair. Callers have to check for -1 before using the result as an index.
int GR_VB_SelectBuiltinShader(uint32_t stride, uint32_t usageMask, bool lit)
{
    if (stride == 16 || usageMask == 0x6) return eBuiltin16;
    if (stride == 24 || usageMask == 0x16) return eBuiltin24;
    if (stride == 36 || usageMask == 0x1E) return lit ? eBuiltin36Lit : eBuiltin36Unlit;
    return -1;
}

// The handles come straight from the set, so before creation and after a release a known stride
// also yields a default handle.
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

// count is always written, so it must not be null; an unknown pair sets it to 0 and returns null.
// Both 36 pairs share one signature with the normal in it, whether or not the shader reads it.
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
    // The null signature also rejects a pair outside 0 to 3, such as the -1 of
    // GR_VB_SelectBuiltinShader, before it can index the arrays below.
    if (!signature) return {};
    BuiltinShaderSet& set = g_BuiltinShaders;
    // Each pair has its own cache because a layout is made against that pair's vertex code. The
    // fog variant plays no part in the key.
    return Shader_GetOrCreateInputLayout(format, &set.formatLayouts[pair], signature, count, set.vertexCode[pair],
                                         set.vertexCodeSize[pair]);
}

// pair indexes the arrays directly and must be 0 to 3; fog picks row 0 or 1. Both output pointers
// are written unconditionally.
void GR_VB_GetBuiltinStages(int pair, bool fog, GpuVertexShaderHandle* vertex, GpuPixelShaderHandle* pixel)
{
    const Stages stages = StagesOf(g_BuiltinShaders);
    *vertex = stages.vertex[fog][pair];
    *pixel = stages.pixel[fog][pair];
}

// The text includes the header and the FOG line, just as it is given to the device. The pointer
// belongs to the static texts and must not be freed.
const char* GR_VB_GetBuiltinVertexCode(int pair, bool fog)
{
    return (pair >= 0 && pair < kBuiltinPairs) ? AllTexts().vertex[fog][pair].c_str() : nullptr;
}

const char* GR_VB_GetBuiltinPixelCode(int pair, bool fog)
{
    return (pair >= 0 && pair < kBuiltinPairs) ? AllTexts().pixel[fog][pair].c_str() : nullptr;
}
