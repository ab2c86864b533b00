// The document and book export actions over the host stand-in: what the PDF holds (the pages of
// the range, spreads, the bleed and marks of the Sendrixor's settings, the document's fonts), the
// document saved first, missing fonts named, the package on request, the book's chapters in one
// PDF, every host failure as its message with nothing half written, and a finished export handed
// to the test peer as a job.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "ExportFixture.h"
#include "GCPTFeatureConfiguration.h"
#include "GCPTSaveAsTool.h"
#include "GIDCSPExportBookAction.h"
#include "GIDCSPSaveAsAction.h"
#include "GPPJobInfo.h"
#include "GPPRozorazIzivozadaLayer.h"
#include "GUTF8Encoding.h"
#include "HostObserver.h"
#include "IBook.h"
#include "IDocument.h"
#include "PeerProcess.h"
#include "SharedObjects.h"

namespace
{
namespace fs = std::filesystem;
using testsupport::TextOf;
using testsupport::Utf8Of;

// Keeps every code the action notified, in order; Export returns only the last one.
class CodeRecorder : public GObserverT<>
{
public:
    void Update(GSubjectT<>*, int code) override { fCodes.push_back(code); }
    std::vector<int> fCodes;
};

// An export as the dialog runs it: the action active, the request sent on the export signal.
template<class Action>
class ExportActionTest : public plugintest::ExportFixture
{
protected:
    void SetUp() override
    {
        ExportFixture::SetUp();
        // Attached before any export, so every notified code is recorded.
        fAction.Attach(&fCodes, 0);
        fAction.SetActiveState(true);
    }

    // Exports with the Sendrixor and the page range (none when empty); the code the observers heard.
    int Export(std::string const& sendrixor, std::string const& range = "")
    {
        // The request names the Sendrixor by its text. A page range is set only when one is given,
        // so "" means the whole document.
        GCPTSaveAsProperties request(TextOf(sendrixor));
        if (!range.empty())
            request.SetPageRange(TextOf(range));
        // Cleared so the result belongs to this export alone.
        fCodes.fCodes.clear();
        Send(GCPTSaveAsAction::cExportRequestChannel, request);
        // Read right after Send, so it relies on the action having handled the request during
        // Send; 0 means no code was heard at all.
        return fCodes.fCodes.empty() ? 0 : fCodes.fCodes.back();
    }
    // The path of the last PDF the action wrote, as a filesystem path.
    fs::path PDF() const { return testsupport::FsPathOf(fAction.GetSaveAsPDF()); }
    std::string LastError() const { return Utf8Of(fAction.GetLastError()); }
    // The PDFs and half-written files under the Sendrixor's output folder.
    std::vector<std::string> WrittenFiles(std::string const& sendrixor) const
    {
        // Regular files at every depth, as paths relative to the output folder, so a half-written
        // file in a numbered folder shows up too.
        return ItemsIn(sendrixor, false);
    }
    // The folders under the Sendrixor's output folder.
    std::set<std::string> FoldersIn(std::string const& sendrixor) const
    {
        // A set, so comparisons do not depend on the order of the directory walk.
        std::vector<std::string> const folders = ItemsIn(sendrixor, true);
        return std::set<std::string>(folders.begin(), folders.end());
    }

    Action fAction;
    CodeRecorder fCodes;

private:
    // The files, or the folders, under the Sendrixor's output folder, by their relative paths.
    std::vector<std::string> ItemsIn(std::string const& sendrixor, bool folders) const
    {
        std::vector<std::string> items;
        // A Sendrixor whose output folder was never made gives an empty list rather than an
        // exception from the directory iterator.
        if (!fs::exists(OutputFolder(sendrixor)))
            return items;
        for (auto const& item : fs::recursive_directory_iterator(OutputFolder(sendrixor)))
        {
            if (folders ? item.is_directory() : item.is_regular_file())
                items.push_back(fs::relative(item.path(), OutputFolder(sendrixor)).string());
        }
        return items;
    }
};

// Puts a file of the user's into the folder of the PDF as soon as the export names it.
class FileIntoThePDFsFolder : public indesignhost::HostObserver
{
public:
    void HostCalled(QJsonObject const& line) override
    {
        // Only the host call that names the file the export is about to write matters.
        if (line.value("what").toString() != QLatin1String("ISysFileData::Set"))
            return;
        // Each such call overwrites the folder, so the last file named wins.
        fFolder = fs::path(line.value("file").toString().toStdString()).parent_path();
        // The user's file lands in that folder before the export can fail and clean up.
        testsupport::WriteFile(fFolder / "notes.txt", "the user's");
    }

    fs::path fFolder;
};

using DocumentExportTest = ExportActionTest<GIDCSPSaveAsAction>;
using BookExportTest = ExportActionTest<GIDCSPExportBookAction>;
} // namespace

