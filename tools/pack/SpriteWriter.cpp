/*
 * Turns sprite descriptions and their image files into sprite records in three steps that must run
 * in order. Pack_ReadSpriteImages loads the files and hands frame pixels to the shared
 * PackTextures, keeping only image indices in the sprite. Pack_PrepareSprites fetches those pixels
 * back to work out the bounding box and collision masks. Pack_WriteSprites measures the records
 * with a trial run of WriteRecord, lays out the offset table and writes them for good. Vector and
 * skeleton sprites take shorter paths that bypass frames and masks.
 */
#include "SpriteWriter.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "DataFileWriter.h"
#include "LayoutWriter.h"
#include "VectorWriter.h"
#include "runner/data/format/ContainerFormat.h"
#include "sprite/Image.h"
#include "sprite/ReadPNG.h"
#include "sprite/SpriteMask.h"

namespace {

// Rows follow each other without gaps, 4 bytes a pixel, so rgba holds width * height * 4 bytes.
struct Pixels {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgba;
};

bool ReadPNGFile(const std::string& folder, const std::string& name, Pixels* out, std::string* error)
{
    return Pack_ReadPNGFile(folder, name, &out->width, &out->height, &out->rgba, error);
}

// Column x0 onward, width columns, of a strip.
Pixels Cut(const Pixels& strip, int32_t x0, int32_t width)
{
    // Rows are copied one at a time because the strip's rows are longer than the frame's. For x0 =
    // 32 and width 32 in a strip 96 wide, row 2 is read from pixel 2 * 96 + 32 = 224 and written
    // at pixel 64.
    Pixels frame{width, strip.height, std::vector<uint8_t>(size_t(width) * size_t(strip.height) * 4)};
    for (int32_t y = 0; y < strip.height; ++y)
        std::memcpy(&frame.rgba[size_t(y) * size_t(width) * 4],
                    &strip.rgba[(size_t(y) * size_t(strip.width) + size_t(x0)) * 4], size_t(width) * 4);
    return frame;
}

bool ReadFrames(const std::string& folder, const PackSprite& sprite, std::vector<Pixels>* frames, std::string* error)
{
    // A strip takes precedence: when one is named, frameFiles is not looked at.
    if (!sprite.stripFile.empty()) {
        Pixels strip;
        if (!ReadPNGFile(folder, sprite.stripFile, &strip, error)) return false;
        // The test for zero comes first, as the remainder would otherwise divide by zero. A strip
        // 96 wide with 3 frames passes and gives frames 32 wide; with 5 frames it is refused.
        if (sprite.stripFrames == 0 || strip.width % int32_t(sprite.stripFrames) != 0) {
            *error = sprite.stripFile + " is " + std::to_string(strip.width) + " pixels wide, not a multiple of " +
                     std::to_string(sprite.stripFrames) + " frames";
            return false;
        }
        const int32_t width = strip.width / int32_t(sprite.stripFrames);
        for (uint32_t i = 0; i < sprite.stripFrames; ++i) frames->push_back(Cut(strip, int32_t(i) * width, width));
        return true;
    }
    for (const std::string& name : sprite.frameFiles) {
        frames->emplace_back();
        if (!ReadPNGFile(folder, name, &frames->back(), error)) return false;
        // The first frame is compared with itself and passes, so it sets the size the later ones
        // must match.
        if (frames->back().width != frames->front().width || frames->back().height != frames->front().height) {
            *error = name + " is not the size of the first frame";
            return false;
        }
    }
    return true;
}

// Copying the bytes avoids reading them through a wrongly aligned pointer. If rgba is shorter than
// the image's size, the pixels left over stay 0.
std::vector<uint32_t> AsPixels(const PackImage& image)
{
    std::vector<uint32_t> pixels(size_t(image.width) * size_t(image.height));
    std::memcpy(pixels.data(), image.rgba.data(), std::min(image.rgba.size(), pixels.size() * 4));
    return pixels;
}

// The argument at is the record's start in the chunk and is used only for the nine-slice offset.
// It changes that offset's value but not the record's length, so a trial run may pass 0.
void WriteRecord(ChunkWriter& chunk, size_t at, const PackSprite& sprite, const PackTextures& textures,
                 int32_t majorVersion)
{
    SpriteRecord head;
    head.name = sprite.name.c_str();
    head.width = sprite.width;
    head.height = sprite.height;
    head.bboxLeft = sprite.box[0];
    head.bboxTop = sprite.box[1];
    head.bboxRight = sprite.box[2];
    head.bboxBottom = sprite.box[3];
    head.transparent = sprite.transparent;
    head.smooth = sprite.smooth;
    head.preload = sprite.preload;
    head.bboxMode = sprite.bboxMode;
    head.collisionKind = sprite.collisionKind;
    head.originX = sprite.originX;
    head.originY = sprite.originY;
    // Newer files give the frame count in a word of its own (the short form's word at +56 then 0).
    const bool countWord = majorVersion >= SPRITE_PLAYBACK_MAJOR;
    // One word with three meanings: the mark of an extended record, 0 when the count has its own
    // word, or the frame count itself.
    head.frameCountOrMark = sprite.extended ? SPRITE_EXTENDED_MARK : countWord ? 0 : int32_t(sprite.frames.size());
    Layout_Write(chunk, head);
    // A nine-slice is dropped without an error unless the record is extended, the major version is
    // new enough and the sprite version is at least 3.
    const bool nine = sprite.extended && sprite.nineSlice && majorVersion >= SPRITE_PLAYBACK_MAJOR &&
                      sprite.version >= 3;
    const size_t maskBytes = size_t(SpriteMask_Bytes(sprite.width, sprite.height));
    if (sprite.extended) {
        SpriteExtendedRecord extended;
        extended.version = sprite.version;
        extended.playbackSpeed = sprite.playbackSpeed;
        extended.playbackSpeedType = sprite.playbackSpeedType;
        // The nine-slice record follows the frames and masks.
        if (nine) {
            // Adds up everything written before the nine-slice record, so a change to the fields
            // or their order below must be repeated here. The extended part is 8 + 8 + 4 + 4 = 24
            // bytes when nine holds. Two frames and one mask of 32 bytes add 4 + 8 + 4 + 32 = 48,
            // which puts the record 72 bytes past the end of the SpriteRecord.
            size_t end = at + Layout_Size<SpriteRecord>() + 8 + (majorVersion >= SPRITE_PLAYBACK_MAJOR ? 8 : 0) +
                         (sprite.version >= 2 ? 4 : 0) + (sprite.version >= 3 ? 4 : 0);
            end += 4 + 4 * sprite.frames.size() + 4 + maskBytes * sprite.masks.size();
            extended.nineSlice = FileOffset{uint32_t(end), nullptr};
        }
        if (sprite.sequenceAt) extended.sequence = FileOffset{uint32_t(*sprite.sequenceAt), CHUNK_SEQN};
        if (sprite.skeleton) extended.type = SPRITE_TYPE_SKELETON;
        if (!sprite.vectorFile.empty()) extended.type = SPRITE_TYPE_VECTOR;
        Layout_Write(chunk, extended, majorVersion);
        // The skeleton block, like the vector body below, takes the place of the frame list and
        // masks, so the record ends with it.
        if (sprite.skeleton) {
            Pack_WriteSkeletonBlock(chunk, *sprite.skeleton);
            return;
        }
        if (!sprite.vectorFile.empty()) {
            const std::vector<uint8_t> body = Pack_VectorBody(sprite.vectorData);
            chunk.Bytes(body.data(), body.size());
            return;
        }
    }
    // An extended record of an older file has no frame count: the runner reads it without frames.
    if (sprite.extended && !countWord) {
        chunk.U32(0);
        return;
    }
    if (countWord) chunk.U32(uint32_t(sprite.frames.size()));
    for (size_t image : sprite.frames) Layout_Write(chunk, Pack_TexturePageEntryOffset(textures, image));
    chunk.U32(uint32_t(sprite.masks.size()));
    for (const std::vector<uint8_t>& mask : sprite.masks) {
        // Each mask takes exactly maskBytes, cut or filled with zeros. The nine-slice offset above
        // is computed from that fixed size.
        chunk.Bytes(mask.data(), std::min(mask.size(), maskBytes));
        if (mask.size() < maskBytes) chunk.Zeros(maskBytes - mask.size());
    }
    if (nine) Layout_Write(chunk, *sprite.nineSlice);
}

} // namespace

