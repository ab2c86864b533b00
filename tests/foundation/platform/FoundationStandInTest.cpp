// The Foundation stand-in where it does more than the Cocoa file services show: Foundation's errors,
// what copies, replacements and the trash carry along, locks against other users, the mount table,
// the calendar, URL texts, bundle descriptions and the reader of their property lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

#include "AddressSpace.h"
#include "BinaryPropertyList.h"
#include "ChildProcess.h"
#include "ChildShared.h"
#include "FileTree.h"
#include "OtherUser.h"
#include "TempFolder.h"
#include "TimeZoneScope.h"
#include "macos/CFBundleStandIn.h"
#include "macos/CFURLStandIn.h"
#include "macos/FoundationStandIn.h"
#include "macos/PropertyListStandIn.h"
#include "macos/VolumesStandIn.h"

namespace fs = std::filesystem;
using testsupport::RunsAsOtherUser;

namespace
{
void WriteFile(fs::path const& path, std::string const& content)
{
    // The stream is a temporary, so the file is flushed and closed by the end of this statement,
    // before any later call looks at it; an existing file is replaced and its content is written
    // byte for byte.
    std::ofstream(path, std::ios::binary) << content;
}

// Reads the whole file as raw bytes, zero bytes included. A missing file yields an empty string,
// because the failed stream's iterators are equal from the start.
std::string ReadFile(fs::path const& path)
{
    std::ifstream file(path, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

std::string Text(CFStringRef string)
{
    // A null answer becomes the text "(null)", so an absent string shows up in a failed comparison
    // instead of being dereferenced.
    return string ? CFStringStandInGetUTF8(string) : "(null)";
}

CFStringRef String(std::string const& text)
{
    // The string is handed to the current autorelease pool, so the test's pool frees it when
    // drained and callers must not release it. It is built from c_str, so text is cut at its first
    // zero byte; the zero-byte test builds its path another way for that reason.
    return static_cast<CFStringRef>(
        CFAutorelease(CFStringCreateWithCString(kCFAllocatorDefault, text.c_str(), kCFStringEncodingUTF8)));
}

NSURL* URLOf(fs::path const& path)
{
    // The path goes through String, so a path with a zero byte in it is cut there before
    // fileURLWithPath sees it.
    return NSURL::fileURLWithPath(String(path.string()));
}

std::string Attribute(fs::path const& path, char const* name)
{
    // Values longer than this buffer make lgetxattr fail, and they then read as "(none)" like a
    // missing attribute.
    char value[256];
    // lgetxattr reads the item itself, so on a symbolic link it looks at the link and not at its
    // target.
    ssize_t const length = lgetxattr(path.c_str(), name, value, sizeof value);
    return length < 0 ? "(none)" : std::string(value, static_cast<std::size_t>(length));
}

bool KeepsAttributes(fs::path const& folder)
{
    // The probe lies inside the folder under test, because whether user attributes are kept
    // depends on the file system beneath that folder.
    fs::path const probe = folder / ".attribute-probe";
    WriteFile(probe, "");
    // Setting one user attribute of one byte shows whether the file system takes them; every test
    // that checks attributes skips when it does not.
    bool const keeps = setxattr(probe.c_str(), "user.probe", "1", 1, 0) == 0;
    // The probe is removed whatever the answer, so it never adds to the entries a test counts: the
    // replacement test expects exactly three items in the files folder.
    fs::remove(probe);
    return keeps;
}

// Every test runs inside a pool of its own, as the platform's callers do.
class FoundationStandInTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The pool is opened before anything else, so every object the test autoreleases,
        // including those made by String and URLOf, is released by the drain in TearDown.
        fPool = new NSAutoreleasePool;
        // Both folders lie under fRoot, so everything a test makes goes away with the temporary
        // folder.
        fs::create_directories(fFiles);
        fs::create_directories(fHome);
        // With the home folder pointed here, the trash lives under fHome/.Trash, where the trash
        // test reads it back.
        FoundationStandInSetHomeDirectory(fHome.c_str());
    }
    void TearDown() override
    {
        // Every global override a test may set is cleared before the drain, so the next test
        // starts without this test's home folder, mount table or volumes root.
        FoundationStandInSetHomeDirectory(nullptr);
        FoundationStandInSetMountTable(nullptr);
        VolumesStandInSetVolumesRoot(nullptr);
        // Releases everything autoreleased during the test; this runs after the overrides are
        // cleared.
        fPool->drain();
    }

    // Each use asks again for the shared manager, rather than keeping it in a field.
    NSFileManager* Manager() { return NSFileManager::defaultManager(); }

    NSAutoreleasePool* fPool = nullptr;
    // fRoot must stay declared before fFiles and fHome, since members are initialised in
    // declaration order and both paths are built from it.
    testsupport::TempFolder fRoot{"sendrix-foundation"};
    fs::path const fFiles = fRoot / "files";
    fs::path const fHome = fRoot / "home";
};
} // namespace

// Each case checks the error's domain, code and localized text, then calls again without an error
// pointer to show the result alone reports the failure.
TEST_F(FoundationStandInTest, FailuresAreFoundationsFileErrors)
{
    WriteFile(fFiles / "a.txt", "a");
    fs::create_directory(fFiles / "folder");
    // One failing call: a name for the trace, the call returning whether it succeeded, and the
    // code and UTF-8 description the error must carry.
    struct Case
    {
        char const* fName;
        std::function<bool(NSError**)> fCall;
        NSInteger fCode;
        std::string fDescription;
    };
    // This path is never created; several cases share it.
    std::string const missing = (fFiles / "missing.txt").string();
    // The file a.txt and the folder made above are what "making a folder twice" and "copying onto
    // an item" run into. The copy's message names the destination's parent folder, "files", and
    // not the item that is in the way.
    Case const cases[] = {
        {"removing nothing", [&](NSError** e) { return Manager()->removeItemAtPath(String(missing), e); }, 4,
         "\xE2\x80\x9Cmissing.txt\xE2\x80\x9D couldn\xE2\x80\x99t be removed."},
        {"describing nothing",
         [&](NSError** e) { return Manager()->attributesOfItemAtPath(String(missing), e) != nullptr; }, 260,
         "The file \xE2\x80\x9Cmissing.txt\xE2\x80\x9D couldn\xE2\x80\x99t be opened because there is no "
         "such file."},
        {"making a folder twice",
         [&](NSError** e)
         { return Manager()->createDirectoryAtURL(URLOf(fFiles / "folder"), false, nullptr, e); },
         516,
         "The file \xE2\x80\x9C"
         "folder\xE2\x80\x9D couldn\xE2\x80\x99t be saved in the folder \xE2\x80\x9C"
         "files\xE2\x80\x9D because a file with the same name already exists."},
        {"copying onto an item",
         [&](NSError** e)
         { return Manager()->copyItemAtURL(URLOf(fFiles / "a.txt"), URLOf(fFiles / "folder"), e); },
         516,
         "\xE2\x80\x9C"
         "a.txt\xE2\x80\x9D couldn\xE2\x80\x99t be copied to \xE2\x80\x9C"
         "files\xE2\x80\x9D because an item with the same name already exists."},
        {"moving nothing",
         [&](NSError** e)
         { return Manager()->moveItemAtPath(String(missing), String(missing + ".moved"), e); },
         4, "The file \xE2\x80\x9Cmissing.txt\xE2\x80\x9D doesn\xE2\x80\x99t exist."},
        {"listing a file",
         [&](NSError** e)
         { return Manager()->contentsOfDirectoryAtURL(URLOf(fFiles / "a.txt"), nullptr, 0, e) != nullptr; },
         256,
         "The file \xE2\x80\x9C"
         "a.txt\xE2\x80\x9D couldn\xE2\x80\x99t be opened."},
        {"reading bookmark data of a plain file",
         [&](NSError** e)
         { return NSURL::bookmarkDataWithContentsOfURL(URLOf(fFiles / "a.txt"), e) != nullptr; },
         259,
         "The file \xE2\x80\x9C"
         "a.txt\xE2\x80\x9D couldn\xE2\x80\x99t be opened because it isn\xE2\x80\x99t in the "
         "correct format."},
    };
    for (Case const& c : cases)
    {
        // Names the case in any failure reported inside the loop body.
        SCOPED_TRACE(c.fName);
        NSError* error = nullptr;
        // The call must fail whether or not it is given somewhere to put the error.
        EXPECT_FALSE(c.fCall(&error));
        // This stops at once when no error came back, because the lines after it dereference the
        // error.
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(Text(error->domain()), "NSCocoaErrorDomain");
        EXPECT_EQ(error->code(), c.fCode);
        // The expected texts are compared byte for byte, typographic quotes and apostrophes
        // included.
        EXPECT_EQ(Text(error->localizedDescription()), c.fDescription);
        // A caller that does not ask for the error is told by the answer alone.
        EXPECT_FALSE(c.fCall(nullptr));
    }
    // An error made with no user information still describes itself, using a generic sentence that
    // names its domain and its code, here 512.
    NSError* const bare = NSError::errorWithDomain(NSCocoaErrorDomain, 512, nullptr);
    EXPECT_EQ(Text(bare->localizedDescription()),
              "The operation couldn\xE2\x80\x99t be completed. (NSCocoaErrorDomain error 512.)");
}

