/*
 * Writes a room's layers as a count, a table of offsets and then the records themselves. Offsets
 * come before the records they point to, so the size functions work out every position in advance
 * and the write functions must then produce exactly that many bytes. A field added to a record
 * therefore has to be added to its size as well, or all later offsets point to the wrong place.
 */
#include "LayerWriter.h"

#include "DataFileWriter.h"

namespace {

// Sizes in bytes of what the writers below emit, with a text taking one 4-byte word. The header is
// twelve words, from the name to the parameter count; a parameter is three: type, name and value.
constexpr size_t kLayerHeader = 48;
constexpr size_t kParam = 12;
constexpr size_t kTileRecord = 48;
constexpr size_t kSpriteRecord = 44;
constexpr size_t kSequenceRecord = 44;

// One word for the count, then an offset and a record for each entry: two tiles take 4 + 2 * (4 +
// 48) = 108 bytes.
size_t ListSize(size_t count, size_t record)
{
    return 4 + count * (4 + record);
}

// Has to agree with WriteTypeData case by case; types without data of their own add nothing in
// either.
size_t TypeDataSize(const PackLayer& layer)
{
    switch (layer.type) {
    case PACK_LAYER_BACKGROUND:
        return 40;
    case PACK_LAYER_INSTANCES:
        return 4 + 4 * layer.instances.size();
    case PACK_LAYER_ASSETS:
        // The 12 bytes are the three list offsets, which are present even when the lists are
        // empty. An empty list adds nothing more, not even a count.
        return 12 + (layer.tiles.empty() ? 0 : ListSize(layer.tiles.size(), kTileRecord)) +
               (layer.sprites.empty() ? 0 : ListSize(layer.sprites.size(), kSpriteRecord)) +
               (layer.sequences.empty() ? 0 : ListSize(layer.sequences.size(), kSequenceRecord));
    case PACK_LAYER_TILEMAP:
        return 12 + 4 * layer.cells.size();
    default:
        return 0;
    }
}

size_t RecordSize(const PackLayer& layer)
{
    return kLayerHeader + kParam * layer.params.size() + TypeDataSize(layer);
}

// An offset table for entries of one size that follow it directly.
void OffsetTable(ChunkWriter& chunk, size_t count, size_t record)
{
    chunk.U32(uint32_t(count));
    // The count is already written, so the first record begins right after the offsets still to
    // come.
    size_t at = chunk.Size() + 4 * count;
    for (size_t i = 0; i < count; ++i, at += record) chunk.OffsetOfHere(at);
}

void WriteTypeData(ChunkWriter& chunk, const PackLayer& layer)
{
    switch (layer.type) {
    case PACK_LAYER_BACKGROUND:
        chunk.I32(layer.backgroundVisible ? 1 : 0);
        chunk.I32(layer.foreground ? 1 : 0);
        chunk.I32(layer.sprite);
        chunk.I32(layer.htiled ? 1 : 0);
        chunk.I32(layer.vtiled ? 1 : 0);
        chunk.I32(layer.stretch ? 1 : 0);
        chunk.U32(layer.colour);
        chunk.F32(layer.imageIndex);
        chunk.F32(layer.imageSpeed);
        chunk.I32(layer.speedType);
        break;
    case PACK_LAYER_INSTANCES:
        chunk.U32(uint32_t(layer.instances.size()));
        for (int32_t id : layer.instances) chunk.I32(id);
        break;
    case PACK_LAYER_ASSETS: {
        // With the chunk at 1000, two tiles and one sprite, the tiles start at 1012, the sprites
        // at 1012 + 108 = 1120 and the sequences at 1120 + 52 = 1172.
        const size_t tilesAt = chunk.Size() + 12;
        const size_t spritesAt = tilesAt + (layer.tiles.empty() ? 0 : ListSize(layer.tiles.size(), kTileRecord));
        const size_t sequencesAt = spritesAt +
                                   (layer.sprites.empty() ? 0 : ListSize(layer.sprites.size(), kSpriteRecord));
        // A 0 offset marks an absent list. The lists below must follow in the order tiles,
        // sprites, sequences, as the positions above assume.
        layer.tiles.empty() ? chunk.U32(0) : chunk.OffsetOfHere(tilesAt);
        layer.sprites.empty() ? chunk.U32(0) : chunk.OffsetOfHere(spritesAt);
        layer.sequences.empty() ? chunk.U32(0) : chunk.OffsetOfHere(sequencesAt);
        if (!layer.tiles.empty()) {
            OffsetTable(chunk, layer.tiles.size(), kTileRecord);
            for (const PackLayerTile& tile : layer.tiles) {
                // The two closing zeros are part of the 48-byte record; dropping them would
                // misplace every later tile.
                for (int32_t value : {tile.x, tile.y, tile.sprite, tile.left, tile.top, tile.width, tile.height, 0, 0})
                    chunk.I32(value);
                chunk.F32(tile.xscale);
                chunk.F32(tile.yscale);
                chunk.U32(tile.colour);
            }
        }
        if (!layer.sprites.empty()) {
            OffsetTable(chunk, layer.sprites.size(), kSpriteRecord);
            for (const PackLayerSprite& sprite : layer.sprites) {
                chunk.String(sprite.name);
                chunk.I32(sprite.sprite);
                chunk.I32(sprite.x);
                chunk.I32(sprite.y);
                chunk.F32(sprite.xscale);
                chunk.F32(sprite.yscale);
                chunk.U32(sprite.colour);
                chunk.F32(sprite.imageSpeed);
                chunk.I32(sprite.speedType);
                chunk.F32(sprite.imageIndex);
                chunk.F32(sprite.angle);
            }
        }
        if (!layer.sequences.empty()) {
            OffsetTable(chunk, layer.sequences.size(), kSequenceRecord);
            for (const PackLayerSequence& sequence : layer.sequences) {
                chunk.String(sequence.name);
                chunk.I32(sequence.sequence);
                chunk.I32(sequence.x);
                chunk.I32(sequence.y);
                chunk.F32(sequence.xscale);
                chunk.F32(sequence.yscale);
                chunk.U32(sequence.colour);
                chunk.F32(sequence.speedScale);
                chunk.I32(sequence.speedType);
                chunk.F32(sequence.headPosition);
                chunk.F32(sequence.angle);
            }
        }
        break;
    }
    case PACK_LAYER_TILEMAP:
        chunk.I32(layer.tileset);
        chunk.I32(layer.width);
        chunk.I32(layer.height);
        // The cells carry no count of their own, only the width and height before them, so there
        // must be width * height of them.
        for (uint32_t cell : layer.cells) chunk.U32(cell);
        break;
    default:
        break;
    }
}

} // namespace

