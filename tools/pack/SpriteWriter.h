#pragma once
// The sprites chunk (SPRT): every sprite of game.json with its frames (images on the texture
// pages), origin, bounding box and collision masks computed here, as the runner would compute
// them from the same frames.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "SequenceWriter.h"
#include "SkeletonWriter.h"
#include "TextureWriter.h"
#include "runner/data/format/SpriteFormat.h"

class DataFileWriter;

struct PackSprite {
    // False: an empty slot.
    bool present = true;
    std::string name;
    // game.json's frame files: one PNG a frame, or a horizontal strip of stripFrames frames.
    std::vector<std::string> frameFiles;
    std::string stripFile;
    uint32_t stripFrames = 0;
    // The frames' images (indices into PackTextures::images), all of one size.
    std::vector<size_t> frames;
    int32_t width = 0;
    int32_t height = 0;
    int32_t originX = 0;
    int32_t originY = 0;
    uint32_t bboxMode = SPRITE_BBOX_AUTOMATIC;
    // The manual box {left, top, right, bottom}.
    std::array<int32_t, 4> manualBox{};
    uint32_t collisionKind = SPRITE_RECORD_RECTANGLE;
    bool separateMasks = true;
    uint32_t tolerance = 0;
    float playbackSpeed = 30.0f;
    uint32_t playbackSpeedType = 0;
    std::optional<NineSliceRecord> nineSlice;
    std::string textureGroup = "default";
    // A skeleton sprite (type 2) instead of frames.
    std::optional<PackSkeleton> skeleton;
    // A vector sprite (type 1): game.json's "vector" file, read whole.
    std::string vectorFile;
    std::vector<uint8_t> vectorData;
    // The sequence that drives its frames (game.json's "sequence"), written to SEQN by the packer;
    // sequenceAt: where it stands in SEQN, which the record names (extended version 2 on).
    std::optional<PackSequence> sequence;
    std::optional<size_t> sequenceAt;
    bool transparent = true;
    bool smooth = false;
    bool preload = true;

    // How the record is written: the extended form of this version, or the short form (which
    // has no playback speed or nine-slice). The packer writes the newest; tests write the rest.
    bool extended = true;
    int32_t version = SPRITE_RECORD_VERSION;

    // Filled by Pack_PrepareSprites: the box {left, top, right, bottom} and the masks.
    std::array<int32_t, 4> box{};
    std::vector<std::vector<uint8_t>> masks;
};

// Reads a PNG file of the folder as RGBA rows from the top; false with the reason in error, which
// names the file. Its header's size is held to the image size rule before any pixel is
// allocated, and any error the reader raises is caught here.
bool Pack_ReadPNGFile(const std::string& folder, const std::string& name, int32_t* width, int32_t* height,
                      std::vector<uint8_t>* rgba, std::string* error);

// Empty when an image of that size passes the image size rule; otherwise the reason, naming the
// file: "<name> claims W x H pixels, more than the 16384 a side an image may have".
std::string Pack_ImageSizeError(const std::string& name, int64_t width, int64_t height);

// Reads every sprite's frame files from the folder and adds the frames to the textures as images
// of the sprite's group; false with the sprite and the reason in error (a file that is not a
// PNG image, frames of different sizes, a strip that its frame count does not divide).
bool Pack_ReadSpriteImages(const std::string& folder, std::vector<PackSprite>* sprites, PackTextures* textures,
                           std::string* error);
// Computes each sprite's box and masks from its frames' pixels.
void Pack_PrepareSprites(std::vector<PackSprite>* sprites, const PackTextures& textures);
// SPRT, after the texture chunks its frames name; majorVersion is the data file's.
void Pack_WriteSprites(DataFileWriter& file, const std::vector<PackSprite>& sprites, const PackTextures& textures,
                       int32_t majorVersion);
