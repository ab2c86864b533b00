// An open descriptor that is closed with its holder, and the listing of a folder by its descriptor:
// the walks of folder trees (removal and copy) go by these, relative to the folders they opened.
#pragma once

#include <string>
#include <vector>

class PUNIXDescriptor
{
public:
    // An entry of a folder: its name, and its kind as the listing told it (a dirent type,
    // DT_UNKNOWN where the file system tells none).
    struct Entry
    {
        std::string fName;
        unsigned char fKind;
    };

    explicit PUNIXDescriptor(int descriptor = -1) noexcept : fDescriptor(descriptor) {}
    PUNIXDescriptor(PUNIXDescriptor&& other) noexcept;
    PUNIXDescriptor& operator=(PUNIXDescriptor&& other) noexcept;
    ~PUNIXDescriptor();
    PUNIXDescriptor(PUNIXDescriptor const&) = delete;
    PUNIXDescriptor& operator=(PUNIXDescriptor const&) = delete;

    int Get() const { return fDescriptor; }
    // Closes it now: 0, or the errno of a failed close (a write that did not reach the disk).
    int Close();

    // The entries of the folder open at folder, "." and ".." left out, read through a description
    // of its own, so that the folder can be listed again; false with errno set when it cannot be
    // listed.
    static bool ListFolder(int folder, std::vector<Entry>& entries);

private:
    int fDescriptor;
};
