// Removes a chain of 10,000 folders, far deeper than any path reaches, in a process of its own and
// without the sanitizers, whose allocator holds freed blocks back, so that a process of theirs grows
// with all it ever allocated. The removal named by the argument must take the whole chain while the
// process grows by no more than a few megabytes beyond the chain's longest path. Prints what it
// measured; exits 0 when the chain went within that bound.
//   folder        the facade's removal of the chain's top folder
//   file-manager  the platform's removal of the top folder in one step, the file manager's, by a user
//                 without privileges, for whom the file manager looks at each item's lock
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <grp.h>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

#include "FileTree.h"
#include "GBasicFrameworkCoreLayer.h"
#include "GException.h"
#include "GFileSystem.h"

namespace
{
constexpr int cDepth = 10000;
constexpr long cAllowanceKilobytes = 4 * 1024;
constexpr int cNobody = 65534;

long PeakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

bool BecomeNobody()
{
    return setgroups(0, nullptr) == 0 && setgid(cNobody) == 0 && setuid(cNobody) == 0;
}

int Run(std::string const& mode, std::filesystem::path const& root)
{
    bool const handsOver = mode == "file-manager" && geteuid() == 0;
    std::filesystem::path const top = root / "chain";
    if (handsOver && chown(root.c_str(), cNobody, cNobody) != 0)
        return 2;
    int const deepest = testsupport::MakeFolderChain(top, cDepth, handsOver ? cNobody : -1);
    if (deepest < 0)
        return 2;
    close(deepest);
    if (handsOver && !BecomeNobody())
        return 2;

    GPathName const path = testsupport::PathOf(top);
    long const before = PeakKilobytes();
    try
    {
        if (mode == "folder")
            GFileSystem::RemoveFolder(path, -1, 10);
        else if (mode == "file-manager")
            GFileSystem::RemoveFolderOnly(path);
        else
            return 2;
    }
    catch (GException const& exception)
    {
        std::printf("the removal threw %d\n", exception.GetExceptionID());
        return 3;
    }
    long const grown = PeakKilobytes() - before;
    long const longestPath = static_cast<long>(top.string().size()) + 2 * cDepth;
    bool const left = testsupport::Exists(top);
    std::printf("the process grew by %ld KB removing a chain whose longest path has %ld bytes; %s\n", grown,
                longestPath, left ? "the chain is still there" : "the chain went");
    return !left && grown <= cAllowanceKilobytes + longestPath / 1024 ? 0 : 1;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    GBasicFrameworkCoreLayer::Initialize();
    std::string pattern = (std::filesystem::temp_directory_path() / "sendrix-deep-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        return 2;
    std::filesystem::path const root = std::filesystem::canonical(pattern);
    int const result = Run(argv[1], root);
    std::error_code error;
    std::filesystem::remove_all(root, error);
    return result;
}