TEST_F(DocumentExportTest, TheFrontDocumentBecomesAPDFOfThePagesOfTheRange)
{
    AddExportSendrixor("Proof A", {});
    fHost->OpenDocument(WriteDocument("Brochure.indd", {"1", "2", "3"}).string());
    // The first export finds the output folder free and writes straight into it.
    ASSERT_EQ(Export("Proof A"), GCPTSaveAsAction::cPDFWritten) << LastError();
    EXPECT_EQ(PDF(), fs::path(OutputFolder("Proof A")) / "Brochure.pdf");
    EXPECT_EQ(plugintest::PdfInfo(PDF(), "Pages"), "3");
    EXPECT_EQ(plugintest::PdfInfo(PDF(), "Title"), "Brochure");
    EXPECT_NE(plugintest::PdfPageText(PDF(), 2).find("Brochure.indd page 2"), std::string::npos);
    // pdffonts lists the fonts the PDF uses; the document's font has to be among them.
    std::string const fonts = plugintest::OutputOf({"pdffonts", PDF().string()});
    EXPECT_NE(fonts.find("DejaVuSans"), std::string::npos) << fonts;

    // The pages 2-3 give two pages, and the PDF's page 1 carries the text of document page 2.
    ASSERT_EQ(Export("Proof A", "2-3"), GCPTSaveAsAction::cPDFWritten) << LastError();
    EXPECT_EQ(PDF().filename(), "Brochure.pdf");
    EXPECT_NE(PDF().parent_path(), fs::path(OutputFolder("Proof A"))) << "a second export goes to a new folder";
    EXPECT_EQ(plugintest::PdfInfo(PDF(), "Pages"), "2");
    EXPECT_NE(plugintest::PdfPageText(PDF(), 1).find("Brochure.indd page 2"), std::string::npos);
    EXPECT_TRUE(fShown.empty());
}

TEST_F(DocumentExportTest, ARangeThatSelectsNoPageIsThePagesError)
{
    AddExportSendrixor("Proof A", {});
    fHost->OpenDocument(WriteDocument("Brochure.indd", {"1", "2", "3"}).string());
    // Past the last page, reversed, not a number, an empty list and a three-part range: none of
    // them selects a page, so all give the same Pages error.
    for (char const* range : {"99", "3-2", "a", ",", "1-2-3"})
    {
        SCOPED_TRACE(range);
        EXPECT_EQ(Export("Proof A", range), GCPTSaveAsAction::cExportFailed);
        EXPECT_EQ(LastError(), "Plug-in Error: Pages");
    }
    // No file of any kind was written for any of these ranges.
    EXPECT_EQ(WrittenFiles("Proof A"), std::vector<std::string>{});
}

// An export whose PDF or package name is taken makes a numbered folder for it; when the export then
// fails, that folder goes again, and an empty folder that was there before stays.
TEST_F(DocumentExportTest, AFailedExportTakesBackTheNumberedFolderItMade)
{
    AddExportSendrixor("Plain", {});
    AddExportSendrixor("Package", {{"IncludeFilePackage", "true"}});
    struct Case
    {
        char const* fDocument;
        char const* fSendrixor;
        char const* fMissingFont;
        char const* fRange;
        char const* fFault;
        char const* fError;
    };
    Case const cases[] = {
        {"Fonts", "Plain", "Minion Pro", "", nullptr,
         "Plug-in Error: Font is Missing! Correct the following font and try again:\n    1. Minion Pro\n"},
        {"Range", "Plain", nullptr, "99", nullptr, "Plug-in Error: Pages"},
        {"Command", "Plain", nullptr, "", "command.process.9477",
         "Plug-in Error: Unable to execute PDF Export command"},
        {"Package", "Package", nullptr, "", "package.run",
         "Plug-in Error: Unable to execute Create Package command"},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.fDocument);
        std::string const name = c.fDocument;
        fs::path const output = OutputFolder(c.fSendrixor);
        // The package's name is taken, and, but for the package's failure, the PDF's too.
        if (std::string(c.fSendrixor) != "Package")
            testsupport::WriteFile(output / (name + ".pdf"), "an earlier PDF");
        // A folder with the package's name, which forces a numbered folder in the package case.
        fs::create_directories(output / (name + " Folder"));
        // An empty folder that was there before the export; it has to survive the cleanup.
        fs::create_directories(output / "emptied by the user");
        std::vector<std::string> const missing =
            c.fMissingFont ? std::vector<std::string>{c.fMissingFont} : std::vector<std::string>{};
        fHost->OpenDocument(WriteDocument(name + ".indd", {"1"}, missing).string());
        // Taken after every folder above exists, so any difference afterwards can only come from
        // the failed export.
        std::set<std::string> const before = FoldersIn(c.fSendrixor);
        if (c.fFault)
            Inject(c.fFault);
        EXPECT_EQ(Export(c.fSendrixor, c.fRange), GCPTSaveAsAction::cExportFailed);
        EXPECT_EQ(LastError(), c.fError);
        // The same set of folders: the numbered folder this export made is gone, and every earlier
        // folder, the empty one included, remains.
        EXPECT_EQ(FoldersIn(c.fSendrixor), before);
    }
    // The failed exports left nothing open or held in the host.
    EXPECT_TRUE(fHost->QuitChecks().empty());
}

