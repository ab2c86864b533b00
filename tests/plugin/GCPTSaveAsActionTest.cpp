// An export request through the pipeline: from the dialog's tool over the export signal to the
// export action, with a test action writing small files where the host writes the PDF and the
// package, and the outcome told to the observers: the output folder and names, the failures and
// their texts, a stop request, and the finished files handed to the test peer as jobs.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "FileTree.h"
#include "GCPTFeatureConfiguration.h"
#include "GCPTSaveAsAction.h"
#include "GCPTSaveAsProperties.h"
#include "GCPTSaveAsTool.h"
#include "GPPJobInfo.h"
#include "GPPRozorazIzivozadaLayer.h"
#include "GSignal.h"
#include "GSimpleException.h"
#include "GUTF8Encoding.h"
#include "GUserMessage.h"
#include "PSystem.h"
#include "PeerProcess.h"
#include "SendrixorFixture.h"
#include "SharedObjects.h"
#include "StringText.h"

namespace
{
namespace fs = std::filesystem;
using testsupport::TextOf;
using testsupport::Utf8Of;

// Writes a small file for the PDF and a folder with one file for the package, where the host would
// write them.
class TestAction : public GCPTSaveAsAction
{
public:
    // Stands in for the host's export. It records the folder it was given and runs the mid-export
    // hook. It then notes the request it was handed, and fails before naming when fFailSave is
    // set. Otherwise it takes a unique PDF name, runs the after-naming hook, writes the file and
    // hands its path to the action.
    bool SaveAsPDF(GCPTSaveAsProperties const& request, GPathName const& folder) override
    {
        // Recorded before any failure point, so tests can check which folder the host was asked to
        // use even when the export then fails.
        fSaveFolders.push_back(testsupport::FsPathOf(folder));
        // Runs before the request is read, so the stop test can show that a stop message sent here
        // does not change the request this call already holds.
        if (fDuringSave)
            fDuringSave();
        // Name and page range joined by a blank. A request with no range gives "Proof A " with a
        // trailing blank, and the tool with range "2-3" gives "Proof A 2-3".
        fSavedRequest = Utf8Of(request.GetName()) + " " + Utf8Of(request.GetPageRange());
        // Fails before any PDF name is taken, so no numbered folder exists yet for the action to
        // clean up. The text set here is what GetLastError and the error box later show.
        if (fFailSave)
        {
            fLastError = GString("Plug-in Error: the host failed");
            return false;
        }
        GPathName pdf;
        // Makes the folder if needed and yields folder/Brochüre.pdf. If that file already exists,
        // it yields the same file name inside a new folder under it. The file itself is not
        // created here.
        GetUniquePDFFilePath(folder, TextOf("Brochüre"), pdf);
        // A false answer, or an exception passing straight through, happens after naming may have
        // made a numbered folder. The action must take that folder back, as the cleanup test
        // checks.
        if (fAfterNaming && !fAfterNaming())
        {
            fLastError = GString("Plug-in Error: the host failed after naming the PDF");
            return false;
        }
        // Naming leaves the file to the host, so the test writes it itself. The content carries
        // the request text only for inspection.
        testsupport::WriteFile(testsupport::FsPathOf(pdf), "%PDF-1.7 " + fSavedRequest);
        // Records the path that GetSaveAsPDF returns and that the tool later sends to the peer as
        // a job.
        SetSaveAsPDF(pdf);
        return true;
    }
    bool CreatePackage(GPathName const& folder) override
    {
        // Receives the folder the PDF went to, which for a repeated export is the new numbered
        // folder, not the Sendrixor's output folder.
        fPackageFolders.push_back(testsupport::FsPathOf(folder));
        GPathName package;
        // Same naming rule as for the PDF: a taken "Brochüre Folder" leads to a path in a new
        // folder instead.
        GetUniqueFolderPath(folder, TextOf("Brochüre Folder"), package);
        // Writing the file inside creates the package folder, so the existence checks in the tests
        // have something to find.
        testsupport::WriteFile(testsupport::FsPathOf(package) / "Brochüre.indd", "document");
        SetPackagePath(package);
        return true;
    }