TEST_F(FoundationStandInTest, APathWithAZeroCharacterNamesNoItem)
{
    // The system's calls end a path at its first zero byte: "victim", a zero and ".bak" must not be
    // taken for "victim".
    WriteFile(fFiles / "victim", "keep");
    // The path is "victim" followed by five more bytes, a zero and ".bak". The explicit length is
    // needed because a plain literal would end at that zero.
    std::string const text = (fFiles / "victim").string() + std::string("\0.bak", 5);
    // CFStringCreateWithBytes takes the length explicitly, so the zero stays inside the string;
    // String() would have cut it off.
    CFStringRef const path = static_cast<CFStringRef>(CFAutorelease(
        CFStringCreateWithBytes(kCFAllocatorDefault, reinterpret_cast<UInt8 const*>(text.data()),
                                static_cast<CFIndex>(text.size()), kCFStringEncodingUTF8, false)));
    // This proves the zero survived into the CF string, so the checks that follow really test a
    // path with a zero inside it.
    ASSERT_EQ(CFStringGetLength(path), static_cast<CFIndex>(text.size()));
    EXPECT_EQ(NSURL::fileURLWithPath(path), nullptr);
    EXPECT_EQ(NSURL::fileURLWithPath(path, false), nullptr);
    // In URL text, %00 decodes to the same zero byte, and such a URL must be refused as well.
    EXPECT_EQ(NSURL::URLWithString(String("file://" + (fFiles / "victim").string() + "%00.bak")), nullptr);
    EXPECT_EQ(CFURLCreateWithFileSystemPath(kCFAllocatorDefault, path, kCFURLPOSIXPathStyle, false), nullptr);
    // The file manager's calls must neither find, remove, create nor move anything for such a
    // path.
    EXPECT_FALSE(Manager()->fileExistsAtPath(path));
    NSError* error = nullptr;
    EXPECT_FALSE(Manager()->removeItemAtPath(path, &error));
    EXPECT_NE(error, nullptr);
    EXPECT_FALSE(Manager()->createFileAtPath(path, nullptr, nullptr));
    EXPECT_FALSE(Manager()->moveItemAtPath(path, String((fFiles / "moved").string()), nullptr));
    // The victim still holds "keep", so none of the calls above shortened the path to "victim".
    EXPECT_EQ(ReadFile(fFiles / "victim"), "keep");
    // The move made nothing either.
    EXPECT_FALSE(fs::exists(fFiles / "moved"));
}

TEST_F(FoundationStandInTest, CopiesCarryPermissionsAttributesDatesAndLinks)
{
    if (!KeepsAttributes(fFiles))
        GTEST_SKIP() << "the temporary folder's file system keeps no user attributes";
    fs::path const source = fFiles / "source";
    fs::create_directories(source / "inner");
    // Nine bytes, starting with control and zero bytes, so a copy that handled the content as text
    // would show up here.
    WriteFile(source / "inner" / "data.bin", std::string("\0\1\2 bytes", 9));
    // A user attribute set directly on the file; the copy must carry it across unchanged.
    ASSERT_EQ(setxattr((source / "inner" / "data.bin").c_str(), "user.macos.locked", "1", 1, 0), 0);
    // The file is made read-only for its owner and group, and the copy must come out with exactly
    // this mode.
    fs::permissions(source / "inner" / "data.bin", fs::perms::owner_read | fs::perms::group_read);
    // A relative link; the copy must make a new link with the same text, not follow the link and
    // copy its target.
    fs::create_symlink("inner/data.bin", source / "link");
    // The access time is left as it is (UTIME_OMIT), and the modification time is set to
    // 1000000000 seconds after the epoch.
    timespec const old[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (source / "inner" / "data.bin").c_str(), old, 0), 0);

    fs::path const copy = fFiles / "copy";
    // A whole folder tree is copied in one call.
    ASSERT_TRUE(Manager()->copyItemAtURL(URLOf(source), URLOf(copy), nullptr));
    fs::path const data = copy / "inner" / "data.bin";
    EXPECT_EQ(ReadFile(data), std::string("\0\1\2 bytes", 9));
    EXPECT_EQ(fs::status(data).permissions(), fs::perms::owner_read | fs::perms::group_read);
    EXPECT_EQ(Attribute(data, "user.macos.locked"), "1");
    struct stat status;
    ASSERT_EQ(stat(data.c_str(), &status), 0);
    // The copy must keep the source's modification time and not take the time it was made.
    EXPECT_EQ(status.st_mtime, 1000000000);
    EXPECT_TRUE(fs::is_symlink(copy / "link"));
    // The text of the copied link is still relative.
    EXPECT_EQ(fs::read_symlink(copy / "link"), "inner/data.bin");
}

TEST_F(FoundationStandInTest, AFailedCopyLeavesNothingBehind)
{
    fs::path const source = fFiles / "source";
    fs::create_directories(source);
    WriteFile(source / "a.txt", "a");
    // A named pipe inside the tree is something the copy must refuse, and it fails the whole copy.
    ASSERT_EQ(mkfifo((source / "pipe").c_str(), 0600), 0);
    NSError* error = nullptr;
    // The copy may already have written a.txt before it meets the pipe.
    EXPECT_FALSE(Manager()->copyItemAtURL(URLOf(source), URLOf(fFiles / "copy"), &error));
    ASSERT_NE(error, nullptr);
    // The failure comes back as NSFileWriteUnknownError.
    EXPECT_EQ(error->code(), NSFileWriteUnknownError);
    // Nothing of the partial copy may stay behind at the destination.
    EXPECT_FALSE(fs::exists(fFiles / "copy"));
}

TEST_F(FoundationStandInTest, TheTrashNumbersNamesThatAreTaken)
{
    std::vector<std::string> names;
    // Each round makes a file and a folder again under the same names and sends both to the trash.
    for (int i = 0; i < 3; ++i)
    {
        WriteFile(fFiles / "notes.txt", std::to_string(i));
        fs::create_directory(fFiles / "folder.d");
        NSURL* trashed = nullptr;
        // The third argument receives the URL under which the item now lies in the trash.
        ASSERT_TRUE(Manager()->trashItemAtURL(URLOf(fFiles / "notes.txt"), &trashed, nullptr));
        names.push_back(fs::path(trashed->fileSystemRepresentation()).filename().string());
        ASSERT_TRUE(Manager()->trashItemAtURL(URLOf(fFiles / "folder.d"), &trashed, nullptr));
        names.push_back(fs::path(trashed->fileSystemRepresentation()).filename().string());
    }
    // The first item of a name keeps it; later ones are numbered from 2. A file takes the number
    // before its extension ("notes 2.txt"), and a folder after its whole name ("folder.d 2", not
    // "folder 2.d").
    EXPECT_EQ(names, (std::vector<std::string>{"notes.txt", "folder.d", "notes 2.txt", "folder.d 2",
                                               "notes 3.txt", "folder.d 3"}));
    // The round with i equal to 2 wrote "2", so the file named "notes 3.txt" is the third one to
    // arrive: numbers follow the order in which items arrive.
    EXPECT_EQ(ReadFile(fHome / ".Trash" / "notes 3.txt"), "2");
    // The trash folder is made with mode 0700 exactly.
    EXPECT_EQ(fs::status(fHome / ".Trash").permissions(), fs::perms::owner_all);
}