// A numbered folder into which the user put a file meanwhile is the user's to keep.
TEST_F(DocumentExportTest, AFailedExportKeepsItsNumberedFolderWhenItHoldsAFile)
{
    AddExportSendrixor("Proof A", {});
    fs::path const output = OutputFolder("Proof A");
    // The taken name forces the export into a numbered folder.
    testsupport::WriteFile(output / "Brochure.pdf", "an earlier PDF");
    // The missing font makes this export fail after the PDF's file has been named.
    fHost->OpenDocument(WriteDocument("Brochure.indd", {"1"}, {"Minion Pro"}).string());
    FileIntoThePDFsFolder user;
    fHost->SetObserver(&user);
    EXPECT_EQ(Export("Proof A"), GCPTSaveAsAction::cExportFailed);
    // Detached before the asserts, so the host never calls an observer whose lifetime is ending.
    fHost->SetObserver(nullptr);
    // The folder the observer wrote into lies right under the output folder, so it is the numbered
    // one the export made.
    ASSERT_EQ(user.fFolder.parent_path(), output) << "the PDF was to go into a numbered folder";
    // The folder holds the user's file, so it is kept despite the failure.
    EXPECT_TRUE(fs::exists(user.fFolder / "notes.txt"));
}

TEST_F(DocumentExportTest, TheSendrixorsBleedMarksAndSpreadsShapeThePages)
{
    indesignhost::ExportSettings spreads;
    spreads.spreads = true;
    AddExportSendrixor("Plain", {});
    AddExportSendrixor("Bleed", {{"BleedChoice", "BleedValueSet"},
                                 {"BleedTopValue", "10"},
                                 {"BleedBottomValue", "10"},
                                 {"BleedInsideValue", "10"},
                                 {"BleedOutsideValue", "10"}});
    AddExportSendrixor("Spreads", {}, spreads);
    AddExportSendrixor("Allowed spreads", {{"PrintSpreads", "true"}});
    AddExportSendrixor("Marks", {{"Trim", "true"}, {"MarkOffset", "10"}});
    // Pages of 400 by 600 points, with page 1 alone and pages 2 and 3 as one spread.
    fHost->OpenDocument(WriteDocument("Folder.indd", {"1", "2", "3"}, {},
                                      ", \"pageSize\": [400, 600], \"spreads\": [[0], [1, 2]]")
                            .string());
    struct Case
    {
        char const* fSendrixor;
        char const* fPages;
        char const* fFirstPageSize;
        char const* fSecondPageSize;
    };
    // A bleed of 10 on each side gives 420 x 620. Either way of asking for spreads gives two PDF
    // pages, the second 800 wide. The marks add 56 points each way, giving 456 x 656.
    Case const cases[] = {{"Plain", "3", "400 x 600 pts", "400 x 600 pts"},
                          {"Bleed", "3", "420 x 620 pts", "420 x 620 pts"},
                          {"Spreads", "2", "400 x 600 pts", "800 x 600 pts"},
                          {"Allowed spreads", "2", "400 x 600 pts", "800 x 600 pts"},
                          {"Marks", "3", "456 x 656 pts", "456 x 656 pts"}};
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.fSendrixor);
        ASSERT_EQ(Export(c.fSendrixor), GCPTSaveAsAction::cPDFWritten) << LastError();
        EXPECT_EQ(plugintest::PdfInfo(PDF(), "Pages"), c.fPages);
        EXPECT_EQ(plugintest::PdfInfo(PDF(), "Page size"), c.fFirstPageSize);
        // pdfinfo limited to page 2 prints a line with this exact spacing, so the search string
        // must match it character for character.
        std::string const second = plugintest::OutputOf({"pdfinfo", "-f", "2", "-l", "2", PDF().string()});
        EXPECT_NE(second.find(std::string("Page    2 size:  ") + c.fSecondPageSize), std::string::npos) << second;
    }
}