// An empty result means the size is accepted. Callers put the result straight into their error
// string and test whether it is empty.
std::string Pack_ImageSizeError(const std::string& name, int64_t width, int64_t height)
{
    if (Image_OutsideSizeAllowed(width, height)) return {};
    return name + " claims " + std::to_string(width) + " x " + std::to_string(height) + " pixels, more than the " +
           std::to_string(Image_MaxSide()) + " a side an image may have";
}

bool Pack_ReadPNGFile(const std::string& folder, const std::string& name, int32_t* width, int32_t* height,
                      std::vector<uint8_t>* rgba, std::string* error)
{
    const std::string path = folder + "/" + name;
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        *error = "cannot read \"" + path + "\"";
        return false;
    }
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    const std::string unreadable = name + " is not a PNG image the packer can read";
    if (bytes.size() > UINT32_MAX) {
        *error = unreadable;
        return false;
    }
    const auto length = uint32_t(bytes.size());
    int claimedWidth = -1, claimedHeight = -1;
    // The size claimed in the header is checked before decoding, so an oversized image is refused
    // without its pixels being unpacked. When no size can be read, the decoder below gets to
    // reject the file.
    if (ReadPNG_GetSize(bytes.data(), length, &claimedWidth, &claimedHeight)) {
        *error = Pack_ImageSizeError(name, claimedWidth, claimedHeight);
        if (!error->empty()) return false;
    }
    PNGReadContext context;
    context.data = bytes.data();
    context.length = length;
    try {
        if (!ReadPNG(&context)) {
            *error = unreadable;
            return false;
        }
    } catch (const std::exception& e) {
        *error = name + ": " + e.what();
        return false;
    }
    *width = int32_t(context.width);
    *height = int32_t(context.height);
    // The pixels belong to the context, so they are copied out before it is released.
    rgba->assign(context.pixels, context.pixels + size_t(context.width) * context.height * 4);
    PNGReadContext_Release(&context, false);
    return true;
}