TEST_F(FoundationStandInTest, ReplacementsTakeTheOriginalsMetadataUnlessTold)
{
    if (!KeepsAttributes(fFiles))
        GTEST_SKIP() << "the temporary folder's file system keeps no user attributes";
    fs::path const item = fFiles / "item";
    // Rebuilds both items from scratch: the original with mode 0600 and a custom-icon attribute,
    // the new one with mode 0704 and no attribute.
    auto prepare = [&]
    {
        WriteFile(item, "old");
        fs::permissions(item, fs::perms::owner_read | fs::perms::owner_write);
        setxattr(item.c_str(), "user.macos.customicon", "icon", 4, 0);
        WriteFile(fFiles / "new", "new");
        fs::permissions(fFiles / "new", fs::perms::owner_all | fs::perms::others_read);
    };
    prepare();
    NSURL* result = nullptr;
    // With no options, the original's content is replaced and the result URL names the original's
    // path.
    ASSERT_TRUE(
        Manager()->replaceItemAtURL(URLOf(item), URLOf(fFiles / "new"), nullptr, 0, &result, nullptr));
    EXPECT_EQ(ReadFile(item), "new");
    // The original's mode and attribute stay, not those of the new item.
    EXPECT_EQ(fs::status(item).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(Attribute(item, "user.macos.customicon"), "icon");
    EXPECT_EQ(Text(result->path()), item.string());

    // The first replacement took the place of "item"; removing it before prepare runs leaves the
    // second round starting clean.
    fs::remove(item);
    prepare();
    // UsingNewMetadataOnly takes the new item's mode and attributes. WithoutDeletingBackupItem,
    // together with the backup name, leaves the old content beside it as "item.old".
    ASSERT_TRUE(Manager()->replaceItemAtURL(URLOf(item), URLOf(fFiles / "new"), String("item.old"),
                                            NSFileManagerItemReplacementUsingNewMetadataOnly |
                                                NSFileManagerItemReplacementWithoutDeletingBackupItem,
                                            nullptr, nullptr));
    EXPECT_EQ(fs::status(item).permissions(), fs::perms::owner_all | fs::perms::others_read);
    EXPECT_EQ(Attribute(item, "user.macos.customicon"), "(none)");
    EXPECT_EQ(ReadFile(fFiles / "item.old"), "old");

    // A folder takes a folder's place whatever the old one held.
    fs::create_directories(fFiles / "old folder" / "inner");
    fs::create_directories(fFiles / "new folder");
    WriteFile(fFiles / "new folder" / "fresh", "");
    // A folder replaced by a folder takes the new one's content wholesale; nothing of the old tree
    // is merged in.
    ASSERT_TRUE(Manager()->replaceItemAtURL(URLOf(fFiles / "old folder"), URLOf(fFiles / "new folder"),
                                            nullptr, NSFileManagerItemReplacementUsingNewMetadataOnly,
                                            nullptr, nullptr));
    EXPECT_TRUE(fs::exists(fFiles / "old folder" / "fresh"));
    EXPECT_FALSE(fs::exists(fFiles / "old folder" / "inner"));
    // Three entries are left: "item", "item.old" and "old folder". "new" and "new folder" were
    // moved into place, and the attribute probe is gone, so a stray item would change this count.
    EXPECT_EQ(std::distance(fs::directory_iterator(fFiles), fs::directory_iterator()), 3);
}

TEST_F(FoundationStandInTest, LocksHoldAgainstOtherUsersAndTheSuperuserPasses)
{
    if (!KeepsAttributes(fFiles))
        GTEST_SKIP() << "the temporary folder's file system keeps no user attributes";
    // The lock is set on a folder and on a file, and both have to hold against another user.
    fs::create_directory(fFiles / "locked folder");
    WriteFile(fFiles / "locked folder" / "inside.txt", "inside");
    WriteFile(fFiles / "file.txt", "file");
    for (fs::path const& item : {fFiles / "locked folder", fFiles / "file.txt"})
        ASSERT_TRUE(
            URLOf(item)->setResourceValue(NSNumber::numberWithBool(true), NSURLIsUserImmutableKey, nullptr));

    // The lambda runs as another user, and the test passes only when it returns true.
    EXPECT_TRUE(RunsAsOtherUser(
        fRoot.Path(),
        [&]
        {
            // The other user's side opens and drains a pool of its own, just as the fixture does
            // for the test's side.
            NSAutoreleasePool* const pool = new NSAutoreleasePool;
            NSFileManager* const manager = NSFileManager::defaultManager();
            std::string const file = (fFiles / "file.txt").string();
            NSError* error = nullptr;
            // All four calls must fail: removing from the locked folder (with
            // NSFileWriteNoPermissionError), creating in it, renaming the locked file, and
            // changing only the mode of the locked file. The && chain stops at the first call that
            // is not refused.
            bool const refused =
                !manager->removeItemAtPath(String((fFiles / "locked folder" / "inside.txt").string()),
                                           &error) &&
                error->code() == NSFileWriteNoPermissionError &&
                !manager->createFileAtPath(String((fFiles / "locked folder" / "new.txt").string()), nullptr,
                                           nullptr) &&
                !manager->moveItemAtPath(String(file), String(file + ".moved"), nullptr) &&
                !manager->setAttributes(NSDictionary::dictionaryWithObjects(
                                            std::vector<CFTypeRef>{NSNumber::numberWithInt(0600)}.data(),
                                            std::vector<CFStringRef>{NSFilePosixPermissions}.data(), 1),
                                        String(file), nullptr);
            // One call may unlock, change and lock again.
            std::vector<CFStringRef> const keys{NSFileImmutable, NSFilePosixPermissions};
            // The lock is cleared and the mode set to 0600 within the same dictionary.
            std::vector<CFTypeRef> const unlock{NSNumber::numberWithBool(false),
                                                NSNumber::numberWithInt(0600)};
            bool const changed = manager->setAttributes(
                NSDictionary::dictionaryWithObjects(unlock.data(), keys.data(), 2), String(file), nullptr);
            // The lock is set again in the same call that changes the mode to 0644. The stat below
            // sees 0644, so the mode change holds even though the call also locks the file.
            std::vector<CFTypeRef> const relock{NSNumber::numberWithBool(true),
                                                NSNumber::numberWithInt(0644)};
            bool const relocked = manager->setAttributes(
                NSDictionary::dictionaryWithObjects(relock.data(), keys.data(), 2), String(file), nullptr);
            struct stat status;
            // 07777 keeps the permission bits together with setuid, setgid and sticky, and drops
            // the file-type bits.
            bool const result = refused && changed && relocked && stat(file.c_str(), &status) == 0 &&
                                (status.st_mode & 07777) == 0644 &&
                                fs::exists(fFiles / "locked folder" / "inside.txt");
            pool->drain();
            return result;
        }));

    // The rest of the test needs the superuser and is skipped for any other user.
    if (geteuid() != 0)
        return;
    // The superuser removes the locked folder and its content despite the locks.
    EXPECT_TRUE(Manager()->removeItemAtPath(String((fFiles / "locked folder").string()), nullptr));
    EXPECT_FALSE(fs::exists(fFiles / "locked folder"));
}

TEST_F(FoundationStandInTest, ALockedItemDeeperThanAnyPathReachesStillRefusesTheRemovalOfItsTree)
{
    if (!KeepsAttributes(fFiles))
        GTEST_SKIP() << "the temporary folder's file system keeps no user attributes";
    // Below 25 folders of 200 letters, the locked file's path is longer than a path may be.
    int const owner = geteuid() == 0 ? static_cast<int>(testsupport::cNobody) : -1;
    // The chain holds 25 folders of 200 letters. With a separator each, that is 25 × 201 = 5025
    // bytes of path below "deep", more than a 4096-byte Linux path may hold. The returned
    // descriptor opens the deepest folder; a negative value means the chain could not be made.
    int const deepest = testsupport::MakeFolderChain(fFiles / "deep", 25, owner, std::string(200, 'd'));
    ASSERT_GE(deepest, 0);
    // Locked where a path still reaches it, then moved down.
    WriteFile(fFiles / "locked.txt", "locked");
    ASSERT_TRUE(URLOf(fFiles / "locked.txt")
                    ->setResourceValue(NSNumber::numberWithBool(true), NSURLIsUserImmutableKey, nullptr));
    // renameat, relative to the deepest folder's descriptor, moves the locked file to where no
    // path can reach it.
    ASSERT_EQ(renameat(AT_FDCWD, (fFiles / "locked.txt").c_str(), deepest, "locked.txt"), 0);
    if (owner >= 0)
    {
        // When run as the superuser, the locked file gets the same owner as the chain.
        ASSERT_EQ(fchownat(deepest, "locked.txt", owner, owner, AT_SYMLINK_NOFOLLOW), 0);
    }

    // True only when the removal failed, the error was NSFileWriteNoPermissionError, and the
    // locked file is still there.
    auto const refused = [&]
    {
        NSAutoreleasePool* const pool = new NSAutoreleasePool;
        NSError* error = nullptr;
        bool const removed =
            NSFileManager::defaultManager()->removeItemAtPath(String((fFiles / "deep").string()), &error);
        bool const noPermission = error && error->code() == NSFileWriteNoPermissionError;
        struct stat status;
        // fstatat through the descriptor finds the file without needing a path to it.
        bool const kept = fstatat(deepest, "locked.txt", &status, AT_SYMLINK_NOFOLLOW) == 0;
        pool->drain();
        return !removed && noPermission && kept;
    };
    EXPECT_TRUE(RunsAsOtherUser(fRoot.Path(), refused));
    // The descriptor is closed only after the lambda has used it.
    close(deepest);
}

// Read-only items can still be locked, hidden and unlocked by their owner, as on the platform.
TEST_F(FoundationStandInTest, OwnersChangeTheFlagsOfTheirReadOnlyItems)
{
    if (!KeepsAttributes(fFiles))
        GTEST_SKIP() << "the temporary folder's file system keeps no user attributes";
    WriteFile(fFiles / "read only", "");
    // Mode 0440: the owner may not write the file, and yet may still change its flags.
    fs::permissions(fFiles / "read only", fs::perms::owner_read | fs::perms::group_read);
    EXPECT_TRUE(RunsAsOtherUser(
        fRoot.Path(),
        [&]
        {
            NSAutoreleasePool* const pool = new NSAutoreleasePool;
            NSURL* const url = URLOf(fFiles / "read only");
            CFTypeRef locked = nullptr;
            CFTypeRef hidden = nullptr;
            // Sets hidden, locks, reads the lock back, unlocks, reads it again, then reads hidden.
            // The chain stops at the first step that fails.
            bool const changed =
                url->setResourceValue(NSNumber::numberWithBool(true), NSURLIsHiddenKey, nullptr) &&
                url->setResourceValue(NSNumber::numberWithBool(true), NSURLIsUserImmutableKey, nullptr) &&
                url->getResourceValue(&locked, NSURLIsUserImmutableKey, nullptr) &&
                static_cast<NSNumber const*>(locked)->boolValue() &&
                url->setResourceValue(NSNumber::numberWithBool(false), NSURLIsUserImmutableKey, nullptr) &&
                url->getResourceValue(&locked, NSURLIsUserImmutableKey, nullptr) &&
                !static_cast<NSNumber const*>(locked)->boolValue() &&
                url->getResourceValue(&hidden, NSURLIsHiddenKey, nullptr) &&
                static_cast<NSNumber const*>(hidden)->boolValue();
            pool->drain();
            return changed;
        }));
    // The mode is still 0440, so the flags were set without touching the permission bits.
    EXPECT_EQ(fs::status(fFiles / "read only").permissions(), fs::perms::owner_read | fs::perms::group_read);
}

TEST_F(FoundationStandInTest, VolumesComeFromTheMountTableAndTheVolumesRoot)
{
    fs::path const volumes = fRoot / "Volumes";
    // Entries under the volumes root count as volumes even though the mount table does not list
    // them.
    fs::create_directories(volumes / "Archive");
    fs::create_directories(fRoot / "mnt" / "usb stick");
    VolumesStandInSetVolumesRoot(volumes.c_str());
    fs::path const table = fRoot / "mountinfo";
    // Lines follow the Linux mountinfo layout: id, parent, device, root, mount point, options,
    // "-", type, source, super options. "\040" is the table's escape for a space. The stick is
    // mounted twice, read-write and then read-only, and the malformed last line must be skipped.
    std::ofstream(table) << "20 1 254:0 / / rw,relatime - ext4 /dev/vda rw\n"
                         << "21 20 0:5 / /proc rw - proc proc rw\n"
                         << "22 20 0:40 / " << (fRoot / "mnt").string()
                         << "/usb\\040stick rw - vfat /dev/sdb1 rw\n"
                         << "23 20 0:41 / " << (fRoot / "mnt").string()
                         << "/usb\\040stick ro - vfat /dev/sdb1 ro\n"
                         << "not a mount line\n";
    // The mount table is read from this file instead of the system's.
    FoundationStandInSetMountTable(table.c_str());

    // Lists the mounted volumes as "name at path", keeping the order in which they are returned.
    auto names = [&](NSVolumeEnumerationOptions options)
    {
        std::vector<std::string> found;
        CFArrayRef const urls = Manager()->mountedVolumeURLsIncludingResourceValuesForKeys(nullptr, options);
        for (CFIndex i = 0; i < CFArrayGetCount(urls); ++i)
        {
            NSURL* const url = static_cast<NSURL*>(const_cast<void*>(CFArrayGetValueAtIndex(urls, i)));
            CFTypeRef name = nullptr;
            EXPECT_TRUE(url->getResourceValue(&name, NSURLVolumeNameKey, nullptr));
            found.push_back(Text(static_cast<CFStringRef>(name)) + " at " + url->fileSystemRepresentation());
        }
        return found;
    };
    std::string const stick = "usb stick at " + (fRoot / "mnt" / "usb stick").string();
    std::string const archive = "Archive at " + (volumes / "Archive").string();
    // The root volume is named "Macintosh HD", and entries from the mount table come before those
    // from the volumes root. The stick appears once even though it is mounted twice.
    EXPECT_EQ(names(0), (std::vector<std::string>{"Macintosh HD at /", "proc at /proc", stick, archive}));
    // Skipping hidden volumes drops the proc mount and keeps the others.
    EXPECT_EQ(names(NSVolumeEnumerationSkipHiddenVolumes),
              (std::vector<std::string>{"Macintosh HD at /", stick, archive}));

    // The later mount on a path is the one that counts.
    CFTypeRef readOnly = nullptr;
    // The read-only value comes from the later, read-only line of the mount table.
    ASSERT_TRUE(
        URLOf(fRoot / "mnt" / "usb stick")->getResourceValue(&readOnly, NSURLVolumeIsReadOnlyKey, nullptr));
    EXPECT_TRUE(static_cast<NSNumber const*>(readOnly)->boolValue());
    CFTypeRef volumeURL = nullptr;
    ASSERT_TRUE(URLOf(volumes / "Archive")->getResourceValue(&volumeURL, NSURLVolumeURLKey, nullptr));
    // The volume URL of a volume under the volumes root is a folder URL ending in a slash.
    EXPECT_EQ(Text(static_cast<NSURL const*>(volumeURL)->absoluteString()),
              "file://" + (volumes / "Archive").string() + "/");
}

TEST_F(FoundationStandInTest, TheCalendarSplitsDatesInItsZone)
{
    // A POSIX TZ rule: five hours behind UTC, with daylight time from the second Sunday of March
    // to the first Sunday of November. The scope restores the previous zone afterwards.
    testsupport::TimeZoneScope const zone("EST5EDT,M3.2.0,M11.1.0");
    NSCalendar* const calendar = NSCalendar::calendarWithIdentifier(NSCalendarIdentifierGregorian);
    ASSERT_NE(calendar, nullptr);
    NSCalendarUnit const units =
        NSCalendarUnitYear | NSCalendarUnitMonth | NSCalendarUnitDay | NSCalendarUnitHour;
    // 2024-07-01 02:00:00 UTC is 22:00 of the day before in New York.
    NSDate* const date = NSDate::dateWithTimeIntervalSince1970(1719799200.75);
    // Only the units asked for are filled in.
    NSDateComponents* local = calendar->components(units, date);
    EXPECT_EQ(local->day(), 30);
    EXPECT_EQ(local->hour(), 22);
    // The minute was not asked for, so it reads as NSDateComponentUndefined and not as 0.
    EXPECT_EQ(local->minute(), NSDateComponentUndefined);

    // A change of zone applies to later splits made by the same calendar.
    calendar->setTimeZone(NSTimeZone::timeZoneWithName(CFSTR("UTC")));
    NSDateComponents* utc = calendar->components(units | NSCalendarUnitSecond, date);
    EXPECT_EQ(utc->month(), 7);
    EXPECT_EQ(utc->day(), 1);
    EXPECT_EQ(utc->hour(), 2);
    // The 0.75 seconds of the interval are dropped, not rounded: second is 0, not 1.
    EXPECT_EQ(utc->second(), 0);

    // Made with new, so the test owns this object and releases it itself below, instead of leaving
    // it to the pool.
    NSDateComponents* const parts = new NSDateComponents;
    parts->setYear(2023);
    // Month 13 of 2023 carries over into January 2024, giving 1704067200 seconds in the UTC zone
    // set above.
    parts->setMonth(13);
    parts->setDay(1);
    NSDate* const carried = calendar->dateFromComponents(parts);
    CFRelease(parts);
    ASSERT_NE(carried, nullptr);
    EXPECT_EQ(carried->timeIntervalSince1970(), 1704067200.0);

    // Zone names and calendar identifiers the calendar does not know give null rather than a
    // default.
    EXPECT_EQ(NSTimeZone::timeZoneWithName(CFSTR("Europe/Paris")), nullptr);
    EXPECT_EQ(NSCalendar::calendarWithIdentifier(CFSTR("hebrew")), nullptr);
}

TEST_F(FoundationStandInTest, FileURLsArePercentEncodedAndMarkFolders)
{
    fs::create_directory(fFiles / "a folder");
    NSURL* const folder = URLOf(fFiles / "a folder");
    // The folder exists, so its URL ends in a slash, and the space is written as %20.
    EXPECT_EQ(Text(folder->absoluteString()), "file://" + fFiles.string() + "/a%20folder/");
    // path() gives back the path with the space decoded and without the trailing slash.
    EXPECT_EQ(Text(folder->path()), (fFiles / "a folder").string());
    // Bytes beyond ASCII are percent-encoded one by one, and "#" becomes %23 so it cannot start a
    // fragment. Passing false marks the URL as not a folder, so no slash is added.
    EXPECT_EQ(Text(NSURL::fileURLWithPath(String("/x/\xC3\xA9#1"), false)->absoluteString()),
              "file:///x/%C3%A9%231");
    EXPECT_EQ(Text(NSURL::fileURLWithPath(String("/"))->absoluteString()), "file:///");
    // An empty path gives no URL.
    EXPECT_EQ(NSURL::fileURLWithPath(String("")), nullptr);

    // Parsing decodes the percent escapes back to the original bytes.
    NSURL* const parsed = NSURL::URLWithString(String("file:///x/%C3%A9%231"));
    ASSERT_NE(parsed, nullptr);
    EXPECT_EQ(Text(parsed->path()), "/x/\xC3\xA9#1");
    NSURL* const share = NSURL::URLWithString(String("smb://server/share"));
    ASSERT_NE(share, nullptr);
    // A URL with another scheme parses but is no file URL, and its path is null.
    EXPECT_FALSE(share->isFileURL());
    EXPECT_EQ(share->path(), nullptr);
    EXPECT_EQ(NSURL::URLWithString(String("no scheme")), nullptr);
    // An escape cut short after one digit makes the whole text be refused.
    EXPECT_EQ(NSURL::URLWithString(String("file:///bad%2")), nullptr);
}

TEST_F(FoundationStandInTest, AURLObjectKeepsTheValuesItReadUntilTheyAreRemoved)
{
    WriteFile(fFiles / "file", "");
    // Sets only the modification time (the access time is left as UTIME_OMIT).
    auto const setModified = [&](time_t seconds)
    {
        timespec const times[2] = {{0, UTIME_OMIT}, {seconds, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, (fFiles / "file").c_str(), times, 0), 0);
    };
    // Gives -1 when the URL object gives no date.
    auto const modified = [](NSURL* url)
    {
        CFTypeRef value = nullptr;
        EXPECT_TRUE(url->getResourceValue(&value, NSURLContentModificationDateKey, nullptr));
        return value ? static_cast<NSDate const*>(value)->timeIntervalSince1970() : -1.0;
    };
    auto const isDirectory = [](NSURL* url)
    {
        CFTypeRef value = nullptr;
        return url->getResourceValue(&value, NSURLIsDirectoryKey, nullptr) &&
               static_cast<NSNumber const*>(value)->boolValue();
    };
    setModified(1000);
    // The first reads through this object fill its cache with 1000 and "not a folder".
    NSURL* const url = URLOf(fFiles / "file");
    EXPECT_EQ(modified(url), 1000.0);
    EXPECT_FALSE(isDirectory(url));

    // Changed behind the object's back: the object answers what it read, a new object reads afresh.
    setModified(2000);
    fs::remove(fFiles / "file");
    fs::create_directory(fFiles / "file");
    // The file was replaced by a folder with a new time, yet the old object still answers from its
    // cache.
    EXPECT_EQ(modified(url), 1000.0);
    EXPECT_FALSE(isDirectory(url));
    // A new object of the same path reads afresh and sees the folder.
    EXPECT_TRUE(isDirectory(URLOf(fFiles / "file")));

    // A value removed from the cache is read again; the others stay as they were read.
    url->removeCachedResourceValueForKey(NSURLIsDirectoryKey);
    // Only the folder flag was dropped from the cache, so only it is read again.
    EXPECT_TRUE(isDirectory(url));
    EXPECT_EQ(modified(url), 1000.0);
    url->removeAllCachedResourceValues();
    // Once the whole cache is emptied, the time is read from the folder now there, which is not
    // 1000.
    EXPECT_NE(modified(url), 1000.0);

    // Setting a value through the object empties its cache.
    CFTypeRef hidden = nullptr;
    // This read puts the hidden flag into the cache.
    ASSERT_TRUE(url->getResourceValue(&hidden, NSURLIsHiddenKey, nullptr));
    EXPECT_FALSE(static_cast<NSNumber const*>(hidden)->boolValue());
    ASSERT_TRUE(url->setResourceValue(NSDate::dateWithTimeIntervalSince1970(3000),
                                      NSURLContentModificationDateKey, nullptr));
    // Setting the date through the object emptied the cache, so the value read here is the one
    // just written.
    EXPECT_EQ(modified(url), 3000.0);

    // Nothing there yet: the object says so until told to look again.
    NSURL* const later = URLOf(fFiles / "later");
    CFTypeRef value = nullptr;
    // The failed read is remembered like a value read successfully: the file written next goes
    // unseen until the cache is emptied.
    EXPECT_FALSE(later->getResourceValue(&value, NSURLIsDirectoryKey, nullptr));
    WriteFile(fFiles / "later", "");
    later->removeAllCachedResourceValues();
    EXPECT_TRUE(later->getResourceValue(&value, NSURLIsDirectoryKey, nullptr));
}

TEST_F(FoundationStandInTest, AURLTakesItsFolderFormWhenItIsFirstAskedFor)
{
    // The URL is made before the folder exists, so nothing has yet fixed whether it names a
    // folder.
    NSURL* const url = URLOf(fFiles / "made later");
    fs::create_directory(fFiles / "made later");
    // Asked after the folder was made, the URL looks at the disk then and takes its folder form,
    // trailing slash included.
    EXPECT_TRUE(url->hasDirectoryPath());
    EXPECT_EQ(Text(url->absoluteString()), "file://" + fFiles.string() + "/made%20later/");

    // Listed entries take theirs from the listing: a link to a folder is no folder.
    fs::create_directory_symlink(fFiles / "made later", fFiles / "link");
    // The listing covers the folder itself and the link to it.
    CFArrayRef const entries = Manager()->contentsOfDirectoryAtURL(URLOf(fFiles), nullptr, 0, nullptr);
    ASSERT_NE(entries, nullptr);
    std::map<std::string, bool> folders;
    for (CFIndex i = 0; i < CFArrayGetCount(entries); ++i)
    {
        NSURL const* const entry = static_cast<NSURL const*>(CFArrayGetValueAtIndex(entries, i));
        // Maps each entry's last path component to whether its URL has the folder form.
        folders[Text(entry->lastPathComponent())] = entry->hasDirectoryPath();
    }
    // The link to a folder is listed as no folder, since the listing looks at the link and not at
    // its target.
    EXPECT_EQ(folders, (std::map<std::string, bool>{{"link", false}, {"made later", true}}));
}

TEST_F(FoundationStandInTest, CreationDatesLinuxCannotSetAreKeptBesideTheItem)
{
    if (!KeepsAttributes(fFiles))
        GTEST_SKIP() << "the temporary folder's file system keeps no user attributes";
    WriteFile(fFiles / "file", "");
    NSURL* const url = URLOf(fFiles / "file");
    ASSERT_TRUE(url->setResourceValue(NSDate::dateWithTimeIntervalSince1970(946684800.5),
                                      NSURLCreationDateKey, nullptr));
    // The date is kept as text in a user attribute: seconds since the epoch with nine digits of
    // fraction.
    EXPECT_EQ(Attribute(fFiles / "file", "user.macos.creationdate"), "946684800.500000000");
    CFTypeRef created = nullptr;
    ASSERT_TRUE(url->getResourceValue(&created, NSURLCreationDateKey, nullptr));
    // Read back through the same object, the stored attribute gives the date that was set.
    EXPECT_EQ(static_cast<NSDate const*>(created)->timeIntervalSince1970(), 946684800.5);

    // A link keeps no attributes: its creation date stays what the file system says, and nothing fails.
    fs::create_symlink("file", fFiles / "link");
    NSURL* const link = URLOf(fFiles / "link");
    // Setting the date on a link still reports success.
    EXPECT_TRUE(
        link->setResourceValue(NSDate::dateWithTimeIntervalSince1970(0), NSURLCreationDateKey, nullptr));
    ASSERT_TRUE(link->getResourceValue(&created, NSURLCreationDateKey, nullptr));
    // The link was just made, so the file system's date is later than the value stored on the
    // file, and the value set on the link was not kept.
    EXPECT_GT(static_cast<NSDate const*>(created)->timeIntervalSince1970(), 946684800.5);
}

namespace
{
// The XML declaration and a doctype without an internal subset, which readers must accept; a
// doctype with an internal subset is refused below.
std::string const cPlistHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                               "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                               "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n";
} // namespace

TEST(PropertyListStandInTest, ReadsTheStringsOfTheTopDictionary)
{
    // The top dictionary mixes strings written with entities, numeric references in hex and
    // decimal, an empty element and CDATA with values that are not strings. Those are skipped, and
    // the nested dictionary's CFBundleName does not replace the top one.
    std::string const text =
        cPlistHead + "<plist version=\"1.0\">\n<!-- a bundle -->\n<dict>\n"
                     "  <key>CFBundleIdentifier</key>\n  <string>com.example.a&amp;b</string>\n"
                     "  <key>CFBundleName</key><string>Caf&#xE9; &#8220;Zolvane&#8221; &lt;x&gt;</string>\n"
                     "  <key>Empty</key><string/>\n"
                     "  <key>Raw</key><string><![CDATA[<not markup> & more]]></string>\n"
                     "  <key>LSRequiresCarbon</key><true/>\n"
                     "  <key>Count</key><integer>-42</integer>\n"
                     "  <key>Nested</key><dict><key>CFBundleName</key><string>inner</string></dict>\n"
                     "  <key>List</key><array><string>a</string><array/><dict/><real>1.5</real></array>\n"
                     "</dict>\n</plist>\n";
    std::map<std::string, std::string> strings;
    std::string error;
    // On failure the reader's reason is printed with the assertion.
    ASSERT_TRUE(PropertyListStandInReadStrings(text, strings, &error)) << error;
    // Only the four string values of the top dictionary are taken, each with entities and
    // references replaced by the characters they stand for.
    EXPECT_EQ(strings, (std::map<std::string, std::string>{
                           {"CFBundleIdentifier", "com.example.a&b"},
                           {"CFBundleName", "Caf\xC3\xA9 \xE2\x80\x9CZolvane\xE2\x80\x9D <x>"},
                           {"Empty", ""},
                           {"Raw", "<not markup> & more"}}));
    // A UTF-8 byte-order mark before a bare plist with an empty dictionary is accepted.
    ASSERT_TRUE(PropertyListStandInReadStrings("\xEF\xBB\xBF<plist><dict/></plist>", strings, &error))
        << error;
    // The map held four entries before this call and is empty now, so a successful read replaces
    // the map's contents instead of adding to them.
    EXPECT_TRUE(strings.empty());
}

TEST(PropertyListStandInTest, RefusesTextThatIsNoWellFormedPropertyList)
{
    // A dictionary holding 100 nested arrays must be refused as too deep, so the reader's depth
    // limit lies at or below this depth.
    std::string deep = "<plist><dict><key>k</key>";
    for (int i = 0; i < 100; ++i)
        deep += "<array>";
    for (int i = 0; i < 100; ++i)
        deep += "</array>";
    deep += "</dict></plist>";
    struct Case
    {
        char const* fName;
        std::string fText;
    };
    Case const cases[] = {
        {"empty", ""},
        {"neither XML nor old-style text", "CFBundleIdentifier = com.example"},
        {"unclosed string", "<plist><dict><key>a</key><string>b</dict></plist>"},
        {"closed by another tag", "<plist><dict><key>a</key><string>b</key></dict></plist>"},
        {"key without a value", "<plist><dict><key>a</key></dict></plist>"},
        {"value without a key", "<plist><dict><string>b</string></dict></plist>"},
        {"text between entries", "<plist><dict>stray<key>a</key><string>b</string></dict></plist>"},
        {"unknown entity", "<plist><dict><key>a</key><string>&nbsp;</string></dict></plist>"},
        {"bare ampersand", "<plist><dict><key>a</key><string>a & b</string></dict></plist>"},
        {"character zero", "<plist><dict><key>a</key><string>&#0;</string></dict></plist>"},
        {"surrogate reference", "<plist><dict><key>a</key><string>&#xD800;</string></dict></plist>"},
        {"internal subset", "<!DOCTYPE plist [<!ENTITY x \"y\">]><plist><dict/></plist>"},
        {"unknown element", "<plist><dict><key>a</key><blob>b</blob></dict></plist>"},
        {"two roots", "<plist><dict/></plist><plist><dict/></plist>"},
        {"no dictionary", "<plist><array/></plist>"},
        {"other root", "<dict><key>a</key><string>b</string></dict>"},
        {"unquoted attribute", "<plist version=1.0><dict/></plist>"},
        {"double dash in a comment", "<plist><!-- a -- b --><dict/></plist>"},
        {"letters in an integer", "<plist><dict><key>a</key><integer>12ab</integer></dict></plist>"},
        {"cut off", "<plist><dict><key>a</key><string>b</string>"},
        {"nested too deeply", deep},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.fName);
        // The map starts with one entry; after each refusal it must still hold exactly that one,
        // so a failed read leaves the caller's map alone.
        std::map<std::string, std::string> strings{{"kept", "as it was"}};
        std::string error;
        EXPECT_FALSE(PropertyListStandInReadStrings(c.fText, strings, &error));
        // Every refusal must come with a reason.
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(strings.size(), 1u);
    }
}