TEST_F(DocumentExportTest, AModifiedDocumentIsSavedFirstAndAFailedSaveStopsTheExport)
{
    AddExportSendrixor("Proof A", {});
    IDocument* const document = fHost->OpenDocument(WriteDocument("Brochure.indd", {"1"}).string());
    fHost->SetDocumentModified(document, true);
    // The injected fault hits one save only: the export after it saves the document and writes the
    // PDF.
    Inject("document.save");
    EXPECT_EQ(Export("Proof A"), GCPTSaveAsAction::cExportFailed);
    EXPECT_EQ(LastError(), "Plug-in Error: Unable to save current document. Save the document and try again.");
    // A failed save leaves the document still marked modified.
    EXPECT_TRUE(document->IsModified());
    ASSERT_EQ(Export("Proof A"), GCPTSaveAsAction::cPDFWritten) << LastError();
    EXPECT_FALSE(document->IsModified());
}

TEST_F(DocumentExportTest, MissingFontsAreNamedAndStopTheExportUntilTheyAreThere)
{
    AddExportSendrixor("Proof A", {});
    fHost->OpenDocument(WriteDocument("One.indd", {"1"}, {"Minion Pro"}).string());
    EXPECT_EQ(Export("Proof A"), GCPTSaveAsAction::cExportFailed);
    // A single font takes the singular wording, two fonts the plural; each is numbered and
    // indented by four spaces.
    EXPECT_EQ(LastError(), "Plug-in Error: Font is Missing! Correct the following font and try again:\n"
                           "    1. Minion Pro\n");
    fHost->OpenDocument(WriteDocument("Two.indd", {"1"}, {"Minion Pro", "Myriad Pro"}).string());
    EXPECT_EQ(Export("Proof A"), GCPTSaveAsAction::cExportFailed);
    EXPECT_EQ(LastError(), "Plug-in Error: Fonts are Missing! Correct the following fonts and try again:\n"
                           "    1. Minion Pro\n    2. Myriad Pro\n");
    // Neither failed export wrote anything.
    EXPECT_EQ(WrittenFiles("Proof A"), std::vector<std::string>{});

    // A font file deleted between two exports is seen.
    fHost->OpenDocument(WriteDocument("Three.indd", {"1"}).string());
    ASSERT_EQ(Export("Proof A"), GCPTSaveAsAction::cPDFWritten) << LastError();
    // The font check runs again on each export, so a font file removed between two exports is
    // found.
    fs::remove(fTemp / "fonts" / "DejaVuSerif.ttf");
    EXPECT_EQ(Export("Proof A"), GCPTSaveAsAction::cExportFailed);
    EXPECT_EQ(LastError(), "Plug-in Error: Font is Missing! Correct the following font and try again:\n"
                           "    1. DejaVu Serif\n");
}

TEST_F(DocumentExportTest, APackageFolderIsMadeBesideThePDFOnRequest)
{
    AddExportSendrixor("Proof A", {{"IncludeFilePackage", "true"}});
    // Only the first link exists on disk. The package copies it and skips the missing one, and the
    // export still succeeds.
    testsupport::WriteFile(fTemp / "documents" / "Links" / "photo.png", "not really a picture");
    fHost->OpenDocument(
        WriteDocument("Brochure.indd", {"1", "2"}, {}, ", \"links\": [\"Links/photo.png\", \"Links/gone.tif\"]")
            .string());
    ASSERT_EQ(Export("Proof A"), GCPTSaveAsAction::cPDFWritten) << LastError();
    fs::path const package = testsupport::FsPathOf(fAction.GetPackagePath());
    // The package folder takes the document's name plus " Folder" and sits beside the PDF.
    EXPECT_EQ(package, PDF().parent_path() / "Brochure Folder");
    EXPECT_TRUE(fs::exists(package / "Brochure.indd"));
    EXPECT_TRUE(fs::exists(package / "Links" / "photo.png"));
    EXPECT_FALSE(fs::exists(package / "Links" / "gone.tif"));
    EXPECT_TRUE(fs::exists(package / "Fonts" / "DejaVuSans.ttf"));
    std::size_t reports = 0;
    for (auto const& item : fs::directory_iterator(package))
        reports += item.is_regular_file() && item.path().filename() != "Brochure.indd";
    EXPECT_EQ(reports, 1u) << "the package's report";
}

