// The facade's compound operations on real trees: unique names, selective removal, deep copies and
// dates and permissions of whole trees.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "ChildProcess.h"
#include "ChildShared.h"
#include "ErrorOf.h"
#include "FileSystemFixture.h"
#include "FileTree.h"
#include "GDateTime.h"
#include "GFileSystem.h"
#include "GFileSystemIterator.h"
#include "GFileType.h"
#include "HelperProcess.h"
#include "OtherUser.h"
#include "PMacFileSystemImp.h"
#include "TempFolder.h"

namespace fs = std::filesystem;

namespace
{
using testsupport::ChildProcess;
using testsupport::ChildShared;
using testsupport::ErrorOf;
using testsupport::Exists;
using testsupport::IsLink;
using testsupport::ModeOf;
using testsupport::PathOf;
using testsupport::ReadFile;
using testsupport::Utf8Of;
using testsupport::WriteFile;

// A fresh folder on another file system than the test's own folder (the world's own /dev/shm), so
// that a move there falls back to a copy; removed with all it holds. Empty where there is none.
class OtherVolumeFolder
{
public:
    explicit OtherVolumeFolder(fs::path const& here)
    {
        struct stat shared;
        struct stat mine;
        if (stat("/dev/shm", &shared) != 0 || stat(here.c_str(), &mine) != 0 ||
            shared.st_dev == mine.st_dev || access("/dev/shm", W_OK) != 0)
            return;
        std::string pattern = "/dev/shm/sendrix-volume-XXXXXX";
        if (mkdtemp(pattern.data()))
            fPath = pattern;
    }
    ~OtherVolumeFolder()
    {
        std::error_code error;
        if (!fPath.empty())
            fs::remove_all(fPath, error);
    }
    OtherVolumeFolder(OtherVolumeFolder const&) = delete;
    OtherVolumeFolder& operator=(OtherVolumeFolder const&) = delete;

    bool IsThere() const { return !fPath.empty(); }
    fs::path operator/(std::string const& name) const { return fPath / name; }

private:
    fs::path fPath;
};

// Another process that takes part in rounds of this one: while a round runs, its part runs over and
// over; between rounds it stands still, so that this process sees what a round left undisturbed.
class RoundPartner
{
public:
    // part(round) runs in the other process while the round of that (odd) number runs.
    explicit RoundPartner(std::function<void(unsigned)> const& part)
        : fProcess(
              [this, part](ChildProcess::Child const&)
              {
                  while (fShared->fStop.load() == 0)
                  {
                      unsigned const round = fShared->fRound.load();
                      if (round % 2 == 0)
                          fShared->fSeen.store(round);
                      else
                          part(round);
                  }
                  return 0;
              })
    {
    }
    ~RoundPartner() { fShared->fStop.store(1); }
    RoundPartner(RoundPartner const&) = delete;
    RoundPartner& operator=(RoundPartner const&) = delete;

    // The number the next round has.
    unsigned Next() const { return fShared->fRound.load() + 1; }
    void Begin() { fShared->fRound.fetch_add(1); }
    // Ends the round; false when the other process does not stand still within ten seconds.
    bool End()
    {
        unsigned const still = fShared->fRound.fetch_add(1) + 1;
        auto const bound = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (fShared->fSeen.load() != still && std::chrono::steady_clock::now() < bound)
            ;
        return fShared->fSeen.load() == still;
    }

private:
    struct Shared
    {
        // Odd while a round runs; the even round the other process saw when it stood still.
        std::atomic<unsigned> fRound;
        std::atomic<unsigned> fSeen;
        std::atomic<int> fStop;
    };
    ChildShared<Shared> const fShared;
    ChildProcess fProcess;
};

// A round partner's part that swaps the folder at place for a link to target and back, as fast as
// it can.
std::function<void(unsigned)> SwapForALink(std::string const& place, std::string const& aside,
                                           std::string const& target)
{
    return [place, aside, target](unsigned)
    {
        if (rename(place.c_str(), aside.c_str()) != 0)
            return;
        if (symlink(target.c_str(), place.c_str()) == 0)
        {
            for (int wait = 0; wait < 200; ++wait)
                std::atomic_signal_fence(std::memory_order_seq_cst);
            struct stat info;
            if (lstat(place.c_str(), &info) == 0 && S_ISLNK(info.st_mode))
                unlink(place.c_str());
        }
        rename(aside.c_str(), place.c_str());
    };
}

class GFileSystemCompoundTest : public FileSystemFixture
{
protected:
    // A removal of a tree, as a row of a table of cases.
    struct Removal
    {
        char const* fLabel;
        std::function<void()> fRemove;
    };
    // A copy or a move, and where what it copies lands, as a row of a table of cases.
    struct Copy
    {
        char const* fLabel;
        fs::path fLanding;
        std::function<void()> fCopy;
    };

    std::set<std::string> Names(std::string const& folder) const
    {
        std::set<std::string> names;
        for (fs::directory_entry const& entry : fs::directory_iterator(Fs(folder)))
            names.insert(entry.path().filename().string());
        return names;
    }

    // Every item below the folder, by its path from there; links are not followed.
    std::set<std::string> Tree(std::string const& folder) const
    {
        std::set<std::string> items;
        for (fs::directory_entry const& entry : fs::recursive_directory_iterator(Fs(folder)))
            items.insert(entry.path().lexically_relative(Fs(folder)).string());
        return items;
    }
};
} // namespace

// --- unique names ---

TEST_F(GFileSystemCompoundTest, AddsFiveDigitsBeforeTheExtensionOfAPatternWithoutX)
{
    GPathName made;
    GFileSystem::CreateUniqueFile(At("out/report.pdf"), made, nullptr, false);
    std::string const leaf = Utf8Of(made.GetLeaf());
    ASSERT_EQ(leaf.size(), std::string("report00000.pdf").size()) << leaf;
    EXPECT_EQ(leaf.substr(0, 6), "report");
    EXPECT_EQ(leaf.substr(11), ".pdf");
    EXPECT_EQ(leaf.substr(6, 5).find_first_not_of("0123456789"), std::string::npos);
    EXPECT_TRUE(fs::is_regular_file(testsupport::FsPathOf(made)));
}

