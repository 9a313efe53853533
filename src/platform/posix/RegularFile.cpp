#include "platform/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

std::string CannotOpen(int error)
{
    return std::string("cannot be opened (") + std::strerror(error) + ")";
}

} // namespace

std::FILE* RegularFile_Open(const char* path, RegularFileMode mode, std::string* reason)
{
    std::string ignored;
    std::string& why = reason != nullptr ? *reason : ignored;
    if (path == nullptr || *path == '\0') {
        why = "has no name";
        return nullptr;
    }
    int flags = O_NONBLOCK | O_CLOEXEC;
    const char* streamMode = "rb";
    switch (mode) {
    case RegularFileMode::Read:
        flags |= O_RDONLY;
        break;
    case RegularFileMode::Write:
        // Read and write, as "w+b": a FIFO opened so has a reader and never refuses the open.
        flags |= O_RDWR | O_CREAT;
        streamMode = "w+b";
        break;
    case RegularFileMode::Append:
        flags |= O_WRONLY | O_CREAT | O_APPEND;
        streamMode = "ab";
        break;
    }
    int fd = -1;
    do {
        fd = open(path, flags, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        // A FIFO without a reader refuses a write-only open without blocking (ENXIO); a directory
        // refuses a write (EISDIR).
        why = errno == ENXIO || errno == EISDIR ? "is not a regular file" : CannotOpen(errno);
        return nullptr;
    }
    struct stat info;
    const bool regular = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (!regular) {
        why = "is not a regular file";
        close(fd);
        return nullptr;
    }
    if (mode == RegularFileMode::Write && ftruncate(fd, 0) != 0) {
        why = CannotOpen(errno);
        close(fd);
        return nullptr;
    }
    const int status = fcntl(fd, F_GETFL);
    if (status < 0 || fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
        why = CannotOpen(errno);
        close(fd);
        return nullptr;
    }
    std::FILE* file = fdopen(fd, streamMode);
    if (file == nullptr) {
        why = CannotOpen(errno);
        close(fd);
    }
    return file;
}
