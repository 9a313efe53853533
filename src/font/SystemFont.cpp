/*
 * Finds system font files through fontconfig, either by the file's own name or by family and
 * style, and hands back a path or the file's bytes. A lookup that reaches fontconfig loads a
 * configuration of its own and destroys it before returning, so lookups share no state but are
 * costly to repeat. Strings read from a pattern belong to that pattern, so paths are copied out
 * before the pattern goes.
 */
#include "font/SystemFont.h"

#include <fontconfig/fontconfig.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace {

// Every file fontconfig lists whose own name equals the name; the first found.
std::string FindFile(const std::string& name)
{
    if (name.empty() || name.find('/') != std::string::npos) return {};
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (config == nullptr) return {};
    std::string found;
    // An empty pattern matches every font; the object set limits what is listed of each to its
    // file.
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, nullptr);
    FcFontSet* fonts = FcFontList(config, pattern, objects);
    for (int i = 0; fonts != nullptr && i < fonts->nfont && found.empty(); ++i) {
        FcChar8* file = nullptr;
        if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) != FcResultMatch || file == nullptr) continue;
        const char* path = reinterpret_cast<const char*>(file);
        const char* slash = std::strrchr(path, '/');
        // The comparison is exact, case included: "arial.ttf" does not find a file called
        // "Arial.ttf".
        if (name == (slash != nullptr ? slash + 1 : path)) found = path;
    }
    if (fonts != nullptr) FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    return found;
}

// Whether the face of the file is of that style as fontconfig lists the face itself: italic takes
// an oblique face too, weights from semi-bold up are bold.
bool FaceHasStyle(FcConfig* config, const FcChar8* file, int face, bool bold, bool italic)
{
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FILE, file);
    FcPatternAddInteger(pattern, FC_INDEX, face);
    FcObjectSet* objects = FcObjectSetBuild(FC_WEIGHT, FC_SLANT, nullptr);
    FcFontSet* fonts = FcFontList(config, pattern, objects);
    bool style = false;
    if (fonts != nullptr && fonts->nfont > 0) {
        int weight = FC_WEIGHT_REGULAR;
        int slant = FC_SLANT_ROMAN;
        // Both flags must agree, so a bold italic face is refused when only bold is asked for. A
        // face whose weight or slant cannot be read as a plain integer is refused as well.
        style = FcPatternGetInteger(fonts->fonts[0], FC_WEIGHT, 0, &weight) == FcResultMatch &&
                FcPatternGetInteger(fonts->fonts[0], FC_SLANT, 0, &slant) == FcResultMatch &&
                (weight >= FC_WEIGHT_DEMIBOLD) == bold && (slant != FC_SLANT_ROMAN) == italic;
    }
    if (fonts != nullptr) FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return style;
}

} // namespace

std::string SystemFont_Find(const char* name)
{
    if (name == nullptr) return {};
    std::string path = FindFile(name);
    // "arial" is tried as it stands, then as "arial.ttf"; the second try loads the configuration
    // again.
    if (path.empty()) path = FindFile(std::string(name) + ".ttf");
    return path;
}

bool SystemFont_Exists(const char* name)
{
    return !SystemFont_Find(name).empty();
}

bool SystemFont_Read(const char* name, std::vector<uint8_t>* data)
{
    const std::string path = SystemFont_Find(name);
    if (path.empty()) return false;
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    // Whatever the vector held is replaced; an empty file still counts as read.
    data->assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return true;
}

std::string SystemFont_FindFamily(const char* family, bool bold, bool italic)
{
    if (family == nullptr) return {};
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (config == nullptr) return {};
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // The match needs a pattern completed by the configuration's rules and then by the defaults,
    // in this order; without them its answer is not dependable.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    std::string path;
    FcChar8* matchedFamily = nullptr;
    FcChar8* file = nullptr;
    // fontconfig always answers with some font: only one of the family and the style asked for
    // counts, by the face's own style (the answer's style is the one asked for, to be synthesised).
    if (match != nullptr && FcPatternGetString(match, FC_FAMILY, 0, &matchedFamily) == FcResultMatch &&
        FcStrCmpIgnoreCase(matchedFamily, reinterpret_cast<const FcChar8*>(family)) == 0 &&
        FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
        // Stays 0, the file's first face, when the match gives no index. The index matters for
        // collections, where one file holds faces of several styles.
        int face = 0;
        FcPatternGetInteger(match, FC_INDEX, 0, &face);
        if (FaceHasStyle(config, file, face, bold, italic)) path = reinterpret_cast<const char*>(file);
    }
    if (match != nullptr) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    return path;
}
