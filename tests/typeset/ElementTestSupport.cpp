/*
 * Swaps the shader and vertex-submit entries for spies, so that a test can compare what a draw
 * asked for as plain text. SetUp saves the original functions and installs the spies, both in the
 * builtin function table and in the direct hooks, and TearDown puts the originals back. Either
 * route appends to one shared log, which TakeCalls and TakeUniforms hand over and empty. Uniform
 * handles are made up by the shader_get_uniform spy, whose list of names lets later writes be
 * logged under the uniform's name.
 */
#include "ElementTestSupport.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "Pack.h"
#include "ShaderWriter.h"
#include "core/RValue.h"

using namespace twl;
using namespace typeset;

namespace {

// Kept at file level because the spies are plain functions with no fixture to write to.
std::vector<std::string> g_calls;
// The handles shader_get_uniform gave, by their names: handle 1000 + i is g_uniformNames[i].
std::vector<std::string> g_uniformNames;

// %g keeps six significant digits and drops trailing zeros, so 1.0 is logged as "1" and 0.25 as
// "0.25".
std::string Number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// Puts a space before each value, so the result can be appended straight to a name. An array is
// flattened into its elements and logs the same text as separate arguments would.
std::string ValuesText(int argc, RValue* args, int first)
{
    std::string text;
    for (int i = first; i < argc; ++i) {
        const Value value = Value::CopyOf(&args[i]);
        if (std::string(value.KindName()) == "array") {
            for (int32_t k = 0; k < value.Raw()->AsArray()->m_length; ++k) text += " " + Number(value.At(k).ToReal());
        } else {
            text += " " + Number(value.ToReal());
        }
    }
    return text;
}

// Handle 1001 gives index 1, the second name asked for. A handle outside the list becomes "handle
// N", which TakeUniforms drops because it lacks the "u_" prefix.
std::string UniformName(RValue* handle)
{
    const int32_t index = RValue_ToInt32(handle) - 1000;
    return index >= 0 && index < int32_t(g_uniformNames.size()) ? g_uniformNames[size_t(index)]
                                                                : "handle " + Number(RValue_ToReal(handle));
}

TWL_BUILTIN(Spy_shader_set)
{
    g_calls.push_back("shader_set" + ValuesText(argc, args, 0));
}
TWL_BUILTIN(Spy_shader_reset)
{
    g_calls.push_back("shader_reset");
}
TWL_BUILTIN(Spy_shader_get_uniform)
{
    // A name asked for twice is stored twice and gets two handles, both leading back to the same
    // name.
    g_uniformNames.push_back(Value::CopyOf(&args[1]).ToText());
    RValue_MakeReal(result, double(1000 + g_uniformNames.size() - 1));
}
TWL_BUILTIN(Spy_shader_set_uniform)
{
    g_calls.push_back(UniformName(&args[0]) + ValuesText(argc, args, 1));
}

// The library writes uniforms of numbers through the kit's direct entries (values[0] the handle).
void SpyDirectUniform(int count, const double* values)
{
    RValue handle;
    RValue_MakeReal(&handle, values[0]);
    std::string text = UniformName(&handle);
    for (int i = 1; i < count; ++i) text += " " + Number(values[i]);
    g_calls.push_back(text);
}

// And submits the pages' buffers and chooses the text shaders through them.
void SpyDirectSubmit(double buffer, int, const RValue*)
{
    g_calls.push_back("vertex_submit " + Number(buffer));
}
void SpyDirectShaderSet(double shader)
{
    g_calls.push_back("shader_set " + Number(shader));
}
void SpyDirectShaderReset()
{
    g_calls.push_back("shader_reset");
}

// The three uniform setters share one spy, so the log does not tell which of them was called.
const std::pair<const char*, BuiltinFunction> kSpies[] = {
    {"shader_set", Spy_shader_set},
    {"shader_reset", Spy_shader_reset},
    {"shader_get_uniform", Spy_shader_get_uniform},
    {"shader_set_uniform_f", Spy_shader_set_uniform},
    {"shader_set_uniform_i", Spy_shader_set_uniform},
    {"shader_set_uniform_f_array", Spy_shader_set_uniform},
};

} // namespace

Value ElementTest::Typeset(const Value& text, const Value& uniqueId)
{
    return uniqueId.IsUndefined() ? Run(twl_Script_typeset, text) : Run(twl_Script_typeset, text, uniqueId);
}

std::vector<std::string> ElementTest::TakeCalls()
{
    std::vector<std::string> calls;
    calls.swap(g_calls);
    return calls;
}

// Empties the whole log through TakeCalls, so the calls that are not uniform writes are gone
// afterwards too.
std::vector<std::string> ElementTest::TakeUniforms()
{
    std::vector<std::string> uniforms;
    for (const std::string& call : TakeCalls())
        if (call.rfind("u_", 0) == 0) uniforms.push_back(call);
    return uniforms;
}

void ElementTest::AddToGame(PackGame& game)
{
    ModelTest::AddToGame(game);
    const auto read = [](const char* file) {
        std::ifstream in(std::string(TYPESET_SHADERS) + "/" + file);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    PackShader standard;
    standard.name = "__typeset_shader_standard";
    Pack_CompileShaderTexts(read("typeset_standard.vsh"), read("typeset_standard.fsh"), &standard);
    // Must follow the base class's AddToGame, so that this shader is the one left at index 1.
    game.shaders[1] = standard;
}

void ElementTest::SetUp()
{
    ModelTest::SetUp();
    for (const auto& [name, spy] : kSpies) {
        FunctionEntry* entry = nullptr;
        ASSERT_TRUE(Code_Function_GetEntry(Function_FindBuiltin(name), &entry)) << name;
        // The original has to be read before Function_Replace overwrites the entry, since TearDown
        // restores from this list.
        m_originals.emplace_back(name, entry->function);
        Function_Replace(name, spy);
    }
    VertexDirectHooks& direct = VertexDirect_Hooks();
    m_directUniforms = {direct.shaderSetUniformF, direct.shaderSetUniformI};
    direct.shaderSetUniformF = SpyDirectUniform;
    direct.shaderSetUniformI = SpyDirectUniform;
    m_directShader = {direct.shaderSet, direct.shaderReset};
    direct.shaderSet = SpyDirectShaderSet;
    direct.shaderReset = SpyDirectShaderReset;
    m_directSubmit = direct.submit;
    direct.submit = SpyDirectSubmit;
    g_calls.clear();
    // With the names gone, the next handle given is 1000 again.
    g_uniformNames.clear();
    Set(TypesetTest::State(), n___default_font, String(kParserFont));
}

void ElementTest::TearDown()
{
    for (const auto& [name, original] : m_originals) Function_Replace(name, original);
    VertexDirect_Hooks().shaderSetUniformF = m_directUniforms.first;
    VertexDirect_Hooks().shaderSetUniformI = m_directUniforms.second;
    VertexDirect_Hooks().shaderSet = m_directShader.first;
    VertexDirect_Hooks().shaderReset = m_directShader.second;
    VertexDirect_Hooks().submit = m_directSubmit;
    ModelTest::TearDown();
}