TEST_F(GFileSystemCompoundTest, SuccessiveNamesCountOn)
{
    GPathName first;
    GPathName second;
    GFileSystem::CreateUniqueFile(At("job_XXX.tmp"), first, nullptr, false);
    GFileSystem::CreateUniqueFile(At("job_XXX.tmp"), second, nullptr, false);
    int const a = std::stoi(Utf8Of(first.GetLeaf()).substr(4, 3));
    int const b = std::stoi(Utf8Of(second.GetLeaf()).substr(4, 3));
    EXPECT_EQ(b, (a + 1) % 1000);
}

TEST_F(GFileSystemCompoundTest, UniqueFoldersAreMadeInAFolderThatIsMadeFirst)
{
    GPathName made;
    GFileSystem::CreateUniqueFolder(At("new/parent/run_XX"), made);
    EXPECT_TRUE(fs::is_directory(testsupport::FsPathOf(made)));
    EXPECT_EQ(made.GetBranch(), At("new/parent"));
}

TEST_F(GFileSystemCompoundTest, RunsOutOfNamesAfterTheWholeNumberSpace)
{
    for (int digit = 0; digit < 10; ++digit)
        WriteFile(Fs("full/f_" + std::to_string(digit)));
    GPathName made = At("something");
    EXPECT_EQ(ErrorOf([&] { GFileSystem::CreateUniqueFile(At("full/f_X"), made, nullptr, false); }), 40063);
    EXPECT_TRUE(made.IsEmpty());
}

TEST_F(GFileSystemCompoundTest, ALongRunOfXUsesNineDigits)
{
    GPathName made;
    GFileSystem::CreateUniqueFile(At("long_XXXXXXXXXXXX"), made, nullptr, false);
    std::string const leaf = Utf8Of(made.GetLeaf());
    EXPECT_EQ(leaf.size(), std::string("long_XXXXXXXXXXXX").size());
    EXPECT_EQ(leaf.substr(5, 9).find_first_not_of("0123456789"), std::string::npos);
    EXPECT_EQ(leaf.substr(14), "XXX");
}

TEST_F(GFileSystemCompoundTest, UniqueFilesTakeTheirKindsExtension)
{
    GPathName made;
    GFileSystem::CreateUniqueFile(At("doc_XX.txt"), made, GFileType::GetFromExtension(GString("pdf")), true);
    EXPECT_EQ(Utf8Of(made.GetExtension()), "pdf");
    EXPECT_TRUE(fs::exists(testsupport::FsPathOf(made)));
}

// --- removal ---

TEST_F(GFileSystemCompoundTest, RemovesOnlyWhatTheKindsSelect)
{
    WriteFile(Fs("f/plain.txt"));
    WriteFile(Fs("f/.DS_Store"));
    WriteFile(Fs("f/.hidden"));
    WriteFile(Fs("f/sub/x"));
    fs::create_symlink(Fs("f/plain.txt"), Fs("f/alias"));
    EXPECT_FALSE(GFileSystem::RecursiveRemoveFolder(At("f"), 1, 0));
    EXPECT_EQ(Names("f"), (std::set<std::string>{".hidden", "alias", "sub"}));
    EXPECT_TRUE(IsLink(Fs("f/alias")));
}

TEST_F(GFileSystemCompoundTest, RemovesATreeWithHiddenFoldersAndAliasesButNotTheirTargets)
{
    WriteFile(Fs("tree/a/b/c.txt"));
    WriteFile(Fs("tree/.hidden/h.txt"));
    WriteFile(Fs("outside/keep.txt"));
    fs::create_directory_symlink(Fs("outside"), Fs("tree/a/to outside"));
    fs::create_symlink(Fs("outside/keep.txt"), Fs("tree/file alias"));
    EXPECT_TRUE(GFileSystem::RemoveFolder(At("tree"), -1, 10));
    EXPECT_FALSE(Exists(Fs("tree")));
    EXPECT_EQ(ReadFile(Fs("outside/keep.txt")), "x");
}

TEST_F(GFileSystemCompoundTest, KeepsAFolderWhoseContentWasNotAllRemoved)
{
    WriteFile(Fs("f/a.txt"));
    WriteFile(Fs("f/.hidden"));
    EXPECT_TRUE(GFileSystem::RemoveFolder(At("f"), 1 | 2, 2));
    EXPECT_EQ(Names("f"), (std::set<std::string>{".hidden"}));
    EXPECT_TRUE(GFileSystem::RemoveFolderContent(At("f"), -1, 10));
    EXPECT_TRUE(Names("f").empty());
}

TEST_F(GFileSystemCompoundTest, RemovingAFolderThatIsAFileOrMissingRemovesNothing)
{
    WriteFile(Fs("file"));
    EXPECT_FALSE(GFileSystem::RemoveFolder(At("file"), -1, 10));
    EXPECT_TRUE(fs::exists(Fs("file")));
    EXPECT_FALSE(GFileSystem::RemoveFolder(At("missing"), -1, 10));
    EXPECT_FALSE(GFileSystem::TryToRemoveFolder(GPathName("relative"), -1, 10));
}

TEST_F(GFileSystemCompoundTest, RemovingAnAliasToAFolderRemovesTheLinkOnly)
{
    WriteFile(Fs("target/keep"));
    fs::create_directory_symlink(Fs("target"), Fs("alias"));
    EXPECT_TRUE(GFileSystem::RemoveFolder(At("alias"), -1, 10));
    EXPECT_FALSE(Exists(Fs("alias")));
    EXPECT_TRUE(fs::exists(Fs("target/keep")));
}

