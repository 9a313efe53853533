#pragma once
// The "FORM" container of the data file and of its debug side file, and the tag of every chunk
// the runner reads or the packer writes.
//
// The file: the magic, a u32 size of the rest (the file's size - 8), then chunks back to back,
// each a 4-byte tag, a u32 length n and n bytes of data.

#include <cstddef>
#include <cstdint>

constexpr char FORM_MAGIC[] = "FORM";
// The magic's four bytes in reverse order, which the loader also accepts.
constexpr char FORM_MAGIC_REVERSED[] = "MROF";
// The magic and the size word before the first chunk.
constexpr size_t FORM_HEADER_SIZE = 8;
// The tag and the length word before a chunk's data.
constexpr size_t CHUNK_HEADER_SIZE = 8;

// The data file's chunks.
constexpr char CHUNK_GEN8[] = "GEN8"; // general information (GeneralInfoFormat.h)
constexpr char CHUNK_OPTN[] = "OPTN"; // game options (OptionsFormat.h)
constexpr char CHUNK_STRG[] = "STRG"; // string table (StringTableFormat.h)
constexpr char CHUNK_CODE[] = "CODE"; // code entries' names (CodeFormat.h)
constexpr char CHUNK_SCPT[] = "SCPT"; // scripts (CodeFormat.h); in the side file, source records
constexpr char CHUNK_GLOB[] = "GLOB"; // global-initialisation code list (CodeFormat.h)
constexpr char CHUNK_TWEN[] = "TWEN"; // game-end code list (CodeFormat.h)
constexpr char CHUNK_FUNC[] = "FUNC"; // function references (CodeFormat.h)
constexpr char CHUNK_VARI[] = "VARI"; // variable references (CodeFormat.h)
constexpr char CHUNK_FEAT[] = "FEAT"; // feature strings (CodeFormat.h)
constexpr char CHUNK_OBJT[] = "OBJT"; // objects (ObjectFormat.h)
constexpr char CHUNK_ROOM[] = "ROOM"; // rooms (RoomFormat.h)
constexpr char CHUNK_TMLN[] = "TMLN"; // timelines (TimelineFormat.h)
constexpr char CHUNK_SOND[] = "SOND"; // sound assets (SoundFormat.h)
constexpr char CHUNK_AUDO[] = "AUDO"; // sample data of audio group 0 (SoundFormat.h)
constexpr char CHUNK_AGRP[] = "AGRP"; // audio groups: u32 count, record offsets, each record a name offset
constexpr char CHUNK_TGIN[] = "TGIN"; // texture groups (TextureFormat.h)
constexpr char CHUNK_TPAG[] = "TPAG"; // texture page entries (TextureFormat.h)
constexpr char CHUNK_EMBI[] = "EMBI"; // embedded images (TextureFormat.h)
constexpr char CHUNK_TXTR[] = "TXTR"; // texture pages (TextureFormat.h)
constexpr char CHUNK_ACRV[] = "ACRV"; // animation curves (AnimCurveFormat.h)
constexpr char CHUNK_SEQN[] = "SEQN"; // sequences (SequenceFormat.h)
constexpr char CHUNK_EXTN[] = "EXTN"; // extension packages (ExtensionFormat.h)
constexpr char CHUNK_SPRT[] = "SPRT"; // sprites (SpriteFormat.h)
constexpr char CHUNK_BGND[] = "BGND"; // backgrounds, the tile sets (BackgroundFormat.h)
constexpr char CHUNK_FONT[] = "FONT"; // fonts (FontFormat.h)
constexpr char CHUNK_PATH[] = "PATH"; // paths (PathFormat.h)
constexpr char CHUNK_FEDS[] = "FEDS"; // filter and effect definitions: version, count, offsets of {name, JSON}
constexpr char CHUNK_TAGS[] = "TAGS"; // asset tags (TagsFormat.h)
constexpr char CHUNK_LANG[] = "LANG"; // the language table (asset/Language.h)

// The debug side file's chunks (DebugInfoFormat.h); its SCPT shares the data file's tag.
constexpr char CHUNK_DBGI[] = "DBGI";
constexpr char CHUNK_INST[] = "INST";
