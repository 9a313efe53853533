/*
 * Compiles one GLSL stage into the record the blob writer takes. The source is parsed as given,
 * then rewritten line by line: loose uniforms move into one std140 block, samplers get binding
 * units, and vertex inputs get locations from their semantics. The rewritten text is parsed again,
 * and its reflection supplies the block size and the variable offsets. That rewritten text is also
 * the code stored in the result, so offsets and code belong together.
 */
#include "ShaderCompiler.h"

#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <mutex>
#include <sstream>

#include "platform/Gpu.h"

namespace {

constexpr uint32_t kVertexBlockBinding = 0;
// The native shader layer binds a pixel-stage buffer of register r at 8 + r.
constexpr uint32_t kPixelBlockBinding = 8;
// Vertex samplers count up from 8 and pixel samplers from 0, so the units of the two stages stay
// apart as long as the pixel stage has at most eight.
constexpr uint32_t kVertexSamplerBase = 8;
constexpr const char* kVertexBlock = "tw_VertexUniforms";
constexpr const char* kPixelBlock = "tw_PixelUniforms";

void InitialiseOnce()
{
    // glslang has to be initialised before its first use in the process; call_once also makes
    // other threads wait until that is done.
    static std::once_flag once;
    std::call_once(once, [] { glslang::InitializeProcess(); });
}

// The program refers to the shader without owning it, so both are kept together. Members are
// destroyed in reverse order, which takes the program down before the shader linked into it, as
// glslang requires.
struct Parsed {
    bool ok = false;
    std::string log;
    std::unique_ptr<glslang::TShader> shader;
    std::unique_ptr<glslang::TProgram> program;
};

Parsed Parse(const std::string& text, bool vertexStage)
{
    InitialiseOnce();
    const EShLanguage stage = vertexStage ? EShLangVertex : EShLangFragment;
    Parsed parsed;
    parsed.shader = std::make_unique<glslang::TShader>(stage);
    // setStrings keeps the pointer it is given and copies nothing, so source and text must stay
    // alive until parse returns.
    const char* source = text.c_str();
    parsed.shader->setStrings(&source, 1);
    parsed.shader->setEnvInput(glslang::EShSourceGlsl, stage, glslang::EShClientNone, 0);
    // 330 applies to text without a #version line; a version stated in the text takes precedence.
    if (!parsed.shader->parse(GetDefaultResources(), 330, false, EShMsgDefault)) {
        parsed.log = parsed.shader->getInfoLog();
        return parsed;
    }
    parsed.program = std::make_unique<glslang::TProgram>();
    parsed.program->addShader(parsed.shader.get());
    // Reflection needs a linked program, so it is built only when the link succeeds. Errors of
    // both steps are in the program's log, while parse errors are in the shader's.
    if (!parsed.program->link(EShMsgDefault) || !parsed.program->buildReflection()) {
        parsed.log = parsed.program->getInfoLog();
        return parsed;
    }
    parsed.ok = true;
    return parsed;
}

struct Declaration {
    std::string type;
    std::string name;
    std::string array; // "[n]" or empty
};

// The tokens of one line (words, and every other character alone), up to a line comment.
std::vector<std::string> Tokens(const std::string& line)
{
    // "uniform vec4 u_c[4]; // tint" gives uniform, vec4, u_c, [, 4, ] and the semicolon.
    std::vector<std::string> tokens;
    for (size_t i = 0; i < line.size();) {
        // The cast matters: the cctype functions are undefined for negative values, which a plain
        // char above 127 can be.
        const uint8_t c = uint8_t(line[i]);
        if (std::isspace(c)) {
            ++i;
        } else if (c == '/' && i + 1 < line.size() && line[i + 1] == '/') {
            break;
        } else if (std::isalnum(c) || c == '_') {
            size_t end = i;
            while (end < line.size() && (std::isalnum(uint8_t(line[end])) || line[end] == '_')) ++end;
            tokens.push_back(line.substr(i, end - i));
            i = end;
        } else {
            tokens.emplace_back(1, char(c));
            ++i;
        }
    }
    return tokens;
}

bool IsPrecision(const std::string& token)
{
    return token == "lowp" || token == "mediump" || token == "highp";
}

// "qualifier [precision] type name [ '[' n ']' ] ;" from token at on; false for anything else.
bool MatchDeclaration(const std::vector<std::string>& tokens, size_t at, const char* qualifier, Declaration* out)
{
    if (at >= tokens.size() || tokens[at] != qualifier) return false;
    ++at;
    // The precision word is skipped and not kept, so a rewritten declaration goes without it; in
    // desktop GLSL it has no effect.
    if (at < tokens.size() && IsPrecision(tokens[at])) ++at;
    if (at + 2 > tokens.size()) return false;
    out->type = tokens[at];
    out->name = tokens[at + 1];
    at += 2;
    out->array.clear();
    // A length has to be digits because it is read back as a number later. With a named constant
    // the bracket tokens stay unread and the match fails at the end.
    if (at + 3 <= tokens.size() && tokens[at] == "[" && tokens[at + 2] == "]" &&
        std::all_of(tokens[at + 1].begin(), tokens[at + 1].end(), [](char c) { return std::isdigit(uint8_t(c)); })) {
        out->array = "[" + tokens[at + 1] + "]";
        at += 3;
    }
    const auto word = [](const std::string& t) { return std::isalpha(uint8_t(t[0])) || t[0] == '_'; };
    // The semicolon must be the last token, so "uniform float a, b;" does not match. On false,
    // *out may already have been changed.
    return at + 1 == tokens.size() && tokens[at] == ";" && word(out->type) && word(out->name);
}

bool MatchUniform(const std::string& line, Declaration* out)
{
    return MatchDeclaration(Tokens(line), 0, "uniform", out);
}

// An input with or without a layout of its own (which is replaced); never an array.
bool MatchInput(const std::string& line, Declaration* out)
{
    const std::vector<std::string> tokens = Tokens(line);
    size_t at = 0;
    // Skips to just after the first closing parenthesis. Without one, at ends beyond the tokens,
    // which MatchDeclaration answers with false.
    if (!tokens.empty() && tokens[0] == "layout") {
        while (at < tokens.size() && tokens[at] != ")") ++at;
        ++at;
    }
    return MatchDeclaration(tokens, at, "in", out) && out->array.empty();
}

bool IsVersionLine(const std::string& line)
{
    const std::vector<std::string> tokens = Tokens(line);
    // The # is a token of its own, so "#  version 150" is recognised too.
    return tokens.size() >= 2 && tokens[0] == "#" && tokens[1] == "version";
}

bool IsSampler(const std::string& type)
{
    // A substring test, so that isampler2D and sampler2DShadow count as well.
    return type.find("sampler") != std::string::npos;
}

// The usage's semantic and index of a vertex input's name.
std::pair<const char*, uint32_t> Semantic(const std::string& name, uint32_t* nextTexcoord, std::vector<bool>* used)
{
    struct Known {
        const char* prefix;
        const char* semantic;
    };
    // The semantics are string literals, so the pointers handed out stay valid in the caller's
    // list.
    static const Known kKnown[] = {
        {"in_Position", "POSITION"}, {"in_Colour", "COLOR"}, {"in_TextureCoord", "TEXCOORD"}, {"in_Normal", "NORMAL"}};
    for (const Known& known : kKnown) {
        const std::string prefix = known.prefix;
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string rest = name.substr(prefix.size());
        // Digits may follow the prefix and nothing else: "in_Colour1" gives COLOR 1, while
        // "in_ColourMask" goes on to the fallback.
        if (!rest.empty() && !std::all_of(rest.begin(), rest.end(), [](char c) { return std::isdigit(uint8_t(c)); }))
            continue;
        // At most two digits reach stoul, so it cannot overflow.
        const uint32_t index = rest.empty() || rest.size() > 2 ? 0 : uint32_t(std::stoul(rest));
        if (std::string(known.semantic) == "TEXCOORD" && index < used->size()) (*used)[index] = true;
        return {known.semantic, index};
    }
    while (*nextTexcoord < used->size() && (*used)[*nextTexcoord]) ++*nextTexcoord;
    // Other names take the lowest texture coordinate still free. With in_TextureCoord marked
    // beforehand, two further inputs get TEXCOORD 1 and 2. The counter may run past the end of
    // used; the caller then relies on Gpu_SemanticLocation to accept or refuse the index.
    const uint32_t index = (*nextTexcoord)++;
    if (index < used->size()) (*used)[index] = true;
    return {"TEXCOORD", index};
}

// Columns and rows of a GL type enum; rows 0 for anything that is not a number.
void Shape(int glType, uint32_t* columns, uint32_t* rows, uint32_t* kind)
{
    *kind = 0;
    *rows = 1;
    // Kind 5 marks the square matrices, and the caller's size calculation depends on it. The other
    // listed types keep kind 0 and one row, so int and float look alike in the result.
    switch (glType) {
    case 0x1406: // float
    case 0x1404: // int
    case 0x1405: // unsigned int
    case 0x8B56: // bool
        *columns = 1;
        return;
    case 0x8B50:
    case 0x8B53:
    case 0x8B57:
    case 0x8DC6:
        *columns = 2;
        return;
    case 0x8B51:
    case 0x8B54:
    case 0x8B58:
    case 0x8DC7:
        *columns = 3;
        return;
    case 0x8B52:
    case 0x8B55:
    case 0x8B59:
    case 0x8DC8:
        *columns = 4;
        return;
    case 0x8B5A: // mat2
        *columns = *rows = 2;
        *kind = 5;
        return;
    case 0x8B5B: // mat3
        *columns = *rows = 3;
        *kind = 5;
        return;
    case 0x8B5C: // mat4
        *columns = *rows = 4;
        *kind = 5;
        return;
    default:
        *columns = 4;
        *rows = 0;
    }
}

std::string BaseName(std::string name)
{
    // The prefix goes first, so "tw_VS.u_light[0]" gives "u_light" and "a[0].b" gives "b". Cutting
    // at the bracket first would leave "a" for the second.
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos) name = name.substr(dot + 1);
    const size_t bracket = name.find('[');
    if (bracket != std::string::npos) name = name.substr(0, bracket);
    return name;
}

} // namespace