namespace
{
// A dictionary as the platform's binary writer lays it out: three strings (one beyond ASCII, written
// as UTF-16), an integer, a truth value, an array holding a string, an empty array, an empty
// dictionary and a real number, a nested dictionary, data and a date.
std::string const cBinaryPlist(
    "\x62\x70\x6C\x69\x73\x74\x30\x30\xD9\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F"
    "\x10\x15\x17\x54\x42\x6C\x6F\x62\x5F\x10\x12\x43\x46\x42\x75\x6E\x64\x6C\x65\x49\x64\x65\x6E\x74"
    "\x69\x66\x69\x65\x72\x5C\x43\x46\x42\x75\x6E\x64\x6C\x65\x4E\x61\x6D\x65\x5F\x10\x0F\x43\x46\x42"
    "\x75\x6E\x64\x6C\x65\x56\x65\x72\x73\x69\x6F\x6E\x55\x43\x6F\x75\x6E\x74\x54\x46\x6C\x61\x67\x54"
    "\x4C\x69\x73\x74\x56\x4E\x65\x73\x74\x65\x64\x54\x57\x68\x65\x6E\x42\x00\x01\x5F\x10\x12\x63\x6F"
    "\x6D\x2E\x65\x78\x61\x6D\x70\x6C\x65\x2E\x72\x65\x61\x64\x65\x72\x6E\x00\x43\x00\x61\x00\x66\x00"
    "\xE9\x00\x20\x20\x1C\x00\x5A\x00\x6F\x00\x6C\x00\x76\x00\x61\x00\x6E\x00\x65\x20\x1D\x55\x32\x30"
    "\x35\x30\x30\x13\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xD6\x09\xA4\x11\x12\x13\x14\x51\x61\xA0\xD0\x23\x3F"
    "\xF8\x00\x00\x00\x00\x00\x00\xD1\x03\x16\x55\x69\x6E\x6E\x65\x72\x33\x41\xC6\x93\x1C\xD2\x80\x00"
    "\x00\x08\x1B\x20\x35\x42\x54\x5A\x5F\x64\x6B\x70\x73\x88\xA5\xAB\xB4\xB5\xBA\xBC\xBD\xBE\xC7\xCA"
    "\xD0\x00\x00\x00\x00\x00\x00\x01\x01\x00\x00\x00\x00\x00\x00\x00\x18\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x00\x00\x00\x00\x00\x00\x00\xD9",
    273);

// The UTF-8 text as UTF-16 with its byte-order mark.
std::string UTF16Of(std::string const& text, bool bigEndian)
{
    // The byte-order mark comes first: FE FF for big-endian, FF FE for little-endian.
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    auto const append = [&bytes, bigEndian](std::uint32_t unit)
    {
        // Each 16-bit unit is split into its two bytes, which are written in the order the
        // endianness asks for.
        char const high = static_cast<char>(unit >> 8);
        char const low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? std::string{high, low} : std::string{low, high};
    };
    for (std::size_t at = 0; at < text.size();)
    {
        unsigned char const lead = static_cast<unsigned char>(text[at]);
        // The length of the UTF-8 sequence is read from its lead byte: below 0x80 one byte, below
        // 0xE0 two, below 0xF0 three, otherwise four.
        int const length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        // The lead byte keeps 7, 5, 4 or 3 bits for lengths 1 to 4 (the mask 0x3F shifted right by
        // length − 1). For example, lead 0xC3 keeps 0x03, and the continuation 0xA9 adds its low
        // six bits 0x29, giving 0x03 << 6 | 0x29 = 0xE9.
        std::uint32_t code = length == 1 ? lead : lead & (0x3F >> (length - 1));
        for (int i = 1; i < length; ++i)
            code = code << 6 | (static_cast<unsigned char>(text[at + i]) & 0x3F);
        at += length;
        // Code points from 0x10000 up become a surrogate pair. For example, 0x1F600 − 0x10000 =
        // 0xF600; its top ten bits give 0xD800 + 0x3D = 0xD83D, and its low ten bits give 0xDC00 +
        // 0x200 = 0xDE00.
        if (code >= 0x10000)
        {
            append(0xD800 + ((code - 0x10000) >> 10));
            append(0xDC00 + ((code - 0x10000) & 0x3FF));
        }
        else
            append(code);
    }
    return bytes;
}

// The binary list with the byte at the position (counted from the start, or from the end when
// negative) replaced.
std::string BinaryWith(long position, char byte)
{
    std::string bytes = cBinaryPlist;
    // A negative position counts from the end, so −9 on the 273 bytes of the list changes byte
    // 264.
    bytes[static_cast<std::size_t>(position < 0 ? static_cast<long>(bytes.size()) + position : position)] = byte;
    return bytes;
}
} // namespace

