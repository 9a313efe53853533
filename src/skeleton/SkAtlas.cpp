/*
 * Parses the atlas text into pages and regions and works out each region's texture coordinates.
 * Read cuts the text into trimmed lines, then walks them once: a line without a colon names a page
 * or a region, and a line with one sets something on the latest of these. Each page's texture is
 * requested through the hooks as soon as its settings are read, and coordinates are computed at
 * the very end, when page sizes are final. The atlas owns its regions and calls the dispose hook
 * for its pages when it is destroyed.
 */
#include "skeleton/SkAtlas.h"

#include <cstdlib>
#include <cstring>

namespace {

struct Line {
    std::string text;
    bool indented = false;
};

// Carriage returns are stripped too, so text with CRLF line ends reads the same as text with plain
// newlines. A blank line becomes an empty string, which Read takes as a separator.
std::string Trim(const std::string& s)
{
    size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t' || s[a] == '\r')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r')) --b;
    return s.substr(a, b - a);
}

// "key: a, b, c" split into the key and up to four trimmed values; false without a colon.
bool KeyValues(const std::string& line, std::string* key, std::vector<std::string>* values)
{
    // Only the first colon splits the line; later ones stay in the values.
    const size_t colon = line.find(':');
    if (colon == std::string::npos) return false;
    *key = Trim(line.substr(0, colon));
    values->clear();
    std::string rest = line.substr(colon + 1);
    size_t start = 0;
    // The body runs at least once, so values holds at least one string, perhaps empty, and Read
    // can use values[0] without a check. Anything after the fourth value is dropped.
    while (values->size() < 4) {
        const size_t comma = rest.find(',', start);
        values->push_back(Trim(rest.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return true;
}

// The whole string must be a number, so "12px" fails. A number too big for long comes back from
// strtol as its limit and fails the range test. The bounds also leave room to add two results in
// an int32_t.
bool ToInt(const std::string& s, int32_t* out)
{
    if (s.empty()) return false;
    char* end = nullptr;
    const long value = std::strtol(s.c_str(), &end, 10);
    if (*end != '\0' || value < -1000000 || value > 1000000) return false;
    *out = int32_t(value);
    return true;
}

// Needs at least count values and ignores extra ones. On failure, out may already be partly
// written, so callers use it only after success.
bool Ints(const std::vector<std::string>& values, size_t count, int32_t* out)
{
    if (values.size() < count) return false;
    for (size_t i = 0; i < count; ++i)
        if (!ToInt(values[i], &out[i])) return false;
    return true;
}

} // namespace

// Also runs when Read gives up halfway, so textures already made are released. The hook can
// therefore receive a page for which createTexture never ran, with texturePage still -1.
SkAtlas::~SkAtlas()
{
    if (m_hooks.disposeTexture == nullptr) return;
    for (SkAtlasPage& page : pages) m_hooks.disposeTexture(&page);
}

std::unique_ptr<SkAtlas> SkAtlas::Read(const char* text, size_t length, const std::string& directory,
                                       const SkAtlasHooks& hooks, std::string* error)
{
    auto atlas = std::unique_ptr<SkAtlas>(new SkAtlas());
    // Set before parsing, because the destructor needs the hooks on each early return below.
    atlas->m_hooks = hooks;
    std::vector<Line> lines;
    size_t start = 0;
    // Runs one step past the text so that a last line without a newline is kept too.
    for (size_t i = 0; i <= length; ++i) {
        if (i < length && text[i] != '\n') continue;
        Line line;
        line.text.assign(text + start, i - start);
        line.indented = !line.text.empty() && (line.text[0] == ' ' || line.text[0] == '\t');
        line.text = Trim(line.text);
        lines.push_back(std::move(line));
        start = i + 1;
    }
    std::string key;
    std::vector<std::string> values;
    // A page starts at a name after an empty line (or at the first name); its settings follow;
    // then each region is a name with indented (or keyed) settings.
    bool expectPage = true;
    SkAtlasRegion* region = nullptr;
    for (size_t i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        // An empty line closes the current page: the next name opens a new one, and a setting
        // straight after it is an error.
        if (line.text.empty()) {
            expectPage = true;
            region = nullptr;
            continue;
        }
        const bool keyed = KeyValues(line.text, &key, &values);
        if (!keyed) {
            if (expectPage) {
                SkAtlasPage page;
                page.name = line.text;
                atlas->pages.push_back(page);
                expectPage = false;
                // Page settings come before any region.
                while (i + 1 < lines.size() && !lines[i + 1].text.empty() &&
                       KeyValues(lines[i + 1].text, &key, &values)) {
                    // Takes the setting line here, so the outer loop does not see it as a
                    // region's. Keys other than size are skipped.
                    ++i;
                    if (key == "size") {
                        int32_t size[2];
                        if (!Ints(values, 2, size) || size[0] < 0 || size[1] < 0) {
                            *error = "Invalid atlas page size: " + lines[i].text;
                            return nullptr;
                        }
                        atlas->pages.back().width = size[0];
                        atlas->pages.back().height = size[1];
                    }
                }
                SkAtlasPage& made = atlas->pages.back();
                // Called after the page's settings, so the hook sees the size from the text and
                // can still replace it. The path is a plain join: directory must end with its own
                // separator.
                if (hooks.createTexture != nullptr) hooks.createTexture(&made, directory + made.name);
                continue;
            }
            if (atlas->pages.empty()) {
                *error = "Atlas region before any page: " + line.text;
                return nullptr;
            }
            auto made = std::make_unique<SkAtlasRegion>();
            made->name = line.text;
            made->page = int32_t(atlas->pages.size()) - 1;
            atlas->regions.push_back(std::move(made));
            // Regions are held by pointer, so this address stays valid while the list grows.
            region = atlas->regions.back().get();
            continue;
        }
        // Page settings were consumed above, so a keyed line that gets here must belong to a
        // region.
        if (region == nullptr) {
            *error = "Atlas setting outside a region: " + line.text;
            return nullptr;
        }
        int32_t v[4];
        bool ok = true;
        if (key == "xy") {
            ok = Ints(values, 2, v);
            if (ok) region->x = v[0], region->y = v[1];
        } else if (key == "size") {
            ok = Ints(values, 2, v);
            if (ok) region->width = v[0], region->height = v[1];
        } else if (key == "bounds") {
            ok = Ints(values, 4, v);
            if (ok) region->x = v[0], region->y = v[1], region->width = v[2], region->height = v[3];
        } else if (key == "orig") {
            ok = Ints(values, 2, v);
            if (ok) region->originalWidth = v[0], region->originalHeight = v[1];
        } else if (key == "offset") {
            ok = Ints(values, 2, v);
            if (ok) region->offsetX = float(v[0]), region->offsetY = float(v[1]);
        } else if (key == "offsets") {
            // Offset and original size in one line: "offsets: 1, 2, 30, 40" gives offset 1, 2 and
            // original size 30 by 40.
            ok = Ints(values, 4, v);
            if (ok) {
                region->offsetX = float(v[0]), region->offsetY = float(v[1]);
                region->originalWidth = v[2], region->originalHeight = v[3];
            }
        } else if (key == "rotate") {
            // Accepts true for 90, false for 0, or a whole number of degrees.
            if (values[0] == "true")
                region->degrees = 90;
            else if (values[0] == "false")
                region->degrees = 0;
            else
                ok = ToInt(values[0], &region->degrees);
        } else if (key == "index") {
            ok = ToInt(values[0], &region->index);
        }
        // Unknown keys leave ok true and are ignored. A size can parse and still be negative, so
        // the sign is tested here.
        if (!ok || region->width < 0 || region->height < 0) {
            *error = "Invalid atlas region setting: " + line.text;
            return nullptr;
        }
    }
    for (auto& r : atlas->regions) {
        // A region that gives no original size counts as untrimmed and takes its own size.
        if (r->originalWidth == 0 && r->originalHeight == 0) {
            r->originalWidth = r->width;
            r->originalHeight = r->height;
        }
    }
    // Has to come last: settings may stand in any order, and the hook may have changed a page's
    // size.
    atlas->UpdateUvs();
    return atlas;
}

// The region's page index is forced to 0, the only page. UpdateUvs is not called, so the texture
// coordinates stay as passed in.
std::unique_ptr<SkAtlas> SkAtlas::Single(SkAtlasPage page, SkAtlasRegion region)
{
    auto atlas = std::unique_ptr<SkAtlas>(new SkAtlas());
    atlas->pages.push_back(std::move(page));
    region.page = 0;
    atlas->regions.push_back(std::make_unique<SkAtlasRegion>(std::move(region)));
    return atlas;
}

// Exact match; of regions that share a name, the first in the text is returned. The atlas keeps
// ownership.
const SkAtlasRegion* SkAtlas::FindRegion(const std::string& name) const
{
    for (const auto& region : regions)
        if (region->name == name) return region.get();
    return nullptr;
}

void SkAtlas::UpdateUvs()
{
    for (auto& r : regions) {
        if (r->page < 0 || size_t(r->page) >= pages.size()) continue;
        const SkAtlasPage& page = pages[size_t(r->page)];
        // Without a page size there is nothing to divide by, so the coordinates keep their earlier
        // values.
        if (page.width <= 0 || page.height <= 0) continue;
        // Width and height describe the upright image, so a region turned by 90 covers them
        // swapped on the page. On a page of 256 by 128, a turned region at 64, 32 with width 32
        // and height 16 covers 16 by 32: u = 0.25, v = 0.25, u2 = 0.3125, v2 = 0.5.
        const bool turned = r->degrees == 90;
        const float w = float(turned ? r->height : r->width), h = float(turned ? r->width : r->height);
        r->u = float(r->x) / float(page.width);
        r->v = float(r->y) / float(page.height);
        r->u2 = (float(r->x) + w) / float(page.width);
        r->v2 = (float(r->y) + h) / float(page.height);
    }
}
