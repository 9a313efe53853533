#pragma once
// The sound chunks: SOND (one record per sound asset), AGRP (the audio groups' names) and AUDO
// (the sample data of group 0), the group files "audiogroup<n>.dat" (the sample data of group n)
// and the sound files they are made from.
//
// A ".wav" file is stored in AUDO as it is (kind 101) and must be a WAVE image the runner's
// device layer plays; an ".ogg" file is stored compressed (kind 102), or decoded whole when
// loaded (103, "decompressOnLoad"); a streamed sound (100) stays a file of its own, copied
// beside the data file, and has no AUDO entry.

#include <cstdint>
#include <string>
#include <vector>

class DataFileWriter;

struct PackSound {
    // False: an empty slot (game.json's null), written as a zero offset in SOND with no data.
    bool present = true;
    std::string name;
    // The file under the game folder, as game.json names it.
    std::string file;
    float gain = 1.0f;
    int32_t group = 0;
    bool streamed = false;
    bool decompressOnLoad = false;
    // The file's bytes, read by Pack_ReadSoundFiles; kept for AUDO unless streamed.
    std::vector<uint8_t> bytes;
};

// Whether a file name ends in ".wav" or ".ogg", in any case.
bool Pack_IsWaveFile(const std::string& file);
bool Pack_IsOggFile(const std::string& file);
// The SOND kind of a sound: 100 streamed, 101 WAVE, 102 Ogg, 103 Ogg decoded on load.
int32_t Pack_SoundKind(const PackSound& sound);
// The name the SOND record gives the sound's file: the file's own name, without its folders.
std::string Pack_SoundFileName(const PackSound& sound);

// Reads every sound's file from the folder and checks it; false, with the sound and the reason
// in error, for a file that cannot be read, a WAVE image the runner would refuse, or Ogg data
// without its "OggS" start.
bool Pack_ReadSoundFiles(const std::string& folder, std::vector<PackSound>* sounds, std::string* error);
// Copies the streamed sounds' files into the output folder; false with the reason in error.
bool Pack_CopyStreamedSounds(const std::string& folder, const std::vector<PackSound>& sounds,
                             const std::string& outputFolder, std::string* error);

// SOND, AGRP when there are group names (group 0, the default group, first), then AUDO with an
// entry (u32 length, the bytes) for every sound of group 0 that is not streamed. A sound's AUDO
// index counts the entries of its own group.
void Pack_WriteSounds(DataFileWriter& file, const std::vector<PackSound>& sounds,
                      const std::vector<std::string>& groupNames = {});
// The file of audio group n above 0: "FORM", the size of the rest, "AUDO", the chunk's size and
// the entries of the group's sounds, with offsets counted from the file's start.
std::vector<uint8_t> Pack_AudioGroupFile(const std::vector<PackSound>& sounds, int32_t group);
// Writes "audiogroup<n>.dat" into the output folder for every group from 1 on; false with the
// reason in error.
bool Pack_WriteAudioGroupFiles(const std::vector<PackSound>& sounds, size_t groupCount, const std::string& outputFolder,
                               std::string* error);