TEST(PropertyListStandInTest, ReadsEveryFormThePlatformReads)
{
    // The XML form, with a value that is not a string (an integer) and an array among the strings.
    std::string const xml =
        cPlistHead + "<plist version=\"1.0\">\n<dict>\n"
                     "  <key>CFBundleIdentifier</key><string>com.example.reader</string>\n"
                     "  <key>CFBundleName</key><string>Caf\xC3\xA9 \xE2\x80\x9CZolvane\xE2\x80\x9D</string>\n"
                     "  <key>CFBundleVersion</key><string>20500</string>\n"
                     "  <key>Count</key><integer>-42</integer>\n"
                     "  <key>List</key><array><string>a</string><array/><dict/><real>1.5</real></array>\n"
                     "</dict>\n</plist>\n";
    // Old-style entries: a bare word, a quoted value with \U escapes whose hex may be upper or
    // lower case, a single-quoted key, line and block comments, an array with a trailing comma, a
    // nested dictionary and data in angle brackets. Only the three top-level strings count.
    std::string const entries = "  CFBundleIdentifier = com.example.reader;\n"
                                "  CFBundleName = \"Caf\\U00e9 \\U201cZolvane\\U201D\"; // quoted, escaped\n"
                                "  'CFBundleVersion' = 20500;\n"
                                "  /* not strings: */ List = (a, (), {}, \"1.5\",);\n"
                                "  Nested = { CFBundleName = inner; };\n"
                                "  Blob = <0001 fffe>;\n";
    // The same entries inside braces with a comment before them; the bare entries without braces
    // are accepted too.
    std::string const oldStyle = "// a bundle\n{\n" + entries + "}\n";
    // The name written in its UTF-8 bytes inside the quotes, with no escapes.
    std::string const rawName = "  CFBundleName = \"Caf\xC3\xA9 \xE2\x80\x9CZolvane\xE2\x80\x9D\";\n";
    struct Case
    {
        char const* fForm;
        std::string fBytes;
    };
    Case const cases[] = {
        {"XML", xml},
        {"XML in UTF-8 with its byte-order mark", "\xEF\xBB\xBF" + xml},
        {"XML in UTF-16 little-endian", UTF16Of(xml, false)},
        {"XML in UTF-16 big-endian", UTF16Of(xml, true)},
        {"binary", cBinaryPlist},
        {"old-style text", oldStyle},
        {"old-style text in UTF-16", UTF16Of(oldStyle, false)},
        {"old-style text of the bare entries", entries},
        {"old-style text with characters beyond ASCII as they are",
         "{CFBundleIdentifier=com.example.reader;" + rawName + "CFBundleVersion=\"20500\";}"},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.fForm);
        std::map<std::string, std::string> strings;
        std::string error;
        // Every form, whatever its encoding or syntax, must yield exactly the same three strings.
        EXPECT_TRUE(PropertyListStandInReadStrings(c.fBytes, strings, &error)) << error;
        EXPECT_EQ(strings, (std::map<std::string, std::string>{
                               {"CFBundleIdentifier", "com.example.reader"},
                               {"CFBundleName", "Caf\xC3\xA9 \xE2\x80\x9CZolvane\xE2\x80\x9D"},
                               {"CFBundleVersion", "20500"}}));
    }
    // An old-style entry of strings files stands for itself, and escapes stand for their characters.
    std::map<std::string, std::string> strings;
    std::string error;
    // In strings-file syntax, "Alone;" is a key without a value and maps to itself. In the quoted
    // value, \t, \" and \n stand for their characters, \101 is octal 65, the letter A, and the
    // unknown escape \q stands for q.
    ASSERT_TRUE(PropertyListStandInReadStrings("Alone; \"a\" = \"\\t\\\"\\101\\q\\n\";", strings, &error)) << error;
    EXPECT_EQ(strings, (std::map<std::string, std::string>{{"Alone", "Alone"}, {"a", "\t\"Aq\n"}}));
}