TEST_F(GFileSystemCompoundTest, ARemovalGoesByEachItemAsItIsNowNotAsTheOperationSawIt)
{
    // While an operation runs, another process may put a link to somewhere else in place of a
    // folder of the tree. Whatever the operation saw of the folder before, a removal or an
    // overwrite looks at it again: the link goes, and what it leads to stays.
    GPathName result;
    struct Case
    {
        char const* fLabel;
        char const* fSwapped;
        std::function<void()> fRemove;
    };
    Case const cases[] = {
        {"the folder removed", "tree", [&] { GFileSystem::RemoveFolder(At("tree"), -1, 10); }},
        {"a folder inside the one removed", "tree/sub",
         [&] { GFileSystem::RemoveFolder(At("tree"), -1, 10); }},
        {"a folder inside the one emptied", "tree/sub",
         [&] { GFileSystem::RemoveFolderContent(At("tree"), -1, 10); }},
        {"the folder a move overwrites", "tree/sub",
         [&] { GFileSystem::MoveFolderTo(At("src/sub"), At("tree"), result, true); }},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.fLabel);
        for (char const* place : {"tree", "src", "outside", "set aside"})
            fs::remove_all(Fs(place));
        WriteFile(Fs("tree/sub/same.txt"), "in the tree");
        WriteFile(Fs("tree/top.txt"), "in the tree");
        WriteFile(Fs("src/sub/same.txt"), "moved in");
        WriteFile(Fs("outside/same.txt"), "precious");
        WriteFile(Fs("outside/only.txt"), "precious");
        {
            PMacFileSystemImp::OperationScope const operation;
            // What the operation has seen of the tree so far.
            for (char const* place : {"tree", "tree/sub"})
            {
                EXPECT_TRUE(GFileSystem::FolderExists(At(place)));
                EXPECT_FALSE(GFileSystem::IsAlias(At(place)));
                for (GFileSystemIterator it(At(place), -1, 0); it != GFileSystemIterator::cEnd; ++it)
                    GFileSystem::FileExists(*it);
            }
            fs::rename(Fs(c.fSwapped), Fs("set aside"));
            fs::create_directory_symlink(Fs("outside"), Fs(c.fSwapped));
            c.fRemove();
        }
        EXPECT_EQ(ReadFile(Fs("outside/same.txt")), "precious");
        EXPECT_EQ(ReadFile(Fs("outside/only.txt")), "precious");
        EXPECT_EQ(Names("outside"), (std::set<std::string>{"only.txt", "same.txt"}));
    }
}

TEST_F(GFileSystemCompoundTest, ARemovalNeverDeletesFilesOutsideWhileAnotherProcessSwapsAFolderForALink)
{
    // Another process swaps a folder of the tree for a link to a folder outside and back, as fast
    // as it can, while this one removes the tree, empties it, or clears it for a move. Whatever
    // moment the swap meets, the files outside stay.
    constexpr int cOutsideFiles = 20;
    auto const fill = [&](std::string const& folder)
    {
        for (int i = 0; i < cOutsideFiles; ++i)
            WriteFile(Fs(folder) / ("f" + std::to_string(i)), "precious");
    };
    fill("outside");
    RoundPartner swapper(SwapForALink(Fs("tree/sub").string(), Fs("tree/aside").string(), Fs("outside").string()));
    GPathName result;
    Removal const cases[] = {
        {"the tree removed", [&] { GFileSystem::RemoveFolder(At("tree"), -1, 10); }},
        {"the tree emptied", [&] { GFileSystem::RemoveFolderContent(At("tree"), -1, 10); }},
        {"the folder a move overwrites",
         [&] { GFileSystem::MoveFolderTo(At("src/sub"), At("tree"), result, true); }},
    };
    for (Removal const& c : cases)
    {
        SCOPED_TRACE(c.fLabel);
        int lost = 0;
        int rounds = 0;
        auto const deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
        for (; rounds < 3000 && lost == 0 && std::chrono::steady_clock::now() < deadline; ++rounds)
        {
            for (char const* place : {"tree", "src"})
                fs::remove_all(Fs(place));
            fill("tree/sub");
            fill("src/sub");
            WriteFile(Fs("tree/top"), "in the tree");
            swapper.Begin();
            // A swap may meet the removal where it cannot go on: that is no loss.
            (void)ErrorOf(c.fRemove);
            ASSERT_TRUE(swapper.End()) << "the other process no longer answers";
            for (int i = 0; i < cOutsideFiles; ++i)
            {
                if (!Exists(Fs("outside") / ("f" + std::to_string(i))))
                    ++lost;
            }
            fill("outside");
        }
        EXPECT_EQ(lost, 0) << "files outside the tree were deleted within " << rounds << " rounds";
        EXPECT_EQ(Names("outside").size(), static_cast<std::size_t>(cOutsideFiles));
    }
}

#ifdef DEEP_REMOVAL_CHILD
TEST_F(GFileSystemCompoundTest, ARemovalOfAVeryDeepTreeEndsWithinBoundedMemory)
{
    // A chain of 10,000 folders goes in a helper that measures how far its process grew: by the
    // facade's removal, and by the file manager's for a user without privileges.
    for (char const* removal : {"folder", "file-manager"})
    {
        SCOPED_TRACE(removal);
        auto const [status, output] = testsupport::RunHelper(DEEP_REMOVAL_CHILD, removal);
        EXPECT_EQ(status, 0) << output;
    }
}
#endif