    std::vector<fs::path> fSaveFolders;
    std::vector<fs::path> fPackageFolders;
    std::string fSavedRequest;
    std::function<void()> fDuringSave;
    bool fFailSave = false;
    // Runs once the PDF is named; false, or an error thrown, fails the export there.
    std::function<bool()> fAfterNaming;
};

// Keeps every notification code in arrival order, so tests compare the whole sequence and catch
// extra or missing notices.
class CodeRecorder : public GObserverT<>
{
public:
    void Update(GSubjectT<>*, int code) override { fCodes.push_back(code); }
    std::vector<int> fCodes;
};

// The error boxes the user would see.
class RecordedMessages : public GUserMessage
{
public:
    // Keeps a reference to the fixture's vector, so it must not be used after the fixture is gone;
    // TearDown clears the instance for that reason.
    explicit RecordedMessages(std::vector<std::string>& shown) : fShown(shown) {}
    void ShowErrorMessage(GString const& title, GString const& text) override
    {
        // Example: title "Export to Sendrixor error" and text "Plug-in Error: the host failed" are
        // stored as one line joined by ": ".
        fShown.push_back(Utf8Of(title) + ": " + Utf8Of(text));
    }

private:
    std::vector<std::string>& fShown;
};

class GCPTSaveAsActionTest : public plugintest::SendrixorFixture
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because the helpers used below rely on it, such as the
        // temporary folder and the Sendrixors.
        SendrixorFixture::SetUp();
        GUserMessage::SetInstance(new RecordedMessages(fShown));
        // Every notification the action sends from here on lands in fCodes.
        fAction.Attach(&fCodes, 0);
    }
    void TearDown() override
    {
        // Cleared before the base tear-down so no global message instance still points at this
        // fixture's fShown.
        GUserMessage::SetInstance(nullptr);
        SendrixorFixture::TearDown();
    }

    static void Send(int channel, GCPTSaveAsProperties const& request)
    {
        // Tests read codes and files right after this call, so they rely on the request being
        // handled before Send returns.
        GSignal<GCPTSaveAsProperties>::GetSignal(channel)->Send(request);
    }
    // Where the exports of the Sendrixor go.
    fs::path OutputFolder(std::string const& sendrixor) const
    {
        GString logon;
        PSystem::GetLogonName(logon);
        // Example: logon "ann" and Sendrixor "Proof A" give <temp>/ann/Proof A. The logon part is
        // why other tests take parent_path() to reach the folder that holds every Sendrixor's
        // output.
        return fTemp.Path() / Utf8Of(logon) / sendrixor;
    }

    std::vector<std::string> fShown;
    TestAction fAction;
    CodeRecorder fCodes;
};
} // namespace

TEST_F(GCPTSaveAsActionTest, ARequestRunsOnlyWhileTheActionIsActiveAndNamesASendrixor)
{
    AddSendrixor("Proof A", StandardEntries());
    GCPTSaveAsProperties const request(TextOf("Proof A"));
    // While the action is inactive, a request is dropped without notifying anyone or calling the
    // host.
    fAction.SetActiveState(false);
    Send(GCPTSaveAsAction::cExportRequestChannel, request);
    EXPECT_TRUE(fCodes.fCodes.empty());
    EXPECT_TRUE(fAction.fSaveFolders.empty());

    fAction.SetActiveState(true);
    // An empty name is also dropped silently, not reported as a failure.
    Send(GCPTSaveAsAction::cExportRequestChannel, GCPTSaveAsProperties(GString()));
    EXPECT_TRUE(fCodes.fCodes.empty()) << "a request without a Sendrixor tells nobody";

    Send(GCPTSaveAsAction::cExportRequestChannel, request);
    EXPECT_EQ(fCodes.fCodes, std::vector<int>{GCPTSaveAsAction::cPDFWritten});
    ASSERT_EQ(fAction.fSaveFolders.size(), 1u);
    EXPECT_EQ(fAction.fSaveFolders[0], OutputFolder("Proof A"));
    EXPECT_EQ(testsupport::FsPathOf(fAction.GetSaveAsPDF()), OutputFolder("Proof A") / "Brochüre.pdf");
    EXPECT_TRUE(fs::exists(OutputFolder("Proof A") / "Brochüre.pdf"));
    // StandardEntries without IncludeFilePackage leaves the package step out.
    EXPECT_TRUE(fAction.fPackageFolders.empty()) << "the Sendrixor wants no package";
    EXPECT_TRUE(fShown.empty());
}

