// The copy of folder trees by folder descriptors. Each folder of the copy is made relative to the
// descriptor of the folder that holds it and opened without following a link in its place, and each
// file is made and written relative to the descriptor of its folder: another process that puts a link
// to somewhere else in place of a folder of the copy meanwhile finds the copy going on in the folder
// it made, or failing, never a file of the copy written where the link leads. The source's aliases
// and links are followed; a source whose folders lead back into themselves, or into the copy's
// destination, would be copied without end and is refused before anything is made. However deep the
// tree, the copy holds no more than a few descriptors open: the source is read a folder at a time,
// and of the copy's own folders only the one it fills is held, the way back up checked at each step.
#include "PMacFileSystemImp.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "GDateTime.h"
#include "GExceptionLocation.h"
#include "GFileSystemSupport.h"
#include "GPathName.h"
#include "GSimpleException.h"
#include "GUTF8Encoding.h"
#include "PMacFileSystemImpCocoa.h"
#include "PUNIXDescriptor.h"
#include "PUNIXSystemException.h"
#include "macos/CopyfileStandIn.h"

namespace
{
typedef PMacFileSystemImpCocoa Cocoa;

constexpr int cFileNotFoundID = 40010;
constexpr int cDuplicateFileID = 40015;
constexpr int cDestinationExistsID = 40065;
constexpr int cInvalidPathID = 40068;
constexpr int cCopyingID = 40076;

// A folder the copy makes gets every permission, whatever the process's mask, as the platform's
// folder creation gives it; a copy of whole folders gives it the source folder's at the end.
constexpr mode_t cMadeFolderMode = 0777;

// How often a file's place that another process fills again between the look and the copy is
// cleared before the copy gives up.
constexpr int cLooks = 3;

#ifdef O_PATH
constexpr int cFindFolder = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
constexpr int cFindFolder = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

// A file-system object by device and node.
typedef std::pair<dev_t, ino_t> Identity;

Identity IdentityOf(struct stat const& info)
{
    return Identity(info.st_dev, info.st_ino);
}

bool Holds(std::vector<Identity> const& identities, Identity const& identity)
{
    return std::find(identities.begin(), identities.end(), identity) != identities.end();
}

GPathName Child(GPathName const& folder, std::string const& name)
{
    GPathName child(folder);
    child.Append(GString(reinterpret_cast<unsigned char const*>(name.data()), static_cast<int>(name.size()),
                         GUTF8Encoding::GetInstance(), true));
    return child;
}

std::string Native(GPathName const& path)
{
    return GFileSystemSupport::NativeBytes(path);
}

[[noreturn]] void Refuse(int id, GPathName const& path)
{
    GExceptionLocation const location(path);
    throw GSimpleException(id);
}

// A system call of the copy of source to destination failed with error.
[[noreturn]] void Fail(int error, GPathName const& source, GPathName const& destination)
{
    GExceptionLocation const location(cCopyingID, source, destination);
    throw PUNIXSystemException(error);
}

// What an entry of the source leads to.
enum Kind
{
    cNothing,
    cFolder,
    cFile,
    // A pipe, a socket, a device: no content a copy can take.
    cOther
};

// What the entry of a source folder at path leads to, its alias or link followed as the copy follows
// it; target then receives what it leads to, else stays empty.
Kind Follow(PUNIXDescriptor::Entry const& entry, GPathName const& path, GPathName& target)
{
    unsigned char kind = entry.fKind;
    if (kind == DT_UNKNOWN)
    {
        struct stat info;
        if (lstat(Native(path).c_str(), &info) != 0)
            return cNothing;
        kind = S_ISDIR(info.st_mode)   ? DT_DIR
               : S_ISREG(info.st_mode) ? DT_REG
               : S_ISLNK(info.st_mode) ? DT_LNK
                                       : DT_FIFO;
    }
    if (kind == DT_DIR)
        return cFolder;
    // A Finder alias is a file of its own that leads elsewhere.
    if (kind == DT_REG && !Cocoa::IsAlias(path))
        return cFile;
    if (kind != DT_REG && kind != DT_LNK)
        return cOther;
    struct stat info;
    if (PMacFileSystemImp::ResolveAlias(path, target, nullptr) != 0 ||
        stat(Native(target).c_str(), &info) != 0)
        return cNothing;
    return S_ISDIR(info.st_mode) ? cFolder : S_ISREG(info.st_mode) ? cFile : cOther;
}

// Opens the folder or file at path that Follow found: by the alias's target, else without following
// a link put in its place since. A file opens without waiting for a writer, should a pipe have taken
// its place. -1 with errno set. The source is reached by its paths, as its links are followed anyway;
// only the copy's own folders must be held open.
int OpenFollowed(GPathName const& path, GPathName const& target, bool isFolder)
{
    int const flags = isFolder ? O_RDONLY | O_DIRECTORY | O_CLOEXEC : O_RDONLY | O_NONBLOCK | O_CLOEXEC;
    if (!target.IsEmpty())
        return open(Native(target).c_str(), flags);
    return open(Native(path).c_str(), flags | O_NOFOLLOW);
}

// A source folder as the copy read it, its descriptor let go: its status and its entries.
struct SourceFolder
{
    struct stat fInfo;
    std::vector<PUNIXDescriptor::Entry> fEntries;
};

// Reads the source folder open at folder; false with errno set when it cannot be read.
bool Read(PUNIXDescriptor folder, SourceFolder& read)
{
    return folder.Get() >= 0 && fstat(folder.Get(), &read.fInfo) == 0 &&
           PUNIXDescriptor::ListFolder(folder.Get(), read.fEntries);
}

bool IsSameItem(struct stat const& a, struct stat const& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The platform's services go by paths: they may give an item of the copy the details they keep while
// the path still leads to it, that is while no folder on its way was swapped for a link.
void ThrowUnlessStillAt(GPathName const& path, struct stat const& made)
{
    struct stat now;
    if (lstat(Native(path).c_str(), &now) != 0 || !IsSameItem(now, made))
        Refuse(cFileNotFoundID, path);
}

// Removes the file at name in folder, which the copy is to replace. A locked file is unlocked for it
// and locked again when it still cannot go.
void RemoveFileAt(int folder, char const* name, GPathName const& path)
{
    if (unlinkat(folder, name, 0) == 0 || errno == ENOENT)
        return;
    int error = errno;
    if ((error == EPERM || error == EACCES) && Cocoa::GetFileLockStatus(path))
    {
        Cocoa::SetAliasObjectLocked(path, false);
        if (unlinkat(folder, name, 0) == 0 || errno == ENOENT)
            return;
        error = errno;
        Cocoa::SetAliasObjectLocked(path, true);
    }
    GExceptionLocation const location(path);
    throw PUNIXSystemException(error);
}

// The folders that hold destination, or the folder it would be made in, however the path reaches
// them: found upwards from the deepest one on the way that is there, by device and node, up to the
// root. None when anything else is in the way (a file, a folder that cannot be searched): the copy
// cannot make anything there.
std::vector<Identity> HoldersOf(GPathName const& destination)
{
    std::vector<Identity> holders;
    GPathName place = destination;
    int folder = open(Native(place).c_str(), cFindFolder);
    while (folder < 0)
    {
        if (errno != ENOENT || !place.HasLeaf())
            return holders;
        place = place.GetMachOBranch();
        folder = open(Native(place).c_str(), cFindFolder);
    }
    for (;;)
    {
        struct stat info;
        if (fstat(folder, &info) != 0)
            break;
        holders.push_back(IdentityOf(info));
        int const parent = openat(folder, "..", cFindFolder);
        struct stat parentInfo;
        if (parent < 0 || fstat(parent, &parentInfo) != 0 || IsSameItem(parentInfo, info))
        {
            // The root, which is its own parent.
            if (parent >= 0)
                close(parent);
            break;
        }
        close(folder);
        folder = parent;
    }
    close(folder);
    return holders;
}

// The source folder the copy starts from, its aliases and links followed; a source that is no folder
// throws 40010 before anything is made.
PUNIXDescriptor OpenSource(GPathName const& source)
{
    GPathName resolved;
    short const code = PMacFileSystemImp::ResolveAlias(source, resolved, nullptr);
    PUNIXDescriptor folder(code == 0 ? open(Native(resolved).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                                     : -1);
    if (folder.Get() < 0)
        Refuse(cFileNotFoundID, source);
    return folder;
}

// The folder the copy makes its items in, made with its parents when missing: the caller's folder,
// reached as its path reaches it.
PUNIXDescriptor OpenDestination(GPathName const& folder, GPathName const& source)
{
    std::string const native = Native(folder);
    int opened = open(native.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (opened < 0 && errno == ENOENT)
    {
        PMacFileSystemImp::CreateFolder(folder);
        opened = open(native.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    if (opened < 0)
        Fail(errno, source, folder);
    return PUNIXDescriptor(opened);
}

// A copy at work on one tree: how it takes what is there already, and the folders it met and made.
// However deep the tree, it holds two folders of the copy open, the one it was given to make its
// items in and the one it fills, and goes back up by "..", taken only when it is the folder met on
// the way down.
class Walk
{
public:
    // whole: folders are copied as folders of their own (a folder there is taken only with
    // overwrite), and each gets its source's dates, permissions and lock once filled. Else the content
    // goes into what is there: its folders are filled, its files kept unless overwrite.
    Walk(bool whole, bool overwrite, GPathName const& destination)
        : fWhole(whole), fOverwrite(overwrite), fHolders(HoldersOf(destination))
    {
    }

    // The source folder, read, once it is known not to lead back into the copy.
    SourceFolder Begin(GPathName const& source)
    {
        Look(OpenSource(source), source);
        SourceFolder top;
        if (!Read(OpenSource(source), top))
            Fail(errno, source, source);
        return top;
    }

    // Walks the source's folders as the copy will, before anything is made, and refuses one that
    // lies on its own way down or holds the destination: following it, the copy would copy itself
    // without end. Folders that cannot be read are passed over; the copy tells of them.
    void Look(PUNIXDescriptor folder, GPathName const& path)
    {
        SourceFolder read;
        if (!Read(std::move(folder), read))
            return;
        ThrowIfCopied(IdentityOf(read.fInfo), path);
        fWay.push_back(IdentityOf(read.fInfo));
        for (PUNIXDescriptor::Entry const& entry : read.fEntries)
        {
            GPathName const entryPath = Child(path, entry.fName);
            GPathName target;
            if (Follow(entry, entryPath, target) == cFolder)
                Look(PUNIXDescriptor(OpenFollowed(entryPath, target, true)), entryPath);
        }
        fWay.pop_back();
    }

    // Copies the source folder read as source (path names it, details is where its details are
    // read: what its alias leads to) as name in the folder that dest, open at destination, names;
    // made, when given, receives the folder's identity when this copy made it.
    void Folder(SourceFolder const& source, GPathName const& path, GPathName const& details, int destination,
                std::string const& name, GPathName const& destPath, PMacFileSystemImp::MadeFolder* made)
    {
        // Looked at before, but the source may have changed since.
        ThrowIfCopied(IdentityOf(source.fInfo), path);
        bool isNew = false;
        PUNIXDescriptor folder(Make(destination, name.c_str(), details, destPath, isNew));
        struct stat madeInfo;
        if (fstat(folder.Get(), &madeInfo) != 0)
            Fail(errno, details, destPath);
        if (isNew)
        {
            fMade.insert(IdentityOf(madeInfo));
            if (made)
            {
                made->fMade = true;
                made->fDevice = madeInfo.st_dev;
                made->fNode = madeInfo.st_ino;
            }
        }
        ThrowUnlessStillAt(destPath, madeInfo);
        PMacFileSystemImp::CopyAttributes(details, destPath);
        Down(name, madeInfo, std::move(folder));
        Fill(source, path, destPath);
        if (fWhole)
            Finish(source.fInfo, details, madeInfo, destPath);
        Up(destPath);
    }

    // Copies what the source folder read as source holds into the folder the walk is in, which
    // destPath names.
    void Fill(SourceFolder const& source, GPathName const& path, GPathName const& destPath)
    {
        fWay.push_back(IdentityOf(source.fInfo));
        for (PUNIXDescriptor::Entry const& entry : source.fEntries)
        {
            GPathName const from = Child(path, entry.fName);
            GPathName const to = Child(destPath, entry.fName);
            GPathName target;
            Kind const kind = Follow(entry, from, target);
            GPathName const& details = target.IsEmpty() ? from : target;
            if (kind == cNothing)
                Refuse(cFileNotFoundID, from);
            if (kind == cFolder)
            {
                SourceFolder inner;
                if (!Read(PUNIXDescriptor(OpenFollowed(from, target, true)), inner))
                    Fail(errno, details, to);
                Folder(inner, from, details, Current(), entry.fName, to, nullptr);
                continue;
            }
            try
            {
                File(from, kind == cFile, target, details, entry.fName.c_str(), to);
            }
            catch (GException const& exception) // a copy into what is there keeps a file found there
            {
                if (fWhole || exception.GetExceptionID() != cDuplicateFileID)
                    throw;
            }
        }
        fWay.pop_back();
    }

    // The folder the copy makes its items in, held by the caller, before any folder of the copy.
    void SetTop(int folder) { fTop = folder; }

private:
    // One folder of the copy on the way from the top down to the folder the walk is in: its name in
    // the folder above, and the folder met there on the way down.
    struct Level
    {
        std::string fName;
        Identity fIdentity;
    };

    // The folder the walk fills.
    int Current() const { return fLevels.empty() ? fTop : fCurrent.Get(); }

    // The walk goes on in the folder of the copy open at folder, named name in the one above.
    void Down(std::string const& name, struct stat const& info, PUNIXDescriptor&& folder)
    {
        fLevels.push_back(Level{name, IdentityOf(info)});
        // The folder above is let go: the way back up finds it again.
        fCurrent = std::move(folder);
    }

    // Back up from the folder at path to the folder above, found by ".." when that is the folder met
    // on the way down; one moved meanwhile is found again from the top by the names on the way, each
    // the folder met then, or the copy stops.
    void Up(GPathName const& path)
    {
        fLevels.pop_back();
        if (fLevels.empty())
        {
            fCurrent = PUNIXDescriptor();
            return;
        }
        struct stat met;
        PUNIXDescriptor up(openat(fCurrent.Get(), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (up.Get() >= 0 && fstat(up.Get(), &met) == 0 && IdentityOf(met) == fLevels.back().fIdentity)
        {
            fCurrent = std::move(up);
            return;
        }
        PUNIXDescriptor at;
        for (Level const& level : fLevels)
        {
            PUNIXDescriptor next(openat(at.Get() < 0 ? fTop : at.Get(), level.fName.c_str(),
                                        O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (next.Get() < 0 || fstat(next.Get(), &met) != 0 || IdentityOf(met) != level.fIdentity)
                Refuse(cFileNotFoundID, path.GetMachOBranch());
            at = std::move(next);
        }
        fCurrent = std::move(at);
    }

    // A source folder on its own way down, or one that holds the destination or was made by this
    // copy, would have the copy copy itself: 40068.
    void ThrowIfCopied(Identity const& identity, GPathName const& path) const
    {
        if (Holds(fWay, identity) || Holds(fHolders, identity) || fMade.count(identity) != 0)
            Refuse(cInvalidPathID, path);
    }

    // The folder for the copy at name in dest: made there (isNew), or the real folder there where the
    // copy may take it. A link in its place is never followed.
    PUNIXDescriptor Make(int dest, char const* name, GPathName const& source, GPathName const& path,
                         bool& isNew)
    {
        isNew = mkdirat(dest, name, cMadeFolderMode) == 0;
        if (!isNew)
        {
            if (errno != EEXIST)
                Fail(errno, source, path);
            struct stat there;
            if (fWhole && !fOverwrite && fstatat(dest, name, &there, 0) == 0 && S_ISDIR(there.st_mode))
                Refuse(cDestinationExistsID, path);
        }
        PUNIXDescriptor folder(openat(dest, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (folder.Get() < 0)
        {
            // A file or a link in the folder's place, or one put there since the folder was made.
            if (errno == ENOTDIR || errno == ELOOP || errno == ENOENT)
                Refuse(cDuplicateFileID, path);
            Fail(errno, source, path);
        }
        if (isNew && fchmod(folder.Get(), cMadeFolderMode) != 0)
            Fail(errno, source, path);
        return folder;
    }

    // The filled folder the walk is in takes the source's dates, permissions and lock.
    void Finish(struct stat const& source, GPathName const& details, struct stat const& made,
                GPathName const& path)
    {
        ThrowUnlessStillAt(path, made);
        GDateTime date(false);
        PMacFileSystemImp::GetCreationDateTime(details, date);
        PMacFileSystemImp::SetCreationDateTime(path, date);
        PMacFileSystemImp::GetModificationDateTime(details, date);
        PMacFileSystemImp::SetModificationDateTime(path, date);
        if (fchmod(Current(), source.st_mode & 07777) != 0)
            Fail(errno, details, path);
        PMacFileSystemImp::SetObjectLocked(path, PMacFileSystemImp::GetObjectLocked(details) == 2);
    }

    // Copies the file at from (a plain file: isFile), or what its alias leads to, as name in the folder
    // the walk is in, which path names.
    void File(GPathName const& from, bool isFile, GPathName const& target, GPathName const& details,
              char const* name, GPathName const& path)
    {
        PUNIXDescriptor const input(isFile ? OpenFollowed(from, target, false) : -1);
        if (input.Get() < 0)
            Fail(isFile ? errno : ENOTSUP, details, path);
        struct stat info;
        if (fstat(input.Get(), &info) != 0)
            Fail(errno, details, path);
        if (!S_ISREG(info.st_mode))
            Fail(ENOTSUP, details, path);
        int const dest = Current();
        struct stat made;
        PUNIXDescriptor output(MakeFile(dest, name, info, details, path, made));
        int error = fcopyfile(input.Get(), output.Get(), nullptr, COPYFILE_ALL) == 0 ? 0 : errno;
        int const closed = output.Close();
        if (error == 0)
            error = closed;
        if (error != 0)
        {
            // What this copy made goes, and only that.
            struct stat now;
            if (fstatat(dest, name, &now, AT_SYMLINK_NOFOLLOW) == 0 && IsSameItem(now, made))
                unlinkat(dest, name, 0);
            Fail(error, details, path);
        }
        ThrowUnlessStillAt(path, made);
        Cocoa::FinishFileCopy(details, path);
    }

    // The file made for the copy at name in dest, open for writing. What is there goes when
    // overwrite, unless it is the source itself, a folder, or a link to a folder; else 40015.
    PUNIXDescriptor MakeFile(int dest, char const* name, struct stat const& source, GPathName const& from,
                             GPathName const& path, struct stat& made)
    {
        for (int look = 0; look < cLooks; ++look)
        {
            PUNIXDescriptor file(
                openat(dest, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR));
            if (file.Get() >= 0)
            {
                if (fstat(file.Get(), &made) != 0)
                    Fail(errno, from, path);
                return file;
            }
            if (errno != EEXIST)
                Fail(errno, from, path);
            struct stat there;
            if (fstatat(dest, name, &there, AT_SYMLINK_NOFOLLOW) != 0)
            {
                if (errno == ENOENT)
                    continue;
                Fail(errno, from, path);
            }
            struct stat target;
            bool const folder =
                S_ISDIR(there.st_mode) ||
                (S_ISLNK(there.st_mode) && fstatat(dest, name, &target, 0) == 0 && S_ISDIR(target.st_mode));
            if (!fOverwrite || folder || IsSameItem(there, source))
                Refuse(cDuplicateFileID, path);
            RemoveFileAt(dest, name, path);
        }
        Refuse(cDuplicateFileID, path);
    }

    bool const fWhole;
    bool const fOverwrite;
    // The folder the copy makes its items in, and, below it, the folder of the copy the walk fills
    // with the way down to it.
    int fTop = -1;
    PUNIXDescriptor fCurrent;
    std::vector<Level> fLevels;
    // The folders that hold the destination.
    std::vector<Identity> const fHolders;
    // The source folders on the way down to the one being copied.
    std::vector<Identity> fWay;
    std::set<Identity> fMade;
};
} // namespace

void PMacFileSystemImp::CopyFolder(GPathName const& source, GPathName const& result, bool overwrite,
                                   MadeFolder* made)
{
    Cocoa::OperationScope const scope;
    GPathName const named = result.HasLeaf() ? result : result.GetMachOBranch();
    Walk walk(true, overwrite, named);
    SourceFolder const top(walk.Begin(source));
    PUNIXDescriptor const into(OpenDestination(named.GetMachOBranch(), source));
    walk.SetTop(into.Get());
    std::string const native = Native(named);
    Cocoa::ChangedBelow const changed(named);
    walk.Folder(top, source, source, into.Get(), native.substr(native.rfind('/') + 1), named, made);
}

void PMacFileSystemImp::CopyFolderContent(GPathName const& source, GPathName const& dest, bool overwrite)
{
    Cocoa::OperationScope const scope;
    GPathName const named = dest.HasLeaf() ? dest : dest.GetMachOBranch();
    Walk walk(false, overwrite, named);
    SourceFolder const top(walk.Begin(source));
    PUNIXDescriptor const into(OpenDestination(named, source));
    walk.SetTop(into.Get());
    Cocoa::ChangedBelow const changed(named);
    walk.Fill(top, source, named);
}
