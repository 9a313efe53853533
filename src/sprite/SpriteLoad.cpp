// The sprites chunk's reader (SPRT_Load, declared with the table it fills).
#include "sprite/SpriteTable.h"

#include <string>

#include "core/Console.h"
#include "runner/data/DataReader.h"
#include "runner/data/LayoutReader.h"
#include "runner/data/RecordName.h"
#include "runner/data/format/SpriteFormat.h"
#include "sprite/Image.h"
#include "sprite/Sprite.h"
#include "sprite/TexturePageEntry.h"

namespace {

// Reads an unsigned count and accepts it only if it fits int32_t and the reader has room for that
// many elements. *count is written on success only.
bool ReadCount(DataReader& record, size_t elementSize, const char* what, int32_t* count)
{
    const uint32_t value = record.U32();
    if (record.Failed()) return false;
    if (value > uint32_t(INT32_MAX)) {
        record.Fail("a %s count of %u", what, value);
        return false;
    }
    // Checked before callers size their vectors by the count, so a corrupt value cannot cause a
    // huge allocation.
    if (!record.CountFits(value, elementSize)) return false;
    *count = int32_t(value);
    return true;
}

// Reads, in stream order, the frame count where it is stored here, one texture entry offset per
// frame, the mask count and the mask bytes.
bool ReadFrames(DataReader& record, int32_t majorVersion, CSprite* sprite)
{
    int32_t frameCount = sprite->m_frameCount;
    if (frameCount < 0) {
        record.Fail("a frame count of %d", frameCount);
        return false;
    }
    // From this version on, a count of 0 means that the real one comes next in the stream.
    // Otherwise the count is already known and is only checked against the room left, at 4 bytes
    // an offset.
    if (majorVersion >= SPRITE_PLAYBACK_MAJOR && frameCount == 0) {
        if (!ReadCount(record, 4, "frame", &frameCount)) return false;
    } else if (!record.CountFits(uint64_t(frameCount), 4)) {
        return false;
    }
    sprite->m_frameCount = frameCount;
    sprite->m_entries.assign(size_t(frameCount), nullptr);
    for (int32_t i = 0; i < frameCount; ++i) {
        const uint32_t offset = record.U32();
        if (record.Failed()) return false;
        // The slot stays null so that later frames keep their numbers: offsets 400, 0, 480 give
        // entry, null, entry.
        if (offset == 0) continue;
        TexturePageEntry* entry = TPAG_EntryAt(offset);
        if (entry == nullptr) {
            record.Fail("frame %d names no texture entry (offset %u)", i, offset);
            return false;
        }
        sprite->m_entries[size_t(i)] = entry;
    }
    int32_t maskCount = 0;
    const uint64_t maskBytes = SpriteMask_Bytes(sprite->m_width, sprite->m_height);
    if (!ReadCount(record, 1, "mask", &maskCount)) return false;
    if (maskCount > 0) {
        if (maskBytes == 0) {
            record.Fail("masks of an image of %d x %d", sprite->m_width, sprite->m_height);
            return false;
        }
        if (!record.CountFits(uint64_t(maskCount), size_t(maskBytes))) return false;
        // The masks are not copied: this points into the file image, which must stay in memory for
        // as long as the sprite uses them.
        sprite->m_dataMasks = record.Image().base + record.Position();
        sprite->m_dataMaskCount = maskCount;
        // One mask per frame only when the counts agree; 1 mask with 8 frames leaves this false.
        sprite->m_perFrameMasks = maskCount == frameCount;
        record.Skip(size_t(maskBytes) * size_t(maskCount));
    }
    return !record.Failed();
}

// The chunk supplies the bounds, while failures are put on the record, whose error SPRT_Load
// reports.
bool ReadNineSlice(DataReader& chunk, DataReader& record, uint32_t offset, CSprite* sprite)
{
    if (offset < chunk.Begin() || offset >= chunk.End()) {
        record.Fail("the nine-slice record at %u lies outside the chunk", offset);
        return false;
    }
    // A reader of its own, so following the offset does not move the record's position.
    DataReader at(chunk.Image(), offset, chunk.End());
    NineSliceRecord read;
    if (!Layout_Read(at, read)) {
        record.Fail("nine-slice: %s", at.Error().c_str());
        return false;
    }
    // Allocated only once the read has succeeded, so no failure path has to free it; SetNineSlice
    // takes it over below.
    auto* nine = new CNineSliceData();
    nine->left = read.left;
    nine->top = read.top;
    nine->right = read.right;
    nine->bottom = read.bottom;
    nine->enabled = read.enabled;
    nine->tileModes = read.tileModes;
    nine->stale = true;
    sprite->SetNineSlice(nine);
    return true;
}

// Order matters: the head gives the size that the masks are measured by, the extended part gives
// the type that selects the frame or body reader, and the sequence and nine-slice offsets are
// followed last.
bool ReadSprite(DataReader& chunk, DataReader& record, int32_t majorVersion, int32_t index, CSprite* sprite,
                const char** name)
{
    SpriteRecord head;
    if (!Layout_Read(record, head)) return false;
    *name = head.name;
    const std::string reportName = Record_ReportName(head.name, index);
    sprite->m_width = head.width;
    sprite->m_height = head.height;
    sprite->m_bbox = {float(head.bboxLeft), float(head.bboxTop), float(head.bboxRight), float(head.bboxBottom)};
    sprite->m_transparent = head.transparent;
    sprite->m_smooth = head.smooth;
    sprite->m_preload = head.preload;
    sprite->m_bboxMode = head.bboxMode;
    sprite->m_originX = head.originX;
    sprite->m_originY = head.originY;
    sprite->m_precise = head.collisionKind == SPRITE_RECORD_PRECISE;
    sprite->m_rotatedRectangle = head.collisionKind == SPRITE_RECORD_ROTATED;
    sprite->m_frameCount = head.frameCountOrMark;
    // A sprite's frames, masks and read-back bitmaps are sized by the record: it is held to the
    // image size rule (a sprite of no size has no image at all).
    const bool sized = head.width > 0 && head.height > 0;
    // Negative sides are refused, while 0 x 32 passes as a sprite without an image.
    if (head.width < 0 || head.height < 0 || (sized && !Image_OutsideSizeAllowed(head.width, head.height))) {
        record.Fail("a size of %d x %d (at most %d a side)", head.width, head.height, Image_MaxSide());
        return false;
    }
    SpriteExtendedRecord extended;
    // The mark sits in the frame count field, so the number copied from there is no count; it is
    // reset to 0 and ReadFrames then looks for the real one.
    if (head.frameCountOrMark == SPRITE_EXTENDED_MARK) {
        if (!Layout_Read(record, extended, majorVersion)) return false;
        sprite->m_type = extended.type;
        sprite->m_frameCount = 0;
        if (majorVersion >= SPRITE_PLAYBACK_MAJOR) {
            sprite->m_playbackSpeed = extended.playbackSpeed;
            sprite->m_playbackSpeedType = extended.playbackSpeedType;
        }
    }
    if (sprite->m_type == SPRITE_TYPE_BITMAP) {
        if (!ReadFrames(record, majorVersion, sprite)) return false;
        // Needed by the drawing entries, which cull by this radius; the size and origin are set by
        // now.
        sprite->ComputeBoundingRadius();
    } else if (sprite->m_type == SPRITE_TYPE_SKELETON && SpriteBody_Hooks().readSkeleton) {
        if (!SpriteBody_Hooks().readSkeleton(record, sprite, reportName.c_str())) return false;
    } else if (sprite->m_type == SPRITE_TYPE_VECTOR && SpriteBody_Hooks().readVector) {
        if (!SpriteBody_Hooks().readVector(record, sprite, reportName.c_str())) return false;
    } else {
        // Without the body readers (the loader's own tests) the sprite has no frames.
        g_DebugConsole->Output("Sprite %s: type %u is not supported yet; it has no frames\n", reportName.c_str(),
                               sprite->m_type);
        sprite->m_type = SPRITE_TYPE_BITMAP;
    }
    if (majorVersion >= SPRITE_PLAYBACK_MAJOR) {
        sprite->m_sequenceOffset = extended.sequence.value;
        // Only the offset is checked here, for 4 readable bytes; SPRT_Load gathers the offsets and
        // has the sequences read after the last sprite.
        if (extended.sequence.value != 0 && !record.Contains(extended.sequence.value, 4)) {
            record.Fail("the sequence at %u lies outside the file", extended.sequence.value);
            return false;
        }
        if (extended.nineSlice.value != 0 && !ReadNineSlice(chunk, record, extended.nineSlice.value, sprite))
            return false;
    }
    return true;
}

} // namespace

