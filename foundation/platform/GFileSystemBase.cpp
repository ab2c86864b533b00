// The file-system facade: relative-path checks, the Try forms, the compound operations and the
// special-path registry over the platform implementation.
#include "GFileSystemBase.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>

#include "GDateTime.h"
#include "GDict.h"
#include "GFileSystemIterator.h"
#include "GFileSystemSupport.h"
#include "GPathName.h"
#include "GPathText.h"
#include "GSimpleException.h"
#include "PMacFileSystemImp.h"

namespace
{
// Thrown by GetSpecialPath only when an id is still missing at the second look, after its default
// was registered.
constexpr int cFileNotFoundID = 40010;
// Thrown by CreateUniqueObject once every number that the pattern's run of X characters can hold
// has been tried without success.
constexpr int cNoUniqueNameID = 40063;

// All bits set, passed as the kinds argument of the iterator in EntriesOf.
constexpr int cAllKinds = -1;
// The bit of a descend mask that makes RemoveFolder follow an alias into its folder; without it
// only the link itself is removed.
constexpr int cAliases = 4;

// Runs f and answers what it answers; a GException answers false. Paths the file system cannot
// take (relative ones, ones with a zero character) never reach f.
template<class F>
bool TryTo(GPathName const& path, F f)
{
    // The check answers false instead of throwing, unlike ThrowIfRelative in the plain forms, so a
    // Try form never throws for a bad path.
    if (!GFileSystemSupport::IsUsablePath(path))
        return false;
    try
    {
        // Whatever f answers is passed on. Several lambdas below use the comma operator, so they
        // answer true whenever the wrapped call returns at all and drop that call's own answer.
        return f();
    }
    catch (GException const&) // the Try forms answer every failure with false
    {
        return false;
    }
}

// The entries of a folder, hidden ones included, taken before anything in it changes.
GTable<GPathName> EntriesOf(GPathName const& folder)
{
    // The table is filled completely before a caller acts on any entry, so removals or copies made
    // while walking it cannot disturb the iteration.
    GTable<GPathName> entries;
    for (GFileSystemIterator it(folder, cAllKinds, 0); it != GFileSystemIterator::cEnd; ++it)
        entries.AddItem(*it);
    return entries;
}

// Copies folder and appends name to the copy, so the caller's folder is left as it was; used for
// unique names, folder copies and mirrored entries.
GPathName Child(GPathName const& folder, GString const& name)
{
    GPathName child(folder);
    child.Append(name);
    return child;
}

// The special-path registry. Callers register from their start-up; the lock lets threads look up
// while another registers.
struct SpecialPaths
{
    // Held around each read and write of fPaths. It is never held while a default is computed,
    // because that computation calls back into the registry.
    std::mutex fMutex;
    // Maps a special-path id to its path; an id without an entry gets its default registered on
    // the first lookup.
    GDict<int, GPathName> fPaths;
};

// A function-local static is built once, on its first call, and C++11 makes that construction
// thread-safe, so the registry is ready even for registrations made while other statics start up.
SpecialPaths& Registry()
{
    static SpecialPaths registry;
    return registry;
}

// The counters of the unique names, one per kind: seeded on first use, then advanced past every
// name handed out.
std::atomic<int> sFileIndex{-1};
// -1 marks a counter not yet seeded. Files and folders keep separate counters, so handing out
// names of one kind never moves the other kind forward.
std::atomic<int> sFolderIndex{-1};
} // namespace

// Every plain form funnels its relative-path check through here, so the rule lives in
// GFileSystemSupport alone.
template<class Imp>
void GFileSystemBase<Imp>::ThrowIfRelative(GPathName const& path)
{
    GFileSystemSupport::ThrowIfRelative(path);
}

// --- existence and identity ---

template<class Imp>
bool GFileSystemBase<Imp>::FolderExists(GPathName const& path)
{
    // Relative paths are refused before Imp sees them; the matching Try form below answers false
    // for them instead.
    ThrowIfRelative(path);
    return Imp::FolderExists(path);
}

template<class Imp>
bool GFileSystemBase<Imp>::FileExists(GPathName const& path)
{
    ThrowIfRelative(path);
    return Imp::FileExists(path);
}

template<class Imp>
bool GFileSystemBase<Imp>::TryFolderExists(GPathName const& path)
{
    return TryTo(path, [&] { return Imp::FolderExists(path); });
}