// Gives the bytes Pack_WriteLayerList will add, so that a caller can place what comes after the
// list. An empty list still takes 4 bytes for its count.
size_t Pack_LayerListSize(const std::vector<PackLayer>& layers)
{
    size_t size = 4 + 4 * layers.size();
    for (const PackLayer& layer : layers) size += RecordSize(layer);
    return size;
}

void Pack_WriteLayerList(ChunkWriter& chunk, const std::vector<PackLayer>& layers)
{
    chunk.U32(uint32_t(layers.size()));
    // Records vary in length with their parameters and type data, so each offset is the previous
    // one plus that layer's own size.
    size_t at = chunk.Size() + 4 * layers.size();
    for (const PackLayer& layer : layers) {
        chunk.OffsetOfHere(at);
        at += RecordSize(layer);
    }
    for (const PackLayer& layer : layers) {
        // A layer without a name gets a 0 word in place of a text; the field keeps its width
        // either way, so the header stays at 48 bytes.
        layer.hasName ? chunk.String(layer.name) : chunk.U32(0);
        chunk.I32(layer.id);
        chunk.I32(layer.type);
        chunk.I32(layer.depth);
        chunk.F32(layer.x);
        chunk.F32(layer.y);
        chunk.F32(layer.hspeed);
        chunk.F32(layer.vspeed);
        chunk.I32(layer.visible ? 1 : 0);
        chunk.I32(layer.effectEnabled ? 1 : 0);
        layer.hasEffect ? chunk.String(layer.effectType) : chunk.U32(0);
        chunk.I32(int32_t(layer.params.size()));
        for (const PackEffectParam& param : layer.params) {
            chunk.U32(param.type);
            chunk.String(param.name);
            chunk.String(param.value);
        }
        WriteTypeData(chunk, layer);
    }
}
