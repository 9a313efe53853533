/*
 * Checks sound files and writes their records and sample data. Pack_ReadSoundFiles must run first,
 * since it fills the bytes that the AUDO writers store and makes sure streamed files can share one
 * output folder. Pack_WriteSounds then writes the records and group 0's data,
 * Pack_WriteAudioGroupFiles puts the higher groups in files of their own, and
 * Pack_CopyStreamedSounds handles the sounds that have no AUDO entry. HasAudioEntry decides which
 * sounds get an entry, and the audio indices in SOND depend on the same choice.
 */
#include "SoundWriter.h"

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>

#include "DataFileWriter.h"
#include "LayoutWriter.h"
#include "audio/WaveImage.h"
#include "runner/data/format/ContainerFormat.h"
#include "runner/data/format/SoundFormat.h"

namespace {

// Only the text is lowered, so the suffix must be given in lower case: "A.WAV" matches ".wav". The
// cast keeps bytes above 127 from reaching tolower as negative values, which it does not allow.
bool EndsWith(const std::string& text, const char* suffix)
{
    const size_t length = std::strlen(suffix);
    if (text.size() < length) return false;
    for (size_t i = 0; i < length; ++i)
        if (std::tolower(static_cast<unsigned char>(text[text.size() - length + i])) != suffix[i]) return false;
    return true;
}

bool IsWave(const PackSound& sound)
{
    return Pack_IsWaveFile(sound.file);
}

std::string Where(size_t index)
{
    return "sounds[" + std::to_string(index) + "]";
}

} // namespace

bool Pack_IsWaveFile(const std::string& file)
{
    return EndsWith(file, ".wav");
}

bool Pack_IsOggFile(const std::string& file)
{
    return EndsWith(file, ".ogg");
}

// The order of the tests matters. Streaming wins over the file type, and a WAVE file is
// uncompressed even when decompressOnLoad is set.
int32_t Pack_SoundKind(const PackSound& sound)
{
    if (sound.streamed) return SOUND_KIND_STREAMED;
    if (IsWave(sound)) return SOUND_KIND_UNCOMPRESSED;
    return sound.decompressOnLoad ? SOUND_KIND_DECOMPRESS_ON_LOAD : SOUND_KIND_COMPRESSED;
}

std::string Pack_SoundFileName(const PackSound& sound)
{
    return std::filesystem::path(sound.file).filename().string();
}

bool Pack_ReadSoundFiles(const std::string& folder, std::vector<PackSound>* sounds, std::string* error)
{
    for (size_t i = 0; i < sounds->size(); ++i) {
        PackSound& sound = (*sounds)[i];
        if (!sound.present) continue;
        const std::string where = Where(i) + ".file";
        // Streamed files all land in the data file's folder under their own names.
        for (size_t j = 0; j < i && sound.streamed; ++j) {
            // Two sounds may stream the very same file, as one copy serves both. Only different
            // paths with an equal last part clash, such as "a/hit.ogg" and "b/hit.ogg".
            const PackSound& earlier = (*sounds)[j];
            if (earlier.present && earlier.streamed && earlier.file != sound.file &&
                Pack_SoundFileName(earlier) == Pack_SoundFileName(sound)) {
                *error = where + ": another streamed sound's file has the name " + Pack_SoundFileName(sound);
                return false;
            }
        }
        const std::string path = folder + "/" + sound.file;
        std::ifstream file(path, std::ios::binary);
        if (!file) {
            *error = where + ": cannot read \"" + path + "\"";
            return false;
        }
        sound.bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        // The largest size accepted is 0x7FFFFFFF bytes, so the 32-bit length casts here and in
        // WriteAudioData lose nothing.
        if (sound.bytes.size() > 0x7FFFFFFFu) {
            *error = where + ": " + sound.file + " is 2 GB or more";
            return false;
        }
        // The extension chooses the check. A name that does not end in ".wav" has to hold Ogg
        // data, whatever its extension is.
        if (IsWave(sound)) {
            WaveImageInfo info;
            const char* reason = nullptr;
            bool playable = false;
            // An exception from the WAVE parser becomes an ordinary error that names the sound, so
            // one bad file is reported like the others.
            try {
                playable = WaveImage_IsPlayable(sound.bytes.data(), uint32_t(sound.bytes.size()), &info, &reason);
            } catch (const std::exception& e) {
                *error = where + ": " + sound.file + ": " + e.what();
                return false;
            }
            if (!playable) {
                *error = where + ": " + sound.file + " is a WAVE image the runner cannot play (" + reason + ")";
                return false;
            }
        } else if (sound.bytes.size() < 4 || std::memcmp(sound.bytes.data(), "OggS", 4) != 0) {
            *error = where + ": " + sound.file + " is not Ogg data";
            return false;
        }
    }
    return true;
}