TEST_F(DocumentExportTest, EveryHostFailureGivesItsMessageAndLeavesNoPDF)
{
    struct Case
    {
        char const* fFault;
        char const* fError;
        bool fPackage;
    };
    // Each fault point is paired with the message its failure must give. The package cases use the
    // Sendrixor that asks for a package.
    Case const cases[] = {
        {"createCommand.9477", "Plug-in Error: PDF Export command not found", false},
        {"query.9477.9479", "Plug-in Error: Unable to retrieve PDF Export preferences", false},
        {"prefs.loadJobOptions",
         "Plug-in Error: Unable to read job options. Reselect the job options setting under the Printer tab and "
         "recreate the Sendrixor again.",
         false},
        {"query.9477.3587", "Plug-in Error: Unable to retrieve system file data", false},
        {"utils.118846", "Plug-in Error: No current document", false},
        {"command.process.9477", "Plug-in Error: Unable to execute PDF Export command", false},
        {"createObject.80393", "Plug-in Error: Create Package command not found", true},
        {"package.run", "Plug-in Error: Unable to execute Create Package command", true},
        {"createObject.80395", "Plug-in Error: Create Package Report command not found", true},
        {"report.result", "Plug-in Error: Unable to execute Create Package Report command", true},
    };
    AddExportSendrixor("Plain", {});
    AddExportSendrixor("Package", {{"IncludeFilePackage", "true"}});
    fHost->OpenDocument(WriteDocument("Brochure.indd", {"1"}).string());
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.fFault);
        char const* const sendrixor = c.fPackage ? "Package" : "Plain";
        // Listed before the fault, so the comparison below ignores files left by earlier cases.
        std::vector<std::string> const before = WrittenFiles(sendrixor);
        Inject(c.fFault);
        EXPECT_EQ(Export(sendrixor), GCPTSaveAsAction::cExportFailed);
        EXPECT_EQ(LastError(), c.fError);
        // Only the plain cases compare the file listing; the package cases check the message
        // alone.
        if (!c.fPackage)
        {
            EXPECT_EQ(WrittenFiles(sendrixor), before) << "no PDF, whole or half";
        }
    }
    // None of the failures left a document or command held in the host.
    EXPECT_TRUE(fHost->QuitChecks().empty());
}

namespace
{
// Two books open: the book panel shows the catalogue, another book is current.
class BookFixture : public BookExportTest
{
protected:
    // Chapters of 2, 1 and 2 pages make five in all. Another book holding Chapter 2 is open but
    // not on the panel.
    void SetUp() override
    {
        BookExportTest::SetUp();
        AddExportSendrixor("Proof A", {});
        WriteDocument("Chapter 1.indd", {"1", "2"});
        WriteDocument("Chapter 2.indd", {"3"});
        WriteDocument("Chapter 3.indd", {"4", "5"});
        testsupport::WriteFile(fTemp / "documents" / "Catalog.indb",
                               "{\"chapters\": [\"Chapter 1.indd\", \"Chapter 2.indd\", \"Chapter 3.indd\"]}");
        testsupport::WriteFile(fTemp / "documents" / "Other.indb", "{\"chapters\": [\"Chapter 2.indd\"]}");
        fCatalog = fHost->OpenBook((fTemp / "documents" / "Catalog.indb").string());
        fOther = fHost->OpenBook((fTemp / "documents" / "Other.indb").string());
        fHost->SetPanelBook(fCatalog);
        fHost->SetCurrentBook(fCatalog);
    }

    IBook* fCatalog = nullptr;
    IBook* fOther = nullptr;
};
} // namespace

TEST_F(BookFixture, TheSelectedChaptersOrAllBecomeOnePDFInBookOrder)
{
    ASSERT_EQ(Export("Proof A"), GCPTSaveAsAction::cPDFWritten) << LastError();
    EXPECT_EQ(PDF().filename(), "Catalog.pdf");
    EXPECT_EQ(plugintest::PdfInfo(PDF(), "Pages"), "5");
    EXPECT_NE(plugintest::PdfPageText(PDF(), 5).find("Chapter 3.indd page 5"), std::string::npos);

    // The selection is given out of order, yet the PDF keeps book order: chapter 1's two pages
    // first, then chapter 3's, whose first page is document page 4 at PDF page 3.
    fHost->SetPanelSelection(fCatalog, {"Chapter 3.indd", "Chapter 1.indd"});
    ASSERT_EQ(Export("Proof A"), GCPTSaveAsAction::cPDFWritten) << LastError();
    EXPECT_EQ(plugintest::PdfInfo(PDF(), "Pages"), "4");
    EXPECT_NE(plugintest::PdfPageText(PDF(), 1).find("Chapter 1.indd page 1"), std::string::npos);
    EXPECT_NE(plugintest::PdfPageText(PDF(), 3).find("Chapter 3.indd page 4"), std::string::npos);
    // The export leaves the current book as it found it.
    EXPECT_EQ(fHost->CurrentBook(), fCatalog);
    EXPECT_TRUE(fHost->QuitChecks().empty()) << "every chapter opened for the font check was closed";
}