template<class Imp>
bool GFileSystemBase<Imp>::TryFileExists(GPathName const& path)
{
    return TryTo(path, [&] { return Imp::FileExists(path); });
}

template<class Imp>
bool GFileSystemBase<Imp>::IsAlias(GPathName const& path)
{
    ThrowIfRelative(path);
    return Imp::IsAlias(path);
}

template<class Imp>
bool GFileSystemBase<Imp>::AliasHasTarget(GPathName const& alias, GPathName& target)
{
    ThrowIfRelative(alias);
    return Imp::AliasHasTarget(alias, target);
}

template<class Imp>
bool GFileSystemBase<Imp>::GetAliasTarget(GPathName const& path, GPathName& target)
{
    ThrowIfRelative(path);
    return Imp::GetAliasTarget(path, target);
}

template<class Imp>
bool GFileSystemBase<Imp>::IsHidden(GPathName const& path)
{
    ThrowIfRelative(path);
    return Imp::IsHidden(path);
}

template<class Imp>
void GFileSystemBase<Imp>::SetHidden(GPathName const& path, bool hidden)
{
    ThrowIfRelative(path);
    Imp::SetHidden(path, hidden);
}

template<class Imp>
bool GFileSystemBase<Imp>::IsMacPackage(GPathName const& path)
{
    ThrowIfRelative(path);
    return Imp::IsMacPackage(path);
}

template<class Imp>
bool GFileSystemBase<Imp>::IsMacFramework(GPathName const& path)
{
    ThrowIfRelative(path);
    return Imp::IsMacFramework(path);
}

template<class Imp>
void GFileSystemBase<Imp>::FindMacPackageRoot(GPathName const& path, GPathName& root)
{
    ThrowIfRelative(path);
    Imp::FindMacPackageRoot(path, root);
}

template<class Imp>
void GFileSystemBase<Imp>::FindMacFrameworkRoot(GPathName const& path, GPathName& root)
{
    ThrowIfRelative(path);
    Imp::FindMacFrameworkRoot(path, root);
}

template<class Imp>
bool GFileSystemBase<Imp>::IsSameFileOrFolder(GPathName const& first, GPathName const& second, bool compareLinks)
{
    // No relative-path check: both paths go to Imp as given, as with VolumeNameExists and the
    // application and library path getters.
    return Imp::IsSameFileOrFolder(first, second, compareLinks);
}

template<class Imp>
bool GFileSystemBase<Imp>::VolumeNameExists(GString const& name)
{
    return Imp::VolumeNameExists(name);
}

// --- creation ---

template<class Imp>
bool GFileSystemBase<Imp>::CreateFile(GPathName& path, GFileType const* type, bool replaceExtension)
{
    // This overload takes a non-const path together with the type and extension flag; the overload
    // below creates exactly at the given const path.
    ThrowIfRelative(path);
    return Imp::CreateFile(path, type, replaceExtension);
}

template<class Imp>
bool GFileSystemBase<Imp>::CreateFile(GPathName const& path)
{
    ThrowIfRelative(path);
    return Imp::CreateFile(path);
}

template<class Imp>
bool GFileSystemBase<Imp>::CreateFolder(GPathName const& path)
{
    ThrowIfRelative(path);
    return Imp::CreateFolder(path);
}

template<class Imp>
GPathName GFileSystemBase<Imp>::CreateAlias(GPathName const& alias, GPathName const& target, GString const& name)
{
    // Both ends are checked before anything is made. The answer is the alias path as passed,
    // whatever name Imp was given.
    ThrowIfRelative(alias);
    ThrowIfRelative(target);
    Imp::CreateAlias(alias, target, name);
    return alias;
}

template<class Imp>
void GFileSystemBase<Imp>::CreateUniqueFile(GPathName const& pattern, GPathName& path, GFileType const* type,
                                            bool replaceExtension)
{
    // Files and folders share one routine; they differ only in the create call, the counter used
    // and where missing X characters are inserted.
    CreateUniqueObject(pattern, true, path, type, replaceExtension);
}

template<class Imp>
void GFileSystemBase<Imp>::CreateUniqueFolder(GPathName const& pattern, GPathName& path)
{
    CreateUniqueObject(pattern, false, path, nullptr, false);
}

