/*
 * Turns a library path into a sentence that can be appended to a load error. DLL_InspectFile moves
 * from the file system to the content: the path and its size, then the signature, the ELF class
 * and finally the machine type. The small helpers read bytes at fixed offsets and word the result,
 * and the machine table supplies both the names and how firmly a mismatch is stated. An empty text
 * means that none of these checks found a cause.
 */
#include "asset/Dll.h"

// Why a library did not load, told from its file: the checks run in a fixed order and the first
// that applies gives the text, so one file always gets one explanation.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

// The 64-bit ELF header's size; nothing shorter can be a library of this process.
constexpr off_t kElfHeaderSize = 64;
constexpr uint8_t kElfClass64 = 2;
constexpr uint8_t kElfDataBigEndian = 2;

#if defined(__x86_64__)
constexpr uint32_t kOwnMachine = 62;
#elif defined(__aarch64__)
constexpr uint32_t kOwnMachine = 183;
#elif defined(__riscv) && __riscv_xlen == 64
constexpr uint32_t kOwnMachine = 243;
#else
#error "the machine type of this platform is not in the table"
#endif

struct MachineName {
    uint32_t machine;
    const char* name;
    bool common; // a type a library is known to be built for: a mismatch is certain
};

const MachineName kMachineNames[] = {
    {2, "SPARC", false},        {3, "x86/I386", true},  {4, "M68K", false},       {8, "MIPS", false},
    {18, "SPARC32PLUS", false}, {20, "PowerPC", false}, {21, "PowerPC64", false}, {22, "S390", false},
    {40, "ARM", true},          {42, "SuperH", false},  {43, "SPARCV9", false},   {50, "IA-64", false},
    {62, "x86-64", true},       {183, "AArch64", true}, {243, "RISC-V", true},    {258, "LoongArch", false},
};

const MachineName* FindMachine(uint32_t machine)
{
    for (const MachineName& row : kMachineNames)
        if (row.machine == machine) return &row;
    return nullptr;
}

// Closes the inspected file however the inspection ends.
struct FileGuard {
    // Takes ownership of an open descriptor; copying is deleted because a second guard would close
    // the same number again.
    explicit FileGuard(int descriptor) : fd(descriptor) {}
    ~FileGuard() { close(fd); }
    int fd;
    FileGuard(const FileGuard&) = delete;
    FileGuard& operator=(const FileGuard&) = delete;
};

// A short read counts as failure, so callers never look at bytes that were not filled.
bool ReadAt(int fd, off_t offset, void* bytes, size_t count)
{
    return pread(fd, bytes, count, offset) == ssize_t(count);
}

std::string Hex(const char* format, uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string MagicHint(const uint8_t magic[4])
{
    if (magic[0] == 'M' && magic[1] == 'Z') return " Looks like a Windows binary (DLL).";
    // The first byte goes highest here, so the constants read in file order: CF FA ED FE becomes
    // 0xCFFAEDFE.
    const uint32_t word = uint32_t(magic[0]) << 24 | uint32_t(magic[1]) << 16 | uint32_t(magic[2]) << 8 | magic[3];
    if (word == 0xCEFAEDFE || word == 0xCFFAEDFE || word == 0xCAFEBABE) return " Looks like a Mac binary (DyLib).";
    return "";
}

} // namespace

const char* DLL_MachineTypeName(uint32_t machine)
{
    const MachineName* row = FindMachine(machine);
    return row != nullptr ? row->name : "Unknown";
}

std::string DLL_InspectFile(const char* path)
{
    struct stat info {};
    if (path == nullptr || stat(path, &info) != 0) return "File doesn't exist.";
    if (S_ISDIR(info.st_mode)) return "Path points to a directory, not a file.";
    // Non-blocking: a FIFO named as a library must not hold the runner up.
    const int opened = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (opened < 0) return "Couldn't open the file for inspection.";
    const FileGuard guard(opened);
    // The path may name another file by now, so the size is taken again from the descriptor that
    // is actually read. A FIFO let through by the open typically reports size 0 and ends at the
    // next check.
    if (fstat(opened, &info) != 0) return "Couldn't open the file for inspection.";
    if (info.st_size == 0) return "The file is empty.";
    if (info.st_size < kElfHeaderSize) return "The file is too small to be a valid library.";

    uint8_t magic[4];
    if (!ReadAt(opened, 0, magic, sizeof magic)) return "Couldn't check the ELF signature for the file.";
    if (magic[0] != 0x7F || magic[1] != 'E' || magic[2] != 'L' || magic[3] != 'F') {
        // Lowest byte first, unlike in MagicHint, to match the expected value in the message: 7F
        // 45 4C 46 would give 464c457f.
        const uint32_t word = uint32_t(magic[0]) | uint32_t(magic[1]) << 8 | uint32_t(magic[2]) << 16 |
                              uint32_t(magic[3]) << 24;
        return "The file is not a valid library (expected a 0x464c457f signature, got 0x" + Hex("%08x", word) + ")." +
               MagicHint(magic);
    }
    uint8_t identity[2]; // class, data encoding
    uint8_t machineBytes[2];
    if (!ReadAt(opened, 4, identity, sizeof identity) || !ReadAt(opened, 18, machineBytes, sizeof machineBytes))
        return "Couldn't read the ELF header from the file.";
    if (identity[0] != kElfClass64)
        return "The file is not a 64-bit library (ELF class " + std::to_string(identity[0]) + "), the game is 64-bit.";
    // The machine field follows the file's own byte order: bytes 3E 00 in a little-endian file
    // give 62, and 00 3E in a big-endian one give the same.
    const uint32_t machine = identity[1] == kElfDataBigEndian ? uint32_t(machineBytes[0]) << 8 | machineBytes[1]
                                                              : uint32_t(machineBytes[1]) << 8 | machineBytes[0];
    // The header fits this process, so the cause lies elsewhere; ReportFailure then also drops the
    // ". " separator.
    if (machine == kOwnMachine) return "";
    const MachineName* row = FindMachine(machine);
    // On x86-64, type 183 gives "Machine type mismatch - library is type 183 (AArch64), game is
    // type 62 (x86-64)."; type 8, or one absent from the table, starts with "Possible machine
    // type".
    return std::string(row != nullptr && row->common ? "Machine type" : "Possible machine type") +
           " mismatch - library is type " + std::to_string(machine) + " (" + DLL_MachineTypeName(machine) +
           "), game is type " + std::to_string(kOwnMachine) + " (" + DLL_MachineTypeName(kOwnMachine) + ").";
}