// Whichever book is current, or none at all, the panel's book is the one exported.
TEST_F(BookFixture, ThePanelsBookIsExportedAndThePreviousCurrentBookComesBack)
{
    fHost->SetPanelSelection(fCatalog, {"Chapter 2.indd"});
    // The cast gives the initializer list a single element type, IBook*.
    for (IBook* const current : {fOther, static_cast<IBook*>(nullptr)})
    {
        SCOPED_TRACE(current ? "another book current" : "no book current");
        fHost->SetCurrentBook(current);
        ASSERT_EQ(Export("Proof A"), GCPTSaveAsAction::cPDFWritten) << LastError();
        EXPECT_EQ(PDF().filename(), "Catalog.pdf") << "named after the book whose chapters it holds";
        EXPECT_EQ(plugintest::PdfInfo(PDF(), "Pages"), "1");
        // The current book from before the export comes back, null included.
        EXPECT_EQ(fHost->CurrentBook(), current);
    }
}

// With two books open, the font check, the PDF's name, its chapters and the package are all of the
// book the panel shows, whichever book is current.
TEST_F(BookFixture, WithTwoBooksOpenEveryStepTakesThePanelsBook)
{
    // Chapter 3 alone gives two pages. The package holds the catalogue, chapter 1 and chapter 3,
    // and never the other book.
    AddExportSendrixor("Package", {{"IncludeFilePackage", "true"}});
    fHost->SetCurrentBook(fOther);
    fHost->SetPanelSelection(fCatalog, {"Chapter 3.indd"});
    ASSERT_EQ(Export("Package"), GCPTSaveAsAction::cPDFWritten) << LastError();
    EXPECT_EQ(PDF().filename(), "Catalog.pdf");
    EXPECT_EQ(plugintest::PdfInfo(PDF(), "Pages"), "2");
    EXPECT_NE(plugintest::PdfPageText(PDF(), 1).find("Chapter 3.indd page 4"), std::string::npos);
    fs::path const package = testsupport::FsPathOf(fAction.GetPackagePath());
    EXPECT_EQ(package.filename(), "Catalog Folder");
    for (char const* file : {"Catalog.indb", "Chapter 1.indd", "Chapter 3.indd"})
        EXPECT_TRUE(fs::exists(package / file)) << file;
    EXPECT_FALSE(fs::exists(package / "Other.indb"));
    EXPECT_EQ(fHost->CurrentBook(), fOther);

    // A font missing in a chapter of the panel's book only is found.
    std::vector<std::string> const before = WrittenFiles("Proof A");
    // Rewriting chapter 1 of the panel's book with a missing font is enough to fail the export.
    WriteDocument("Chapter 1.indd", {"1", "2"}, {"Minion Pro"});
    EXPECT_EQ(Export("Proof A"), GCPTSaveAsAction::cExportFailed);
    EXPECT_EQ(LastError(), "Plug-in Error: Font is Missing! Correct the following font and try again:\n"
                           "Chapter 1.indd : \n    1. Minion Pro\n");
    EXPECT_EQ(WrittenFiles("Proof A"), before);
    EXPECT_EQ(fHost->CurrentBook(), fOther);
    EXPECT_TRUE(fHost->QuitChecks().empty());
}

// The panel's book not found: no PDF of another book, nor of the whole book in place of the chapter
// the user selected.
TEST_F(BookFixture, APanelBookThatCannotBeFoundIsTheBookError)
{
    struct Case
    {
        char const* fName;
        char const* fFault;
        int fSkip;
    };
    // Three ways of not finding the panel's book: two host faults, and no book on the panel at
    // all. All three give the same Book error.
    Case const cases[] = {
        {"no book utilities", "utils.65561", 0},
        {"no book manager for the panel", "query.session.65537", 0},
        {"no book in the panel", nullptr, 0},
    };
    fHost->SetPanelSelection(fCatalog, {"Chapter 2.indd"});
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.fName);
        if (c.fFault)
        {
            indesignhost::Fault fault;
            fault.at = c.fFault;
            fault.skip = c.fSkip;
            fHost->Faults().Add(fault);
        }
        else
            fHost->SetPanelBook(nullptr);
        // Chapter 2 is selected throughout, so a PDF of the whole book, or of another book, would
        // be wrong.
        EXPECT_EQ(Export("Proof A"), GCPTSaveAsAction::cExportFailed);
        EXPECT_EQ(LastError(), "Plug-in Error: Book is either empty or invalid.");
        EXPECT_EQ(WrittenFiles("Proof A"), std::vector<std::string>{});
        // The current book is still the catalogue after every failure.
        EXPECT_EQ(fHost->CurrentBook(), fCatalog);
    }
    EXPECT_TRUE(fHost->QuitChecks().empty());
}

