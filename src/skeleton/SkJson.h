#pragma once
// The skeleton kit's JSON reader: skeleton data from a skeleton text, its attachments bound to
// the regions of an atlas. Every name and index of the text is checked; a text that names
// something missing or out of range gives no data and an error text.

#include <memory>
#include <string>

class SkAtlas;
struct SkAtlasRegion;
struct SkAttachment;
struct SkSkeletonData;

class SkJsonReader {
public:
    explicit SkJsonReader(const SkAtlas* atlas) : m_atlas(atlas) {}

    // Null with Error() set when the text does not give valid data.
    std::unique_ptr<SkSkeletonData> Read(const char* text);

    const std::string& Error() const { return m_error; }

private:
    const SkAtlas* m_atlas;
    std::string m_error;
};

// A region or mesh attachment bound to its atlas region: the quad's corners and texture
// coordinates, or the mesh's page coordinates.
void SkAttachment_BindRegion(SkAttachment* attachment, const SkAtlasRegion* region);