TEST_F(GCPTSaveAsActionTest, ASecondExportOfTheSameDocumentGoesToANewFolderPackageBesideItsPDF)
{
    AddSendrixor("Proof A", StandardEntries({{"IncludeFilePackage", "true"}}));
    GCPTSaveAsProperties const request(TextOf("Proof A"));
    Send(GCPTSaveAsAction::cExportRequestChannel, request);
    fs::path const first = testsupport::FsPathOf(fAction.GetSaveAsPDF());
    fs::path const firstPackage = testsupport::FsPathOf(fAction.GetPackagePath());
    // Brochüre.pdf now exists, so this export's naming must make a new folder inside the output
    // folder.
    Send(GCPTSaveAsAction::cExportRequestChannel, request);
    fs::path const second = testsupport::FsPathOf(fAction.GetSaveAsPDF());
    fs::path const secondPackage = testsupport::FsPathOf(fAction.GetPackagePath());

    EXPECT_EQ(fCodes.fCodes,
              (std::vector<int>{GCPTSaveAsAction::cPDFWritten, GCPTSaveAsAction::cPDFWritten}));
    EXPECT_EQ(first, OutputFolder("Proof A") / "Brochüre.pdf");
    EXPECT_EQ(firstPackage, OutputFolder("Proof A") / "Brochüre Folder");
    EXPECT_EQ(second.filename(), "Brochüre.pdf");
    EXPECT_EQ(second.parent_path().parent_path(), OutputFolder("Proof A"))
        << "a new folder beside the first PDF";
    // The package follows its PDF into the numbered folder, not into the output folder.
    EXPECT_EQ(fAction.fPackageFolders.back(), second.parent_path()) << "the package goes where its PDF went";
    EXPECT_EQ(secondPackage, second.parent_path() / "Brochüre Folder");
    EXPECT_TRUE(fs::exists(first) && fs::exists(second) && fs::exists(firstPackage / "Brochüre.indd") &&
                fs::exists(secondPackage / "Brochüre.indd"));
}

TEST_F(GCPTSaveAsActionTest, FailuresReachTheObserversAsCode12WithTheirText)
{
    // A Sendrixor with only project prefs has no job-options file, which the action detects before
    // asking the host.
    AddSendrixor("No Options", {{"Project/Project.prefs", plugintest::ProjectPrefs({})}});
    AddSendrixor("Proof A", StandardEntries());
    Send(GCPTSaveAsAction::cExportRequestChannel, GCPTSaveAsProperties(TextOf("No Options")));
    EXPECT_EQ(fCodes.fCodes, std::vector<int>{GCPTSaveAsAction::cExportFailed});
    EXPECT_EQ(Utf8Of(fAction.GetLastError()), "Unable to retrieve PDF setting: No Options");
    EXPECT_TRUE(fAction.fSaveFolders.empty()) << "a missing job-options file fails before the host is asked";

    // Now the host itself fails, and its text reaches GetLastError unchanged.
    fAction.fFailSave = true;
    Send(GCPTSaveAsAction::cExportRequestChannel, GCPTSaveAsProperties(TextOf("Proof A")));
    EXPECT_EQ(fCodes.fCodes.back(), GCPTSaveAsAction::cExportFailed);
    EXPECT_EQ(Utf8Of(fAction.GetLastError()), "Plug-in Error: the host failed");
}

// An export that fails once its PDF is named in a numbered folder, because the name was taken, takes
// that folder back, whether it answers its failure or ends by an error.
TEST_F(GCPTSaveAsActionTest, AFailedExportTakesBackTheNumberedFolderItMade)
{
    AddSendrixor("Proof A", StandardEntries());
    GCPTSaveAsProperties const request(TextOf("Proof A"));
    // Takes the plain name first, so every later export in the loop has to make a numbered folder.
    Send(GCPTSaveAsAction::cExportRequestChannel, request);
    ASSERT_TRUE(fs::exists(OutputFolder("Proof A") / "Brochüre.pdf"));
    struct Case
    {
        char const* fName;
        std::function<bool()> fFail;
    };
    Case const cases[] = {
        {"a failure", [] { return false; }},
        {"an error", []() -> bool { throw GSimpleException(40003); }},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.fName);
        fAction.fAfterNaming = c.fFail;
        // Cleared per case so each case expects exactly one failure code of its own.
        fCodes.fCodes.clear();
        Send(GCPTSaveAsAction::cExportRequestChannel, request);
        EXPECT_EQ(fCodes.fCodes, std::vector<int>{GCPTSaveAsAction::cExportFailed});
        std::vector<fs::path> left;
        for (auto const& item : fs::directory_iterator(OutputFolder("Proof A")))
            left.push_back(item.path().filename());
        // Only the first PDF may remain; any leftover numbered folder would show up as a second
        // entry.
        EXPECT_EQ(left, std::vector<fs::path>{"Brochüre.pdf"});
    }
}