template<class Imp>
void GFileSystemBase<Imp>::CreateUniqueObject(GPathName const& pattern, bool isFile, GPathName& path,
                                              GFileType const* type, bool replaceExtension)
{
    // The scope spans the parent-folder creation and every create attempt below.
    typename Imp::OperationScope const scope;
    ThrowIfRelative(pattern);
    GPathName const folder = pattern.GetBranch();
    // A missing parent folder is made first, so the attempts below only compete over the leaf
    // name.
    if (!Imp::FolderExists(folder))
        Imp::CreateFolder(folder);

    GString leaf = pattern.GetLeaf();
    GPathText text(leaf);
    int position = -1;
    // A run after an underscore wins over an earlier X. For "Xray_XXX" the loop stops at i = 4 and
    // takes position 5, which gives three digits; the first X alone, at 0, would give only one
    // digit.
    for (int i = 0; i + 1 < text.GetCount() && position < 0; ++i)
    {
        if (text[i] == '_' && text[i + 1] == 'X')
            position = i + 1;
    }
    // Without "_X", the first X of the leaf starts the run.
    if (position < 0)
        position = text.FindFirst('X', 0);
    if (position < 0)
    {
        // With no X at all, five are inserted before a file's extension or at the end of a
        // folder's name: "report.txt" becomes "reportXXXXX.txt" with position 6.
        position = isFile ? GPathText(pattern.GetLeafWithoutExtension()).GetCount() : text.GetCount();
        leaf = GPathText::Concat(text.GetSubstring(0, position), GString("XXXXX"), text.GetSubstring(position, -1));
        text = GPathText(leaf);
    }
    // Nine digits are the most that a 32-bit number space holds.
    int digits = 0;
    // The run's length sets the digit count, e.g. "report_XXXX.txt" gives position 7 and 4 digits,
    // since the '.' at 11 ends the run. Every path that reaches here has at least one X at
    // position.
    while (digits < 9 && position + digits < text.GetCount() && text[position + digits] == 'X')
        ++digits;
    int space = 1;
    // The number space is 10 to the power of the digit count: 4 digits give 10000 names, 0 to
    // 9999.
    for (int i = 0; i < digits; ++i)
        space *= 10;

    std::atomic<int>& counter = isFile ? sFileIndex : sFolderIndex;
    int start = counter.load();
    if (start == -1)
    {
        // The first call of each kind seeds from processor time, so separate runs tend to start at
        // different numbers rather than always at 0.
        unsigned int seed = static_cast<unsigned int>(std::clock());
        start = rand_r(&seed) % space;
    }
    // One counter serves every pattern of its kind, so a value left by a wider pattern, e.g. 56789
    // after five digits, can exceed a two-digit space of 100; it restarts at 0.
    if (start >= space)
        start = 0;
    int number = start;
    bool created = false;
    // Each number is tried at most once, counting up from start and wrapping, so the loop ends
    // after at most space attempts.
    for (int attempt = 0; attempt < space && !created; ++attempt)
    {
        char formatted[16];
        // Zero-padded to the run's width: 42 with 4 digits gives "0042" and the name
        // "report_0042.txt". Nine digits plus the terminator fit the 16 characters.
        std::snprintf(formatted, sizeof formatted, "%0*d", digits, number);
        path = Child(folder, GPathText::Concat(text.GetSubstring(0, position), GString(formatted),
                                               text.GetSubstring(position + digits, -1)));
        try
        {
            // A false answer, like an exception, moves on to the next number.
            created = isFile ? Imp::CreateFile(path, type, replaceExtension) : Imp::CreateFolder(path);
        }
        catch (GException const&) // a name that cannot be made is one more name taken
        {
            created = false;
        }
        // Wraps to 0 after the last number: with 100 names, 99 is followed by 0.
        number = number + 1 == space ? 0 : number + 1;
    }
    if (!created)
    {
        // The path is cleared so that the caller never keeps the last name tried, which was not
        // created.
        path.Clear();
        throw GSimpleException(cNoUniqueNameID);
    }
    // The number is already one past the created name: after "0042" the counter holds 43, so the
    // next call of this kind starts after it.
    counter.store(number);
}

// --- removal ---

template<class Imp>
bool GFileSystemBase<Imp>::RemoveFile(GPathName const& path)
{
    ThrowIfRelative(path);
    return Imp::RemoveFile(path);
}