TEST(PropertyListStandInTest, RefusesBinaryAndTextFormsThatDoNotRead)
{
    // Built by a lambda that is called at once, so the changed copy can be a const value.
    std::string const listIsItsOwnElement = [] {
        std::string bytes = cBinaryPlist;
        // The array's first element becomes the array itself.
        bytes[bytes.find("\xA4\x11") + 1] = '\x10';
        return bytes;
    }();
    struct Case
    {
        char const* fName;
        std::string fBytes;
    };
    // Binary cases change one byte of the valid list at a time, so each case fails for one reason
    // only; the text cases show old-style and UTF-16 errors.
    Case const cases[] = {
        {"binary cut short", cBinaryPlist.substr(0, 200)},
        {"binary of another version", "bplist01" + cBinaryPlist.substr(8)},
        {"binary offset outside the objects", BinaryWith(0xD9 + 1, '\xFF')},
        {"binary reference to no object", BinaryWith(9, '\x40')},
        {"binary key that is no string", BinaryWith(9, '\x0A')},
        {"binary object of an unknown kind", BinaryWith(static_cast<long>(cBinaryPlist.find("\x33\x41\xC6")), '\x73')},
        {"binary array holding itself", listIsItsOwnElement},
        {"binary top object past the objects", BinaryWith(-9, '\x30')},
        {"binary offsets of no size", BinaryWith(-26, '\x00')},
        {"binary without a dictionary", BinaryWith(8, '\xA0')},
        {"UTF-16 of an odd number of bytes", UTF16Of("{a=b;}", false) + "x"},
        {"UTF-16 with a lone surrogate", std::string("\xFF\xFE{\0a\0=\0\x00\xD8;\0}\0", 14)},
        {"old-style dictionary not closed", "{ a = b;"},
        {"old-style entry without its semicolon", "{ a = b }"},
        {"old-style key without its value", "{ a; }"},
        {"old-style string not closed", "{ a = \"b; }"},
        {"old-style octal escape beyond ASCII", "{ a = \"\\351\"; }"},
        {"old-style lone surrogate", "{ a = \"\\UD800\"; }"},
        {"old-style data of odd digits", "{ a = <abc>; }"},
        {"old-style data that is not hexadecimal", "{ a = <xy>; }"},
        {"old-style array without its commas", "{ a = (b c); }"},
        {"old-style array at the top", "(a, b)"},
        {"old-style text after the dictionary", "{ a = b; } c"},
        {"old-style comment not closed", "{ a = b; /* }"},
        {"only space", " \n"},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.fName);
        // The same check as for XML: a refusal leaves the caller's single entry exactly as it was.
        std::map<std::string, std::string> strings{{"kept", "as it was"}};
        std::string error;
        EXPECT_FALSE(PropertyListStandInReadStrings(c.fBytes, strings, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(strings.size(), 1u);
    }
}

namespace
{
// What a read in a child process under limits came to, told to the parent through shared memory.
struct ReadOutcome
{
    // Set last in the child, after every other field has been written.
    bool fDone;
    // What the read returned.
    bool fRead;
    // Whether the caller's map still held only its one starting entry after the read.
    bool fKept;
    // How many entries the map had after the read.
    std::size_t fEntries;
    // The longest value in the map, in bytes.
    std::size_t fLongest;
    // The reason the read gave, cut by snprintf to 159 bytes and a terminating zero.
    char fError[160];
};

// Reads the list in a child that may take 512 MiB more address space, 5 s of processor time and
// 10 s in all (a process out of memory under the sanitizers may hang in its report); a read that
// wants more is ended there, without a core, and the outcome says it was not done.
ReadOutcome ReadUnderLimits(std::string const& bytes)
{
    // The outcome lives in memory shared with the child, so the parent can read what the child
    // wrote after it has ended.
    testsupport::ChildShared<ReadOutcome> outcome;
    testsupport::ChildProcess child(
        [&bytes, &outcome](testsupport::ChildProcess::Child const&)
        {
            // No core file is written, and at 5 s of processor time the child gets SIGXCPU, which
            // ends it.
            rlimit const noCore{0, 0};
            rlimit const cpu{5, 5};
            // 512 << 20 bytes is 512 MiB of address space. If any limit cannot be set, the child
            // returns 2 without reading.
            if (setrlimit(RLIMIT_CORE, &noCore) != 0 || setrlimit(RLIMIT_CPU, &cpu) != 0 ||
                !testsupport::LimitAddressSpace(std::size_t(512) << 20))
                return 2;
            // SIGALRM ends the child after 10 s of wall-clock time, even if it uses little
            // processor time.
            alarm(10);
            // The map starts with one entry, so it can be seen whether a refused read left it
            // alone.
            std::map<std::string, std::string> strings{{"kept", "as it was"}};
            std::string error;
            outcome->fRead = PropertyListStandInReadStrings(bytes, strings, &error);
            outcome->fKept = strings.size() == 1 && strings.count("kept") == 1;
            outcome->fEntries = strings.size();
            for (auto const& entry : strings)
                outcome->fLongest = std::max(outcome->fLongest, entry.second.size());
            std::snprintf(outcome->fError, sizeof outcome->fError, "%s", error.c_str());
            outcome->fDone = true;
            return 0;
        });
    EXPECT_TRUE(child.Started());
    // Anything other than the child's own return of 0 fails the test here.
    EXPECT_EQ(child.Wait(), 0) << "the read ran out of memory or time";
    // A copy of the shared outcome is taken before the shared memory goes out of scope.
    return *outcome;
}

std::string Repeated(std::string const& piece, std::size_t times)
{
    std::string text;
    // Reserving up front avoids repeated regrowth for runs of half a megabyte and more.
    text.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

// Pairs of object indices in the binary list: first the key, then the value.
typedef std::vector<std::pair<std::size_t, std::size_t>> Entries;

// A dictionary of a distinct key for each value.
std::string KeyedList(testsupport::BinaryPropertyList& list, std::vector<std::size_t> const& values)
{
    Entries entries;
    for (std::size_t i = 0; i < values.size(); ++i)
        entries.emplace_back(list.String("Key" + std::to_string(100000 + i)), values[i]);
    return list.Bytes(list.Dictionary(entries));
}
} // namespace

TEST(PropertyListStandInTest, ABinaryListWhoseReferencesShareObjectsReadsInBoundedTimeAndMemoryOrIsRefused)
{
    using testsupport::BinaryPropertyList;
    struct Case
    {
        char const* fName;
        std::function<std::string()> fMake;
        // For refused cases, the refusal's reason must contain "come to more than".
        std::size_t fEntries; // 0: refused with its reason
        std::size_t fLongest;
    };
    Case const cases[] = {
        {"30,000 keys over one 580,000-byte string",
         []
         {
             BinaryPropertyList list;
             // 30,000 references to one string of 580,000 bytes would make about 17.4 GB of
             // values, and the read must be refused.
             return KeyedList(list, std::vector<std::size_t>(30000, list.String(std::string(580000, 'v'))));
         },
         0, 0},
        {"20 keys over one 580,000-byte string",
         []
         {
             BinaryPropertyList list;
             // 20 of the same references make 11.6 MB, which is read in full.
             return KeyedList(list, std::vector<std::size_t>(20, list.String(std::string(580000, 'v'))));
         },
         20, 580000},
        {"30,000 keys over one UTF-16 string of 290,000 characters",
         []
         {
             BinaryPropertyList list;
             // Each of the 290,000 characters is one UTF-16 unit and becomes two bytes in UTF-8,
             // so each value is 580,000 bytes and 30,000 of them must be refused.
             std::size_t const text = list.UTF16String(Repeated(std::string("\x00\xE9", 2), 290000));
             return KeyedList(list, std::vector<std::size_t>(30000, text));
         },
         0, 0},
        {"one key repeated 150,000 times over a 400,000-byte string",
         []
         {
             BinaryPropertyList list;
             std::size_t const key = list.String("CFBundleName");
             std::size_t const text = list.String(std::string(400000, 'v'));
             // Since every entry has the same key, the map ends up with one entry.
             return list.Bytes(list.Dictionary(Entries(150000, {key, text})));
         },
         1, 400000},
        {"a 400,000-byte string as key and value of 150,000 entries",
         []
         {
             BinaryPropertyList list;
             std::size_t const text = list.String(std::string(400000, 'v'));
             // The same object serves as both key and value, and this too gives one entry.
             return list.Bytes(list.Dictionary(Entries(150000, {text, text})));
         },
         1, 400000},
        {"one key over 30,000 offsets of one 580,000-byte string",
         []
         {
             BinaryPropertyList list;
             std::size_t const key = list.String("CFBundleName");
             std::size_t const text = list.String(std::string(580000, 'v'));
             Entries entries;
             for (int i = 0; i < 30000; ++i)
                 entries.emplace_back(key, list.At(text));
             return list.Bytes(list.Dictionary(entries));
         },
         1, 580000},
        {"10,000 strings of 524,288 bytes overlapping in one run",
         []
         {
             // Every sixth byte of the run starts a string of 0x80000 bytes, all of them ASCII.
             BinaryPropertyList list;
             // Six bytes repeated; the leading comment says each copy starts a string of 0x80000
             // bytes.
             std::string const piece("\x5F\x12\x00\x08\x00\x00", 6);
             // 0x80000 / 6 is 87381 and one more piece is added, so the run has 97,382 pieces,
             // 584,292 bytes. The string that starts at the 10,000th piece still has its full
             // 524,288 bytes inside the run.
             std::size_t const run = list.String(Repeated(piece, 10000 + 0x80000 / piece.size() + 1));
             std::vector<std::size_t> values;
             for (std::size_t i = 0; i < 10000; ++i)
                 values.push_back(list.At(run, i * piece.size()));
             return KeyedList(list, values);
         },
         0, 0},
        {"30,000 values over offsets of one array of 200,000 references",
         []
         {
             BinaryPropertyList list;
             // One array of 200,000 references to "e", which 30,000 values reach through offsets
             // of their own; the read must be refused, even though these values are arrays and not
             // strings.
             std::size_t const array = list.Array(std::vector<std::size_t>(200000, list.String("e")));
             std::vector<std::size_t> values;
             for (int i = 0; i < 30000; ++i)
                 values.push_back(list.At(array));
             return KeyedList(list, values);
         },
         0, 0},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.fName);
        ReadOutcome const outcome = ReadUnderLimits(c.fMake());
        // A child stopped by a limit has already failed the test inside ReadUnderLimits, so its
        // outcome is not checked further.
        if (!outcome.fDone)
            continue;
        if (c.fEntries == 0)
        {
            EXPECT_FALSE(outcome.fRead);
            // A refused read leaves the caller's map as it was.
            EXPECT_TRUE(outcome.fKept);
            EXPECT_NE(std::string(outcome.fError).find("come to more than"), std::string::npos)
                << outcome.fError;
            continue;
        }
        EXPECT_TRUE(outcome.fRead) << outcome.fError;
        EXPECT_EQ(outcome.fEntries, c.fEntries);
        EXPECT_EQ(outcome.fLongest, c.fLongest);
    }
}

TEST(PropertyListStandInTest, ABinaryListWhoseKeyComesAgainKeepsItsLastStringValue)
{
    // Objects 0 and 1 are two keys of one text, 2 to 4 strings, 5 an array.
    testsupport::BinaryPropertyList list;
    // Objects 0 to 4 are created in this order, so their indices match the leading comment.
    for (char const* text : {"Name", "Name", "first", "second", "third"})
        list.String(text);
    // Object 5 is an empty array, a value that is not a string.
    list.Array({});
    struct Case
    {
        char const* fName;
        Entries fEntries;
        char const* fValue;
    };
    Case const cases[] = {
        {"one key object twice", {{0, 2}, {0, 3}}, "second"},
        {"two key objects of one text", {{0, 2}, {1, 3}}, "second"},
        {"two key objects of one text, the later one first", {{1, 2}, {0, 3}}, "second"},
        {"the first key object after the other", {{0, 2}, {1, 3}, {0, 4}}, "third"},
        {"a later value that is no string", {{0, 2}, {1, 5}}, "first"},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.fName);
        // Each case adds its top dictionary to a copy, so the shared list keeps its six objects
        // and the indices stay valid from case to case.
        testsupport::BinaryPropertyList withTop = list;
        std::map<std::string, std::string> strings;
        std::string error;
        std::string const bytes = withTop.Bytes(withTop.Dictionary(c.fEntries));
        ASSERT_TRUE(PropertyListStandInReadStrings(bytes, strings, &error)) << error;
        // Whether it comes again through the same key object or another object with the same text,
        // a key keeps its last string value. A later value that is not a string leaves the earlier
        // string in place.
        EXPECT_EQ(strings, (std::map<std::string, std::string>{{"Name", c.fValue}}));
    }
}

