// The Foundation file-manager stand-in: items made, copied, moved, removed and described with POSIX
// calls on the real file system.
#include "FoundationStandIn.h"

#include "CopyfileStandIn.h"
#include "FoundationStandInSupport.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

using namespace foundationstandin;

namespace
{
// How many numbered names the trash tries before it gives up.
constexpr int cMaximumTrashNames = 10000;

// A null or empty string gives the empty path, which the callers here refuse; any other is made
// absolute.
std::string PathOf(CFStringRef path)
{
    return path && CFStringGetLength(path) > 0 ? AbsolutePath(CFStringStandInGetUTF8(path)) : std::string();
}

// stat follows links, so a link to a folder counts as a folder, and a missing or dangling path
// gives false.
bool IsFolder(std::string const& path)
{
    struct stat status;
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

NSError* MissingFolder(std::string const& folder)
{
    return MakeError(NSFileNoSuchFileError,
                     "The folder \xE2\x80\x9C" + LeafOf(folder) + "\xE2\x80\x9D doesn\xE2\x80\x99t exist.");
}

// Renames without replacing what is at destination: 0 or the errno.
int RenameNoReplace(std::string const& source, std::string const& destination)
{
    // RENAME_NOREPLACE makes the check for destination and the rename one step; EINVAL or ENOSYS
    // mean the flag is not taken where the rename runs.
    if (renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, destination.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system without the flag: the check and the rename are two steps there.
    if (Exists(destination))
        return EEXIST;
    return rename(source.c_str(), destination.c_str()) == 0 ? 0 : errno;
}

// The folder's own entries "." and "..", which a listing passes over.
bool IsDotName(char const* name)
{
    // Only the exact names count: ".hidden" and "..x" are ordinary entries.
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

bool IsSameItem(struct stat const& a, struct stat const& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Copies the file; made, when given, receives the status of the file it made at destination.
int CopyFile(std::string const& source, std::string const& destination, struct stat* made)
{
    // O_NOFOLLOW: a link at source makes the open fail instead of copying what it leads to.
    int const from = open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (from < 0)
        return errno;
    // O_EXCL never takes over an item already at destination (EEXIST); the file stays owner-only
    // until COPYFILE_STAT gives it the source's mode.
    int const to =
        open(destination.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (to < 0)
    {
        int const error = errno;
        close(from);
        return error;
    }
    // The status is taken at once, before any content goes in, so its device and inode mark the
    // file this call made even if the copy then fails.
    if (made)
        fstat(to, made);
    int result = fcopyfile(from, to, nullptr, COPYFILE_ALL) == 0 ? 0 : errno;
    close(from);
    // A failed close of the written file counts as failure, since a write can fail only there; the
    // first error wins, and the close of from is not checked.
    if (close(to) != 0 && result == 0)
        result = errno;
    return result;
}

// Copies the item and all it holds; made, when given, receives the status of the item it made at
// destination (left as it was when it made none).
int CopyItem(std::string const& source, std::string const& destination, struct stat const& status,
             struct stat* made = nullptr)
{
    if (S_ISREG(status.st_mode))
        return CopyFile(source, destination, made);
    if (S_ISLNK(status.st_mode))
    {
        // One byte more than the link's reported size, or PATH_MAX+1 where it reports 0: with
        // st_size 10 the buffer holds 11, so readlink returning 11 means the target was cut and
        // gives ENAMETOOLONG.
        std::vector<char> text(static_cast<std::size_t>(status.st_size > 0 ? status.st_size : PATH_MAX) + 1);
        ssize_t const length = readlink(source.c_str(), text.data(), text.size());
        if (length < 0)
            return errno;
        if (static_cast<std::size_t>(length) >= text.size())
            return ENAMETOOLONG;
        text[static_cast<std::size_t>(length)] = '\0';
        if (symlink(text.data(), destination.c_str()) != 0)
            return errno;
        if (made)
            lstat(destination.c_str(), made);
        // UTIME_OMIT leaves the access time as it is; AT_SYMLINK_NOFOLLOW sets the link's own
        // date, and a failure there does not fail the copy.
        timespec const times[2] = {{0, UTIME_OMIT}, status.st_mtim};
        utimensat(AT_FDCWD, destination.c_str(), times, AT_SYMLINK_NOFOLLOW);
        return 0;
    }
    if (!S_ISDIR(status.st_mode))
        return ENOTSUP;
    // Made owner-only so its entries can go in; the source's mode comes at the end.
    if (mkdir(destination.c_str(), S_IRWXU) != 0)
        return errno;
    if (made)
        lstat(destination.c_str(), made);
    // Each level of the recursion keeps its listing open while it copies what is below, so a deep
    // tree costs stack and descriptors as deep as it is.
    DIR* const folder = opendir(source.c_str());
    if (!folder)
        return errno;
    int result = 0;
    // errno is cleared before each readdir so that a null at the end of the listing is told from a
    // failed read.
    errno = 0;
    while (dirent const* entry = readdir(folder))
    {
        if (IsDotName(entry->d_name))
            continue;
        std::string const from = source + "/" + entry->d_name;
        struct stat entryStatus;
        // An entry whose status cannot be read stops the copy with that errno; a failure below
        // stops it too, leaving what was made for CopyItemWhole to take away.
        result = StatusOf(from, entryStatus)
                     ? CopyItem(from, destination + "/" + entry->d_name, entryStatus, nullptr)
                     : errno;
        if (result != 0)
            break;
        errno = 0;
    }
    if (result == 0 && errno != 0)
        result = errno;
    closedir(folder);
    if (result != 0)
        return result;
    // The folder's own attributes come last: a locked folder would refuse its entries.
    CopyAttributes(source, destination);
    timespec const times[2] = {{0, UTIME_OMIT}, status.st_mtim};
    // The mask keeps permission, setuid, setgid and sticky bits and drops the kind bits; chmod
    // runs only after the entries are in, as owner access was needed until then.
    if (chmod(destination.c_str(), status.st_mode & 07777) != 0 ||
        utimensat(AT_FDCWD, destination.c_str(), times, 0) != 0)
        return errno;
    return 0;
}

// Owns an open descriptor.
class Descriptor
{
public:
    explicit Descriptor(int descriptor = -1) : fDescriptor(descriptor) {}
    Descriptor(Descriptor&& other) noexcept : fDescriptor(other.fDescriptor) { other.fDescriptor = -1; }
    Descriptor& operator=(Descriptor&& other) noexcept
    {
        if (this != &other)
        {
            if (fDescriptor >= 0)
                close(fDescriptor);
            fDescriptor = other.fDescriptor;
            other.fDescriptor = -1;
        }
        return *this;
    }
    ~Descriptor()
    {
        if (fDescriptor >= 0)
            close(fDescriptor);
    }
    Descriptor(Descriptor const&) = delete;
    Descriptor& operator=(Descriptor const&) = delete;
    int Get() const { return fDescriptor; }

private:
    int fDescriptor;
};

// The names in the folder open at folder, read through a description of its own. 0 or the errno.
int NamesAt(int folder, std::vector<std::string>& names)
{
    // A new description of the folder, so that fdopendir and closedir own and close listing, not
    // folder, and the read position of folder is left untouched.
    int const listing = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* const entries = listing < 0 ? nullptr : fdopendir(listing);
    if (!entries)
    {
        int const error = errno;
        if (listing >= 0)
            close(listing);
        return error;
    }
    errno = 0;
    while (dirent const* entry = readdir(entries))
    {
        if (!IsDotName(entry->d_name))
            names.push_back(entry->d_name);
        errno = 0;
    }
    int const listed = errno;
    closedir(entries);
    return listed;
}

// Whether the entry name of the folder open at folder is locked, asked through the descriptor: the
// entry's own path may be longer than the system takes.
bool IsLockedAt(int folder, char const* name)
{
    return IsLocked("/proc/self/fd/" + std::to_string(folder) + "/" + name);
}

// One folder on the way from the top of a removal down to the folder it is in.
struct RemovalLevel
{
    // Its name in the folder above (none for the top), and the folder met there on the way down.
    std::string fName;
    // The device and inode of the folder as opened on the way down, by which the way back up knows
    // it again.
    dev_t fDevice = 0;
    ino_t fInode = 0;
    // The names listed when the walk entered this folder and the index of the next one to handle;
    // names gone by then are passed over.
    std::vector<std::string> fNames;
    std::size_t fNext = 0;

    bool IsMet(struct stat const& now) const { return now.st_dev == fDevice && now.st_ino == fInode; }
};

// Opens into above the folder above the one just left, open at left: ".." when it is the folder met
// on the way down, else the folder found again from top by the names met then, each the folder met
// then. 0 or the errno when there is none such.
int OpenFolderAbove(int left, int top, std::vector<RemovalLevel> const& levels, Descriptor& above)
{
    // Quick way: ".." of the folder just left, taken only if it is still the folder the walk came
    // down through; it differs when the folder left was moved elsewhere meanwhile.
    Descriptor up(openat(left, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat met;
    if (up.Get() >= 0 && fstat(up.Get(), &met) == 0 && levels.back().IsMet(met))
    {
        above = std::move(up);
        return 0;
    }
    Descriptor at;
    // Else down again from top by name: levels[0] is the top and has no name. With levels top, a,
    // b it opens a in top, checks it, then b in a, and returns b.
    for (std::size_t depth = 1; depth < levels.size(); ++depth)
    {
        // O_NOFOLLOW: a link put in place of a folder on the way fails the open.
        Descriptor next(openat(depth == 1 ? top : at.Get(), levels[depth].fName.c_str(),
                               O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (next.Get() < 0)
            return errno;
        // A folder found by the name but not the one met on the way down means the tree changed
        // under the walk; ENOENT stops the removal.
        if (fstat(next.Get(), &met) != 0 || !levels[depth].IsMet(met))
            return ENOENT;
        at = std::move(next);
    }
    above = std::move(at);
    return 0;
}

// Removes what the folder open at top holds, by name relative to each folder: a link that another
// process puts in place of a folder of the tree meanwhile is removed as a link, and what it leads to
// stays, as the system's own removal does. The walk goes down one folder at a time and back up,
// holding the folder it is in alone, so that the depth of the tree costs neither stack nor
// descriptors. 0 or the errno of the first failure.
int RemoveContentAt(int top, bool checkLocks)
{
    // levels[0] stands for the top, listed before the walk begins; a level is pushed when the walk
    // enters a folder and popped when it leaves it.
    std::vector<RemovalLevel> levels(1);
    if (int const listed = NamesAt(top, levels.back().fNames))
        return listed;
    // The folder the walk is in when below the top.
    Descriptor current;
    for (;;)
    {
        int const folder = levels.size() == 1 ? top : current.Get();
        RemovalLevel& level = levels.back();
        // Every listed name here is handled: the folder is left, reopened from above and removed;
        // at the top the walk ends, and the top itself is the caller's to remove.
        if (level.fNext == level.fNames.size())
        {
            if (levels.size() == 1)
                return 0;
            // Taken out before pop_back, which ends the level that level refers to.
            std::string const name = std::move(level.fName);
            levels.pop_back();
            Descriptor above;
            // Back at level 1 nothing is opened: the top is used, and current becomes empty,
            // closing the folder left.
            if (levels.size() > 1)
            {
                if (int const lost = OpenFolderAbove(folder, top, levels, above))
                    return lost;
            }
            current = std::move(above);
            // ENOENT means another process removed it already; entries put into it meanwhile make
            // the removal fail and stop the walk.
            if (unlinkat(levels.size() == 1 ? top : current.Get(), name.c_str(), AT_REMOVEDIR) != 0 &&
                errno != ENOENT)
                return errno;
            ++levels.back().fNext;
            continue;
        }
        char const* const name = level.fNames[level.fNext].c_str();
        struct stat status;
        // AT_SYMLINK_NOFOLLOW: a link is seen as itself, so a link to a folder is unlinked, never
        // entered. A name gone since the listing is skipped.
        if (fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) != 0)
        {
            if (errno != ENOENT)
                return errno;
            ++level.fNext;
            continue;
        }
        // When locks are heeded each entry is checked before it goes; a locked one stops the walk
        // with EPERM, and what was removed already stays removed.
        if (checkLocks && IsLockedAt(folder, name))
            return EPERM;
        if (!S_ISDIR(status.st_mode))
        {
            if (unlinkat(folder, name, 0) != 0 && errno != ENOENT)
                return errno;
            ++level.fNext;
            continue;
        }
        // A link swapped in for the folder since fstatat fails this open rather than leading the
        // walk elsewhere.
        Descriptor inner(openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (inner.Get() < 0)
            return errno;
        struct stat met;
        if (fstat(inner.Get(), &met) != 0)
            return errno;
        RemovalLevel below;
        below.fName = name;
        below.fDevice = met.st_dev;
        below.fInode = met.st_ino;
        if (int const listed = NamesAt(inner.Get(), below.fNames))
            return listed;
        levels.push_back(std::move(below));
        // The folder above is let go: the way back up finds it again.
        current = std::move(inner);
    }
}

// Removes the item (whose status is given) and all it holds, links not followed; locked items (and
// locked folders' entries) are refused unless checkLocks is false. 0 or the errno of the first failure.
int RemoveTree(std::string const& path, struct stat const& status, bool checkLocks)
{
    // The item's own lock comes first; a folder's entries are checked one by one in the walk.
    if (checkLocks && IsLocked(path))
        return EPERM;
    if (!S_ISDIR(status.st_mode))
        return unlink(path.c_str()) == 0 ? 0 : errno;
    // The folder itself, not a link put in its place since its status was taken.
    int const folder = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0)
        return errno;
    struct stat opened;
    // The opened folder is compared with the status given: if the item was swapped since, nothing
    // is removed and ENOTDIR is returned.
    if (fstat(folder, &opened) != 0 || !IsSameItem(opened, status))
    {
        close(folder);
        return ENOTDIR;
    }
    int const result = RemoveContentAt(folder, checkLocks);
    close(folder);
    if (result != 0)
        return result;
    return rmdir(path.c_str()) == 0 ? 0 : errno;
}

// Copies the item to destination, which must be free. A copy that fails halfway leaves nothing
// behind: what it made goes, and only that. An item that another process put at destination, or
// that destination reaches through a folder on its way swapped for a link, stays.
int CopyItemWhole(std::string const& source, std::string const& destination, struct stat const& status)
{
    // Zeroed so that an inode of 0 shows CopyItem made nothing, as it leaves made untouched then.
    struct stat made {};
    int const result = CopyItem(source, destination, status, &made);
    struct stat now;
    // The partial copy is removed only while destination is still the item this call made; locks
    // are not heeded, as it may carry copied ones, and the cleanup's own result is not reported.
    if (result != 0 && made.st_ino != 0 && StatusOf(destination, now) && IsSameItem(now, made))
        RemoveTree(destination, now, false);
    return result;
}

int RemoveTree(std::string const& path, bool checkLocks)
{
    struct stat status;
    if (!StatusOf(path, status))
        return errno;
    // Locks are heeded only when asked and the process is not the super user.
    return RemoveTree(path, status, checkLocks && !IsSuperUser());
}

int MakeFolders(std::string const& path, mode_t mode)
{
    // An existing folder, or one reached through a link, ends the recursion with success.
    if (IsFolder(path))
        return 0;
    // Parents first, from the top down: for "/a/b/c" with only "/a" there, the calls reach "/a",
    // then make "/a/b" and last "/a/b/c"; "/" is never climbed past.
    if (path != "/")
    {
        if (int const result = MakeFolders(FolderOf(path), mode))
            return result;
    }
    // Each level asks ChangeRefused of its parent before making anything in it; a refusal gives
    // EPERM.
    if (ChangeRefused(FolderOf(path)))
        return EPERM;
    // EEXIST with a folder there means another process made it meanwhile, which counts as success;
    // the mode is reduced by the umask.
    if (mkdir(path.c_str(), mode) == 0 || (errno == EEXIST && IsFolder(path)))
        return 0;
    return errno;
}

// A name in the folder that nothing has: the leaf, else "<name> <n><.extension>".
std::string FreeName(std::string const& folder, std::string const& leaf, bool isFolder, int number)
{
    if (number < 2)
        return folder + "/" + leaf;
    // A folder is never split at a dot, nor a leaf whose last dot is its first character:
    // "report.txt" with 3 gives "report 3.txt", "x.tar.gz" with 2 "x.tar 2.gz", ".profile" with 2
    // ".profile 2".
    std::size_t const dot = isFolder ? std::string::npos : leaf.rfind('.');
    if (dot == std::string::npos || dot == 0)
        return folder + "/" + leaf + " " + std::to_string(number);
    return folder + "/" + leaf.substr(0, dot) + " " + std::to_string(number) + leaf.substr(dot);
}

bool Move(std::string const& source, std::string const& destination, NSError** error)
{
    if (source.empty() || destination.empty())
        return Fail(error, MakeError(NSFileWriteUnknownError, "No path was given."));
    if (!Exists(source))
        return Fail(error, FileError(Operation::cMove, errno, source, destination));
    // The source itself, its folder and the destination's folder must all allow changes.
    if (ChangeRefused(source) || ChangeRefused(FolderOf(source)) || ChangeRefused(FolderOf(destination)))
        return Fail(error, FileError(Operation::cMove, EPERM, source, destination));
    // An item already at destination is never replaced: the move fails with EEXIST.
    if (int const result = RenameNoReplace(source, destination))
    {
        // ENOENT with no folder at the destination's parent is reported as that missing folder;
        // any other ENOENT, such as a source gone meanwhile, as a failed move.
        if (result == ENOENT && !IsFolder(FolderOf(destination)))
            return Fail(error, MissingFolder(FolderOf(destination)));
        return Fail(error, FileError(Operation::cMove, result, source, destination));
    }
    return true;
}

CFArrayRef MakeArray(std::vector<CFTypeRef> const& values)
{
    return Autoreleased(CFArrayCreate(kCFAllocatorDefault, const_cast<void const**>(values.data()),
                                      static_cast<CFIndex>(values.size()), &kCFTypeArrayCallBacks));
}

NSNumber const* NumberFor(NSDictionary* attributes, CFStringRef key)
{
    return As<NSNumber>(attributes->objectForKey(key));
}
} // namespace

NSFileManager* NSFileManager::defaultManager()
{
    static NSFileManager manager;
    return &manager;
}

CFStringRef NSFileManager::currentDirectoryPath()
{
    // The buffer doubles from 1024 bytes while getcwd reports ERANGE: a 1500-byte path fails at
    // 1024 and fits at 2048. Any other failure gives null.
    std::vector<char> folder(1024);
    while (!getcwd(folder.data(), folder.size()))
    {
        if (errno != ERANGE)
            return nullptr;
        folder.resize(folder.size() * 2);
    }
    return MakeString(folder.data());
}

bool NSFileManager::fileExistsAtPath(CFStringRef path)
{
    std::string const file = PathOf(path);
    struct stat status;
    return !file.empty() && stat(file.c_str(), &status) == 0;
}

bool NSFileManager::fileExistsAtPath(CFStringRef path, bool* isDirectory)
{
    std::string const file = PathOf(path);
    struct stat status;
    if (file.empty() || stat(file.c_str(), &status) != 0)
        return false;
    if (isDirectory)
        *isDirectory = S_ISDIR(status.st_mode);
    return true;
}

bool NSFileManager::createFileAtPath(CFStringRef path, CFDataRef contents, NSDictionary* attributes)
{
    std::string const file = PathOf(path);
    if (file.empty() || file == "/" || ChangeRefused(FolderOf(file)) || ChangeRefused(file))
        return false;
    // Shared by every call in the process, so with the process id each try names a new file:
    // "/x/notes.txt", process 42, count 7 gives "/x/.notes.txt.42.7", hidden and beside the
    // target.
    static std::atomic<unsigned> sCounter{0};
    std::string temporary;
    int descriptor = -1;
    for (int attempt = 0; attempt < 100 && descriptor < 0; ++attempt)
    {
        temporary = FolderOf(file) + "/." + LeafOf(file) + "." + std::to_string(getpid()) + "." +
                    std::to_string(sCounter.fetch_add(1));
        // O_EXCL: a name taken by anything, even a link, is tried again with the next count, up to
        // 100 times; any error but EEXIST gives up at once.
        descriptor = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (descriptor < 0 && errno != EEXIST)
            return false;
    }
    if (descriptor < 0)
        return false;
    bool written = true;
    if (contents)
    {
        UInt8 const* bytes = CFDataGetBytePtr(contents);
        std::size_t left = static_cast<std::size_t>(CFDataGetLength(contents));
        // Writes until every byte is out: EINTR is tried again, while an error or a write of 0
        // bytes ends it as failed.
        while (written && left > 0)
        {
            ssize_t const step = write(descriptor, bytes, left);
            if (step < 0 && errno == EINTR)
                continue;
            written = step > 0;
            if (written)
            {
                bytes += step;
                left -= static_cast<std::size_t>(step);
            }
        }
    }
    // The descriptor is closed even after a failed write, and a failed close fails the file as
    // well.
    written = close(descriptor) == 0 && written;
    // rename puts the whole file in place in one step, over a file already at the path; on any
    // failure the temporary goes and the path is left as it was.
    if (!written || rename(temporary.c_str(), file.c_str()) != 0)
    {
        unlink(temporary.c_str());
        return false;
    }
    // The attributes are set by path after the rename; their failure returns false with the new
    // file left in place.
    return !attributes || setAttributes(attributes, path, nullptr);
}

bool NSFileManager::createDirectoryAtURL(NSURL* url, bool createIntermediates, NSDictionary* attributes,
                                         NSError** error)
{
    if (!url || !url->isFileURL())
        return Fail(error, MakeError(NSFileWriteUnknownError, "The URL is no file URL."));
    std::string const folder = url->fPath;
    if (createIntermediates)
    {
        // With intermediates an existing folder is success, but an existing item of another kind
        // fails with EEXIST.
        if (Exists(folder) && !IsFolder(folder))
            return Fail(error, FileError(Operation::cSave, EEXIST, folder));
        if (int const result = MakeFolders(folder, 0777))
            return Fail(error, FileError(Operation::cSave, result, folder));
    }
    else
    {
        if (ChangeRefused(FolderOf(folder)))
            return Fail(error, FileError(Operation::cSave, EPERM, folder));
        // Without intermediates an existing folder fails too (EEXIST), and a missing parent gives
        // the missing-folder error.
        if (mkdir(folder.c_str(), 0777) != 0)
        {
            if (errno == ENOENT)
                return Fail(error, MissingFolder(FolderOf(folder)));
            return Fail(error, FileError(Operation::cSave, errno, folder));
        }
    }
    return !attributes || setAttributes(attributes, MakeString(folder), error);
}

bool NSFileManager::createDirectoryAtPath(CFStringRef path, bool createIntermediates,
                                          NSDictionary* attributes, NSError** error)
{
    NSURL* const url = path ? NSURL::fileURLWithPath(path, true) : nullptr;
    if (!url)
        return Fail(error, MakeError(NSFileWriteUnknownError, "The path is empty."));
    return createDirectoryAtURL(url, createIntermediates, attributes, error);
}

bool NSFileManager::copyItemAtURL(NSURL* source, NSURL* destination, NSError** error)
{
    if (!source || !destination || !source->isFileURL() || !destination->isFileURL())
        return Fail(error, MakeError(NSFileWriteUnknownError, "The URL is no file URL."));
    std::string const from = source->fPath;
    std::string const to = destination->fPath;
    struct stat status;
    if (!StatusOf(from, status))
        return Fail(error, FileError(Operation::cRead, errno, from));
    if (Exists(to))
        return Fail(error, FileError(Operation::cCopy, EEXIST, from, to));
    if (ChangeRefused(FolderOf(to)))
        return Fail(error, IsFolder(FolderOf(to)) ? FileError(Operation::cCopy, EPERM, from, to)
                                                  : MissingFolder(FolderOf(to)));
    if (int const result = CopyItemWhole(from, to, status))
    {
        // The destination's folder is looked for only when the copy could not be made: making the
        // copy finds out too.
        if ((result == ENOENT || result == ENOTDIR) && !IsFolder(FolderOf(to)))
            return Fail(error, MissingFolder(FolderOf(to)));
        return Fail(error, FileError(Operation::cCopy, result, from, to));
    }
    return true;
}

bool NSFileManager::moveItemAtPath(CFStringRef source, CFStringRef destination, NSError** error)
{
    return Move(PathOf(source), PathOf(destination), error);
}

bool NSFileManager::moveItemAtURL(NSURL* source, NSURL* destination, NSError** error)
{
    if (!source || !destination || !source->isFileURL() || !destination->isFileURL())
        return Fail(error, MakeError(NSFileWriteUnknownError, "The URL is no file URL."));
    return Move(source->fPath, destination->fPath, error);
}

bool NSFileManager::removeItemAtPath(CFStringRef path, NSError** error)
{
    std::string const item = PathOf(path);
    if (item.empty())
        return Fail(error, MakeError(NSFileWriteUnknownError, "No path was given."));
    bool const checkLocks = !IsSuperUser();
    if (!checkLocks)
    {
        // With no locks to heed, a file goes in one step, which also tells whether anything is there.
        if (unlink(item.c_str()) == 0)
            return true;
        // EISDIR or EPERM, as unlink gives for a folder, go on to the removal of a tree; any other
        // error, ENOENT among them, is reported at once.
        if (errno != EISDIR && errno != EPERM)
            return Fail(error, FileError(Operation::cRemove, errno, item));
    }
    struct stat status;
    if (!StatusOf(item, status))
        return Fail(error, FileError(Operation::cRemove, errno, item));
    // A locked folder refuses the removal of its entries.
    if (checkLocks && IsLocked(FolderOf(item)))
        return Fail(error, FileError(Operation::cRemove, EPERM, item));
    if (int const result = RemoveTree(item, status, checkLocks))
        return Fail(error, FileError(Operation::cRemove, result, item));
    return true;
}

bool NSFileManager::trashItemAtURL(NSURL* url, NSURL** resultingURL, NSError** error)
{
    if (!url || !url->isFileURL())
        return Fail(error, MakeError(NSFileWriteUnknownError, "The URL is no file URL."));
    std::string const item = url->fPath;
    std::string const trash = AbsolutePath(HomeDirectory() + "/.Trash");
    if (!Exists(item))
        return Fail(error, FileError(Operation::cMove, errno, item, trash + "/"));
    if (ChangeRefused(item) || ChangeRefused(FolderOf(item)))
        return Fail(error, FileError(Operation::cMove, EPERM, item, trash + "/"));
    if (int const result = MakeFolders(trash, S_IRWXU))
        return Fail(error, FileError(Operation::cSave, result, trash));
    bool const isFolder = IsFolder(item);
    // Tries the leaf, then "leaf 2", "leaf 3" and on, an extension kept after the number, until a
    // name is free or 10000 are taken.
    for (int number = 1; number <= cMaximumTrashNames; ++number)
    {
        std::string const destination = FreeName(trash, LeafOf(item), isFolder, number);
        int result = RenameNoReplace(item, destination);
        // Both mean the name is taken in the trash: the next number is tried.
        if (result == EEXIST || result == ENOTEMPTY)
            continue;
        struct stat status;
        // EXDEV: the trash is on another file system. The copy is tried only while the name is
        // free, and the original goes, locks heeded, only once the copy is whole.
        if (result == EXDEV && !Exists(destination))
        {
            // The trash is on another volume: the item is copied there and removed here.
            result = StatusOf(item, status) ? CopyItemWhole(item, destination, status) : errno;
            if (result == 0)
                result = RemoveTree(item, true);
        }
        if (result != 0)
            return Fail(error, FileError(Operation::cMove, result, item, trash + "/"));
        if (resultingURL)
            *resultingURL = NSURL::MakeFileURL(destination, isFolder);
        return true;
    }
    return Fail(error, FileError(Operation::cMove, EEXIST, item, trash + "/"));
}

bool NSFileManager::replaceItemAtURL(NSURL* original, NSURL* replacement, CFStringRef backupItemName,
                                     NSFileManagerItemReplacementOptions options, NSURL** resultingURL,
                                     NSError** error)
{
    if (!original || !replacement || !original->isFileURL() || !replacement->isFileURL())
        return Fail(error, MakeError(NSFileWriteUnknownError, "The URL is no file URL."));
    std::string const item = original->fPath;
    std::string const with = replacement->fPath;
    struct stat replacementStatus;
    // The replacement must exist; the original need not, and without it the replacement is simply
    // renamed into its place.
    if (!StatusOf(with, replacementStatus))
        return Fail(error, FileError(Operation::cRead, errno, with));
    if (ChangeRefused(FolderOf(item)) || ChangeRefused(FolderOf(with)) || ChangeRefused(with))
        return Fail(error, FileError(Operation::cSave, EPERM, item));
    struct stat status;
    bool const exists = StatusOf(item, status);
    if (exists && ChangeRefused(item))
        return Fail(error, FileError(Operation::cSave, EPERM, item));

    // Unless only the new metadata is wanted, the original's attributes and permissions go onto
    // the replacement before it moves in; chmod follows links, so it is skipped where either item
    // is one.
    if (exists && !(options & NSFileManagerItemReplacementUsingNewMetadataOnly))
    {
        CopyAttributes(item, with);
        if (!S_ISLNK(status.st_mode) && !S_ISLNK(replacementStatus.st_mode))
            chmod(with.c_str(), status.st_mode & 07777);
    }
    std::string backup;
    // Only the leaf of the given name is used, so the backup stays in the original's folder.
    if (exists && backupItemName && CFStringGetLength(backupItemName) > 0)
        backup = FolderOf(item) + "/" + LeafOf(CFStringStandInGetUTF8(backupItemName));
    else if (exists && S_ISDIR(status.st_mode))
        // A folder cannot be renamed over another that holds something: the old one steps aside first.
        backup = FolderOf(item) + "/." + LeafOf(item) + ".replaced." + std::to_string(getpid());

    // A missing item, or one that is no folder with no backup name given, is replaced by the
    // rename in one step.
    if (backup.empty())
    {
        if (rename(with.c_str(), item.c_str()) != 0)
            return Fail(error, FileError(Operation::cSave, errno, item));
    }
    else
    {
        // A stale item at the backup name is removed, locks not heeded, so the original can step
        // aside there.
        if (Exists(backup))
            RemoveTree(backup, false);
        if (rename(item.c_str(), backup.c_str()) != 0)
            return Fail(error, FileError(Operation::cSave, errno, item));
        // If the replacement cannot move in, the original is renamed back from the backup and the
        // first error is reported.
        if (rename(with.c_str(), item.c_str()) != 0)
        {
            int const failure = errno;
            rename(backup.c_str(), item.c_str());
            return Fail(error, FileError(Operation::cSave, failure, item));
        }
        // The backup stays only when a backup name was passed and the option asks for it.
        bool const keep = backupItemName && (options & NSFileManagerItemReplacementWithoutDeletingBackupItem);
        if (!keep)
            RemoveTree(backup, false);
    }
    if (resultingURL)
        *resultingURL = NSURL::MakeFileURL(item, IsFolder(item));
    return true;
}

NSDictionary* NSFileManager::attributesOfItemAtPath(CFStringRef path, NSError** error)
{
    std::string const item = PathOf(path);
    struct stat status;
    if (item.empty() || !StatusOf(item, status))
    {
        Fail(error, FileError(Operation::cRead, item.empty() ? ENOENT : errno, item));
        return nullptr;
    }
    // The Finder information is read only when its attribute is there; otherwise a
    // default-constructed FinderInfo supplies the creator and type codes.
    unsigned const present = AttributesPresent(item);
    FinderInfo const info = (present & cHasFinderInfo) ? ReadFinderInfo(item) : FinderInfo();
    CFStringRef const type = S_ISREG(status.st_mode)   ? NSFileTypeRegular
                             : S_ISDIR(status.st_mode) ? NSFileTypeDirectory
                             : S_ISLNK(status.st_mode) ? NSFileTypeSymbolicLink
                                                       : NSFileTypeUnknown;
    CFStringRef const keys[] = {NSFileType,
                                NSFileSize,
                                NSFileModificationDate,
                                NSFileCreationDate,
                                NSFilePosixPermissions,
                                NSFileOwnerAccountID,
                                NSFileGroupOwnerAccountID,
                                NSFileHFSCreatorCode,
                                NSFileHFSTypeCode,
                                NSFileImmutable,
                                NSFileSystemNumber,
                                NSFileSystemFileNumber};
    CFTypeRef const values[] = {
        type,
        NSNumber::numberWithLongLong(status.st_size),
        NSDate::dateWithTimeIntervalSince1970(ModificationDateOf(status)),
        NSDate::dateWithTimeIntervalSince1970(CreationDateOf(item, status, present & cHasCreationDate)),
        NSNumber::numberWithInt(static_cast<int>(status.st_mode & 07777)),
        NSNumber::numberWithUnsignedInt(status.st_uid),
        NSNumber::numberWithUnsignedInt(status.st_gid),
        NSNumber::numberWithUnsignedInt(info.Creator()),
        NSNumber::numberWithUnsignedInt(info.Type()),
        NSNumber::numberWithBool(present & cHasLock),
        NSNumber::numberWithLongLong(static_cast<long long>(status.st_dev)),
        NSNumber::numberWithLongLong(static_cast<long long>(status.st_ino))};
    return NSDictionary::dictionaryWithObjects(values, keys, sizeof keys / sizeof keys[0]);
}

bool NSFileManager::setAttributes(NSDictionary* attributes, CFStringRef path, NSError** error)
{
    std::string const item = PathOf(path);
    struct stat status;
    if (item.empty() || !StatusOf(item, status))
        return Fail(error, FileError(Operation::cSave, ENOENT, item));
    if (!attributes)
        return true;
    NSNumber const* const locked = NumberFor(attributes, NSFileImmutable);
    // An unlock comes first and a lock last, so a locked item still takes the other changes:
    // {Immutable: false, Permissions: 0644} unlocks and then runs chmod; with Immutable true,
    // chmod runs and then the lock is set.
    if (locked && !locked->boolValue())
    {
        if (int const result = SetLocked(item, false))
            return Fail(error, FileError(Operation::cSave, result, item));
    }

    NSNumber const* const permissions = NumberFor(attributes, NSFilePosixPermissions);
    NSNumber const* const owner = NumberFor(attributes, NSFileOwnerAccountID);
    NSNumber const* const group = NumberFor(attributes, NSFileGroupOwnerAccountID);
    NSDate const* const modified = As<NSDate>(attributes->objectForKey(NSFileModificationDate));
    NSDate const* const created = As<NSDate>(attributes->objectForKey(NSFileCreationDate));
    NSNumber const* const creator = NumberFor(attributes, NSFileHFSCreatorCode);
    NSNumber const* const type = NumberFor(attributes, NSFileHFSTypeCode);
    bool const changes = permissions || owner || group || modified || created || creator || type;
    if (changes && ChangeRefused(item))
        return Fail(error, FileError(Operation::cSave, EPERM, item));

    int result = 0;
    // Linux keeps no permissions of a symbolic link's own.
    if (permissions && !S_ISLNK(status.st_mode) &&
        chmod(item.c_str(), static_cast<mode_t>(permissions->longLongValue() & 07777)) != 0)
        result = errno;
    // Each step runs only while the ones before succeeded, so the first error is the one reported.
    // An owner or group not given passes -1, which leaves it as it is; AT_SYMLINK_NOFOLLOW changes
    // a link itself.
    if (result == 0 && (owner || group) &&
        fchownat(AT_FDCWD, item.c_str(),
                 owner ? static_cast<uid_t>(owner->longLongValue()) : static_cast<uid_t>(-1),
                 group ? static_cast<gid_t>(group->longLongValue()) : static_cast<gid_t>(-1),
                 AT_SYMLINK_NOFOLLOW) != 0)
        result = errno;
    if (result == 0 && modified)
        result = SetModificationDate(item, modified->timeIntervalSince1970());
    if (result == 0 && created)
        result = SetCreationDate(item, created->timeIntervalSince1970());
    if (result == 0 && (creator || type))
    {
        // Creator and type are merged into the Finder information already there, so its other
        // fields are kept.
        FinderInfo info = ReadFinderInfo(item);
        if (creator)
            info.SetCreator(creator->unsignedIntValue());
        if (type)
            info.SetType(type->unsignedIntValue());
        result = WriteFinderInfo(item, info);
    }
    if (result == 0 && locked && locked->boolValue())
        result = SetLocked(item, true);
    return result == 0 || Fail(error, FileError(Operation::cSave, result, item));
}

CFArrayRef NSFileManager::contentsOfDirectoryAtURL(NSURL* url, CFArrayRef,
                                                   NSDirectoryEnumerationOptions options, NSError** error)
{
    if (!url || !url->isFileURL())
    {
        Fail(error, MakeError(NSFileReadUnknownError, "The URL is no file URL."));
        return nullptr;
    }
    std::string const path = url->fPath;
    DIR* const folder = opendir(path.c_str());
    if (!folder)
    {
        // A file is no folder to list; Foundation says it cannot be opened.
        Fail(error, FileError(Operation::cRead, errno == ENOTDIR ? EINVAL : errno, path));
        return nullptr;
    }
    std::vector<CFTypeRef> entries;
    std::string const prefix = path == "/" ? std::string() : path;
    errno = 0;
    while (dirent const* entry = readdir(folder))
    {
        if (IsDotName(entry->d_name))
            continue;
        std::string const item = prefix + "/" + entry->d_name;
        // Hidden means a leading dot or the Finder's invisible flag; each entry's Finder
        // information is read only when hidden entries are skipped.
        if ((options & NSDirectoryEnumerationSkipsHiddenFiles) &&
            (entry->d_name[0] == '.' || (ReadFinderInfo(item).Flags() & cFinderFlagIsInvisible)))
            continue;
        // The entry's kind comes with the listing, as the platform prefetches the values asked for.
        entries.push_back(NSURL::MakeListedFileURL(item, entry->d_type));
        errno = 0;
    }
    int const listed = errno;
    closedir(folder);
    if (listed != 0)
    {
        Fail(error, FileError(Operation::cRead, listed, path));
        return nullptr;
    }
    return MakeArray(entries);
}

CFArrayRef NSFileManager::mountedVolumeURLsIncludingResourceValuesForKeys(CFArrayRef,
                                                                          NSVolumeEnumerationOptions options)
{
    std::vector<CFTypeRef> urls;
    for (Volume const& volume : MountedVolumes())
    {
        if (volume.fHidden && (options & NSVolumeEnumerationSkipHiddenVolumes))
            continue;
        urls.push_back(NSURL::MakeFileURL(volume.fMountPath, true));
    }
    return MakeArray(urls);
}

NSURL* NSFileManager::URLForDirectory(NSSearchPathDirectory directory, NSSearchPathDomainMask domain, NSURL*,
                                      bool create, NSError** error)
{
    // The domain must be exactly the user or the local one; a mask of several domains is refused.
    bool const user = domain == NSUserDomainMask;
    if (!user && domain != NSLocalDomainMask)
    {
        Fail(error, MakeError(NSFileReadUnknownError, "The domain holds no such folder."));
        return nullptr;
    }
    std::string const root = user ? HomeDirectory() : LocalDomainRoot();
    std::string relative;
    switch (directory)
    {
    case NSApplicationDirectory:
        relative = "Applications";
        break;
    case NSAdminApplicationDirectory:
        relative = "Applications/Utilities";
        break;
    case NSLibraryDirectory:
        relative = "Library";
        break;
    case NSApplicationSupportDirectory:
        relative = "Library/Application Support";
        break;
    case NSDocumentDirectory:
        // Documents, Desktop and the trash exist in the user domain only; the local domain leaves
        // relative empty for them.
        relative = user ? "Documents" : "";
        break;
    case NSDesktopDirectory:
        relative = user ? "Desktop" : "";
        break;
    case NSTrashDirectory:
        relative = user ? ".Trash" : "";
        break;
    default:
        break;
    }
    if (relative.empty())
    {
        Fail(error, MakeError(NSFileNoSuchFileError, "The domain holds no such folder."));
        return nullptr;
    }
    std::string const folder = AbsolutePath(root + "/" + relative);
    if (create)
    {
        // Only when asked: the trash is made owner-only, any other folder 0755, each reduced by
        // the umask; an existing folder is success.
        if (int const result = MakeFolders(folder, directory == NSTrashDirectory ? S_IRWXU : 0755))
        {
            Fail(error, FileError(Operation::cSave, result, folder));
            return nullptr;
        }
    }
    return NSURL::MakeFileURL(folder, true);
}