template<class Imp>
bool GFileSystemBase<Imp>::TryToRemoveFile(GPathName const& path)
{
    // Answers true whenever RemoveFile returns, whatever it answered.
    return TryTo(path, [&] { return Imp::RemoveFile(path), true; });
}

template<class Imp>
bool GFileSystemBase<Imp>::RemoveFolderOnly(GPathName const& path)
{
    ThrowIfRelative(path);
    return Imp::RemoveFolderOnly(path);
}

template<class Imp>
bool GFileSystemBase<Imp>::RemoveFolder(GPathName const& folder, int kinds, int descend)
{
    // The scope spans every look and removal below.
    typename Imp::OperationScope const scope;
    ThrowIfRelative(folder);
    // Another process may change what is at the path between the look and the removal: the
    // removal of a real folder tells, and the path is looked at again.
    for (int look = 0; look < 3; ++look)
    {
        Imp::LookAgain(folder);
        // A path with no folder answers false. A later pass can land here too, when another
        // process removed the folder after a failed removal.
        if (!Imp::FolderExists(folder))
            return false;
        bool const isAlias = Imp::IsAlias(folder);
        // Without the aliases bit, only the link goes; its target and the target's content stay.
        if (isAlias && !(descend & cAliases))
        {
            if (Imp::RemoveLink(folder))
                return true;
            // A failed removal means the path may have changed, so it is looked at again.
            continue;
        }
        if (!isAlias)
        {
            // Imp applies kinds and descend while removing the real folder.
            if (Imp::RemoveRealFolder(folder, kinds, descend))
                return true;
            continue;
        }
        // An alias that the masks ask to follow: its folder's content, then the alias and the
        // folder.
        if (!Imp::RemoveFolderContent(folder, kinds, descend))
            return true;
        GPathName target;
        // The target is read while the alias still exists; once the alias is removed, it could no
        // longer be resolved.
        Imp::GetAliasTarget(folder, target);
        Imp::RemoveFolderOnly(folder);
        // The target folder goes last, after its content went through the alias and the alias
        // itself went.
        Imp::RemoveFolderOnly(target);
        return true;
    }
    // After three passes that each ended with a failed removal, the answer is still true.
    return true;
}

template<class Imp>
bool GFileSystemBase<Imp>::TryToRemoveFolder(GPathName const& folder, int kinds, int descend)
{
    // Answers true even when RemoveFolder found no folder and answered false.
    return TryTo(folder, [&] { return RemoveFolder(folder, kinds, descend), true; });
}

template<class Imp>
bool GFileSystemBase<Imp>::RemoveFolderContent(GPathName const& folder, int kinds, int descend)
{
    ThrowIfRelative(folder);
    // Both this and the Try form below go through RecursiveRemoveFolder, which checks the path
    // again, so the Try form gets the check too.
    return RecursiveRemoveFolder(folder, kinds, descend);
}

template<class Imp>
bool GFileSystemBase<Imp>::TryToRemoveFolderContent(GPathName const& folder, int kinds, int descend)
{
    return TryTo(folder, [&] { return RecursiveRemoveFolder(folder, kinds, descend), true; });
}

template<class Imp>
bool GFileSystemBase<Imp>::RecursiveRemoveFolder(GPathName const& folder, int kinds, int descend)
{
    ThrowIfRelative(folder);
    return Imp::RemoveFolderContent(folder, kinds, descend);
}

template<class Imp>
void GFileSystemBase<Imp>::MoveFolderToTrash(GPathName const& path)
{
    ThrowIfRelative(path);
    Imp::MoveFolderToTrash(path);
}

template<class Imp>
bool GFileSystemBase<Imp>::TryMoveFileToTrash(GPathName const& path)
{
    // Answers true whenever the move returns.
    return TryTo(path, [&] { return Imp::MoveFolderToTrash(path), true; });
}

// --- moving, copying, renaming ---

template<class Imp>
void GFileSystemBase<Imp>::MoveFileTo(GPathName const& source, GPathName const& destFolder, GPathName& result,
                                      bool overwrite)
{
    ThrowIfRelative(source);
    ThrowIfRelative(destFolder);
    Imp::MoveFileTo(source, destFolder, result, overwrite);
}