TEST_F(GFileSystemCompoundTest, ARemovalOfADeepTreeKeepsWithinASmallLimitOfOpenDescriptors)
{
    // A chain of 1,000 folders goes in a process that may hold 64 descriptors open, the standard
    // streams among them: fewer than a macOS application may open unless it asks for more.
    constexpr int cDepth = 1000;
    struct Case
    {
        char const* fLabel;
        bool fAsOtherUser;
        // What stays of the chain's top folder.
        bool fTopStays;
        std::function<void(GPathName const&)> fRemove;
    };
    Case const cases[] = {
        {"the facade's removal", false, false,
         [](GPathName const& top) { GFileSystem::RemoveFolder(top, -1, 10); }},
        {"the facade's removal of the content", false, true,
         [](GPathName const& top) { GFileSystem::RemoveFolderContent(top, -1, 10); }},
        {"the file manager's removal", false, false,
         [](GPathName const& top) { GFileSystem::RemoveFolderOnly(top); }},
        {"the file manager's removal by a user without privileges", true, false,
         [](GPathName const& top) { GFileSystem::RemoveFolderOnly(top); }},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.fLabel);
        fs::remove_all(Fs("chain"));
        int const deepest = testsupport::MakeFolderChain(Fs("chain"), cDepth);
        ASSERT_GE(deepest, 0);
        close(deepest);
        auto const removes = [&]
        {
            close_range(3, ~0U, 0);
            rlimit const limit{64, 64};
            if (setrlimit(RLIMIT_NOFILE, &limit) != 0)
                return false;
            if (ErrorOf([&] { c.fRemove(At("chain")); }) != 0)
                return false;
            return c.fTopStays ? fs::is_empty(Fs("chain")) : !Exists(Fs("chain"));
        };
        if (c.fAsOtherUser)
        {
            EXPECT_TRUE(testsupport::RunsAsOtherUser(fRoot.Path(), removes));
            continue;
        }
        ChildProcess child([&](ChildProcess::Child const&) { return removes() ? 0 : 1; });
        EXPECT_EQ(child.Wait(), 0);
    }
}

TEST_F(GFileSystemCompoundTest, ACopyOfADeepTreeKeepsWithinASmallLimitOfOpenDescriptors)
{
    // A chain of 200 folders is copied, copied into a folder and moved to another volume by a
    // process that may hold 64 descriptors open: a copy that held a folder open for each level of
    // the way down would run out of them.
    constexpr int cDepth = 200;
    OtherVolumeFolder const other(Fs(""));
    fs::path const elsewhere = other.IsThere() ? other / "moved" : Fs("moved");
    fs::path chain;
    for (int level = 0; level < cDepth; ++level)
        chain /= "d";
    GPathName result;
    // Each lands where the chain's top folder goes.
    Copy const cases[] = {
        {"a copy", Fs("copy/c"), [&] { GFileSystem::CopyFolderTo(At("c"), At("copy"), result, false); }},
        {"a copy of the content", Fs("into"),
         [&] { GFileSystem::CopyFolderContentsTo(At("c"), At("into"), false); }},
        {"a move", elsewhere / "c",
         [&] { GFileSystem::MoveFolderTo(At("c"), PathOf(elsewhere), result, false); }},
    };
    for (Copy const& c : cases)
    {
        SCOPED_TRACE(c.fLabel);
        for (fs::path const& place : {Fs("c"), Fs("copy"), Fs("into"), elsewhere})
            fs::remove_all(place);
        WriteFile(Fs("c") / chain / "end.txt", "end");
        ChildProcess child(
            [&](ChildProcess::Child const&)
            {
                close_range(3, ~0U, 0);
                rlimit const limit{64, 64};
                if (setrlimit(RLIMIT_NOFILE, &limit) != 0)
                    return 2;
                return ErrorOf(c.fCopy) == 0 ? 0 : 1;
            });
        ASSERT_EQ(child.Wait(), 0);
        EXPECT_EQ(ReadFile(c.fLanding / chain / "end.txt"), "end");
    }
}

TEST_F(GFileSystemCompoundTest,
       ARemovalNeverDeletesFilesOutsideWhileAnotherProcessMovesTheFolderItIsInOutOfTheTree)
{
    // The removal holds no descriptor of the folders above the one it is in, and goes back up by
    // "..". Another process moves a folder of the tree, deep inside which the removal is, out of the
    // tree into a folder outside that holds files of the same names as the folder's neighbours: the
    // way back up must not take the folder outside for the tree's, nor delete its files.
    constexpr int cChain = 100;
    constexpr int cNeighbours = 20;
    // Rounds in which the folder is moved out while the removal is in it.
    constexpr int cMoves = 3;
    std::string const outside = Fs("outside").string();
    ChildShared<std::atomic<int>> const moves;
    // The folder to move out is named after the round, so that it comes at other places among its
    // neighbours in the listings of the rounds.
    auto const moved = [](unsigned round) { return "moved " + std::to_string(round); };
    RoundPartner mover(
        [&](unsigned round)
        {
            std::string const folder = Fs("tree/a/b/" + moved(round)).string();
            std::string halfway = folder;
            for (int level = 0; level < cChain / 2; ++level)
                halfway += "/d";
            // The removal empties the chain from its deepest folder up: once the folder halfway down
            // is gone, the removal is in the folder's chain, on its way back up.
            if (access(halfway.c_str(), F_OK) != 0 &&
                rename(folder.c_str(), (outside + "/moved").c_str()) == 0)
                moves->fetch_add(1);
        });
    Removal const cases[] = {
        {"the tree removed", [&] { GFileSystem::RemoveFolder(At("tree"), -1, 10); }},
        {"the tree emptied", [&] { GFileSystem::RemoveFolderContent(At("tree"), -1, 10); }},
        {"the tree removed by the file manager", [&] { GFileSystem::RemoveFolderOnly(At("tree")); }},
    };
    for (Removal const& c : cases)
    {
        SCOPED_TRACE(c.fLabel);
        int const movesBefore = moves->load();
        int lost = 0;
        int rounds = 0;
        auto const deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
        for (;
             moves->load() - movesBefore < cMoves && lost == 0 && std::chrono::steady_clock::now() < deadline;
             ++rounds)
        {
            fs::remove_all(Fs("tree"));
            fs::remove_all(Fs("outside"));
            unsigned const round = mover.Next();
            for (int i = 0; i < cNeighbours; ++i)
            {
                std::string const name = "f" + std::to_string(i);
                WriteFile(Fs("outside") / name, "precious");
                // Half of the neighbours are made before the folder, half after it.
                if (i == cNeighbours / 2)
                {
                    int const deepest = testsupport::MakeFolderChain(Fs("tree/a/b/" + moved(round)), cChain);
                    ASSERT_GE(deepest, 0);
                    close(deepest);
                }
                WriteFile(Fs("tree/a/b") / name, "in the tree");
            }
            mover.Begin();
            // The removal may meet the move where it cannot go on: that is no loss.
            (void)ErrorOf(c.fRemove);
            ASSERT_TRUE(mover.End()) << "the other process no longer answers";
            for (int i = 0; i < cNeighbours; ++i)
            {
                if (ReadFile(Fs("outside") / ("f" + std::to_string(i))) != "precious")
                    ++lost;
            }
        }
        EXPECT_EQ(lost, 0) << "files outside the tree were deleted within " << rounds << " rounds";
        EXPECT_GT(moves->load(), movesBefore) << "the folder was never moved out while the removal was in it";
    }
}