TEST_F(FoundationStandInTest, BundlesReadTheirDescription)
{
    fs::path const bundle = fFiles / "Reader.bundle";
    fs::create_directories(bundle / "Contents" / "MacOS");
    WriteFile(bundle / "Contents" / "MacOS" / "Reader", "");
    WriteFile(fFiles / "Outside", "");
    // Rewrites the bundle's description, naming the given text as its program.
    auto describe = [&](std::string const& executable)
    {
        WriteFile(bundle / "Contents" / "Info.plist",
                  cPlistHead +
                      "<plist><dict><key>CFBundleIdentifier</key><string>com.example.sendrix.reader</string>"
                      "<key>CFBundleExecutable</key><string>" +
                      executable + "</string></dict></plist>");
    };
    describe("Reader");
    NSBundle* const opened = NSBundle::bundleWithPath(String(bundle.string()));
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(Text(opened->bundleIdentifier()), "com.example.sendrix.reader");
    // The program path is the name joined to Contents/MacOS.
    EXPECT_EQ(Text(opened->executablePath()), (bundle / "Contents" / "MacOS" / "Reader").string());
    // The resource path is Contents/Resources, although no such folder was made.
    EXPECT_EQ(Text(opened->resourcePath()), (bundle / "Contents" / "Resources").string());
    EXPECT_EQ(Text(static_cast<CFStringRef>(opened->objectForInfoDictionaryKey(CFSTR("CFBundleExecutable")))),
              "Reader");
    // The bundle opened above is found again by its identifier.
    NSBundle* const found = NSBundle::bundleWithIdentifier(CFSTR("com.example.sendrix.reader"));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(Text(found->bundlePath()), bundle.string());

    // The program is a name in the bundle's program folder, nothing outside it.
    describe("../../../Outside");
    // "../../../Outside" would lead from Contents/MacOS to the existing fFiles/Outside, but a name
    // that leaves the program folder gives no program path.
    EXPECT_EQ(NSBundle::bundleWithPath(String(bundle.string()))->executablePath(), nullptr);

    // A folder without a description is a bundle of its own resources; one that is missing is none.
    fs::create_directory(fFiles / "plain");
    NSBundle* const plain = NSBundle::bundleWithPath(String((fFiles / "plain").string()));
    ASSERT_NE(plain, nullptr);
    // A folder without a description has no identifier, and its resources are the folder itself.
    EXPECT_EQ(plain->bundleIdentifier(), nullptr);
    EXPECT_EQ(Text(plain->resourcePath()), (fFiles / "plain").string());
    // A path that does not exist gives no bundle, and neither does an identifier that no bundle
    // carries.
    EXPECT_EQ(NSBundle::bundleWithPath(String((fFiles / "missing").string())), nullptr);
    EXPECT_EQ(NSBundle::bundleWithIdentifier(CFSTR("com.example.sendrix.unknown")), nullptr);
}