// Everything is built in a local table that replaces the current one at the very end, so a bad
// record leaves the existing sprites in place.
bool SPRT_Load(DataReader& chunk, int32_t majorVersion)
{
    int32_t count = 0;
    if (!ReadCount(chunk, 4, "sprite", &count)) return false;
    SpriteTableContents contents;
    contents.sprites.resize(size_t(count));
    contents.names.assign(size_t(count), nullptr);
    std::vector<std::pair<int32_t, uint32_t>> sequences;
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t offset = chunk.U32();
        if (chunk.Failed()) return false;
        // An offset of 0 keeps its index with a null sprite and a null name, so the sprites after
        // it are not renumbered.
        if (offset == 0) continue;
        if (offset < chunk.Begin() || offset >= chunk.End()) {
            chunk.Fail("the record of sprite %d at %u lies outside the chunk", i, offset);
            return false;
        }
        // Each record has its own reader, bounded by the chunk's end; its error is passed to the
        // chunk with the sprite's index added.
        DataReader record(chunk.Image(), offset, chunk.End());
        auto sprite = std::make_unique<CSprite>();
        const char* name = nullptr;
        if (!ReadSprite(chunk, record, majorVersion, i, sprite.get(), &name)) {
            chunk.Fail("sprite %d: %s", i, record.Error().c_str());
            return false;
        }
        // A sprite that exists gets at least an empty name; null is left to the empty slots.
        contents.names[size_t(i)] = name != nullptr ? name : "";
        if (sprite->m_sequenceOffset != 0) sequences.emplace_back(i, sprite->m_sequenceOffset);
        contents.sprites[size_t(i)] = std::move(sprite);
    }
    if (SpriteBody_Hooks().readSequences && !sequences.empty() && !SpriteBody_Hooks().readSequences(chunk, sequences))
        return false;
    SpriteTable_Replace(std::move(contents));
    return true;
}