// --- deep copies ---

TEST_F(GFileSystemCompoundTest, CopiesATreeWithItsPermissions)
{
    WriteFile(Fs("src/a.txt"), "a");
    WriteFile(Fs("src/sub/b.txt"), "b");
    fs::permissions(Fs("src/sub"), fs::perms(0750));
    GPathName result;
    GFileSystem::CopyFolderTo(At("src"), At("dst"), result, false);
    EXPECT_EQ(result, At("dst/src"));
    EXPECT_EQ(ReadFile(Fs("dst/src/a.txt")), "a");
    EXPECT_EQ(ReadFile(Fs("dst/src/sub/b.txt")), "b");
    EXPECT_EQ(ModeOf(Fs("dst/src/sub")), 0750);
    EXPECT_EQ(ErrorOf([&] { GFileSystem::CopyFolderTo(At("src"), At("dst"), result, false); }), 40065);
    WriteFile(Fs("src/a.txt"), "changed");
    GFileSystem::CopyFolderTo(At("src"), At("dst"), result, true);
    EXPECT_EQ(ReadFile(Fs("dst/src/a.txt")), "changed");
}

TEST_F(GFileSystemCompoundTest, RefusesToCopyAFolderIntoItself)
{
    WriteFile(Fs("src/a.txt"));
    WriteFile(Fs("src/sub/b.txt"));
    fs::create_directory_symlink(Fs("src"), Fs("alias"));
    fs::create_directory_symlink(Fs("src/sub"), Fs("lsub"));
    fs::create_directory_symlink(Fs("lsub"), Fs("link to lsub"));
    fs::create_directories(Fs("elsewhere"));
    fs::create_directory_symlink(Fs("src/sub"), Fs("elsewhere/inside"));
    GPathName result;
    struct Case
    {
        char const* fLabel;
        std::function<void()> fCopy;
    };
    Case const cases[] = {
        {"into a folder of its own", [&] { GFileSystem::CopyFolderTo(At("src"), At("src/inner"), result, false); }},
        {"through a link to itself",
         [&] { GFileSystem::CopyFolderTo(At("src"), At("alias/deeper"), result, false); }},
        {"onto a link to a folder of its own", [&] { GFileSystem::CopyFolderTo(At("src"), At("lsub"), result, false); }},
        {"below a link to a folder of its own",
         [&] { GFileSystem::CopyFolderTo(At("src"), At("lsub/new/deeper"), result, false); }},
        {"through a link to such a link",
         [&] { GFileSystem::CopyFolderTo(At("src"), At("link to lsub"), result, false); }},
        {"through a link further down the way",
         [&] { GFileSystem::CopyFolderTo(At("src"), At("elsewhere/inside/x"), result, false); }},
        {"its content onto itself", [&] { GFileSystem::CopyFolderContentsTo(At("src"), At("src"), false); }},
        {"its content through a link to a folder of its own",
         [&] { GFileSystem::CopyFolderContentsTo(At("src"), At("lsub"), false); }},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.fLabel);
        EXPECT_EQ(ErrorOf(c.fCopy), 40068);
        EXPECT_EQ(Names("src"), (std::set<std::string>{"a.txt", "sub"})) << "nothing is made in the source";
        EXPECT_EQ(Names("src/sub"), (std::set<std::string>{"b.txt"})) << "nothing is made in the source";
    }
}

TEST_F(GFileSystemCompoundTest, TellsInsideFromBesideAsTheVolumeComparesNames)
{
    WriteFile(Fs("d/A/a.txt"), "upper");
    fs::create_directories(Fs("d/a"));
    if (Names("d").size() != 2)
        GTEST_SKIP() << "the volume takes names of another case for one";
    // On this volume "A" and "a" are two folders: a copy of one into the other is no copy into itself.
    GPathName result;
    GFileSystem::CopyFolderTo(At("d/A"), At("d/a/backup"), result, false);
    EXPECT_EQ(result, At("d/a/backup/A"));
    EXPECT_EQ(ReadFile(Fs("d/a/backup/A/a.txt")), "upper");
    GFileSystem::CopyFolderContentsTo(At("d/A"), At("d/a"), false);
    EXPECT_EQ(ReadFile(Fs("d/a/a.txt")), "upper");
    // The folder itself, under the name it has, is still refused.
    EXPECT_EQ(ErrorOf([&] { GFileSystem::CopyFolderTo(At("d/A"), At("d/A/backup"), result, false); }), 40068);
}

