// Descriptors of the folder walks, and their listing of a folder.
#include "PUNIXDescriptor.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

PUNIXDescriptor::PUNIXDescriptor(PUNIXDescriptor&& other) noexcept : fDescriptor(other.fDescriptor)
{
    // Leaving -1 behind makes the moved-from holder's destructor close nothing.
    other.fDescriptor = -1;
}

PUNIXDescriptor& PUNIXDescriptor::operator=(PUNIXDescriptor&& other) noexcept
{
    if (this != &other)
    {
        // Closes what this one held first; the self check keeps a move onto itself from closing
        // the descriptor it then keeps.
        Close();
        fDescriptor = other.fDescriptor;
        other.fDescriptor = -1;
    }
    return *this;
}

PUNIXDescriptor::~PUNIXDescriptor()
{
    Close();
}

int PUNIXDescriptor::Close()
{
    if (fDescriptor < 0)
        return 0;
    int const result = close(fDescriptor) == 0 ? 0 : errno;
    // Forgotten even when close fails, so nothing closes the number twice.
    fDescriptor = -1;
    return result;
}

bool PUNIXDescriptor::ListFolder(int folder, std::vector<Entry>& entries)
{
    int const listing = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* const opened = listing < 0 ? nullptr : fdopendir(listing);
    if (!opened)
    {
        int const error = errno;
        if (listing >= 0)
            close(listing);
        errno = error;
        return false;
    }
    // readdir gives null both at the end and on failure; errno cleared before each call tells the
    // two apart, and it is kept across closedir for the caller.
    errno = 0;
    while (dirent const* entry = readdir(opened))
    {
        char const* const name = entry->d_name;
        if (!(name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))))
            entries.push_back(Entry{name, entry->d_type});
        errno = 0;
    }
    int const error = errno;
    closedir(opened);
    errno = error;
    return error == 0;
}
