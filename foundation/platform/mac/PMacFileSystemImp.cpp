// The macOS implementation behind the file-system facade.
#include "PMacFileSystemImp.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <dlfcn.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "GExceptionLocation.h"
#include "GFileSystem.h"
#include "GFileSystemSupport.h"
#include "GFileType.h"
#include "GPathName.h"
#include "GSimpleException.h"
#include "GUTF8Encoding.h"
#include "PMacFileSystemImpCocoa.h"
#include "PSystem.h"
#include "PUNIXFileSystemImp.h"
#include "macos/SysctlStandIn.h"

// A class-wide switch shared by every instance; it starts off false.
bool PMacFileSystemImp::sCopyResourceForks = false;

namespace
{
// The short name that every call into the Cocoa layer below goes through.
typedef PMacFileSystemImpCocoa Cocoa;

// The two domains are taken from the Cocoa layer, so the values GetSpecialFolder passes on are the
// ones that layer expects.
constexpr short cUserDomain = Cocoa::cUserDomain;
constexpr short cLocalDomain = Cocoa::cLocalDomain;

// Result codes that the methods below test for by value. Each one also appears in cErrorMappings,
// so when it is passed on to CheckForErrors it becomes a message id.
constexpr short cNoSuchVolume = -35;
constexpr short cBadName = -37;
constexpr short cFileNotFound = -43;
constexpr short cDuplicateName = -48;
constexpr short cAccessDenied = -5000;

// Message ids thrown directly. Some equal the ids that cErrorMappings gives: 40010 is the id for
// -43, 40015 for -48, 40032 for -1302 and 40044 for -1407. So a direct throw and a mapped code
// report the same message.
constexpr int cFileNotFoundID = 40010;
constexpr int cDuplicateFileID = 40015;
constexpr int cIsFolderID = 40032;
constexpr int cIsFileID = 40044;
constexpr int cNoVersionID = 40060;
constexpr int cNoPackageRootID = 40061;
constexpr int cNoFrameworkRootID = 40062;
constexpr int cMovingID = 40075;
constexpr int cCopyingID = 40076;
constexpr int cCopyingPermissionsID = 40077;
constexpr int cCreatingAliasID = 40078;
// Thrown as a plain GException, not a GSimpleException, for any code the table does not hold.
constexpr int cUnmappedErrorID = 2450;


// The questions whose answers an operation asks for more than once.
constexpr int cFileExistsQuestion = 0;
// The keys under which RecallAnswer and KeepAnswer store answers. They must differ, so that the
// file answer and the folder answer for one path stay apart.
constexpr int cFolderExistsQuestion = 1;


// One row of the code-to-message table that CheckForErrors searches.
struct ErrorMapping
{
    // A negative File Manager result code.
    short fCode;
    // The message id thrown for that code.
    int fID;
};

// The File Manager's codes in their order; the message ids follow them one by one.
constexpr ErrorMapping cErrorMappings[] = {
    {-33, 40000},   {-34, 40001},   {-35, 40002},   {-36, 40003},   {-37, 40004},   {-38, 40005},
    {-39, 40006},   {-40, 40007},   {-41, 40008},   {-42, 40009},   {-43, 40010},   {-44, 40011},
    {-45, 40012},   {-46, 40013},   {-47, 40014},   {-48, 40015},   {-49, 40016},   {-50, 40017},
    {-51, 40018},   {-53, 40019},   {-54, 40020},   {-56, 40021},   {-57, 40022},   {-59, 40023},
    {-61, 40024},   {-120, 40025},  {-122, 40026},  {-123, 40027},  {-127, 40028},  {-503, 40029},
    {-1300, 40030}, {-1301, 40031}, {-1302, 40032}, {-1303, 40033}, {-1304, 40034}, {-1306, 40035},
    {-1309, 40036}, {-1310, 40037}, {-1401, 40038}, {-1402, 40039}, {-1403, 40040}, {-1404, 40041},
    {-1405, 40042}, {-1406, 40043}, {-1407, 40044}, {-1409, 40045}, {-1410, 40046}, {-1411, 40047},
    {-1421, 40048}, {-1422, 40049}, {-1423, 40050}, {-1424, 40051}, {-5000, 40064},
};

// One operation on paths: the error context that names them, and one look at each item for all the
// questions the operation asks about it (PMacFileSystemImpCocoa::OperationScope).
class Operation
{
public:
    // Every argument goes to the location. Some callers pass a message id first and then the
    // paths, as in (cMovingID, source, result).
    template<class... Names>
    explicit Operation(Names const&... names) : fLocation(names...)
    {
    }

private:
    // Members are built in declaration order, so the scope opens before the location is made and
    // closes after it is gone.
    PMacFileSystemImpCocoa::OperationScope fScope;
    GExceptionLocation fLocation;
};

// Turns raw bytes, such as readlink or sysctl output, into a GString read as UTF-8.
GString UTF8Text(std::string const& bytes)
{
    return GString(reinterpret_cast<unsigned char const*>(bytes.data()), static_cast<int>(bytes.size()),
                   GUTF8Encoding::GetInstance(), true);
}

// The path with its aliases resolved; a failure throws.
GPathName Resolved(GPathName const& path)
{
    // A broken alias gives -43, which CheckForErrors turns into 40010. Any other nonzero code
    // throws as well, so the returned path is only reached on success.
    GPathName resolved;
    PMacFileSystemImp::CheckForErrors(Cocoa::ResolveAlias(path, resolved, nullptr));
    return resolved;
}

// folder / name, name being one component.
GPathName Child(GPathName const& folder, GString const& name)
{
    // Works on a copy, so the folder passed in stays as it was.
    GPathName child(folder);
    child.Append(name);
    return child;
}

// errno is cleared first so that CheckErrno sees only this call's failure. stat follows links, so
// the result describes what a link leads to.
struct stat StatOf(GPathName const& path)
{
    struct stat info;
    errno = 0;
    PUNIXFileSystemImp::CheckErrno(stat(GFileSystemSupport::NativeBytes(path).c_str(), &info) == 0);
    return info;
}

// The item a path names: "x/" names x, as its normalised form says.
GPathName Named(GPathName const& path)
{
    // A path that has a leaf is returned unchanged. Only a path ending in a separator is cut back
    // to its branch.
    return path.HasLeaf() ? path : path.GetMachOBranch();
}

// Whether two paths name one item, each taken as it is (a link is the link, not what it leads to):
// a link to a file is another item than the file, which an overwrite may replace.
bool IsSameItem(GPathName const& first, GPathName const& second)
{
    // lstat is used, so two links to one file are different items. If either lstat fails the
    // answer is false, as it is for a path that is not there.
    struct stat a;
    struct stat b;
    return lstat(GFileSystemSupport::NativeBytes(first).c_str(), &a) == 0 && lstat(GFileSystemSupport::NativeBytes(second).c_str(), &b) == 0 &&
           a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether a folder is there; a folder that cannot even be tested counts as missing, and making it
// tells what is wrong.
bool IsFolderThere(GPathName const& path)
{
    try
    {
        // FolderExists already answers false for denied, missing and no-volume codes. Any other
        // code throws, and this catch turns that into false as well.
        return PMacFileSystemImp::FolderExists(path);
    }
    catch (GException const&) // made like a missing one
    {
        return false;
    }
}

bool IsLockedByFlag(GPathName const& path)
{
    // Only the item's own lock flag counts here. A locked volume is not considered.
    return Cocoa::GetFileLockStatus(path);
}

// The removal of a file, link or folder that the caller has found there: a locked object is unlocked
// for it and locked again when it fails.
void RemoveUnlocked(GPathName const& path, Cocoa::DeleteItemType type)
{
    // The lock state is read before anything changes, so it can be put back if the removal fails.
    bool const locked = IsLockedByFlag(path);
    if (locked)
        Cocoa::SetAliasObjectLocked(path, false);
    // An item that is already gone counts as removed, so a second removal of the same path does
    // not throw.
    short code = Cocoa::RemoveItem(path, type);
    if (code == cFileNotFound)
        code = 0;
    // The lock goes back only on failure. The lock is restored before CheckForErrors throws, so
    // the caller never sees an unlocked object after an error.
    if (code != 0 && locked)
        Cocoa::SetAliasObjectLocked(path, true);
    PMacFileSystemImp::CheckForErrors(code);
}

// Permission bits of the classes in userMask (owner, group, others) set to read/write/execute.
int MergedMode(int mode, int userMask, bool read, bool write, bool execute)
{
    // Example: mode 0644, userMask cOwner|cGroup, read and write without execute gives bits 6,
    // mask 0770 and value 0660. The result is (0644 & ~0770) | 0660 = 0664. The others class and
    // any bits above 0777 are kept.
    int const bits = (read ? 4 : 0) | (write ? 2 : 0) | (execute ? 1 : 0);
    int mask = 0;
    int value = 0;
    if (userMask & PMacFileSystemImp::cOwner)
    {
        mask |= 0700;
        value |= bits << 6;
    }
    if (userMask & PMacFileSystemImp::cGroup)
    {
        mask |= 0070;
        value |= bits << 3;
    }
    if (userMask & PMacFileSystemImp::cOthers)
    {
        mask |= 0007;
        value |= bits;
    }
    return (mode & ~mask) | (value & mask);
}

// Walks up one leaf at a time and tests the path itself first, so a package path is its own root.
// For example, /Applications/A.app/Contents/MacOS/x tests x, MacOS and Contents, then returns
// /Applications/A.app. The walk stops at a path with no leaf, or when the next branch is /Volumes.
// After a throw, root holds the last path reached.
template<class IsRoot>
void FindRoot(GPathName const& path, GPathName& root, IsRoot isRoot, int notFoundID)
{
    // One scope spans the whole walk, so the check made at each level runs inside one operation.
    Cocoa::OperationScope const scope;
    root = path;
    for (;;)
    {
        if (root.GetLeaf().IsEmpty())
            break;
        GPathName const branch = root.GetBranch();
        // A volume's own folder is never a package.
        if (branch.GetCrossPlatformString() == GString("/Volumes"))
            break;
        if (isRoot(root))
            return;
        root = branch;
    }
    throw GSimpleException(notFoundID);
}

// Its address lies in the image this file is built into, so dladdr can map that address back to
// the image's file name.
void DoNothingForDladdr()
{
}
} // namespace

// Zero means success and returns at once. Any other code is searched linearly in the table: -43
// throws GSimpleException(40010), while an unlisted code such as -99 throws GException(2450).
void PMacFileSystemImp::CheckForErrors(short code)
{
    if (code == 0)
        return;
    for (ErrorMapping const& mapping : cErrorMappings)
    {
        if (mapping.fCode == code)
            throw GSimpleException(mapping.fID);
    }
    throw GException(cUnmappedErrorID);
}

void PMacFileSystemImp::LookAgain(GPathName const& path)
{
    // The removal and landing-place code calls this right before testing existence again.
    Cocoa::LookAgain(path);
}

// --- existence and identity ---

short PMacFileSystemImp::ResolveAlias(GPathName const& path, GPathName& resolved, bool* wasAlias)
{
    // The raw code is returned without being checked, so each caller decides which failures count
    // as answers.
    Operation const operation(path);
    return Cocoa::ResolveAlias(path, resolved, wasAlias);
}

bool PMacFileSystemImp::FolderExists(GPathName const& path)
{
    Operation const operation(path);
    // Asked again within one operation, with nothing changed since: answered as before.
    bool answer = false;
    // A recalled answer returns before any file-system call is made.
    if (Cocoa::RecallAnswer(cFolderExistsQuestion, path, answer))
        return answer;
    GPathName resolved;
    short const code = Cocoa::ResolveAlias(path, resolved, nullptr);
    // These three codes mean "no folder here" and are not treated as errors. Any other nonzero
    // code throws from CheckForErrors.
    if (code == cAccessDenied || code == cFileNotFound || code == cNoSuchVolume)
        answer = false;
    else
    {
        CheckForErrors(code);
        // The folder test runs on the resolved path, so an alias to a folder counts as a folder.
        answer = Cocoa::FolderExists(resolved);
    }
    // The answer is kept under the path as the caller gave it, not under the resolved one.
    Cocoa::KeepAnswer(cFolderExistsQuestion, path, answer);
    return answer;
}

bool PMacFileSystemImp::FileExists(GPathName const& path)
{
    Operation const operation(path);
    bool answer = false;
    if (Cocoa::RecallAnswer(cFileExistsQuestion, path, answer))
        return answer;
    GPathName resolved;
    short const code = Cocoa::ResolveAlias(path, resolved, nullptr);
    // An item that cannot be reached for lack of access counts as no file.
    if (code == cAccessDenied)
        answer = false;
    // A broken alias is a file.
    else if (code == cFileNotFound)
        answer = true;
    else
    {
        // Starts true, so if IsFolder leaves it untouched the answer is false. The code IsFolder
        // returns is not looked at.
        bool isFolder = true;
        Cocoa::IsFolder(resolved, &isFolder);
        answer = !isFolder;
    }
    Cocoa::KeepAnswer(cFileExistsQuestion, path, answer);
    return answer;
}

bool PMacFileSystemImp::IsAlias(GPathName const& path)
{
    Operation const operation(path);
    return Cocoa::IsAlias(path);
}

bool PMacFileSystemImp::AliasHasTarget(GPathName const& alias, GPathName& target)
{
    // A broken alias answers false, and other failures throw. An existing plain file also answers
    // false, because it was no alias.
    Operation const operation(alias);
    bool wasAlias = false;
    short const code = Cocoa::ResolveAlias(alias, target, &wasAlias);
    if (code == cFileNotFound)
        return false;
    CheckForErrors(code);
    return wasAlias;
}

bool PMacFileSystemImp::GetAliasTarget(GPathName const& path, GPathName& target)
{
    // Unlike AliasHasTarget, a broken alias throws 40010 here.
    Operation const operation(path);
    bool wasAlias = false;
    CheckForErrors(Cocoa::ResolveAlias(path, target, &wasAlias));
    return wasAlias;
}

bool PMacFileSystemImp::IsHidden(GPathName const& path)
{
    Operation const operation(path);
    GString const leaf = path.GetLeaf();
    // A leaf starting with a dot, such as ".profile", is hidden without asking the Cocoa layer.
    if (!leaf.IsEmpty() && leaf.GetSubstring(0, 1) == GString("."))
        return true;
    return Cocoa::IsHidden(path);
}

void PMacFileSystemImp::SetHidden(GPathName const& path, bool hidden)
{
    Operation const operation(path);
    Cocoa::SetHidden(path, hidden);
}

bool PMacFileSystemImp::IsSameFileOrFolder(GPathName const& first, GPathName const& second, bool compareLinks)
{
    // With compareLinks set, the Cocoa layer compares the items themselves.
    if (compareLinks)
        return Cocoa::AreLinksIdentical(first, second);
    struct stat a;
    struct stat b;
    // stat follows links, so a link and its target can match here. If either path cannot be
    // stat'ed, the answer is false.
    if (stat(GFileSystemSupport::NativeBytes(first).c_str(), &a) != 0 || stat(GFileSystemSupport::NativeBytes(second).c_str(), &b) != 0)
        return false;
    // Besides device and inode, size and modification time must match too, which is stricter than
    // IsSameItem.
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size && a.st_mtime == b.st_mtime;
}

bool PMacFileSystemImp::IsMacPackage(GPathName const& path)
{
    Operation const operation(path);
    // Resolved throws for a broken alias, so such a path raises an error instead of answering
    // false.
    GPathName const resolved = Resolved(path);
    bool isFolder = false;
    if (Cocoa::IsFolder(resolved, &isFolder) != 0 || !isFolder)
        return false;
    GString const extension = resolved.GetExtension();
    // A folder named "Foo.app" is taken as a package by its extension alone, before the Cocoa
    // layer or Contents/PkgInfo is consulted.
    for (char const* packageExtension : {"app", "bundle", "pkg", "mpkg"})
    {
        if (extension == GString(packageExtension))
            return true;
    }
    if (Cocoa::IsMacPackage(resolved))
        return true;
    // This last test needs a file at Contents/PkgInfo. A broken alias at that spot also counts,
    // since FileExists answers true for it.
    return FileExists(Child(Child(resolved, GString("Contents")), GString("PkgInfo")));
}

bool PMacFileSystemImp::IsMacFramework(GPathName const& path)
{
    Operation const operation(path);
    GPathName const resolved = Resolved(path);
    bool isFolder = false;
    // If IsFolder returns a failure code, the answer is false. Only a resolved folder whose
    // extension is "framework" qualifies.
    return Cocoa::IsFolder(resolved, &isFolder) == 0 && isFolder && resolved.GetExtension() == GString("framework");
}

void PMacFileSystemImp::FindMacPackageRoot(GPathName const& path, GPathName& root)
{
    // Throws 40061 when no folder on the way up is a package.
    FindRoot(path, root, [](GPathName const& candidate) { return IsMacPackage(candidate); }, cNoPackageRootID);
}

void PMacFileSystemImp::FindMacFrameworkRoot(GPathName const& path, GPathName& root)
{
    // Throws 40062 when no folder on the way up is a framework.
    FindRoot(path, root, [](GPathName const& candidate) { return IsMacFramework(candidate); }, cNoFrameworkRootID);
}

// --- creation ---

bool PMacFileSystemImp::CreateFile(GPathName const& path)
{
    Operation const operation(path);
    // "dir/new/" is created as the file "dir/new".
    GPathName const file = Named(path);
    GPathName parent = file.GetMachOBranch();
    // An existing parent is resolved, so the file goes into the folder an alias points at. A
    // missing parent is made with its whole chain.
    if (IsFolderThere(parent))
        parent = Resolved(parent);
    else
        CreateFolder(parent);
    short code = Cocoa::CreateFile(Child(parent, file.GetLeaf()));
    // Recorded before a duplicate is excused, so a file that was already there makes the call
    // return false.
    bool const created = code == 0;
    // A duplicate name is accepted only when a file is there. A folder of that name keeps -48,
    // which throws 40015.
    if (code == cDuplicateName && FileExists(file))
        code = 0;
    CheckForErrors(code);
    if (created)
        SetPermissions(file, cOwner | cGroup | cOthers, true, true, false);
    return created;
}

bool PMacFileSystemImp::CreateFile(GPathName& path, GFileType const* type, bool replaceExtension)
{
    // One scope covers the extension change, the creation and the creator/type. The caller's path
    // carries the new extension afterwards.
    Cocoa::OperationScope const scope;
    if (type && replaceExtension)
        SetExtensionFromType(path, type);
    bool const created = CreateFile(path);
    if (type)
        SetMacCreatorAndType(path, type->GetMacCreator(), type->GetMacType());
    return created;
}

void PMacFileSystemImp::SetExtensionFromType(GPathName& path, GFileType const* type)
{
    // A null type leaves the path as it is.
    if (type)
        path.ReplaceExtension(type->GetExtension());
}

void PMacFileSystemImp::SetMacCreatorAndType(GPathName const& path, unsigned int creator, unsigned int type)
{
    Operation const operation(path);
    Cocoa::SetMacCreatorAndType(path, creator, type);
}

bool PMacFileSystemImp::CreateFolder(GPathName const& path)
{
    Operation const operation(path);
    GPathName const folder = Named(path);
    // A path with no leaf is either "/", which answers false, or has no name at all, which throws
    // 40004 through cBadName.
    if (!folder.HasLeaf())
    {
        // The root, which is always there; or no path at all.
        if (folder.GetCrossPlatformString() == GString("/"))
            return false;
        CheckForErrors(cBadName);
    }
    // The folders to make, the deepest first, up to the first one that is there. Each step takes
    // the leaf off, so the walk ends; the chain is made from the top down without recursion.
    GTable<GPathName> chain;
    // Example: for /a/b/c where only /a exists, chain becomes [/a/b/c, /a/b] and parent becomes
    // /a. The loop then makes /a/b and after it /a/b/c.
    chain.AddItem(folder);
    GPathName parent = folder.GetMachOBranch();
    while (parent.HasLeaf() && !IsFolderThere(parent))
    {
        chain.AddItem(parent);
        parent = parent.GetMachOBranch();
    }
    // Resolving the first existing ancestor makes the new folders go into an alias's target.
    parent = Resolved(parent);
    bool created = false;
    for (int i = chain.GetCount() - 1; i >= 0; --i)
    {
        // Only the leaf of each chain entry is used. It is appended to the resolved parent made so
        // far, not to the entry's own branch.
        GPathName const made = Child(parent, chain[i].GetLeaf());
        short code = Cocoa::CreateFolder(made);
        // Overwritten each step, so the result tells only whether the deepest folder was new.
        created = code == 0;
        // A folder of that name appearing between the test and the creation is accepted. A file of
        // that name still throws 40015.
        if (code == cDuplicateName && FolderExists(chain[i]))
            code = 0;
        CheckForErrors(code);
        if (created)
            SetPermissions(made, cOwner | cGroup | cOthers, true, true, true);
        parent = made;
    }
    return created;
}

bool PMacFileSystemImp::CreateParentFolder(GPathName const& path)
{
    Cocoa::OperationScope const scope;
    GPathName const branch = path.GetMachOBranch();
    try
    {
        // True here means the branch was already there, not that it was made.
        if (FolderExists(branch))
            return true;
    }
    catch (GException const&) // a branch that cannot be tested is made like a missing one
    {
    }
    return CreateFolder(branch);
}

void PMacFileSystemImp::CreateAlias(GPathName const& alias, GPathName const& target, GString const& name)
{
    Operation const operation(cCreatingAliasID, alias, target);
    short const code = Cocoa::CreateAlias(alias, target, name);
    // When the Cocoa layer answers -43, a symbolic link is made in place of the alias.
    if (code == cFileNotFound)
        CreateSymLink(alias, target);
    else
        CheckForErrors(code);
}

void PMacFileSystemImp::CreateSymLink(GPathName const& link, GPathName const& target)
{
    Operation const operation(cCreatingAliasID, link, target);
    // FileExists is true for a broken alias too, so a dangling link already at that path is
    // refused with 40015.
    if (FileExists(link))
        throw GSimpleException(cDuplicateFileID);
    errno = 0;
    // errno was cleared just before, so CheckErrno reports this symlink call alone.
    bool const made = symlink(GFileSystemSupport::NativeBytes(target).c_str(), GFileSystemSupport::NativeBytes(link).c_str()) == 0;
    // The item is reported as changed whether or not the link was made, so no stale recalled
    // answer remains for it.
    Cocoa::ItemChanged(link, false);
    PUNIXFileSystemImp::CheckErrno(made);
}

// --- removal ---

bool PMacFileSystemImp::RemoveFile(GPathName const& path)
{
    Operation const operation(path);
    // The existence tests below must see the current state, not an answer recalled earlier in the
    // operation.
    LookAgain(path);
    if (FileExists(path))
        return RemoveFileNoCheckIfFile(path);
    // A folder at the path throws 40032. When nothing is there, the answer is false.
    if (FolderExists(path))
        throw GSimpleException(cIsFolderID);
    return false;
}

bool PMacFileSystemImp::RemoveFileNoCheckIfFile(GPathName const& path)
{
    Operation const operation(path);
    // Returns true even when nothing was there, since RemoveUnlocked treats -43 as done.
    RemoveUnlocked(path, Cocoa::cDeleteAny);
    return true;
}

bool PMacFileSystemImp::RemoveFolderOnly(GPathName const& path)
{
    Operation const operation(path);
    LookAgain(path);
    if (FolderExists(path))
    {
        // Only "already gone" counts as done: a refused removal leaves the folder there.
        RemoveUnlocked(path, IsAlias(path) ? Cocoa::cDeleteAny : Cocoa::cDeleteFolder);
        return true;
    }
    if (FileExists(path))
        throw GSimpleException(cIsFileID);
    return false;
}

bool PMacFileSystemImp::TryUnlinkFile(GPathName const& path, GPathName& finalPath)
{
    try
    {
        // Set first, so that on any early failure finalPath still names the path given.
        finalPath = path;
        if (unlink(GFileSystemSupport::NativeBytes(path).c_str()) == 0)
        {
            Cocoa::ItemChanged(path, false);
            return true;
        }
        // Only a too-long name is tried another way. Any other unlink failure answers false.
        if (errno != ENAMETOOLONG)
            return false;
        // The item is moved to the trash, and its new and shorter path is unlinked. finalPath then
        // names the place in the trash.
        Cocoa::MoveObjectToTrash(path, finalPath);
        bool const unlinked = unlink(GFileSystemSupport::NativeBytes(finalPath).c_str()) == 0;
        Cocoa::ItemChanged(finalPath, false);
        return unlinked;
    }
    catch (GException const&) // the Try form answers false for any failure of the trash move
    {
        return false;
    }
}

void PMacFileSystemImp::MoveFolderToTrash(GPathName const& path)
{
    Operation const operation(path);
    GPathName trashed;
    // Where the folder ended up in the trash is not passed back.
    Cocoa::MoveObjectToTrash(path, trashed);
}

// --- moving, copying, renaming ---

namespace
{
// Where a moved or copied object lands in destFolder: destFolder (resolved when it is an alias) /
// the source's leaf.
GPathName LandingPlace(GPathName const& source, GPathName const& destFolder)
{
    // Only an alias destination is resolved. A plain folder is used as given.
    GPathName const folder = PMacFileSystemImp::IsAlias(destFolder) ? Resolved(destFolder) : destFolder;
    return Child(folder, source.GetLeaf());
}

// Clears the way at result for a move or a copy: what is there goes when overwrite, else 40015 (a
// copy clears only a file). An object that is the source itself is never removed: moving onto it
// with overwrite leaves everything as it is (true), copying onto it is refused.
bool ClearLandingPlace(GPathName const& source, GPathName const& result, bool overwrite, bool isCopy)
{
    PMacFileSystemImp::LookAgain(result);
    // A copy does not look for a folder, so a folder at the landing place counts as nothing there
    // and is left alone.
    bool const folderThere = !isCopy && PMacFileSystemImp::FolderExists(result);
    if (!folderThere && !PMacFileSystemImp::FileExists(result))
        return false;
    // lstat-based, so a link at the landing place that leads to the source is a different item and
    // can be removed.
    bool const same = IsSameItem(source, result);
    if (!overwrite || (same && isCopy))
    {
        // The scope names the landing place, so the 40015 error reports that path.
        Operation const operation(result);
        throw GSimpleException(cDuplicateFileID);
    }
    // Overwriting with the very item being moved: the caller stops and nothing moves.
    if (same)
        return true;
    if (folderThere)
        GFileSystem::RemoveFolder(result, -1, 10);
    else
        PMacFileSystemImp::RemoveFile(result);
    return false;
}

// Removes the folder a copy made at path, with all it holds (links as links), when it is still the
// one made there: an item another process put in its place stays. What cannot go stays as well: the
// copy's own failure is what the caller hears.
void TakeBack(GPathName const& path, PMacFileSystemImp::MadeFolder const& made)
{
    // The recorded device and inode must still match, and lstat is used, so a link or a different
    // folder now at that path is left untouched.
    struct stat now;
    if (!made.fMade || lstat(GFileSystemSupport::NativeBytes(path).c_str(), &now) != 0 ||
        !S_ISDIR(now.st_mode) || now.st_dev != made.fDevice || now.st_ino != made.fNode)
        return;
    try
    {
        PMacFileSystemImp::RemoveRealFolder(path, -1, 10);
    }
    catch (GException const&) // left as it is; the copy's failure is the one reported
    {
    }
}

template<class Move, class Fallback>
void MoveObject(GPathName const& source, GPathName const& destFolder, GPathName& result, bool overwrite,
                bool isFolder, Move move, Fallback fallback)
{
    Cocoa::OperationScope const scope;
    {
        Operation const operation(source);
        // A folder move given a file, or a file move given a folder, throws 40010 as if the source
        // were missing.
        if (isFolder ? PMacFileSystemImp::FileExists(source) : PMacFileSystemImp::FolderExists(source))
            throw GSimpleException(cFileNotFoundID);
    }
    GPathName destination;
    if (PMacFileSystemImp::FolderExists(destFolder))
    {
        // An alias destination is resolved before the landing place is built and cleared.
        destination = PMacFileSystemImp::IsAlias(destFolder) ? Resolved(destFolder) : destFolder;
        result = Child(destination, source.GetLeaf());
        // True only when overwriting the source with itself; the move then ends with nothing done.
        if (ClearLandingPlace(source, result, overwrite, false))
            return;
    }
    else
    {
        // A destination that did not exist is made here. The landing place inside it is new, so
        // nothing needs clearing.
        PMacFileSystemImp::CreateFolder(destFolder);
        destination = destFolder;
        result = Child(destination, source.GetLeaf());
    }
    Operation const operation(cMovingID, source, result);
    // The source's lock flag is cleared for the move and carried over to the result afterwards.
    bool const locked = IsLockedByFlag(source);
    if (locked)
        Cocoa::SetAliasObjectLocked(source, false);
    // A false from the direct move leads to the fallback, a copy followed by removal of the
    // source.
    if (!move(source, result))
    {
        try
        {
            fallback(source, destination, result);
        }
        catch (GException const&) // the source gets its lock back; the error goes on
        {
            if (locked)
                Cocoa::SetAliasObjectLocked(source, true);
            throw;
        }
    }
    // The moved item gets the lock the source had, whether the direct move or the fallback put it
    // there.
    if (locked)
        Cocoa::SetAliasObjectLocked(result, true);
}
} // namespace

void PMacFileSystemImp::MoveFileTo(GPathName const& source, GPathName const& destFolder, GPathName& result,
                                   bool overwrite)
{
    MoveObject(
        source, destFolder, result, overwrite, false,
        [](GPathName const& from, GPathName const& to) { return Cocoa::MoveFileTo(from, to) == 0; },
        [overwrite](GPathName const& from, GPathName const& folder, GPathName& landed)
        {
            // The source is copied as it is (resolveSource false), so an alias is moved as an
            // alias. It is removed only after the copy succeeded.
            CopyFileTo(from, folder, landed, overwrite, false);
            RemoveFile(from);
        });
}

void PMacFileSystemImp::MoveFileTo(GPathName const& source, GPathName const& destFolder, bool overwrite)
{
    // For callers that do not need to know where the file landed.
    GPathName result;
    MoveFileTo(source, destFolder, result, overwrite);
}

void PMacFileSystemImp::MoveFolderTo(GPathName const& source, GPathName const& destFolder, GPathName& result,
                                     bool overwrite)
{
    MoveObject(
        source, destFolder, result, overwrite, true,
        [](GPathName const& from, GPathName const& to) { return Cocoa::MoveFolderTo(from, to); },
        [](GPathName const& from, GPathName const& folder, GPathName& landed)
        {
            // The landing place was cleared before the move was tried: whatever is there now,
            // another process put there, a link to somewhere else say. The copy never writes into
            // it or clears it. A copy that fails takes back what it made, so that the move can be
            // tried again.
            landed = Child(folder, from.GetLeaf());
            // Filled by CopyFolder with whether it made the folder, plus that folder's device and
            // inode, for TakeBack to check.
            MadeFolder made;
            try
            {
                CopyFolder(from, landed, false, &made);
            }
            catch (GException const&) // what the copy made goes; its failure goes on to the caller
            {
                TakeBack(landed, made);
                throw;
            }
            // The source is removed only after the whole copy succeeded.
            GFileSystem::RemoveFolder(from, -1, 10);
        });
}

void PMacFileSystemImp::CopyFileTo(GPathName const& source, GPathName const& destFolder, GPathName& result,
                                   bool overwrite, bool resolveSource)
{
    Cocoa::OperationScope const scope;
    // The content comes from the resolved source. The name still comes from the source itself, so
    // an alias "Notes alias" lands as destFolder/Notes alias.
    GPathName const from = resolveSource ? Resolved(source) : source;
    result = LandingPlace(source, destFolder);
    Operation const operation(cCopyingID, from, result);
    // The return value is ignored: for a copy, landing on the source itself throws 40015 and never
    // returns true.
    ClearLandingPlace(from, result, overwrite, true);
    // A missing destination folder is made here before the copy.
    CreateParentFolder(result);
    Cocoa::CopyFileTo(from, result);
}

void PMacFileSystemImp::CopyFileTo(GPathName const& source, GPathName const& destFolder, GPathName& result,
                                   bool overwrite)
{
    // This overload always copies what an alias points at.
    CopyFileTo(source, destFolder, result, overwrite, true);
}

void PMacFileSystemImp::CopyAndRenameFile(GPathName const& source, GPathName const& destination, bool overwrite,
                                          bool followLinks)
{
    GPathName target = destination;
    Operation const operation(cCopyingID, source, target);
    // With followLinks set, an existing destination that is an alias is written through to its
    // final target.
    if (followLinks && FileExists(target))
        GetTarget(destination, target);
    GPathName from = source;
    GPathName linkText;
    // Without followLinks, a symbolic link keeps its link text, so the link is recreated and not
    // the file it leads to. For a Finder alias, readlink fails, linkText stays empty, and the file
    // is copied as it is.
    if (followLinks)
        GetTarget(source, from);
    else if (IsAlias(source))
        GetSymLinkTarget(source, linkText);
    if (FileExists(target))
    {
        // Copying onto the same item, or onto an existing file without overwrite, throws 40015.
        if (IsSameItem(from, target) || !overwrite)
            throw GSimpleException(cDuplicateFileID);
        RemoveFile(target);
    }
    if (!linkText.IsEmpty())
    {
        // The new link gets the source's text unchanged, so a relative target stays relative to
        // the new location.
        CreateSymLink(target, linkText);
        return;
    }
    CreateParentFolder(target);
    Cocoa::CopyFileTo(from, target);
    // The copy is made writable, whatever the source's lock or permissions were.
    SetWritable(target, true);
}

void PMacFileSystemImp::GetTarget(GPathName const& path, GPathName& target)
{
    Operation const operation(path);
    GPathName found;
    short const code = Cocoa::GetTarget(path, found);
    struct stat info;
    // When the Cocoa layer finds no target but the path is a symbolic link, the link's own text is
    // used.
    if (code == cFileNotFound && lstat(GFileSystemSupport::NativeBytes(path).c_str(), &info) == 0 && S_ISLNK(info.st_mode))
        GetSymLinkTarget(path, found);
    // No target leaves the path itself. A relative target is joined to the link's folder: /a/link
    // with "../b" gives /a/../b.
    if (found.IsEmpty())
        target = path;
    else if (found.IsRelative())
        target = path.GetBranch() / found;
    else
        target = found;
}

void PMacFileSystemImp::GetSymLinkTarget(GPathName const& link, GPathName& target)
{
    std::string const path = GFileSystemSupport::NativeBytes(link);
    // readlink does not add a terminator and cuts long text, so the length it returns is checked
    // against the buffer size.
    std::vector<char> text(512);
    for (;;)
    {
        ssize_t const length = readlink(path.c_str(), text.data(), text.size());
        if (length < 0)
        {
            // An unreadable link, or a path that is no link, leaves an empty target.
            target.Clear();
            return;
        }
        // A length equal to the buffer size may be cut off. Example: a 600-byte link fills 512,
        // the buffer grows to 1024, and the second read gives 600.
        if (static_cast<std::size_t>(length) < text.size())
        {
            target.SetNativePathString(UTF8Text(std::string(text.data(), static_cast<std::size_t>(length))));
            return;
        }
        // The text may have been cut: ask again with room to spare.
        text.resize(text.size() * 2);
    }
}

void PMacFileSystemImp::RenameFile(GPathName& path, GString const& newName, GFileType const* type,
                                   bool replaceExtension)
{
    // The new name stays in the same folder. Only the leaf changes.
    GPathName target = Child(path.GetBranch(), newName);
    if (type && replaceExtension)
        target.ReplaceExtension(type->GetExtension());
    Operation const operation(cMovingID, path, target);
    // A folder, or nothing at the path, throws 40010.
    if (!FileExists(path))
        throw GSimpleException(cFileNotFoundID);
    Cocoa::RenameItem(path, target);
    // The caller's path is updated only after the rename, and the creator/type is then set on the
    // new name.
    path = target;
    if (type)
        SetMacCreatorAndType(path, type->GetMacCreator(), type->GetMacType());
}

void PMacFileSystemImp::RenameFolder(GPathName& path, GString const& newName)
{
    GPathName const target = Child(path.GetBranch(), newName);
    Operation const operation(cMovingID, path, target);
    // A file, or nothing at the path, throws 40010.
    if (!FolderExists(path))
        throw GSimpleException(cFileNotFoundID);
    Cocoa::RenameItem(path, target);
    path = target;
}

bool PMacFileSystemImp::ReplaceItem(GPathName const& item, GPathName const& replacement)
{
    // The scope names the replacement first, as the item being moved onto the old one.
    Operation const operation(cMovingID, replacement, item);
    return Cocoa::ReplaceItem(GFileSystemSupport::NativeBytes(item).c_str(), GFileSystemSupport::NativeBytes(replacement).c_str());
}

// --- dates ---

void PMacFileSystemImp::GetCreationDateTime(GPathName const& path, GDateTime& date)
{
    Operation const operation(path);
    // Dates are read and set on the path as given. Aliases are not resolved here, unlike
    // permissions.
    Cocoa::GetFileSystemDateTime(Cocoa::cCreationDate, path, date);
}

void PMacFileSystemImp::SetCreationDateTime(GPathName const& path, GDateTime const& date)
{
    Operation const operation(path);
    Cocoa::SetFileSystemDateTime(Cocoa::cCreationDate, path, date);
}

void PMacFileSystemImp::GetModificationDateTime(GPathName const& path, GDateTime& date)
{
    Operation const operation(path);
    Cocoa::GetFileSystemDateTime(Cocoa::cModificationDate, path, date);
}

void PMacFileSystemImp::SetModificationDateTime(GPathName const& path, GDateTime const& date)
{
    Operation const operation(path);
    Cocoa::SetFileSystemDateTime(Cocoa::cModificationDate, path, date);
}

// --- permissions, ownership, locks ---

void PMacFileSystemImp::GetPermissions(GPathName const& path, int userType, bool* read, bool* write, bool* execute)
{
    Operation const operation(path);
    // The permissions asked for are those of the item an alias leads to.
    GetAliasPermissions(Resolved(path), userType, read, write, execute);
}

void PMacFileSystemImp::SetPermissions(GPathName const& path, int userMask, bool read, bool write, bool execute)
{
    Operation const operation(path);
    // The change applies to the item an alias leads to, not to the alias.
    SetAliasPermissions(Resolved(path), userMask, read, write, execute);
}

void PMacFileSystemImp::GetAliasPermissions(GPathName const& path, int userType, bool* read, bool* write,
                                            bool* execute)
{
    Operation const operation(path);
    // For the current user, the Cocoa layer answers directly. The other classes are read from the
    // mode bits.
    if (userType == cCurrentUser)
    {
        Cocoa::GetAliasPermissions(path, true, read, write, execute);
        return;
    }
    int const mode = Cocoa::GetAliasPermissions(path, false, nullptr, nullptr, nullptr);
    // The first class set, in the order owner, group, others, is used. Example: mode 0754 with
    // cGroup shifts by 3 to 075, giving read and execute but no write.
    int const shift = (userType & cOwner) ? 6 : (userType & cGroup) ? 3 : 0;
    if (read)
        *read = (mode >> shift) & 4;
    if (write)
        *write = (mode >> shift) & 2;
    if (execute)
        *execute = (mode >> shift) & 1;
}

void PMacFileSystemImp::SetAliasPermissions(GPathName const& path, int userMask, bool read, bool write,
                                            bool execute)
{
    Operation const operation(path);
    // cCurrentUser is swapped for the classes the current user falls into, worked out from stat of
    // the path, which follows links.
    if (userMask & cCurrentUser)
        userMask = PUNIXFileSystemImp::GetCurrentUserEffectiveType(userMask, StatOf(path));
    int const mode = Cocoa::GetAliasPermissions(path, false, nullptr, nullptr, nullptr);
    // Only the chosen classes change. The read, write and execute bits of the other classes come
    // from the current mode.
    Cocoa::SetAliasPermissions(path, static_cast<short>(MergedMode(mode, userMask, read, write, execute)));
}

void PMacFileSystemImp::CopyPermissions(GPathName const& source, GPathName const& destination)
{
    Operation const operation(cCopyingPermissionsID, source, destination);
    GPathName const from = Resolved(source);
    GPathName const to = Resolved(destination);
    // Both sides are resolved, so the mode goes from target to target.
    Cocoa::SetAliasPermissions(to, Cocoa::GetAliasPermissions(from, false, nullptr, nullptr, nullptr));
}

void PMacFileSystemImp::CopyAliasPermissions(GPathName const& source, GPathName const& destination)
{
    Operation const operation(cCopyingPermissionsID, source, destination);
    // Neither side is resolved, so the mode goes between the items as given.
    Cocoa::SetAliasPermissions(destination, Cocoa::GetAliasPermissions(source, false, nullptr, nullptr, nullptr));
}

void PMacFileSystemImp::GetOwnerAndGroup(GPathName const& path, int& owner, int& group)
{
    Operation const operation(path);
    Cocoa::GetOwnerAndGroup(Resolved(path), owner, group);
}

void PMacFileSystemImp::SetOwnerAndGroup(GPathName const& path, int owner, int group)
{
    Operation const operation(path);
    Cocoa::SetOwnerAndGroup(Resolved(path), owner, group);
}

bool PMacFileSystemImp::CheckIfOwner(GPathName const& path)
{
    Operation const operation(path);
    return CheckAliasIfOwner(Resolved(path));
}

bool PMacFileSystemImp::CheckAliasIfOwner(GPathName const& path)
{
    Operation const operation(path);
    // StatOf uses stat, so even here ownership is taken from what a link leads to.
    return PUNIXFileSystemImp::GetCurrentUserEffectiveType(cCurrentUser, StatOf(path)) & cOwner;
}

int PMacFileSystemImp::GetObjectLocked(GPathName const& path)
{
    Operation const operation(path);
    return GetAliasObjectLocked(Resolved(path));
}

void PMacFileSystemImp::SetObjectLocked(GPathName const& path, bool locked)
{
    Operation const operation(path);
    Cocoa::SetAliasObjectLocked(Resolved(path), locked);
}

int PMacFileSystemImp::GetAliasObjectLocked(GPathName const& path)
{
    Operation const operation(path);
    // The item's own flag is tested first, so a locked file on a locked volume answers 2. A locked
    // volume alone gives 4, and neither gives 1.
    if (Cocoa::GetFileLockStatus(path))
        return 2;
    return Cocoa::GetVolumeLockStatusByFilePath(path) ? 4 : 1;
}

void PMacFileSystemImp::SetAliasObjectLocked(GPathName const& path, bool locked)
{
    Operation const operation(path);
    Cocoa::SetAliasObjectLocked(path, locked);
}

bool PMacFileSystemImp::IsWritable(GPathName const& path)
{
    Cocoa::OperationScope const scope;
    // Only the item's own lock (2) means not writable here. A locked volume (4) goes on to the
    // permission test.
    if (GetObjectLocked(path) == 2)
        return false;
    bool write = false;
    GetPermissions(path, cCurrentUser, nullptr, &write, nullptr);
    return write;
}

void PMacFileSystemImp::SetWritable(GPathName const& path, bool writable)
{
    Operation const operation(path);
    bool read = false;
    bool write = false;
    bool execute = false;
    if (writable)
    {
        // Making writable first clears the item's own lock flag.
        if (GetObjectLocked(path) == 2)
            SetObjectLocked(path, false);
        GetPermissions(path, cCurrentUser, nullptr, &write, nullptr);
        if (!write)
        {
            // Write is granted to the owner class, with the owner's read and execute kept as they
            // were.
            GetPermissions(path, cOwner, &read, nullptr, &execute);
            SetPermissions(path, cOwner, read, true, execute);
        }
        return;
    }
    GetPermissions(path, cCurrentUser, &read, &write, &execute);
    if (write)
    {
        // The lock flag is cleared before the permission change, and set again at the end.
        SetObjectLocked(path, false);
        SetPermissions(path, cCurrentUser, read, false, execute);
    }
    // Every call that makes an item not writable leaves it with its own lock flag set.
    if (GetObjectLocked(path) != 2)
        SetObjectLocked(path, true);
}

bool PMacFileSystemImp::FileInUse(GPathName const& path)
{
    Operation const operation(path);
    // Any lock, whether on the item or on its volume, counts as in use.
    if (GetObjectLocked(path) != 1)
        return true;
    return PUNIXFileSystemImp::FileInUse(path);
}

bool PMacFileSystemImp::IsBeingCopied(GPathName const& path)
{
    Operation const operation(path);
    // A file whose type reports "brok" counts as being copied without further checks.
    if (GetFileTypePtr(path)->GetType() == GBuffer("brok"))
        return true;
    unsigned int creator = 0;
    unsigned int type = 0;
    Cocoa::GetMacCreatorAndType(path, creator, type);
    // "bzy" and one more byte from 0x20 to 0x3F: a copy in progress.
    if (type >= 0x627A7920 && type <= 0x627A793F)
        return true;
    // The last test asks the Cocoa layer whether the file is busy.
    return Cocoa::IsFileBusy(path);
}

void PMacFileSystemImp::CopyAttributes(GPathName const& source, GPathName const& destination)
{
    Operation const operation(cCopyingID, source, destination);
    Cocoa::CopyAttributes(source, destination);
}

// --- file kinds ---

GFileType const* PMacFileSystemImp::GetFileTypePtr(GPathName const& path)
{
    Operation const operation(path);
    // The extension comes from the path as given, while creator and type are read from the
    // resolved item.
    GString const extension = path.GetExtension();
    if (FileExists(path) || FolderExists(path))
    {
        unsigned int creator = 0;
        unsigned int type = 0;
        Cocoa::GetMacCreatorAndType(Resolved(path), creator, type);
        // Text files of the print manager carry no kind of their own.
        if ((creator || type) && !(creator == Cocoa::FourCharCode("LMAN") && type == Cocoa::FourCharCode("TEXT")))
            return GFileType::GetFromCreatorAndType(creator, type, extension);
    }
    // Nothing there, or both codes zero, falls back to the extension alone.
    return GFileType::GetFromExtension(extension);
}

void PMacFileSystemImp::SetFileType(GPathName& path, GFileType const& type, bool replaceExtension)
{
    Operation const operation(path);
    // An alias is replaced by its target in the caller's path, so the type goes on the real file.
    if (IsAlias(path))
        path = Resolved(path);
    if (replaceExtension && path.GetExtension() != type.GetExtension())
    {
        GPathName renamed(path);
        renamed.ReplaceExtension(type.GetExtension());
        // The rename carries the type, so RenameFile sets the creator and type on the new name.
        // Only the leaf of renamed is used.
        RenameFile(path, renamed.GetLeaf(), &type, false);
        return;
    }
    if (!FileExists(path))
        throw GSimpleException(cIsFolderID);
    SetMacCreatorAndType(path, type.GetMacCreator(), type.GetMacType());
}

// Most significant byte first: 0x01020304 gives 01 02 03 04.
void PMacFileSystemImp::UInt32ToBytes(unsigned int value, unsigned char bytes[4])
{
    bytes[0] = static_cast<unsigned char>(value >> 24);
    bytes[1] = static_cast<unsigned char>(value >> 16);
    bytes[2] = static_cast<unsigned char>(value >> 8);
    bytes[3] = static_cast<unsigned char>(value);
}

// --- volumes ---

int PMacFileSystemImp::GetVolumeType(GPathName const& path, bool resolveAlias)
{
    Operation const operation(path);
    GPathName const item = resolveAlias ? Resolved(path) : path;
    // The checks run in this order: local gives 1, otherwise not internal gives 2, otherwise
    // removable gives 5, else 0.
    if (Cocoa::IsVolumeLocal(item))
        return 1;
    if (!Cocoa::IsVolumeInternal(item))
        return 2;
    return Cocoa::IsVolumeRemovable(item) ? 5 : 0;
}

bool PMacFileSystemImp::IsOnSameVolume(GPathName const& first, GPathName const& second)
{
    // The scope names only the first path. Both paths are resolved before they are compared.
    Operation const operation(first);
    return Cocoa::IsOnSameVolume(Resolved(first), Resolved(second));
}

bool PMacFileSystemImp::VolumeNameExists(GString const& name)
{
    return Cocoa::VolumeNameExists(name);
}

GString PMacFileSystemImp::GetVolumeUrlForRemounting(GPathName const& path)
{
    Operation const operation(path);
    return Cocoa::GetVolumeUrlForRemounting(path);
}

GTable<GString> PMacFileSystemImp::GetMountedVolumeUrls()
{
    return Cocoa::GetMountedVolumeUrls();
}

// --- the application and known folders ---

void PMacFileSystemImp::GetExecutablePath(GPathName& path)
{
    int argumentSpaceQuery[] = {CTL_KERN, KERN_ARGMAX};
    int argumentSpace = 0;
    std::size_t size = sizeof argumentSpace;
    // KERN_ARGMAX gives the size of the buffer that the argument query below needs. If either
    // query fails, path is left unchanged.
    if (sysctl(argumentSpaceQuery, 2, &argumentSpace, &size, nullptr, 0) != 0 || argumentSpace <= 0)
        return;
    std::vector<char> arguments(static_cast<std::size_t>(argumentSpace));
    int argumentsQuery[] = {CTL_KERN, KERN_PROCARGS2, static_cast<int>(getpid())};
    size = arguments.size();
    if (sysctl(argumentsQuery, 3, arguments.data(), &size, nullptr, 0) != 0 || size <= sizeof(std::int32_t))
        return;
    // The argument count comes first, then the path the executable was started by.
    char const* start = arguments.data() + sizeof(std::int32_t);
    // strnlen keeps the read inside the bytes sysctl returned, even if the path has no terminator.
    std::size_t const length = strnlen(start, size - sizeof(std::int32_t));
    path.SetCrossPlatformString(UTF8Text(std::string(start, length)));
}

void PMacFileSystemImp::GetApplicationPath(GPathName& path)
{
    GPathName root;
    Cocoa::GetApplicationBundleRoot(root);
    // A bundle root that is a package is the answer. Otherwise the main executable is used.
    if (IsMacPackage(root))
        path = root;
    else
        Cocoa::GetApplicationMainExecutable(path);
}

void PMacFileSystemImp::GetDllPath(GPathName& path)
{
    GBuffer identifier;
    PSystem::GetASCIIBundleIdentifier(identifier);
    // A bundle identifier lets the Cocoa layer find the path. dladdr is tried next, then the
    // application path.
    if (!identifier.IsEmpty())
    {
        Cocoa::GetDLLPath(identifier, path);
        return;
    }
    Dl_info info;
    if (dladdr(reinterpret_cast<void*>(&DoNothingForDladdr), &info) != 0 && info.dli_fname && *info.dli_fname)
    {
        path.SetNativePathString(UTF8Text(std::string(info.dli_fname)));
        return;
    }
    GetApplicationPath(path);
}

void PMacFileSystemImp::GetResourceFolder(GPathName& folder)
{
    GBuffer identifier;
    PSystem::GetASCIIBundleIdentifier(identifier);
    // If the Cocoa layer finds no folder, "Resources" is appended to folder as it stands after
    // that call.
    if (!Cocoa::GetResourceFolder(identifier, folder))
        folder.Append(GString("Resources"));
}

void PMacFileSystemImp::GetApplicationVersion(GPathName const& path, int& major, int& minor)
{
    Operation const operation(path);
    // A version the Cocoa layer cannot read throws 40060.
    if (!Cocoa::GetApplicationVersion(Resolved(path), major, minor))
        throw GSimpleException(cNoVersionID);
}

void PMacFileSystemImp::FindRealExecutable(GPathName const& path, GPathName& executable)
{
    Operation const operation(path);
    Cocoa::FindRealExecutable(path, executable);
}

void PMacFileSystemImp::GetCurrentFolder(GPathName& folder)
{
    Cocoa::GetCurrentFolder(folder);
}

void PMacFileSystemImp::GetGlobalTempFolder(GPathName& folder)
{
    folder = GPathName("/tmp");
}

void PMacFileSystemImp::GetDebugFolder(GPathName& folder)
{
    GetGlobalTempFolder(folder);
    // If "/tmp" counts as a file, the debug folder replaces it at the top level. Otherwise the
    // debug folder goes inside /tmp.
    if (FileExists(folder))
        folder.ReplaceLeaf(GString("ZolvaneDebug"));
    else
        folder.Append(GString("ZolvaneDebug"));
}

bool PMacFileSystemImp::IsPrivateFolder(GPathName const& folder)
{
    struct stat info;
    // lstat is used, so a link is never private. An unusable or missing path answers false.
    if (!GFileSystemSupport::IsUsablePath(folder) || lstat(GFileSystemSupport::NativeBytes(folder).c_str(), &info) != 0)
        return false;
    // Private means a real folder owned by the effective user that neither group nor others may
    // write.
    return S_ISDIR(info.st_mode) && info.st_uid == geteuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

void PMacFileSystemImp::GetTrashFolder(GPathName& folder)
{
    // A per-user folder. The four-character code picks which folder the Cocoa layer returns.
    GetSpecialFolder(cUserDomain, Cocoa::FourCharCode("trsh"), folder);
}

void PMacFileSystemImp::GetUserHomeFolder(GPathName& folder)
{
    GetSpecialFolder(cUserDomain, Cocoa::FourCharCode("cusr"), folder);
}

void PMacFileSystemImp::GetUserDocumentsFolder(GPathName& folder)
{
    GetSpecialFolder(cUserDomain, Cocoa::FourCharCode("docs"), folder);
}

void PMacFileSystemImp::GetDesktopFolder(GPathName& folder)
{
    GetSpecialFolder(cUserDomain, Cocoa::FourCharCode("desk"), folder);
}

void PMacFileSystemImp::GetUserPreferenceFolder(GPathName& folder)
{
    GetSpecialFolder(cUserDomain, Cocoa::FourCharCode("pref"), folder);
}

void PMacFileSystemImp::GetUserApplicationDataFolder(GPathName& folder)
{
    GetSpecialFolder(cUserDomain, Cocoa::FourCharCode("asup"), folder);
}

void PMacFileSystemImp::GetApplicationsFolder(GPathName& folder)
{
    // From here on the folders come from the local domain, shared by all users, rather than the
    // user's own.
    GetSpecialFolder(cLocalDomain, Cocoa::FourCharCode("apps"), folder);
}

void PMacFileSystemImp::GetGlobalPreferenceFolder(GPathName& folder)
{
    GetSpecialFolder(cLocalDomain, Cocoa::FourCharCode("pref"), folder);
}

void PMacFileSystemImp::GetCommonAppDataFolder(GPathName& folder)
{
    GetSpecialFolder(cLocalDomain, Cocoa::FourCharCode("asup"), folder);
}

void PMacFileSystemImp::GetSystemFolder(GPathName& folder)
{
    GetSpecialFolder(cLocalDomain, Cocoa::FourCharCode("macs"), folder);
}

void PMacFileSystemImp::GetLocalTempFolder(GPathName& folder)
{
    GetSpecialFolder(cLocalDomain, Cocoa::FourCharCode("temp"), folder);
}

void PMacFileSystemImp::GetSpecialFolder(short domain, unsigned int folderType, GPathName& folder)
{
    // Every known-folder getter in this file ends here with a domain and a four-character code.
    Cocoa::GetSpecialFolder(domain, folderType, folder, true);
}