TEST_F(GFileSystemCompoundTest, CopiesContentsKeepingFilesThatAreThere)
{
    WriteFile(Fs("src/a.txt"), "new a");
    WriteFile(Fs("src/b.txt"), "new b");
    WriteFile(Fs("src/sub/c.txt"), "new c");
    WriteFile(Fs("dst/a.txt"), "old a");
    GFileSystem::CopyFolderContentsTo(At("src"), At("dst"), false);
    EXPECT_EQ(ReadFile(Fs("dst/a.txt")), "old a");
    EXPECT_EQ(ReadFile(Fs("dst/b.txt")), "new b");
    EXPECT_EQ(ReadFile(Fs("dst/sub/c.txt")), "new c");
    GFileSystem::CopyFolderContentsTo(At("src"), At("dst"), true);
    EXPECT_EQ(ReadFile(Fs("dst/a.txt")), "new a");
}

TEST_F(GFileSystemCompoundTest, CopiesDatesAndPermissionsOfWholeTrees)
{
    WriteFile(Fs("src/a.txt"));
    WriteFile(Fs("src/sub/b.txt"));
    WriteFile(Fs("dst/a.txt"));
    WriteFile(Fs("dst/sub/b.txt"));
    fs::permissions(Fs("src/sub/b.txt"), fs::perms(0604));
    fs::permissions(Fs("src/sub"), fs::perms(0711));
    GDateTime const date(15, 6, 2020, 10, 30, 0, true);
    GFileSystem::SetModificationDateTime(At("src/sub/b.txt"), date);
    GFileSystem::CopyPermissionsRecursive(At("src"), At("dst"));
    GFileSystem::CopyDateTimeInfoRecursive(At("src"), At("dst"));
    EXPECT_EQ(ModeOf(Fs("dst/sub/b.txt")), 0604);
    EXPECT_EQ(ModeOf(Fs("dst/sub")), 0711);
    GDateTime copied(false);
    GFileSystem::GetModificationDateTime(At("dst/sub/b.txt"), copied);
    EXPECT_TRUE(copied == date);
    EXPECT_NE(ErrorOf([&] { GFileSystem::CopyPermissionsRecursive(At("src"), At("missing")); }), 0);
}

TEST_F(GFileSystemCompoundTest, TheFilesOfACopiedTreeKeepWhatACopyOfAFileKeeps)
{
    // Content, kind, dates, permissions and the attributes of other programs, and no lock of their own.
    fs::path const file = Fs("src/sub/doc.pdf");
    WriteFile(file, "the document");
    if (setxattr(file.c_str(), "user.sendrix-test.note", "kept", 4, 0) != 0)
        GTEST_SKIP() << "the temporary folder's file system keeps no user attributes";
    GPathName const document = PathOf(file);
    unsigned int const creator = PMacFileSystemImpCocoa::FourCharCode("ZOLV");
    unsigned int const type = PMacFileSystemImpCocoa::FourCharCode("PDF ");
    PMacFileSystemImpCocoa::SetMacCreatorAndType(document, creator, type);
    GDateTime const created(3, 4, 2001, 5, 6, 7, true);
    GDateTime const modified(8, 9, 2002, 10, 11, 12, true);
    GFileSystem::SetCreationDateTime(document, created);
    GFileSystem::SetModificationDateTime(document, modified);
    fs::permissions(file, fs::perms(0640));
    GFileSystem::SetObjectLocked(document, true);
    bool const lockable = GFileSystem::GetObjectLocked(document) == 2;

    GPathName result;
    GFileSystem::CopyFolderTo(At("src"), At("dst"), result, false);
    fs::path const copy = Fs("dst/src/sub/doc.pdf");
    GPathName const copied = PathOf(copy);
    GFileSystem::SetObjectLocked(document, false);
    EXPECT_EQ(ReadFile(copy), "the document");
    EXPECT_EQ(ModeOf(copy), 0640);
    unsigned int copiedCreator = 0;
    unsigned int copiedType = 0;
    PMacFileSystemImpCocoa::GetMacCreatorAndType(copied, copiedCreator, copiedType);
    EXPECT_EQ(copiedCreator, creator);
    EXPECT_EQ(copiedType, type);
    GDateTime date(false);
    GFileSystem::GetCreationDateTime(copied, date);
    EXPECT_TRUE(date == created);
    GFileSystem::GetModificationDateTime(copied, date);
    EXPECT_TRUE(date == modified);
    char note[8] = {};
    EXPECT_EQ(getxattr(copy.c_str(), "user.sendrix-test.note", note, sizeof note), 4);
    EXPECT_STREQ(note, "kept");
    if (lockable)
    {
        EXPECT_EQ(GFileSystem::GetObjectLocked(copied), 1);
    }
}

TEST_F(GFileSystemCompoundTest, AFolderThatLeadsBackIntoTheCopyIsRefusedBeforeAnythingIsMade)
{
    // Followed as a copy follows links, each of these would have the copy copy the folder it is in,
    // or the copy itself, again and again, deeper and deeper.
    WriteFile(Fs("top/src/a.txt"));
    WriteFile(Fs("top/src/sub/b.txt"));
    struct Link
    {
        char const* fLabel;
        // None: the folder the copy is made in.
        std::string fTarget;
    };
    Link const links[] = {
        {"a link to the folder copied", Fs("top/src").string()},
        {"a relative link to the folder above it", ".."},
        {"a link to its own folder", "."},
        {"a link to a folder that holds the folder copied", Fs("top").string()},
        {"a link to the folder the copy is made in", ""},
    };
    OtherVolumeFolder const other(Fs(""));
    GPathName result;
    std::vector<Copy> copies = {
        {"a copy of the folder", Fs("dst"),
         [&] { GFileSystem::CopyFolderTo(At("top/src"), At("dst"), result, false); }},
        {"a copy of its content", Fs("dst"),
         [&] { GFileSystem::CopyFolderContentsTo(At("top/src"), At("dst/into"), false); }},
    };
    if (other.IsThere())
        copies.push_back(
            {"a move to another volume", other / "landing",
             [&] { GFileSystem::MoveFolderTo(At("top/src"), PathOf(other / "landing"), result, false); }});
    for (Copy const& copy : copies)
    {
        SCOPED_TRACE(copy.fLabel);
        fs::create_directories(copy.fLanding);
        for (Link const& link : links)
        {
            SCOPED_TRACE(link.fLabel);
            fs::create_directory_symlink(link.fTarget.empty() ? copy.fLanding.string() : link.fTarget,
                                         Fs("top/src/sub/loop"));
            EXPECT_EQ(ErrorOf(copy.fCopy), 40068);
            EXPECT_TRUE(fs::is_empty(copy.fLanding)) << "nothing is made";
            EXPECT_EQ(Tree("top/src"), (std::set<std::string>{"a.txt", "sub", "sub/b.txt", "sub/loop"}));
            std::error_code error;
            for (fs::directory_entry const& made : fs::directory_iterator(copy.fLanding, error))
                fs::remove_all(made.path());
            fs::remove(Fs("top/src/sub/loop"));
        }
    }
}