bool Pack_ReadSpriteImages(const std::string& folder, std::vector<PackSprite>* sprites, PackTextures* textures,
                           std::string* error)
{
    for (size_t i = 0; i < sprites->size(); ++i) {
        PackSprite& sprite = (*sprites)[i];
        if (!sprite.present) continue;
        // The vector file is tested before the skeleton, and both leave the loop early. Such
        // sprites get no frames here and keep the width and height they came with.
        if (!sprite.vectorFile.empty()) {
            std::ifstream file(folder + "/" + sprite.vectorFile, std::ios::binary);
            if (!file) {
                *error = "sprites[" + std::to_string(i) + "].vector (" + sprite.name + "): cannot read \"" +
                         sprite.vectorFile + "\"";
                return false;
            }
            sprite.vectorData.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
            continue;
        }
        if (sprite.skeleton) {
            if (!Pack_ReadSkeleton(folder, &*sprite.skeleton, error)) {
                *error = "sprites[" + std::to_string(i) + "] (" + sprite.name + "): " + *error;
                return false;
            }
            continue;
        }
        std::vector<Pixels> frames;
        if (!ReadFrames(folder, sprite, &frames, error)) {
            *error = "sprites[" + std::to_string(i) + "] (" + sprite.name + "): " + *error;
            return false;
        }
        sprite.frames.clear();
        for (size_t f = 0; f < frames.size(); ++f) {
            // ReadFrames has made sure the frames are all one size, so the value left by the last
            // one holds for the whole sprite.
            sprite.width = frames[f].width;
            sprite.height = frames[f].height;
            // The image is named after the sprite and frame number, as in "hero_0". Its pixels
            // move into textures, and the returned index is how later steps find them.
            sprite.frames.push_back(Pack_AddImage(textures, sprite.name + "_" + std::to_string(f), sprite.textureGroup,
                                                  frames[f].width, frames[f].height, std::move(frames[f].rgba)));
        }
    }
    return true;
}