TEST_F(BookFixture, AModifiedBookIsSavedFirstAndAFailedSaveStopsTheExport)
{
    fHost->SetBookModified(fCatalog, true);
    // The fault hits one save; the second export saves the book and writes the PDF.
    Inject("book.save");
    EXPECT_EQ(Export("Proof A"), GCPTSaveAsAction::cExportFailed);
    EXPECT_EQ(LastError(), "Plug-in Error: Unable to save current document. Save the document and try again.");
    EXPECT_TRUE(fCatalog->IsModified());
    EXPECT_EQ(WrittenFiles("Proof A"), std::vector<std::string>{});
    ASSERT_EQ(Export("Proof A"), GCPTSaveAsAction::cPDFWritten) << LastError();
    EXPECT_FALSE(fCatalog->IsModified());
}

TEST_F(BookFixture, MissingFontsOfEveryChapterAreNamedTogether)
{
    WriteDocument("Chapter 1.indd", {"1"}, {"Minion Pro"});
    WriteDocument("Chapter 3.indd", {"4"}, {"Myriad Pro"});
    EXPECT_EQ(Export("Proof A"), GCPTSaveAsAction::cExportFailed);
    EXPECT_EQ(LastError(), "Plug-in Error: Fonts are Missing! Correct the following fonts and try again:\n"
                           "Chapter 1.indd : \n    1. Minion Pro\n\n"
                           "Chapter 3.indd : \n    1. Myriad Pro\n");
    EXPECT_EQ(WrittenFiles("Proof A"), std::vector<std::string>{});
}

// A chapter the user has open is the one the font check sees, with the user's unsaved changes; the
// export leaves it open and as it was.
TEST_F(BookFixture, TheFontCheckMeetsTheUsersOpenChapterAndLeavesItOpen)
{
    WriteDocument("Chapter 2.indd", {"3"}, {"Minion Pro"});
    IDocument* const chapter = fHost->OpenDocument((fTemp / "documents" / "Chapter 2.indd").string());
    fHost->SetDocumentModified(chapter, true);
    // The file on disk loses the missing font after the document is opened. The error below still
    // names the font, so the check used the open, unsaved document.
    WriteDocument("Chapter 2.indd", {"3"});
    EXPECT_EQ(Export("Proof A"), GCPTSaveAsAction::cExportFailed);
    EXPECT_EQ(LastError(), "Plug-in Error: Font is Missing! Correct the following font and try again:\n"
                           "Chapter 2.indd : \n    1. Minion Pro\n");
    // The user's chapter is the only open document, and it is still modified.
    EXPECT_EQ(fHost->Documents(), std::vector<IDocument*>{chapter});
    EXPECT_TRUE(chapter->IsModified());
    EXPECT_TRUE(fHost->QuitChecks().empty());
}

// As the document's: the numbered folder of a failed book export goes again.
TEST_F(BookFixture, AFailedExportTakesBackTheNumberedFolderItMade)
{
    // The first export takes the PDF's name, so each failing export below has to make a numbered
    // folder.
    ASSERT_EQ(Export("Proof A"), GCPTSaveAsAction::cPDFWritten) << LastError();
    ASSERT_EQ(PDF().parent_path(), fs::path(OutputFolder("Proof A")));
    std::set<std::string> const before = FoldersIn("Proof A");
    struct Case
    {
        char const* fFault;
        char const* fError;
    };
    Case const cases[] = {
        {"command.process.65563", "Plug-in Error: Unable to execute PDF Export command"},
        {"createCommand.65563", "Plug-in Error: PDF Export command not found"},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.fFault);
        Inject(c.fFault);
        EXPECT_EQ(Export("Proof A"), GCPTSaveAsAction::cExportFailed);
        EXPECT_EQ(LastError(), c.fError);
        // The folder set is unchanged, so the numbered folder each failing export made is gone.
        EXPECT_EQ(FoldersIn("Proof A"), before);
    }
}

TEST_F(BookFixture, TheBookIsPackagedOnRequest)
{
    AddExportSendrixor("Package", {{"IncludeFilePackage", "true"}});
    ASSERT_EQ(Export("Package"), GCPTSaveAsAction::cPDFWritten) << LastError();
    fs::path const package = testsupport::FsPathOf(fAction.GetPackagePath());
    EXPECT_EQ(package.filename(), "Catalog Folder");
    for (char const* file : {"Catalog.indb", "Chapter 1.indd", "Chapter 2.indd", "Chapter 3.indd"})
        EXPECT_TRUE(fs::exists(package / file)) << file;
}