TEST_F(GFileSystemCompoundTest, LinksToFoldersBesideTheWayDownAreCopiedAsTheFoldersTheyLeadTo)
{
    // A link to a folder beside the folder that holds it, or outside the copied folder, leads to no
    // folder on its own way down: the copy holds what the link leads to, as it always did.
    WriteFile(Fs("src/a/x.txt"), "in a");
    WriteFile(Fs("outside/o.txt"), "outside");
    fs::create_directories(Fs("src/b"));
    fs::create_directory_symlink(Fs("src/a"), Fs("src/b/to a"));
    fs::create_directory_symlink("../a", Fs("src/b/relative to a"));
    fs::create_directory_symlink(Fs("outside"), Fs("src/out"));
    GPathName result;
    GFileSystem::CopyFolderTo(At("src"), At("dst"), result, false);
    for (char const* copied : {"dst/src/b/to a", "dst/src/b/relative to a", "dst/src/out"})
    {
        SCOPED_TRACE(copied);
        EXPECT_FALSE(IsLink(Fs(copied)));
        EXPECT_TRUE(fs::is_directory(Fs(copied)));
    }
    EXPECT_EQ(ReadFile(Fs("dst/src/b/to a/x.txt")), "in a");
    EXPECT_EQ(ReadFile(Fs("dst/src/b/relative to a/x.txt")), "in a");
    EXPECT_EQ(ReadFile(Fs("dst/src/out/o.txt")), "outside");
    EXPECT_EQ(Names("outside"), (std::set<std::string>{"o.txt"}));
}

TEST_F(GFileSystemCompoundTest, AMoveAcrossVolumesThatFailsHalfwayLeavesNothingBehindAndCanBeTriedAgain)
{
    // The move copies and then removes the source. A copy that fails on the way (a pipe has no
    // content to copy) leaves the source whole and takes back what it made, so that the same move,
    // tried again once the pipe is gone, finds its destination free.
    OtherVolumeFolder const other(Fs(""));
    if (!other.IsThere())
        GTEST_SKIP() << "no second file system at /dev/shm";
    GPathName const destination = PathOf(other / "moved");
    GPathName result;
    struct Case
    {
        char const* fLabel;
        char const* fLeaf;
        std::function<void()> fMake;
        std::function<void()> fMove;
        std::function<void()> fMend;
    };
    Case const cases[] = {
        {"a folder holding a pipe", "tree",
         [&]
         {
             for (char const* file :
                  {"tree/a.txt", "tree/sub/b.txt", "tree/sub/deeper/c.txt", "tree/z/d.txt"})
                 WriteFile(Fs(file), file);
             ASSERT_EQ(mkfifo(Fs("tree/sub/deeper/pipe").c_str(), 0600), 0);
         },
         [&] { GFileSystem::MoveFolderTo(At("tree"), destination, result, false); },
         [&] { fs::remove(Fs("tree/sub/deeper/pipe")); }},
        {"a pipe", "pipe", [&] { ASSERT_EQ(mkfifo(Fs("pipe").c_str(), 0600), 0); },
         [&] { GFileSystem::MoveFileTo(At("pipe"), destination, result, false); },
         [&]
         {
             fs::remove(Fs("pipe"));
             WriteFile(Fs("pipe"), "pipe");
         }},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.fLabel);
        c.fMake();
        std::set<std::string> const before = Tree("");
        EXPECT_NE(ErrorOf(c.fMove), 0);
        EXPECT_EQ(Tree(""), before) << "the source stays whole";
        EXPECT_FALSE(Exists(other / "moved" / c.fLeaf)) << "what the copy made was taken back";
        c.fMend();
        EXPECT_EQ(ErrorOf(c.fMove), 0);
        EXPECT_FALSE(Exists(Fs(c.fLeaf)));
        EXPECT_TRUE(Exists(other / "moved" / c.fLeaf));
    }
    EXPECT_EQ(ReadFile(other / "moved" / "tree" / "sub" / "deeper" / "c.txt"), "tree/sub/deeper/c.txt");
    EXPECT_EQ(ReadFile(other / "moved" / "pipe"), "pipe");
}

TEST_F(GFileSystemCompoundTest, ACopyThatFailsHalfwayKeepsWhatItMade)
{
    WriteFile(Fs("src/a.txt"));
    ASSERT_EQ(mkfifo(Fs("src/pipe").c_str(), 0600), 0);
    GPathName result;
    EXPECT_NE(ErrorOf([&] { GFileSystem::CopyFolderTo(At("src"), At("dst"), result, false); }), 0);
    EXPECT_TRUE(fs::is_directory(Fs("dst/src")));
    EXPECT_FALSE(Exists(Fs("dst/src/pipe")));
}