template<class Imp>
void GFileSystemBase<Imp>::MoveFileTo(GPathName const& source, GPathName const& destFolder, bool overwrite)
{
    // Imp's result path is dropped.
    GPathName result;
    MoveFileTo(source, destFolder, result, overwrite);
}

template<class Imp>
void GFileSystemBase<Imp>::MoveFolderTo(GPathName const& source, GPathName const& destFolder, GPathName& result,
                                        bool overwrite)
{
    ThrowIfRelative(source);
    ThrowIfRelative(destFolder);
    Imp::MoveFolderTo(source, destFolder, result, overwrite);
}

template<class Imp>
void GFileSystemBase<Imp>::CopyFileTo(GPathName const& source, GPathName const& destFolder, GPathName& result,
                                      bool overwrite)
{
    ThrowIfRelative(source);
    ThrowIfRelative(destFolder);
    Imp::CopyFileTo(source, destFolder, result, overwrite);
}

template<class Imp>
void GFileSystemBase<Imp>::CopyAndRenameFile(GPathName const& source, GPathName const& destination, bool overwrite,
                                             bool followLinks)
{
    ThrowIfRelative(source);
    ThrowIfRelative(destination);
    Imp::CopyAndRenameFile(source, destination, overwrite, followLinks);
}

template<class Imp>
void GFileSystemBase<Imp>::CopyFolderTo(GPathName const& source, GPathName const& destParent, GPathName& result,
                                        bool overwrite)
{
    typename Imp::OperationScope const scope;
    ThrowIfRelative(source);
    ThrowIfRelative(destParent);
    // The result is set before the copy starts, so it holds the intended path even if the copy
    // throws: source "/a/b" under "/c" gives "/c/b".
    result = Child(destParent, source.GetLeaf());
    Imp::CopyFolder(source, result, overwrite, nullptr);
}

template<class Imp>
void GFileSystemBase<Imp>::CopyFolderContentsTo(GPathName const& source, GPathName const& dest, bool overwrite)
{
    typename Imp::OperationScope const scope;
    ThrowIfRelative(source);
    ThrowIfRelative(dest);
    // Copies into dest itself, adding no leaf, unlike CopyFolderTo.
    Imp::CopyFolderContent(source, dest, overwrite);
}

template<class Imp>
void GFileSystemBase<Imp>::RenameFile(GPathName& path, GString const& newName, GFileType const* type,
                                      bool replaceExtension)
{
    ThrowIfRelative(path);
    Imp::RenameFile(path, newName, type, replaceExtension);
}

template<class Imp>
void GFileSystemBase<Imp>::RenameFolder(GPathName& path, GString const& newName)
{
    ThrowIfRelative(path);
    Imp::RenameFolder(path, newName);
}

template<class Imp>
bool GFileSystemBase<Imp>::ReplaceItem(GPathName const& item, GPathName const& replacement)
{
    ThrowIfRelative(item);
    ThrowIfRelative(replacement);
    return Imp::ReplaceItem(item, replacement);
}

// --- dates, permissions, ownership, locks ---

template<class Imp>
void GFileSystemBase<Imp>::GetCreationDateTime(GPathName const& path, GDateTime& date)
{
    ThrowIfRelative(path);
    Imp::GetCreationDateTime(path, date);
}

template<class Imp>
void GFileSystemBase<Imp>::SetCreationDateTime(GPathName const& path, GDateTime const& date)
{
    ThrowIfRelative(path);
    Imp::SetCreationDateTime(path, date);
}

template<class Imp>
void GFileSystemBase<Imp>::GetModificationDateTime(GPathName const& path, GDateTime& date)
{
    ThrowIfRelative(path);
    Imp::GetModificationDateTime(path, date);
}

template<class Imp>
void GFileSystemBase<Imp>::SetModificationDateTime(GPathName const& path, GDateTime const& date)
{
    ThrowIfRelative(path);
    Imp::SetModificationDateTime(path, date);
}

template<class Imp>
void GFileSystemBase<Imp>::CopyDateTimeInfo(GPathName const& source, GPathName const& destination)
{
    typename Imp::OperationScope const scope;
    ThrowIfRelative(source);
    ThrowIfRelative(destination);
    // One date object is reused: the creation date is read and written first, then the
    // modification date.
    GDateTime date(false);
    Imp::GetCreationDateTime(source, date);
    Imp::SetCreationDateTime(destination, date);
    Imp::GetModificationDateTime(source, date);
    Imp::SetModificationDateTime(destination, date);
}