bool Pack_CopyStreamedSounds(const std::string& folder, const std::vector<PackSound>& sounds,
                             const std::string& outputFolder, std::string* error)
{
    for (size_t i = 0; i < sounds.size(); ++i) {
        if (!sounds[i].present || !sounds[i].streamed) continue;
        // Folders are dropped, so the targets stay distinct only because Pack_ReadSoundFiles has
        // refused clashing names.
        const std::filesystem::path target = std::filesystem::path(outputFolder) / Pack_SoundFileName(sounds[i]);
        std::error_code failure;
        // Overwriting lets a repeated build, or two sounds sharing one file, succeed. With the
        // error code argument a failed copy is reported through failure instead of a filesystem
        // exception.
        std::filesystem::copy_file(std::filesystem::path(folder) / sounds[i].file, target,
                                   std::filesystem::copy_options::overwrite_existing, failure);
        if (failure) {
            *error = Where(i) + ".file: cannot copy it to " + target.string() + ": " + failure.message();
            return false;
        }
    }
    return true;
}

namespace {

// Used for both the sizes and the data of a group, so the offset table and the entries after it
// list the same sounds in the same order.
bool HasAudioEntry(const PackSound& sound, int32_t group)
{
    return sound.present && !sound.streamed && sound.group == group;
}

// The AUDO chunk of one group: an entry for each of its sounds that is not streamed.
void WriteAudioData(ChunkWriter& audo, const std::vector<PackSound>& sounds, int32_t group)
{
    // Sounds without an entry are skipped here and do not become empty slots. The table is
    // therefore dense, as the counting of audioIndex in Pack_WriteSounds expects.
    std::vector<std::optional<size_t>> entrySizes;
    for (const PackSound& sound : sounds)
        if (HasAudioEntry(sound, group)) entrySizes.push_back(AUDIO_ENTRY_HEADER_SIZE + sound.bytes.size());
    Layout_WriteOffsetTable(audo, entrySizes);
    for (const PackSound& sound : sounds) {
        if (!HasAudioEntry(sound, group)) continue;
        audo.U32(uint32_t(sound.bytes.size()));
        audo.Bytes(sound.bytes.data(), sound.bytes.size());
    }
}

} // namespace

void Pack_WriteSounds(DataFileWriter& file, const std::vector<PackSound>& sounds,
                      const std::vector<std::string>& groupNames)
{
    ChunkWriter& sond = file.Chunk(CHUNK_SOND);
    std::vector<std::optional<size_t>> recordSizes;
    for (const PackSound& sound : sounds)
        recordSizes.push_back(sound.present ? std::optional<size_t>(Layout_Size<SoundRecord>()) : std::nullopt);
    Layout_WriteOffsetTable(sond, recordSizes);
    // The next free AUDO index of each group; a group seen for the first time starts at 0.
    std::map<int32_t, int32_t> entries;
    for (const PackSound& sound : sounds) {
        if (!sound.present) continue;
        const std::string fileName = Pack_SoundFileName(sound);
        // Sounds in group 0, streamed, group 1 and group 0 get 0, -1, 0 and 1. The count follows
        // the order of the list, which is also the order WriteAudioData uses, so a change to one
        // needs the other changed too.
        const int32_t audioIndex = sound.streamed ? -1 : entries[sound.group]++;
        Layout_Write(sond, SoundRecord{sound.name.c_str(), Pack_SoundKind(sound), fileName.c_str(), sound.gain,
                                       sound.group, audioIndex});
    }
    if (!groupNames.empty()) {
        ChunkWriter& agrp = file.Chunk(CHUNK_AGRP);
        // An AGRP record is a single string offset, hence 4 bytes per name.
        Layout_WriteOffsetTable(agrp, std::vector<std::optional<size_t>>(groupNames.size(), size_t(4)));
        for (const std::string& name : groupNames) agrp.String(name);
    }
    // Written even when group 0 has no sounds, with an empty table. Data of other groups is left
    // to Pack_WriteAudioGroupFiles.
    WriteAudioData(file.Chunk(CHUNK_AUDO), sounds, 0);
}

std::vector<uint8_t> Pack_AudioGroupFile(const std::vector<PackSound>& sounds, int32_t group)
{
    // A writer of its own makes the group's offsets independent of the main data file.
    DataFileWriter file;
    WriteAudioData(file.Chunk(CHUNK_AUDO), sounds, group);
    return file.Finish();
}

bool Pack_WriteAudioGroupFiles(const std::vector<PackSound>& sounds, size_t groupCount, const std::string& outputFolder,
                               std::string* error)
{
    // Group 0 is left out because its data is in the main file. A groupCount of 3 writes
    // audiogroup1.dat and audiogroup2.dat, even for a group without sounds.
    for (size_t group = 1; group < groupCount; ++group) {
        const std::vector<uint8_t> bytes = Pack_AudioGroupFile(sounds, int32_t(group));
        const std::filesystem::path target = std::filesystem::path(outputFolder) /
                                             ("audiogroup" + std::to_string(group) + ".dat");
        std::ofstream out(target, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        // A stream that failed to open is still in a failed state here, so this one test covers
        // opening as well as writing.
        if (!out) {
            *error = "cannot write " + target.string();
            return false;
        }
    }
    return true;
}