TEST_F(GFileSystemCompoundTest, ACopyNeverWritesThroughAFolderThatAnotherProcessSwapsForALink)
{
    // Another process swaps a folder that the copy made for a link to a folder outside and back, as
    // fast as it can, while this one copies a tree, moves it to another volume (a copy and a removal)
    // or copies its content. Whatever moment the swap meets, no file of the copy lands outside, and
    // none there goes.
    constexpr int cFiles = 5;
    OtherVolumeFolder const other(Fs(""));
    fs::path const elsewhere = other.IsThere() ? other / "landing" : Fs("landing");
    auto const fill = [&](std::string const& folder, char const* prefix)
    {
        for (int i = 0; i < cFiles; ++i)
            WriteFile(Fs(folder) / (prefix + std::to_string(i)), prefix);
    };
    GPathName result;
    Copy const cases[] = {
        {"a move to another volume", elsewhere,
         [&] { GFileSystem::MoveFolderTo(At("tree"), PathOf(elsewhere), result, false); }},
        {"a copy", Fs("landing"),
         [&] { GFileSystem::CopyFolderTo(At("tree"), At("landing"), result, false); }},
        {"a copy of the content", Fs("landing"),
         [&] { GFileSystem::CopyFolderContentsTo(At("tree"), At("landing/tree"), false); }},
    };
    for (Copy const& c : cases)
    {
        SCOPED_TRACE(c.fLabel);
        fs::remove_all(Fs("outside"));
        fill("outside", "precious");
        std::set<std::string> const outside = Names("outside");
        RoundPartner swapper(SwapForALink((c.fLanding / "tree" / "sub").string(),
                                          (c.fLanding / "tree" / "aside").string(), Fs("outside").string()));
        int strays = 0;
        int rounds = 0;
        auto const deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(1000);
        for (; rounds < 2000 && strays == 0 && std::chrono::steady_clock::now() < deadline; ++rounds)
        {
            std::error_code error;
            fs::remove_all(c.fLanding, error);
            fs::remove_all(Fs("tree"), error);
            fill("tree/sub", "copied");
            WriteFile(Fs("tree/top"), "copied");
            // A swap may meet the copy where it cannot go on: that is no stray.
            swapper.Begin();
            (void)ErrorOf(c.fCopy);
            ASSERT_TRUE(swapper.End()) << "the other process no longer answers";
            if (Names("outside") != outside)
                ++strays;
            for (std::string const& name : outside)
            {
                if (ReadFile(Fs("outside") / name) != "precious")
                    ++strays;
            }
        }
        EXPECT_EQ(strays, 0) << "the copy wrote through the link within " << rounds << " rounds";
        EXPECT_EQ(Names("outside"), outside);
    }
}

TEST_F(GFileSystemCompoundTest, ACopyNeverWritesOutsideWhileAnotherProcessMovesTheFolderItIsInOutOfTheTree)
{
    // The copy holds no descriptor of its folders above the one it fills, and goes back up by "..".
    // Another process moves a folder of the copy, deep inside which the copy is, out of the copy into
    // a folder outside: the way back up must not take the folder outside for the copy's, nor make
    // the folder's neighbours there.
    constexpr int cChain = 60;
    constexpr int cNeighbours = 20;
    // Rounds in which the folder is moved out while the copy is in it.
    constexpr int cMoves = 20;
    ChildShared<std::atomic<int>> const moves;
    auto const moved = [](unsigned round) { return "moved " + std::to_string(round); };
    GPathName result;
    // Each lands where the copy of the source's folder "a/b" goes.
    Copy const cases[] = {
        {"a copy", Fs("dst/src/a/b"),
         [&] { GFileSystem::CopyFolderTo(At("src"), At("dst"), result, false); }},
        {"a copy of the content", Fs("dst/a/b"),
         [&] { GFileSystem::CopyFolderContentsTo(At("src"), At("dst"), false); }},
    };
    for (Copy const& c : cases)
    {
        SCOPED_TRACE(c.fLabel);
        std::string const landing = c.fLanding.string();
        std::string const outside = Fs("outside").string();
        RoundPartner mover(
            [&](unsigned round)
            {
                std::string const folder = landing + "/" + moved(round);
                std::string deepest = folder;
                for (int level = 0; level < cChain; ++level)
                    deepest += "/d";
                // Once the deepest folder is there, the copy is about to climb back up the folder's
                // chain: the move comes a little later at each round, so that some rounds meet the
                // copy on its way up.
                if (access(deepest.c_str(), F_OK) != 0)
                    return;
                auto const later =
                    std::chrono::steady_clock::now() + std::chrono::microseconds(round * 37 % 400);
                while (std::chrono::steady_clock::now() < later)
                    ;
                if (rename(folder.c_str(), (outside + "/moved").c_str()) == 0)
                    moves->fetch_add(1);
            });
        int const movesBefore = moves->load();
        int strays = 0;
        int rounds = 0;
        auto const deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
        for (; moves->load() - movesBefore < cMoves && strays == 0 &&
               std::chrono::steady_clock::now() < deadline;
             ++rounds)
        {
            for (char const* place : {"src", "dst", "outside"})
                fs::remove_all(Fs(place));
            fs::create_directories(Fs("outside"));
            unsigned const round = mover.Next();
            for (int i = 0; i < cNeighbours; ++i)
            {
                // Half of the neighbours are made before the folder, half after it.
                if (i == cNeighbours / 2)
                {
                    int const deepest = testsupport::MakeFolderChain(Fs("src/a/b/" + moved(round)), cChain);
                    ASSERT_GE(deepest, 0);
                    close(deepest);
                }
                WriteFile(Fs("src/a/b") / ("f" + std::to_string(i)), "in the tree");
            }
            mover.Begin();
            // The copy may meet the move where it cannot go on: that is no stray.
            (void)ErrorOf(c.fCopy);
            ASSERT_TRUE(mover.End()) << "the other process no longer answers";
            std::set<std::string> const there = Names("outside");
            if (!there.empty() && there != std::set<std::string>{"moved"})
                ++strays;
        }
        EXPECT_EQ(strays, 0) << "the copy made items outside within " << rounds << " rounds";
        EXPECT_GT(moves->load(), movesBefore) << "the folder was never moved out while the copy was in it";
    }
}
