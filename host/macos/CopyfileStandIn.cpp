// The copyfile stand-in: content with copy_file_range (or read and write where that cannot go), the
// "user." attributes, then mode and modification date.
#include "CopyfileStandIn.h"

#include "FoundationStandInSupport.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
constexpr std::size_t cCopyChunk = 1 << 20;

// Copies until the end of from; a file whose size is known (size above 0) is copied up to that size
// without asking for more, as the size read with the item is the copy's. 0 or the errno.
int CopyContent(int from, int to, off_t size)
{
    bool plain = false;
    off_t done = 0;
    for (;;)
    {
        if (size > 0 && done >= size)
            return 0;
        ssize_t copied = 0;
        if (!plain)
        {
            copied = copy_file_range(from, nullptr, to, nullptr, cCopyChunk, 0);
            if (copied < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP))
            {
                plain = true;
                continue;
            }
        }
        else
        {
            std::vector<char> buffer(64 * 1024);
            copied = read(from, buffer.data(), buffer.size());
            for (ssize_t written = 0; copied > 0 && written < copied;)
            {
                ssize_t const step =
                    write(to, buffer.data() + written, static_cast<std::size_t>(copied - written));
                if (step < 0)
                {
                    if (errno == EINTR)
                        continue;
                    return errno;
                }
                written += step;
            }
        }
        if (copied == 0)
            return 0;
        if (copied < 0 && errno != EINTR)
            return errno;
        if (copied > 0)
            done += copied;
    }
}
} // namespace

int fcopyfile(int from, int to, copyfile_state_t, copyfile_flags_t flags)
{
    struct stat status;
    if (fstat(from, &status) != 0)
        return -1;
    int result = 0;
    if (flags & COPYFILE_DATA)
        result = S_ISREG(status.st_mode) ? CopyContent(from, to, status.st_size) : ENOTSUP;
    if (result == 0 && (flags & COPYFILE_XATTR))
        foundationstandin::CopyAttributes(from, to);
    if (result == 0 && (flags & COPYFILE_STAT))
    {
        timespec const times[2] = {{0, UTIME_OMIT}, status.st_mtim};
        if (fchmod(to, status.st_mode & 07777) != 0 || futimens(to, times) != 0)
            result = errno;
    }
    if (result == 0)
        return 0;
    errno = result;
    return -1;
}