TEST_F(GCPTSaveAsActionTest, AnOutputFolderThatCannotBeMadeIsAFailedExportNotAnErrorThroughTheSignal)
{
    AddSendrixor("Proof A", StandardEntries());
    // A file where the Sendrixor's folder belongs makes the output folder impossible to create.
    testsupport::WriteFile(OutputFolder("Proof A"), "a file where the folder should be");
    // The failure has to come back as a code and an error text, not as an exception thrown out of
    // Send.
    EXPECT_NO_THROW(Send(GCPTSaveAsAction::cExportRequestChannel, GCPTSaveAsProperties(TextOf("Proof A"))));
    EXPECT_EQ(fCodes.fCodes, std::vector<int>{GCPTSaveAsAction::cExportFailed});
    EXPECT_FALSE(fAction.GetLastError().IsEmpty());
}

TEST_F(GCPTSaveAsActionTest, AStopRequestDuringTheExportMakesItsFailureCode13)
{
    AddSendrixor("Proof A", StandardEntries());
    GCPTSaveAsProperties const request(TextOf("Proof A"));
    // The stop request carries a message of its own, which replaces the action's request while
    // the export still works on the one it started with.
    fAction.fDuringSave = []
    { Send(GCPTSaveAsAction::cStopRequestChannel, GCPTSaveAsProperties(TextOf("Other"))); };
    fAction.fFailSave = true;
    Send(GCPTSaveAsAction::cExportRequestChannel, request);
    EXPECT_EQ(fCodes.fCodes, std::vector<int>{GCPTSaveAsAction::cExportStopped});
    EXPECT_EQ(fAction.fSavedRequest, "Proof A ");

    // The stop is used up: the next failure is an ordinary one, and a stop sent before an export
    // starts is cleared by it.
    fAction.fDuringSave = nullptr;
    // With no stop this time, the same forced failure is reported as an ordinary failure.
    Send(GCPTSaveAsAction::cExportRequestChannel, request);
    // A stop sent with no export running must not stop the next export.
    Send(GCPTSaveAsAction::cStopRequestChannel, request);
    fAction.fFailSave = false;
    Send(GCPTSaveAsAction::cExportRequestChannel, request);
    EXPECT_EQ(fCodes.fCodes,
              (std::vector<int>{GCPTSaveAsAction::cExportStopped, GCPTSaveAsAction::cExportFailed,
                                GCPTSaveAsAction::cPDFWritten}));
}

// A Sendrixor's name is its user's text, not a path: whatever it holds, the exports of that
// Sendrixor go into one folder of the output folder.
TEST_F(GCPTSaveAsActionTest, ASendrixorsNameIsOneFolderOfTheOutputFolderNeverAPath)
{
    struct Case
    {
        char const* fName;
        char const* fFolder;
    };
    Case const cases[] = {
        {"../Escape", ".._Escape"}, {"Proofs/Press", "Proofs_Press"}, {"..", "__"},
        {"a/b/c", "a_b_c"},         {"Proof ..", "Proof .."},
    };
    // The logon folder, which holds one folder for each Sendrixor.
    fs::path const output = OutputFolder("x").parent_path();
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.fName);
        AddSendrixor(c.fName, StandardEntries());
        Send(GCPTSaveAsAction::cExportRequestChannel, GCPTSaveAsProperties(TextOf(c.fName)));
        EXPECT_EQ(fCodes.fCodes.back(), GCPTSaveAsAction::cPDFWritten) << Utf8Of(fAction.GetLastError());
        EXPECT_EQ(testsupport::FsPathOf(fAction.GetSaveAsPDF()), output / c.fFolder / "Brochüre.pdf");
        EXPECT_TRUE(fs::exists(output / c.fFolder / "Brochüre.pdf"));
    }
    std::set<std::string> folders;
    for (auto const& item : fs::directory_iterator(output))
        folders.insert(item.path().filename().string());
    std::set<std::string> expected;
    for (Case const& c : cases)
        expected.insert(c.fFolder);
    // Exactly one folder per case, and nothing created beside them.
    EXPECT_EQ(folders, expected);
    // "../Escape" did not reach outside the logon folder.
    EXPECT_FALSE(fs::exists(fTemp.Path() / "Escape"));
}