namespace
{
// Applies copy(entry, counterpart) to every entry of source below its counterpart in dest, a folder
// after its content.
template<class Imp, class Copy>
void CopyRecursive(GPathName const& source, GPathName const& dest, Copy copy)
{
    // The whole listing is taken before the first copy.
    GTable<GPathName> const entries = EntriesOf(source);
    for (int i = 0; i < entries.GetCount(); ++i)
    {
        // Each counterpart keeps its entry's leaf, so "src/x/y" maps to "dst/x/y"; dest is taken
        // to mirror source.
        GPathName const counterpart = Child(dest, entries[i].GetLeaf());
        // A folder entry is recursed into before copy runs on it, so a folder always comes after
        // its own content.
        if (Imp::FolderExists(entries[i]))
            CopyRecursive<Imp>(entries[i], counterpart, copy);
        copy(entries[i], counterpart);
    }
}
} // namespace

template<class Imp>
void GFileSystemBase<Imp>::CopyDateTimeInfoRecursive(GPathName const& sourceFolder, GPathName const& destFolder)
{
    typename Imp::OperationScope const scope;
    ThrowIfRelative(sourceFolder);
    ThrowIfRelative(destFolder);
    // Only the entries below the two folders are handled, not the folders themselves. Each entry
    // goes through the facade CopyDateTimeInfo, which opens its own scope and checks both paths.
    CopyRecursive<Imp>(sourceFolder, destFolder,
                       [](GPathName const& from, GPathName const& to) { CopyDateTimeInfo(from, to); });
}

template<class Imp>
bool GFileSystemBase<Imp>::IsWritable(GPathName const& path)
{
    ThrowIfRelative(path);
    return Imp::IsWritable(path);
}

template<class Imp>
void GFileSystemBase<Imp>::SetWritable(GPathName const& path, bool writable)
{
    ThrowIfRelative(path);
    Imp::SetWritable(path, writable);
}

template<class Imp>
void GFileSystemBase<Imp>::GetPermissions(GPathName const& path, int userType, bool* read, bool* write,
                                          bool* execute)
{
    ThrowIfRelative(path);
    Imp::GetPermissions(path, userType, read, write, execute);
}

template<class Imp>
void GFileSystemBase<Imp>::SetPermissions(GPathName const& path, int userMask, bool read, bool write, bool execute)
{
    ThrowIfRelative(path);
    Imp::SetPermissions(path, userMask, read, write, execute);
}

template<class Imp>
void GFileSystemBase<Imp>::GetAliasPermissions(GPathName const& path, int userType, bool* read, bool* write,
                                               bool* execute)
{
    ThrowIfRelative(path);
    Imp::GetAliasPermissions(path, userType, read, write, execute);
}

template<class Imp>
void GFileSystemBase<Imp>::SetAliasPermissions(GPathName const& path, int userMask, bool read, bool write,
                                               bool execute)
{
    ThrowIfRelative(path);
    Imp::SetAliasPermissions(path, userMask, read, write, execute);
}

template<class Imp>
void GFileSystemBase<Imp>::CopyPermissions(GPathName const& source, GPathName const& destination)
{
    ThrowIfRelative(source);
    ThrowIfRelative(destination);
    Imp::CopyPermissions(source, destination);
}

template<class Imp>
void GFileSystemBase<Imp>::CopyAliasPermissions(GPathName const& source, GPathName const& destination)
{
    ThrowIfRelative(source);
    ThrowIfRelative(destination);
    Imp::CopyAliasPermissions(source, destination);
}

template<class Imp>
void GFileSystemBase<Imp>::CopyPermissionsRecursive(GPathName const& sourceFolder, GPathName const& destFolder)
{
    typename Imp::OperationScope const scope;
    ThrowIfRelative(sourceFolder);
    ThrowIfRelative(destFolder);
    // Unlike the dates, each entry goes straight to Imp::CopyPermissions, without another scope or
    // check.
    CopyRecursive<Imp>(sourceFolder, destFolder,
                       [](GPathName const& from, GPathName const& to) { Imp::CopyPermissions(from, to); });
}