TEST_F(BookFixture, EveryHostFailureOfTheBookGivesItsMessage)
{
    struct Case
    {
        char const* fFault;
        char const* fError;
        bool fPackage;
    };
    // Each fault point in the book export, paired with the message its failure must give.
    Case const cases[] = {
        {"createCommand.65563", "Plug-in Error: PDF Export command not found", false},
        {"createCommand.setPDFExportPrefs", "Plug-in Error: PDF Export command not found", false},
        {"query.setPDFExportPrefs.9479", "Plug-in Error: Unable to retrieve PDF Export preferences", false},
        {"command.process.setPDFExportPrefs", "Plug-in Error: Unable to execute PDF Export command", false},
        {"command.process.65563", "Plug-in Error: Unable to execute PDF Export command", false},
        {"prefs.loadJobOptions",
         "Plug-in Error: Unable to read job options. Reselect the job options setting under the Printer tab and "
         "recreate the Sendrixor again.",
         false},
        {"createObject.80400", "Plug-in Error: Create Package command not found", true},
        {"package.run", "Plug-in Error: Unable to execute Create Package command", true},
    };
    AddExportSendrixor("Package", {{"IncludeFilePackage", "true"}});
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.fFault);
        Inject(c.fFault);
        EXPECT_EQ(Export(c.fPackage ? "Package" : "Proof A"), GCPTSaveAsAction::cExportFailed);
        EXPECT_EQ(LastError(), c.fError);
        // A failure does not change the current book.
        EXPECT_EQ(fHost->CurrentBook(), fCatalog);
    }
    // A chapter that cannot be opened ends the font check but not the export; its error is held and
    // shows only when a later step fails without an error of its own.
    Inject("document.openNoDocument");
    Inject("createCommand.setPDFExportPrefs");
    EXPECT_EQ(Export("Proof A"), GCPTSaveAsAction::cExportFailed);
    EXPECT_EQ(LastError(), "Plug-in Error: Invalid document.");
    Inject("createCommand.setPDFExportPrefs");
    EXPECT_EQ(Export("Proof A"), GCPTSaveAsAction::cExportFailed);
    EXPECT_EQ(LastError(), "Plug-in Error: PDF Export command not found") << "the failing step's own message";
    // A chapter that fails to open alone does not stop the export, which still writes the PDF.
    Inject("document.open");
    EXPECT_EQ(Export("Proof A"), GCPTSaveAsAction::cPDFWritten) << LastError();
    EXPECT_TRUE(fHost->QuitChecks().empty());
}

namespace
{
// The whole export with the test peer listening.
class ExportPeerTest : public DocumentExportTest
{
protected:
    void SetUp() override
    {
        DocumentExportTest::SetUp();
        // The layer is set up after the base fixture and torn down before it, in reverse order.
        GPPRozorazIzivozadaLayer::Initialize();
    }
    void TearDown() override
    {
        GPPRozorazIzivozadaLayer::Finalize();
        DocumentExportTest::TearDown();
    }

    deliverytest::PeerLock fPeers;
};
} // namespace

TEST_F(ExportPeerTest, AFinishedExportIsHandedToThePeerAsAJob)
{
    AddExportSendrixor("Proof A", {{"IncludeFilePackage", "true"}});
    fHost->OpenDocument(WriteDocument("Brochure.indd", {"1", "2", "3"}).string());
    // A peer process listening on the jobs folder; the test waits until it reports listening
    // before exporting.
    deliverytest::PeerProcess peer((fTemp / "jobs").string(), "listen");
    ASSERT_TRUE(peer.AwaitState(GPPIPCManager::cListening));
    GCPTFeatureConfiguration const configuration;
    // The tool keeps the action and the configuration's address; the configuration is declared
    // first, so it outlives the tool.
    GCPTSaveAsTool tool(fAction, &configuration);
    tool.SetPrinterName(TextOf("Proof A"));
    tool.SetPageRange(GString("2-3"));
    tool.ExportToPDF();
    // Two jobs, the PDF first and then the package, each decoded from UTF-8 into job info.
    std::vector<std::string> const jobs = peer.AwaitJobs(2);
    ASSERT_EQ(jobs.size(), 2u);
    GPPJobInfo const pdfJob(GString(deliverytest::BufferOf(jobs[0]), GUTF8Encoding::GetInstance(), false));
    EXPECT_EQ(testsupport::FsPathOf(pdfJob.GetJobPath()), PDF());
    EXPECT_EQ(plugintest::PdfInfo(PDF(), "Pages"), "2");
    GPPJobInfo const packageJob(GString(deliverytest::BufferOf(jobs[1]), GUTF8Encoding::GetInstance(), false));
    EXPECT_EQ(testsupport::FsPathOf(packageJob.GetJobPath()), testsupport::FsPathOf(fAction.GetPackagePath()));
    EXPECT_TRUE(fShown.empty());
    // The peer stops cleanly with exit code 0.
    EXPECT_EQ(peer.Stop(), 0);
}