// Each choice of a Sendrixor in the dialog and each export copies the Sendrixor's job options
// into the temporary folder; none of these copies outlives its use.
TEST_F(GCPTSaveAsActionTest, JobOptionsCopiesGoWhenTheDialogAndTheExportAreDone)
{
    AddSendrixor("Proof A", StandardEntries());
    {
        GCPTFeatureConfiguration const configuration;
        GCPTSaveAsTool tool(fAction, &configuration);
        // Choosing a Sendrixor builds a request, which copies its job options into one temporary
        // folder.
        tool.SetPrinterName(TextOf("Proof A"));
        std::vector<fs::path> const first = TempFolders();
        ASSERT_EQ(first.size(), 1u) << "the request's copy";
        tool.SetPrinterName(TextOf("Proof A"));
        std::vector<fs::path> const second = TempFolders();
        // The new choice replaces the old copy, so the count stays at one but the folder differs.
        ASSERT_EQ(second.size(), 1u) << "chosen again, the Sendrixor's first copy goes";
        EXPECT_NE(first, second);
    }
    EXPECT_EQ(TempFolders(), std::vector<fs::path>{}) << "the dialog's tool is gone";

    // The temp root holds the logon folder once the export has run, so it is expected among the
    // leftovers.
    fs::path const output = OutputFolder("Proof A").parent_path();
    {
        GCPTSaveAsProperties const request(TextOf("Proof A"));
        // The request made here holds a copy of its own.
        std::vector<fs::path> const copy = TempFolders();
        ASSERT_EQ(copy.size(), 1u);
        Send(GCPTSaveAsAction::cExportRequestChannel, request);
        EXPECT_EQ(fCodes.fCodes, std::vector<int>{GCPTSaveAsAction::cPDFWritten});
        std::vector<fs::path> left = TempFolders();
        std::sort(left.begin(), left.end());
        std::vector<fs::path> expected = {copy[0], output};
        std::sort(expected.begin(), expected.end());
        // The export makes and removes its own copy, so only this request's copy and the output
        // remain.
        EXPECT_EQ(left, expected) << "the export's own check leaves no copy";
    }
    // The request's copy went with it at the end of the block.
    EXPECT_EQ(TempFolders(), std::vector<fs::path>{output});
}

TEST_F(GCPTSaveAsActionTest, UniqueNamesAreFoundInNewFoldersWhenTheNameIsTaken)
{
    // The folder does not exist yet; naming must create it.
    GPathName const folder = testsupport::PathOf(fTemp / "out" / "deep");
    GPathName pdf;
    fAction.GetUniquePDFFilePath(folder, GString("Doc"), pdf);
    EXPECT_EQ(testsupport::FsPathOf(pdf), fTemp / "out" / "deep" / "Doc.pdf");
    EXPECT_TRUE(fs::is_directory(fTemp / "out" / "deep")) << "the folder is made";
    EXPECT_FALSE(fs::exists(testsupport::FsPathOf(pdf))) << "the file is the host's to write";
    testsupport::WriteFile(testsupport::FsPathOf(pdf), "taken");
    GPathName other;
    fAction.GetUniquePDFFilePath(folder, GString("Doc"), other);
    EXPECT_EQ(testsupport::FsPathOf(other).filename(), "Doc.pdf");
    // A taken name yields the same file name one folder deeper.
    EXPECT_EQ(testsupport::FsPathOf(other).parent_path().parent_path(), fTemp / "out" / "deep");

    GPathName package;
    fAction.GetUniqueFolderPath(folder, GString("Doc Folder"), package);
    EXPECT_EQ(testsupport::FsPathOf(package), fTemp / "out" / "deep" / "Doc Folder");
    fs::create_directories(testsupport::FsPathOf(package));
    GPathName otherPackage;
    fAction.GetUniqueFolderPath(folder, GString("Doc Folder"), otherPackage);
    EXPECT_EQ(testsupport::FsPathOf(otherPackage).filename(), "Doc Folder");
    // A taken folder name likewise moves to a different parent.
    EXPECT_NE(testsupport::FsPathOf(otherPackage).parent_path(), fTemp / "out" / "deep");
}