// Failures return early with error filled, and compiled is set to true only at the very end. The
// blob may be partly filled after a failure, so callers have to test compiled first.
ShaderStageResult Pack_CompileShaderStage(const std::string& text, bool vertexStage)
{
    ShaderStageResult result;
    // Parsing the untouched text first makes the log refer to the lines the caller knows, and the
    // rewriting below then works on valid GLSL.
    const Parsed original = Parse(text, vertexStage);
    if (!original.ok) {
        result.error = original.log;
        return result;
    }

    // Rewrite the top-level declarations line by line.
    std::istringstream lines(text);
    std::string line;
    std::ostringstream body;
    std::vector<Declaration> uniforms;
    bool hasVersion = false;
    uint32_t samplerUnit = vertexStage ? kVertexSamplerBase : 0;
    uint32_t nextTexcoord = 0;
    std::vector<bool> usedTexcoords(8, false);
    std::vector<std::pair<std::string, std::pair<const char*, uint32_t>>> inputs;
    // Known names first, so that other inputs take the texture coordinates they leave.
    if (vertexStage) {
        std::istringstream scan(text);
        while (std::getline(scan, line)) {
            Declaration d;
            // The returned semantic is dropped; the call is made for the marks it leaves in
            // usedTexcoords.
            if (MatchInput(line, &d) && d.name.rfind("in_TextureCoord", 0) == 0)
                Semantic(d.name, &nextTexcoord, &usedTexcoords);
        }
        // Semantic can have moved the counter during the scan, so the real pass starts over.
        nextTexcoord = 0;
    }
    while (std::getline(lines, line)) {
        Declaration d;
        if (!hasVersion && IsVersionLine(line)) {
            hasVersion = true;
            // The uniforms are known only after the last line, yet their block must precede any
            // use, so a marker holds its place. The version directive has to come first, and the
            // extension is what allows layout(binding) in version 330.
            body << "#version 330\n#extension GL_ARB_shading_language_420pack : require\n@BLOCK@\n";
            continue;
        }
        if (MatchUniform(line, &d)) {
            if (IsSampler(d.type)) {
                // The unit recorded here is the binding written on the next line; the increment
                // there prepares the following sampler.
                result.blob.samplers.push_back({d.name, samplerUnit});
                body << "layout(binding = " << samplerUnit++ << ") uniform " << d.type << " " << d.name << ";\n";
            } else {
                uniforms.push_back(d);
                // The uniform moves into the block, so its own declaration must not remain in the
                // body.
                body << "\n";
            }
            continue;
        }
        // Inputs of the pixel stage are not matched and pass through unchanged.
        if (vertexStage && MatchInput(line, &d)) {
            const std::string name = d.name;
            const auto semantic = Semantic(name, &nextTexcoord, &usedTexcoords);
            const int location = Gpu_SemanticLocation(semantic.first, semantic.second);
            if (location < 0) {
                result.error = "vertex input " + name + " has no place (" + semantic.first +
                               std::to_string(semantic.second) + ")";
                return result;
            }
            inputs.push_back({name, semantic});
            body << "layout(location = " << location << ") in " << d.type << " " << name << ";\n";
            continue;
        }
        body << line << "\n";
    }
    std::ostringstream block;
    const char* blockName = vertexStage ? kVertexBlock : kPixelBlock;
    const char* instance = vertexStage ? "tw_VS" : "tw_PS";
    if (!uniforms.empty()) {
        block << "layout(std140, row_major, binding = " << (vertexStage ? kVertexBlockBinding : kPixelBlockBinding)
              << ") uniform " << blockName << " {\n";
        for (const Declaration& d : uniforms) block << "    " << d.type << " " << d.name << d.array << ";\n";
        block << "} " << instance << ";\n";
        // The body goes on using the plain names: u_tint expands to tw_VS.u_tint in a vertex
        // stage. The macros come after the block because before it they would rewrite the member
        // declarations too.
        for (const Declaration& d : uniforms) block << "#define " << d.name << " " << instance << "." << d.name << "\n";
    }
    std::string rewritten = body.str();
    // Text without a version line gets the same head, marker included, so the find below has
    // something to hit. Without uniforms the marker is replaced by nothing.
    if (!hasVersion)
        rewritten = "#version 330\n#extension GL_ARB_shading_language_420pack : require\n@BLOCK@\n" + rewritten;
    rewritten.replace(rewritten.find("@BLOCK@"), 7, block.str());

    const Parsed device = Parse(rewritten, vertexStage);
    if (!device.ok) {
        result.error = device.log;
        return result;
    }
    if (!uniforms.empty()) {
        uint32_t size = 0;
        for (int i = 0; i < device.program->getNumUniformBlocks(); ++i) {
            const glslang::TObjectReflection& b = device.program->getUniformBlock(i);
            // Accepts the name as reported or with its qualifiers cut off. The max keeps a
            // negative size from turning into a huge unsigned one.
            if (BaseName(b.name) == blockName || b.name == blockName) size = uint32_t(std::max(b.size, 0));
        }
        // Rounds up to a multiple of 16: 20 becomes 32, and 32 stays.
        size = (size + 15) & ~15u;
        if (size == 0 || size > kShaderMaxConstantBufferBytes) {
            result.error = "the uniforms take " + std::to_string(size) + " bytes";
            return result;
        }
        result.blob.buffers.push_back({blockName, 0, size});
        // Going by declaration keeps the variables in source order. A uniform that reflection does
        // not report gets no entry, and the break stops at the first match.
        for (const Declaration& d : uniforms) {
            for (int i = 0; i < device.program->getNumUniformVariables(); ++i) {
                const glslang::TObjectReflection& u = device.program->getUniform(i);
                if (BaseName(u.name) != d.name) continue;
                uint32_t columns, rows, kind;
                Shape(u.glDefineType, &columns, &rows, &kind);
                uint32_t elements = 0;
                // Drops the opening bracket, and stoul stops at the closing one: "[12]" gives 12.
                // Without an array elements stays 0.
                if (!d.array.empty()) elements = uint32_t(std::stoul(d.array.substr(1)));
                // Follows std140: a row of a row_major matrix fills 16 bytes, so a mat3 takes 48
                // and a mat4 64, while a vec3 takes 12. Array elements are at least 16 bytes
                // apart, so float[3] takes 48 and mat4[2] 128.
                const uint32_t one = kind == 5 ? 16 * rows : 4 * columns;
                const uint32_t bytes = elements ? (kind == 5 ? one : 16) * elements : one;
                result.blob.variables.push_back(
                    {d.name, 0, uint32_t(std::max(u.offset, 0)), bytes, kind, columns, rows, elements});
                break;
            }
        }
    }
    // Inputs and attributes are filled together, so the same index means the same vertex input in
    // both.
    for (const auto& [name, semantic] : inputs) {
        result.blob.inputs.push_back({semantic.first, semantic.second});
        result.attributes.push_back(name);
    }
    result.blob.code.assign(rewritten.begin(), rewritten.end());
    result.compiled = true;
    return result;
}