template<class Imp>
void GFileSystemBase<Imp>::GetOwnerAndGroup(GPathName const& path, int& owner, int& group)
{
    ThrowIfRelative(path);
    Imp::GetOwnerAndGroup(path, owner, group);
}

template<class Imp>
void GFileSystemBase<Imp>::SetOwnerAndGroup(GPathName const& path, int owner, int group)
{
    ThrowIfRelative(path);
    Imp::SetOwnerAndGroup(path, owner, group);
}

template<class Imp>
bool GFileSystemBase<Imp>::CheckIfOwner(GPathName const& path)
{
    ThrowIfRelative(path);
    return Imp::CheckIfOwner(path);
}

template<class Imp>
bool GFileSystemBase<Imp>::CheckAliasIfOwner(GPathName const& path)
{
    ThrowIfRelative(path);
    return Imp::CheckAliasIfOwner(path);
}

template<class Imp>
int GFileSystemBase<Imp>::GetObjectLocked(GPathName const& path)
{
    ThrowIfRelative(path);
    return Imp::GetObjectLocked(path);
}

template<class Imp>
void GFileSystemBase<Imp>::SetObjectLocked(GPathName const& path, bool locked)
{
    ThrowIfRelative(path);
    Imp::SetObjectLocked(path, locked);
}

template<class Imp>
int GFileSystemBase<Imp>::GetAliasObjectLocked(GPathName const& path)
{
    ThrowIfRelative(path);
    return Imp::GetAliasObjectLocked(path);
}

template<class Imp>
void GFileSystemBase<Imp>::SetAliasObjectLocked(GPathName const& path, bool locked)
{
    ThrowIfRelative(path);
    Imp::SetAliasObjectLocked(path, locked);
}

template<class Imp>
bool GFileSystemBase<Imp>::FileInUse(GPathName const& path)
{
    ThrowIfRelative(path);
    // Forwards to Imp after the check, like every query and setter in this section.
    return Imp::FileInUse(path);
}

template<class Imp>
bool GFileSystemBase<Imp>::IsBeingCopied(GPathName const& path)
{
    ThrowIfRelative(path);
    return Imp::IsBeingCopied(path);
}

// --- file kinds, volumes, the application ---

template<class Imp>
GFileType const* GFileSystemBase<Imp>::GetFileTypePtr(GPathName const& path)
{
    ThrowIfRelative(path);
    return Imp::GetFileTypePtr(path);
}

template<class Imp>
void GFileSystemBase<Imp>::SetFileType(GPathName& path, GFileType const& type, bool replaceExtension)
{
    ThrowIfRelative(path);
    Imp::SetFileType(path, type, replaceExtension);
}

template<class Imp>
int GFileSystemBase<Imp>::GetVolumeType(GPathName const& path, bool resolveAlias)
{
    ThrowIfRelative(path);
    return Imp::GetVolumeType(path, resolveAlias);
}

template<class Imp>
bool GFileSystemBase<Imp>::IsOnSameVolume(GPathName const& first, GPathName const& second)
{
    ThrowIfRelative(first);
    ThrowIfRelative(second);
    // Both paths are checked before Imp compares their volumes.
    return Imp::IsOnSameVolume(first, second);
}

template<class Imp>
void GFileSystemBase<Imp>::GetApplicationPath(GPathName& path)
{
    // No relative-path check: there is no input path, only the path that Imp fills in.
    Imp::GetApplicationPath(path);
}

template<class Imp>
void GFileSystemBase<Imp>::GetDllPath(GPathName& path)
{
    Imp::GetDllPath(path);
}

template<class Imp>
void GFileSystemBase<Imp>::GetApplicationVersion(GPathName const& path, int& major, int& minor)
{
    ThrowIfRelative(path);
    Imp::GetApplicationVersion(path, major, minor);
}

template<class Imp>
void GFileSystemBase<Imp>::FindRealExecutable(GPathName const& path, GPathName& executable)
{
    ThrowIfRelative(path);
    Imp::FindRealExecutable(path, executable);
}

// --- special paths ---

template<class Imp>
void GFileSystemBase<Imp>::AddSpecialPath(int id, GPathName const& path)
{
    SpecialPaths& registry = Registry();
    // Registering takes the same lock that lookups take, so any thread may register while others
    // read.
    std::lock_guard<std::mutex> lock(registry.fMutex);
    registry.fPaths.Put(id, path);
}