TEST_F(GCPTSaveAsActionTest, TheToolShowsAFailedExportWithTheActionsError)
{
    AddSendrixor("Proof A", StandardEntries());
    GCPTFeatureConfiguration const configuration;
    GCPTSaveAsTool tool(fAction, &configuration);
    // With no Sendrixor chosen, the tool sends nothing.
    tool.ExportToPDF();
    EXPECT_TRUE(fCodes.fCodes.empty()) << "nothing to send before a Sendrixor is chosen";
    tool.SetPrinterName(TextOf("Proof A"));
    tool.SetPageRange(GString("2-3"));
    fAction.fFailSave = true;
    tool.ExportToPDF();
    // The page range set on the tool travels in the request to the host.
    EXPECT_EQ(fAction.fSavedRequest, "Proof A 2-3");
    // The tool prefixes the action's last error with its own title.
    EXPECT_EQ(fShown, std::vector<std::string>{"Export to Sendrixor error: Plug-in Error: the host failed"});
}

TEST(GCPTSaveAsPropertiesTest, ARequestForAnUnknownSendrixorIsEmptyAndCopiesKeepSettingsOfTheirOwn)
{
    deliverytest::RegistryFolders const folders;
    GCPTSaveAsProperties request(TextOf("Nobody"));
    EXPECT_EQ(Utf8Of(request.GetName()), "Nobody");
    // No Sendrixor of that name gives an empty job-options path, build 0 and no page range.
    EXPECT_TRUE(request.GetJobOptionsPath().IsEmpty());
    EXPECT_EQ(request.GetBuildNumber(), 0);
    EXPECT_FALSE(request.HasPageRange());
    request.GetPluginSettings().IncludeFilePackage(true);
    request.SetPageRange(GString("1, 3-4"));

    GCPTSaveAsProperties const copy(request);
    EXPECT_TRUE(copy.GetPluginSettings().IsFilePackageIncluded());
    EXPECT_TRUE(copy.HasPageRange());
    EXPECT_EQ(Utf8Of(copy.GetPageRange()), "1, 3-4");
    request.GetPluginSettings().IncludeFilePackage(false);
    // Changing the original afterwards leaves the copy's settings as they were.
    EXPECT_TRUE(copy.GetPluginSettings().IsFilePackageIncluded()) << "the copy's settings are its own";
}

TEST(GCPTFeatureConfigurationTest, OnlyThePageRangeIsOnAtFirst)
{
    GCPTFeatureConfiguration configuration;
    // Walks every feature from SlugArea up to PageRange, expecting only PageRange to be on.
    for (int feature = GCPTFeatureConfiguration::SlugArea; feature <= GCPTFeatureConfiguration::PageRange;
         ++feature)
    {
        SCOPED_TRACE(feature);
        EXPECT_EQ(configuration.IsFeatureAvailable(feature), feature == GCPTFeatureConfiguration::PageRange);
    }
    EXPECT_FALSE(configuration.IsFeatureAvailable(17));
    configuration.SetFeatureAvailable(GCPTFeatureConfiguration::FilePackage, true);
    configuration.SetFeatureAvailable(GCPTFeatureConfiguration::PageRange, false);
    EXPECT_TRUE(configuration.IsFeatureAvailable(GCPTFeatureConfiguration::FilePackage));
    EXPECT_FALSE(configuration.IsFeatureAvailable(GCPTFeatureConfiguration::PageRange));
}