void Pack_PrepareSprites(std::vector<PackSprite>* sprites, const PackTextures& textures)
{
    for (PackSprite& sprite : *sprites) {
        if (!sprite.present) continue;
        const int32_t w = sprite.width, h = sprite.height;
        std::vector<std::vector<uint32_t>> pixels;
        // The box and mask steps below read these pixels as w by h, so the stored images must
        // still have the sprite's size.
        for (size_t image : sprite.frames) pixels.push_back(AsPixels(textures.images[image]));
        // Starts inside out, with left and top at their largest and right and bottom at 0, ready
        // to be widened by the pixels of the frames. A 16 x 8 sprite starts at 15, 7, 0, 0.
        SpriteBox box{float(w - 1), float(h - 1), 0, 0};
        // A sprite that is not transparent gets the full box in every mode, so its manual box is
        // ignored.
        if (sprite.bboxMode == SPRITE_BBOX_FULL || !sprite.transparent) {
            box = {0, 0, float(w - 1), float(h - 1)};
        } else if (sprite.bboxMode == SPRITE_BBOX_MANUAL) {
            // On a sprite 32 wide, 40 becomes 31 and -3 becomes 0. The inner max keeps the upper
            // bound from falling below 0 for an empty sprite, which std::clamp does not allow.
            const auto clamp = [](int32_t v, int32_t limit) { return float(std::clamp(v, 0, std::max(limit - 1, 0))); };
            box = {clamp(sprite.manualBox[0], w), clamp(sprite.manualBox[1], h), clamp(sprite.manualBox[2], w),
                   clamp(sprite.manualBox[3], h)};
        } else {
            for (const std::vector<uint32_t>& frame : pixels)
                SpriteBox_Widen(frame.data(), w, h, sprite.tolerance, &box);
        }
        // Without frames the box is all zeros, whatever the mode chose above.
        if (sprite.frames.empty()) box = {};
        sprite.box = {int32_t(box.left), int32_t(box.top), int32_t(box.right), int32_t(box.bottom)};
        sprite.masks.clear();
        // Other collision kinds, and sprites without frames, keep an empty mask list, so stale
        // masks from an earlier run cannot remain.
        if (sprite.collisionKind != SPRITE_RECORD_PRECISE || pixels.empty()) continue;
        const size_t bytes = size_t(SpriteMask_Bytes(w, h));
        if (sprite.separateMasks) {
            for (const std::vector<uint32_t>& frame : pixels) {
                sprite.masks.emplace_back(bytes);
                SpriteMask_Build(sprite.masks.back().data(), bytes, w, h, frame.data(), SPRITE_MASK_PRECISE, box,
                                 nullptr);
            }
        } else {
            // One mask shared by every frame: the union of them all.
            std::vector<uint8_t> shared(bytes), next(bytes);
            for (const std::vector<uint32_t>& frame : pixels) {
                // The union so far is read from shared and the result goes to next; the swap then
                // makes it the input for the following frame. The first frame is joined with an
                // all-zero mask.
                SpriteMask_Build(next.data(), bytes, w, h, frame.data(), SPRITE_MASK_PRECISE, box, shared.data());
                shared.swap(next);
            }
            sprite.masks.push_back(std::move(shared));
        }
    }
}

void Pack_WriteSprites(DataFileWriter& file, const std::vector<PackSprite>& sprites, const PackTextures& textures,
                       int32_t majorVersion)
{
    std::vector<std::optional<size_t>> sizes;
    for (const PackSprite& sprite : sprites) {
        if (!sprite.present) {
            // An empty size keeps the slot of an absent sprite, so the sprites after it keep their
            // indices.
            sizes.emplace_back();
            continue;
        }
        // The offset table comes before the records and needs their lengths. These vary with
        // version, frames, masks and body, so each record is first written to a throwaway chunk
        // and measured.
        ChunkWriter scratch(CHUNK_SPRT);
        WriteRecord(scratch, 0, sprite, textures, majorVersion);
        sizes.emplace_back(scratch.Size());
    }
    ChunkWriter& chunk = file.Chunk(CHUNK_SPRT);
    Layout_WriteOffsetTable(chunk, sizes);
    for (const PackSprite& sprite : sprites)
        if (sprite.present) WriteRecord(chunk, chunk.Size(), sprite, textures, majorVersion);
}