template<class Imp>
GPathName GFileSystemBase<Imp>::GetSpecialPath(int id)
{
    SpecialPaths& registry = Registry();
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        {
            std::lock_guard<std::mutex> lock(registry.fMutex);
            // The path is copied into the return value before the lock_guard is destroyed, so a
            // concurrent registration cannot change it during the copy.
            if (GPathName const* path = registry.fPaths.Find(id))
                return *path;
        }
        // The lock is already released here, because SetSpecialPathToDefault calls GetSpecialPath
        // and AddSpecialPath, which take the same non-recursive mutex.
        if (attempt == 0)
            SetSpecialPathToDefault(id);
    }
    // Reached only if the entry is gone again at the second look, for example removed by another
    // thread in between.
    throw GSimpleException(cFileNotFoundID);
}

template<class Imp>
void GFileSystemBase<Imp>::GetDebugFolder(GPathName& folder)
{
    // Goes through the registry, so a registered debug folder wins over the platform's.
    folder = GetSpecialPath(cDebugFolderID);
}

template<class Imp>
void GFileSystemBase<Imp>::SetSpecialPathToDefault(int id)
{
    // Left default-constructed for an id with no case, and registered in that form.
    GPathName path;
    switch (id)
    {
    // Negative ids map straight to the folders that Imp reports.
    case -1:
        Imp::GetGlobalSystemFolder(path);
        break;
    case -2:
        Imp::GetGlobalTempFolder(path);
        break;
    case -3:
        Imp::GetGlobalPreferenceFolder(path);
        break;
    case -4:
        Imp::GetUserPreferenceFolder(path);
        break;
    case -5:
        Imp::GetApplicationPath(path);
        break;
    case -6:
        Imp::GetDllPath(path);
        break;
    case -7:
        Imp::GetSystemFolder(path);
        break;
    case -8:
        Imp::GetUserApplicationDataFolder(path);
        break;
    case 7:
        // Derived ids resolve the resource folder first. For GetSpecialPath(7) on an empty
        // registry, 7 misses, id 11 is filled from Imp::GetResourceFolder, and then 11's path
        // joined with "CMap" is registered under 7.
        path = GetSpecialPath(11) / GPathName("CMap");
        break;
    case cDebugFolderID:
        Imp::GetDebugFolder(path);
        break;
    case 11:
        Imp::GetResourceFolder(path);
        break;
    case 21:
        path = GetSpecialPath(11) / GPathName("FontMetrics");
        break;
    case 22:
        path = GetSpecialPath(11) / GPathName("Lng");
        break;
    case 23:
        path = GetSpecialPath(11) / GPathName("ICC");
        break;
    case 33:
        Imp::GetGlobalPreferenceFolder(path);
        // A fixed folder name is appended to the global preference folder here, and to the user's
        // preference folder under 35.
        path /= GPathName("Zolvane Prefs Folder");
        break;
    case 35:
        Imp::GetUserPreferenceFolder(path);
        path /= GPathName("Zolvane Prefs Folder");
        break;
    case 52:
        path = GetSpecialPath(11) / GPathName("xml");
        break;
    case 53:
        // Built on -8, itself defaulted from Imp::GetUserApplicationDataFolder if still missing.
        path = GetSpecialPath(-8) / GPathName("Zolvane");
        break;
    case 54:
        path = GetSpecialPath(11) / GPathName("Artwork");
        break;
    default:
        // No default: the id stands for the empty path until someone registers one.
        break;
    }
    // Registered even when empty, so the second look in GetSpecialPath finds the id and the
    // default is not computed again.
    AddSpecialPath(id, path);
}

template<class Imp>
void GFileSystemBase<Imp>::RemoveSpecialPath(int id)
{
    SpecialPaths& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.fMutex);
    // The next lookup of this id computes and registers its default again.
    registry.fPaths.Remove(id);
}

template<class Imp>
void GFileSystemBase<Imp>::RemoveAllSpecialPaths()
{
    SpecialPaths& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.fMutex);
    // Caller-registered paths go too; every id falls back to its default on its next lookup.
    registry.fPaths.RemoveAll();
}

// Explicit instantiation emits the member definitions of this file for this Imp; any other Imp
// would need its own line.
template class GFileSystemBase<PMacFileSystemImp>;
