// The removal of folder trees by folder descriptors. Each folder is opened once, without following a
// link in its place, and its entries are looked at and removed by name relative to it: another
// process that puts a link to somewhere else in place of a folder of the tree meanwhile finds the
// link removed as a link, or the walk going on in the folder that was there, never the files the
// link leads to. However deep the tree, the walk keeps no more than a few descriptors open and no
// more memory than the way down to where it is: it holds the folder it is in alone, and goes back
// up by "..", taken only when it is the folder met on the way down.
#include "PMacFileSystemImp.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "GExceptionLocation.h"
#include "GFileSystemSupport.h"
#include "GPathName.h"
#include "GSimpleException.h"
#include "GUTF8Encoding.h"
#include "PMacFileSystemImpCocoa.h"
#include "PUNIXDescriptor.h"

namespace
{
typedef PMacFileSystemImpCocoa Cocoa;

constexpr int cFiles = 1;
constexpr int cFolders = 2;
constexpr int cAliases = 4;
constexpr int cHidden = 8;

constexpr int cAccessDeniedID = 40064;

// How often an entry that changes between the look at it and the step taken on it is looked at
// again before it is left as it is.
constexpr int cLooks = 3;

[[noreturn]] void Fail(GPathName const& path)
{
    GExceptionLocation const location(path);
    throw GSimpleException(cAccessDeniedID);
}

bool IsSameItem(struct stat const& a, struct stat const& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The entries of the folder open at folder, taken before anything in it changes.
template<class PathOf>
std::vector<PUNIXDescriptor::Entry> EntriesOf(int folder, PathOf const& pathOf)
{
    std::vector<PUNIXDescriptor::Entry> entries;
    if (!PUNIXDescriptor::ListFolder(folder, entries))
        Fail(pathOf());
    return entries;
}

// What became of an entry that was to go.
enum Outcome
{
    cGone,
    cLeft,
    // Another kind of item took its place: it is looked at again.
    cChanged,
    // A folder the walk went down into; what becomes of it is known on the way back up.
    cEntered
};

// One folder on the way from the top of the walk down to the folder it is in.
struct Level
{
    // Its name in the folder above (none for the top), and the folder met there on the way down.
    std::string fName;
    dev_t fDevice = 0;
    ino_t fInode = 0;
    // Where its name begins in the way down from the top.
    std::size_t fWayLength = 0;
    // Its entries, taken before anything in it changed, and the one at work.
    std::vector<PUNIXDescriptor::Entry> fEntries;
    std::size_t fNext = 0;
    int fLooks = 0;
    // How often the folder, once emptied, was to go and did not.
    int fRemovals = 0;
    bool fNothingLeft = true;
    // The folder goes too once nothing selected is left in it.
    bool fGoes = false;

    bool IsMet(struct stat const& now) const { return now.st_dev == fDevice && now.st_ino == fInode; }
};

// The masks of the compound removal at work on one tree.
class Walk
{
public:
    Walk(int kinds, int descend) : fKinds(kinds), fDescend(descend) {}

    // Removes what the masks select in the folder open at folder; true when nothing selected was
    // left. The walk goes down one folder at a time and back up, never by recursion, so that the
    // depth of the tree costs neither stack nor descriptors.
    bool Content(int folder, GPathName const& path)
    {
        fTop = folder;
        fTopPath = &path;
        fWay.clear();
        fLevels.assign(1, Level());
        fLevels.back().fEntries = EntriesOf(folder, [&]() -> GPathName const& { return path; });
        for (;;)
        {
            Level& level = fLevels.back();
            if (level.fNext < level.fEntries.size())
                Step();
            else if (fLevels.size() == 1)
                return level.fNothingLeft;
            else
                Leave();
        }
    }

    // The real folder open at folder, whose content was all removed, goes too; what another process
    // put into it meanwhile goes with it. Its place is parent and name, the folder's path is path.
    // False when it was left: something selected to stay came in, or another item took its place.
    bool RemoveEmptied(int parent, char const* name, int folder, GPathName const& path)
    {
        for (int look = 0; look < cLooks; ++look)
        {
            Outcome const outcome = Remove(parent, name, true, path);
            if (outcome != cLeft)
                return outcome == cGone;
            struct stat now;
            struct stat opened;
            if (fstatat(parent, name, &now, AT_SYMLINK_NOFOLLOW) != 0 || fstat(folder, &opened) != 0 ||
                !IsSameItem(now, opened) || !Content(folder, path))
                return false;
        }
        return false;
    }

private:
    // The folder the walk is in.
    int Current() const { return fLevels.size() == 1 ? fTop : fCurrent.Get(); }

    // The path of the folder the walk is in, and of its entry name; made only where something asks
    // for it, as the way down may be longer than a path the system takes.
    GPathName FolderPath() const { return Below(fWay); }
    GPathName PathOf(std::string const& name) const { return Below(fWay.empty() ? name : fWay + "/" + name); }
    GPathName Below(std::string const& way) const
    {
        GPathName path(*fTopPath);
        if (!way.empty())
            path.Append(GString(reinterpret_cast<unsigned char const*>(way.data()),
                                static_cast<int>(way.size()), GUTF8Encoding::GetInstance(), true));
        return path;
    }

    // One look at the entry at work in the folder the walk is in.
    void Step()
    {
        std::string const name = fLevels.back().fEntries[fLevels.back().fNext].fName;
        Outcome const outcome = Entry(name);
        if (outcome == cEntered)
            return;
        Level& level = fLevels.back();
        if (outcome == cChanged && ++level.fLooks < cLooks)
            return;
        // Another item at every look is left as it is.
        Settle(level, outcome == cGone);
    }

    static void Settle(Level& level, bool gone)
    {
        if (!gone)
            level.fNothingLeft = false;
        ++level.fNext;
        level.fLooks = 0;
    }

    Outcome Entry(std::string const& entry)
    {
        int const folder = Current();
        char const* const name = entry.c_str();
        bool const dotted = name[0] == '.';
        GPathName path;
        auto const pathOf = [&]() -> GPathName const&
        {
            if (path.IsEmpty())
                path = PathOf(entry);
            return path;
        };
        struct stat info;
        if (fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
        {
            if (errno == ENOENT)
                return cGone;
            Fail(pathOf());
        }
        if (S_ISDIR(info.st_mode))
            return RealFolder(folder, name, pathOf, dotted);
        return NoFolder(folder, name, info, pathOf, dotted);
    }

    // A link, a file, or anything else that is no folder, at name in folder.
    template<class PathOf>
    Outcome NoFolder(int folder, char const* name, struct stat const& info, PathOf const& pathOf, bool dotted)
    {
        bool const dsStore = std::strcmp(name, ".DS_Store") == 0;
        // Whether a file is an alias is asked only where the answer decides something.
        bool const kindsDiffer = ((fKinds & cFiles) != 0) != ((fKinds & cAliases) != 0);
        bool const isAlias = S_ISLNK(info.st_mode) ||
                             (S_ISREG(info.st_mode) && (kindsDiffer || (fDescend & cAliases) || dsStore) &&
                              Cocoa::IsAlias(pathOf()));
        if (isAlias && ((fDescend & cAliases) || dsStore))
        {
            PMacFileSystemImp::LookAgain(pathOf());
            if (PMacFileSystemImp::FolderExists(pathOf()))
                return AliasToFolder(folder, name, pathOf(), dotted);
        }
        bool const hidden = !(fKinds & cHidden) && (dotted || Cocoa::IsHidden(pathOf()));
        int const kind = isAlias ? cAliases : cFiles;
        if (((fKinds & kind) && !hidden) || dsStore)
            return Remove(folder, name, false, pathOf);
        return cLeft;
    }

    // A real folder at name in folder.
    template<class PathOf>
    Outcome RealFolder(int folder, char const* name, PathOf const& pathOf, bool dotted)
    {
        bool const hidden =
            dotted || ((!(fKinds & cHidden) || !(fDescend & cHidden)) && Cocoa::IsHidden(pathOf()));
        bool const protectedFolder = hidden && !(fKinds & cHidden);
        if (!(fDescend & cFolders))
        {
            // Not entered: it goes only when it is empty.
            if (!(fKinds & cFolders) || protectedFolder)
                return cLeft;
            return Remove(folder, name, true, pathOf);
        }
        if (hidden && !(fDescend & cHidden))
            return cLeft;
        PUNIXDescriptor inner(openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (inner.Get() < 0)
        {
            if (errno == ENOENT)
                return cGone;
            if (errno == ELOOP || errno == ENOTDIR)
                return cChanged;
            Fail(pathOf());
        }
        struct stat met;
        if (fstat(inner.Get(), &met) != 0)
            Fail(pathOf());
        Level level;
        level.fName = name;
        level.fDevice = met.st_dev;
        level.fInode = met.st_ino;
        level.fEntries = EntriesOf(inner.Get(), pathOf);
        level.fGoes = !protectedFolder && (fKinds & cFolders);
        Down(std::move(level), std::move(inner));
        return cEntered;
    }

    // The walk goes on in the folder inner, which it met as level.
    void Down(Level&& level, PUNIXDescriptor&& inner)
    {
        level.fWayLength = fWay.size();
        if (!fWay.empty())
            fWay += '/';
        fWay += level.fName;
        fLevels.push_back(std::move(level));
        // The folder above is let go: the way back up finds it again.
        fCurrent = std::move(inner);
    }

    // The folder the walk is in is done: back up in the folder above, the folder goes when the masks
    // let it and nothing selected was left in it.
    void Leave()
    {
        Level done = std::move(fLevels.back());
        fLevels.pop_back();
        Up(done);
        Level& above = fLevels.back();
        if (!done.fNothingLeft || !done.fGoes)
        {
            Settle(above, false);
            return;
        }
        int const folder = Current();
        auto const pathOf = [&] { return PathOf(done.fName); };
        Outcome const outcome = Remove(folder, done.fName.c_str(), true, pathOf);
        if (outcome != cLeft || ++done.fRemovals >= cLooks)
        {
            Settle(above, outcome == cGone);
            return;
        }
        // Something came into the folder meanwhile: the same folder, still there, is emptied again.
        PUNIXDescriptor inner(
            openat(folder, done.fName.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        struct stat now;
        if (inner.Get() < 0 || fstat(inner.Get(), &now) != 0 || !done.IsMet(now))
        {
            Settle(above, false);
            return;
        }
        done.fEntries = EntriesOf(inner.Get(), pathOf);
        done.fNext = 0;
        done.fLooks = 0;
        done.fNothingLeft = true;
        Down(std::move(done), std::move(inner));
    }

    // Makes the folder above the one that was left, which done is, the folder the walk is in.
    void Up(Level const& done)
    {
        fWay.resize(done.fWayLength);
        if (fLevels.size() == 1)
        {
            fCurrent = PUNIXDescriptor();
            return;
        }
        PUNIXDescriptor up(openat(fCurrent.Get(), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        struct stat met;
        if (up.Get() >= 0 && fstat(up.Get(), &met) == 0 && fLevels.back().IsMet(met))
        {
            fCurrent = std::move(up);
            return;
        }
        // The folder left was moved out of the one above meanwhile: that one is found again from the
        // top by the names met on the way down, each the folder met then, or the walk stops.
        PUNIXDescriptor at;
        for (std::size_t depth = 1; depth < fLevels.size(); ++depth)
        {
            Level const& level = fLevels[depth];
            PUNIXDescriptor next(openat(depth == 1 ? fTop : at.Get(), level.fName.c_str(),
                                        O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (next.Get() < 0 || fstat(next.Get(), &met) != 0 || !level.IsMet(met))
                Fail(FolderPath());
            at = std::move(next);
        }
        fCurrent = std::move(at);
    }

    // An alias or link at name in folder that leads to a folder. Entered only when the masks ask
    // for it, and then the folder it leads to goes too.
    Outcome AliasToFolder(int folder, char const* name, GPathName const& path, bool dotted)
    {
        bool const hidden = dotted || Cocoa::IsHidden(path);
        bool const protectedFolder = hidden && !(fKinds & cHidden);
        if (fDescend & cAliases)
        {
            if (hidden && !(fDescend & cHidden))
                return cLeft;
            GPathName target;
            PMacFileSystemImp::GetAliasTarget(path, target);
            bool nothingLeft = true;
            {
                PUNIXDescriptor const inner(open(GFileSystemSupport::NativeBytes(target).c_str(),
                                                 O_RDONLY | O_DIRECTORY | O_CLOEXEC));
                if (inner.Get() >= 0)
                {
                    Cocoa::ChangedBelow const changed(target);
                    // The folder it leads to is a tree of its own, walked apart.
                    nothingLeft = Walk(fKinds, fDescend).Content(inner.Get(), target);
                }
            }
            if (!nothingLeft || protectedFolder || !(fKinds & cAliases))
                return cLeft;
            Outcome const outcome = Remove(folder, name, false, path);
            PMacFileSystemImp::RemoveFolderOnly(target);
            return outcome;
        }
        if (!(fKinds & cAliases) || protectedFolder)
            return cLeft;
        return Remove(folder, name, false, path);
    }

public:
    // Removes name in folder. A locked item is unlocked for it and locked again when it still
    // fails; any other failure throws.
    template<class PathOf>
    static Outcome Remove(int folder, char const* name, bool isFolder, PathOf const& pathOf)
    {
        int const flags = isFolder ? AT_REMOVEDIR : 0;
        if (unlinkat(folder, name, flags) == 0 || errno == ENOENT)
            return cGone;
        if (isFolder && (errno == ENOTEMPTY || errno == EEXIST))
            return cLeft;
        int const error = errno;
        // Another kind of item than the one looked at took the name meanwhile.
        struct stat now;
        if (error == ENOTDIR || error == EISDIR ||
            (fstatat(folder, name, &now, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(now.st_mode) != isFolder))
            return cChanged;
        if ((error == EPERM || error == EACCES) && Cocoa::GetFileLockStatus(pathOf()))
        {
            Cocoa::SetAliasObjectLocked(pathOf(), false);
            if (unlinkat(folder, name, flags) == 0 || errno == ENOENT)
                return cGone;
            Cocoa::SetAliasObjectLocked(pathOf(), true);
        }
        Fail(pathOf());
    }
    static Outcome Remove(int folder, char const* name, bool isFolder, GPathName const& path)
    {
        return Remove(folder, name, isFolder, [&]() -> GPathName const& { return path; });
    }

private:
    int const fKinds;
    int const fDescend;
    // The folder the walk began in, which the caller holds open, and its path.
    int fTop = -1;
    GPathName const* fTopPath = nullptr;
    // The folders from the top down to the one the walk is in, the names on the way ("/" between
    // them), and the one the walk is in when below the top.
    std::vector<Level> fLevels;
    std::string fWay;
    PUNIXDescriptor fCurrent;
};
} // namespace

bool PMacFileSystemImp::RemoveFolderContent(GPathName const& folder, int kinds, int descend)
{
    Cocoa::OperationScope const scope;
    // The folder is the one the caller names, links on its way included.
    PUNIXDescriptor const opened(
        open(GFileSystemSupport::NativeBytes(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // A folder that cannot be opened lists nothing.
    if (opened.Get() < 0)
        return true;
    Cocoa::ChangedBelow const changed(folder);
    return Walk(kinds, descend).Content(opened.Get(), folder);
}

bool PMacFileSystemImp::RemoveRealFolder(GPathName const& folder, int kinds, int descend)
{
    Cocoa::OperationScope const scope;
    GPathName const named = folder.HasLeaf() ? folder : folder.GetMachOBranch();
    std::string const native = GFileSystemSupport::NativeBytes(named);
    // The folder itself only, not a link put in its place.
    PUNIXDescriptor const opened(open(native.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (opened.Get() < 0)
    {
        if (errno == ENOENT || errno == ELOOP || errno == ENOTDIR)
            return false;
        Fail(folder);
    }
    Cocoa::ChangedBelow const changed(named);
    Walk walk(kinds, descend);
    if (walk.Content(opened.Get(), named) && named.HasLeaf())
        walk.RemoveEmptied(AT_FDCWD, native.c_str(), opened.Get(), named);
    return true;
}

bool PMacFileSystemImp::RemoveLink(GPathName const& path)
{
    Cocoa::OperationScope const scope;
    GPathName const named = path.HasLeaf() ? path : path.GetMachOBranch();
    std::string const native = GFileSystemSupport::NativeBytes(named);
    Cocoa::ChangedBelow const changed(named);
    // Never a folder: one that took the link's place meanwhile makes the unlink fail.
    Outcome const outcome =
        Walk::Remove(AT_FDCWD, native.c_str(), false, [&]() -> GPathName const& { return named; });
    return outcome == cGone;
}