namespace
{
// The whole road with the test peer listening: the tool sends, the action writes, the tool hands
// the PDF and the package to the peer as jobs.
class GCPTSaveAsToolPeerTest : public GCPTSaveAsActionTest
{
protected:
    void SetUp() override
    {
        GCPTSaveAsActionTest::SetUp();
        // Started after the base set-up and stopped before the base tear-down, in reverse order.
        GPPRozorazIzivozadaLayer::Initialize();
    }
    void TearDown() override
    {
        GPPRozorazIzivozadaLayer::Finalize();
        GCPTSaveAsActionTest::TearDown();
    }
    // The path with its blanks and bytes beyond ASCII percent-encoded, as a URL carries it.
    static std::string Encoded(std::string const& path)
    {
        std::string encoded;
        char const* const digits = "0123456789ABCDEF";
        // Reading bytes as unsigned char makes bytes beyond ASCII compare as 0x80 or more instead
        // of as negative values.
        for (unsigned char const c : path)
        {
            if (c == ' ' || c >= 0x80)
                encoded += std::string{'%', digits[c >> 4], digits[c & 15]};
            else
                encoded += static_cast<char>(c);
        }
        return encoded;
    }
    static std::string JobPathOf(std::string const& text)
    {
        GPPJobInfo const job(GString(deliverytest::BufferOf(text), GUTF8Encoding::GetInstance(), false));
        // Reads the text the peer received as a job and returns its path in cross-platform form,
        // for comparison with the portable paths below.
        return Utf8Of(job.GetJobPath().GetCrossPlatformString());
    }

    deliverytest::PeerLock fPeers;
};
} // namespace

TEST_F(GCPTSaveAsToolPeerTest, ThePDFAndThePackageGoToThePeerThePackageAsAURLForNewerSendrixors)
{
    struct Case
    {
        int fBuild;
        bool fURL;
    };
    // The cases show the choice is not one threshold: builds 665 and 637639 get a plain path,
    // while 666, 637640 and 700000 get a URL.
    Case const cases[] = {{637639, false}, {637640, true}, {666, true}, {700000, true}, {665, false}};
    deliverytest::PeerProcess peer((fTemp / "jobs").string(), "listen");
    // Waits until the peer listens, so no job sent by the first export is missed.
    ASSERT_TRUE(peer.AwaitState(GPPIPCManager::cListening));
    std::size_t jobs = 0;
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.fBuild);
        std::string const name = "Proof " + std::to_string(c.fBuild);
        AddSendrixor(name, StandardEntries({{"IncludeFilePackage", "true"}}), true, "", c.fBuild);
        GCPTFeatureConfiguration const configuration;
        GCPTSaveAsTool tool(fAction, &configuration);
        tool.SetPrinterName(TextOf(name));
        tool.ExportToPDF();
        // One peer serves every case, so the count adds up: each export adds the PDF and then the
        // package.
        jobs += 2;
        std::vector<std::string> const received = peer.AwaitJobs(jobs);
        ASSERT_EQ(received.size(), jobs);
        std::string const pdf = testsupport::PortableOf(fAction.GetSaveAsPDF());
        std::string const package = testsupport::PortableOf(fAction.GetPackagePath());
        // AwaitJobs returns everything received so far, so this export's two jobs are the last
        // two.
        EXPECT_EQ(JobPathOf(received[jobs - 2]), pdf);
        if (c.fURL)
        {
            EXPECT_EQ(JobPathOf(received[jobs - 1]), "file://" + Encoded(package) + "?isinddpkg=true");
        }
        else
            EXPECT_EQ(JobPathOf(received[jobs - 1]), package);
    }
    EXPECT_TRUE(fShown.empty());
    // The peer must end with exit status 0.
    EXPECT_EQ(peer.Stop(), 0);
}

TEST_F(GCPTSaveAsToolPeerTest, WhenNoPeerTakesThePDFTheUserIsToldToLaunchTheSendrixorAndThePDFStays)
{
    AddSendrixor("Proof A", StandardEntries({{"IncludeFilePackage", "true"}}));
    GCPTFeatureConfiguration const configuration;
    GCPTSaveAsTool tool(fAction, &configuration);
    tool.SetPrinterName(TextOf("Proof A"));
    // No peer is listening, so the hand-off fails after the action has already reported the PDF as
    // written.
    tool.ExportToPDF();
    EXPECT_EQ(fCodes.fCodes, std::vector<int>{GCPTSaveAsAction::cPDFWritten});
    EXPECT_EQ(fShown,
              std::vector<std::string>{"Export to Sendrixor error: Unable to automatically launch Sendrixor. "
                                       "Launch the Sendrixor manually and try again."});
    // The failed hand-off leaves the written PDF in place.
    EXPECT_TRUE(fs::exists(testsupport::FsPathOf(fAction.GetSaveAsPDF())));
}
