// The built plug-in bundle in the host program, as InDesign runs it: loaded from the application
// folder, its actions, menu items and shortcuts registered, the about item's alert, the menu states,
// and, answered by the host's UI robot, the export dialog, the licence texts and every message box of
// the road, down to a job taken by the test peer. Each run is its own process with a home folder of the
// test's own, where the plug-in keeps its preference file and finds the registry of Sendrixors.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>
#include <vector>

#include "ExportFixture.h"
#include "GPPIPCManager.h"
#include "GPPJobInfo.h"
#include "GPPRozorazIzivozadaLayer.h"
#include "GPrefFileModule.h"
#include "GUTF8Encoding.h"
#include "HostTranscriptLines.h"
#include "PeerProcess.h"
#include "SendrixorFixture.h"
#include "SharedObjects.h"
#include "macos/FoundationStandIn.h"

namespace
{
namespace fs = std::filesystem;
using testsupport::TextOf;
using testsupport::Utf8Of;

// The dialog's window title and the item text both menus show; the robot and Windows() match these
// strings exactly, so a change in the plug-in's wording must be made here too.
char const* const cDialog = "Export to Sendrixor";
char const* const cItem = "Export to Sendrixor...";
// Ids the transcript must report: the document item's action, the book item's action, and the
// component that owns both and is loaded as the plug-in.
constexpr int cDocumentAction = 1674244;
constexpr int cBookAction = 1674246;
constexpr int cComponent = 1674240;

// What a run of the host left: its exit code, what it said, and its transcript.
struct HostRun
{
    // Stays -1 until RunHost sets it from the child's wait status: the exit code, 128 plus the
    // signal number if the host was killed (SIGABRT, 6, gives 134), or 127 if the host program
    // could not be started.
    int fExit = -1;
    // The host's standard error, read back from the run's errors file; ExpectCleanRun prints it
    // when the exit code is not 0.
    std::string fErrors;
    // One JSON object per transcript line, in file order; a line that does not parse as a JSON
    // object is kept as an empty object, so it matches no query.
    std::vector<QJsonObject> fLines;

    // Every query below goes through this, picking lines by their kind and, when given, a second
    // key that selects the particular event within that kind.
    std::vector<QJsonObject> Find(char const* kind, char const* what = nullptr) const
    {
        return testsupport::FindLines(fLines, kind, what);
    }
    // The items of the menu as the last state line shows them: "name [on|off]" by action.
    std::vector<QJsonObject> MenuItems(char const* path, int action) const
    {
        // Walks the state lines from the end, so the first one with the path is the latest. The
        // break then ignores earlier states of the same menu: after two updates of "Main:&File",
        // only the second one's items count. Items are kept only for the given action, so the size
        // of the result is how often that item appears, which the tests require to be 1.
        std::vector<QJsonObject> items;
        std::vector<QJsonObject> const states = Find("menu", "state");
        for (auto state = states.rbegin(); state != states.rend(); ++state)
        {
            if (state->value("path").toString() != QLatin1String(path))
                continue;
            for (QJsonValue const& item : state->value("items").toArray())
            {
                if (item.toObject().value("action").toInt() == action)
                    items.push_back(item.toObject());
            }
            break;
        }
        return items;
    }
    // The modal state is acquired and released in turn, never refused, and ends at depth 0.
    void ExpectModalBalanced() const
    {
        // Each acquire adds 1 and any other line subtracts 1, and each line's recorded depth must
        // equal this count. For example, acquire, acquire, release must record 1, 2, 1, and the
        // final check then fails until a second release brings the count back to 0.
        int depth = 0;
        for (QJsonObject const& line : Find("modal"))
        {
            EXPECT_FALSE(line.contains("refused")) << QJsonDocument(line).toJson().toStdString();
            depth += line.value("what").toString() == QLatin1String("acquire") ? 1 : -1;
            EXPECT_EQ(line.value("depth").toInt(), depth);
        }
        EXPECT_EQ(depth, 0);
    }
    // The window states the robot wrote of the window with that title.
    std::vector<QJsonObject> Windows(char const* title) const
    {
        std::vector<QJsonObject> windows;
        for (QJsonObject const& line : Find("window", "state"))
        {
            // Exact title match; a window is recorded once per state the robot wrote, so a test
            // reads the first entry as the dialog as it opened.
            if (line.value("title").toString() == QLatin1String(title))
                windows.push_back(line);
        }
        return windows;
    }
    // The texts of the message boxes the robot saw.
    std::vector<std::string> Messages() const
    {
        std::vector<std::string> texts;
        for (QJsonObject const& line : Find("window", "state"))
        {
            // A window state with an "icon" field is counted as a message box, which keeps the
            // dialog and the licence window out. Each entry is "title: text", and the error test
            // checks it for the "Export to Sendrixor error: " prefix.
            if (line.contains("icon"))
                texts.push_back(line.value("title").toString().toStdString() + ": " +
                                line.value("text").toString().toStdString());
        }
        return texts;
    }
    std::vector<fs::path> Pdfs() const
    {
        // The PDFs the host reported writing. RunHost adds their folders to the clean-up list, and
        // the tests count them to see whether an export happened.
        std::vector<fs::path> pdfs;
        for (QJsonObject const& line : Find("file", "pdf"))
            pdfs.emplace_back(line.value("path").toString().toStdString());
        return pdfs;
    }
};

// The list of Sendrixors of a recorded export dialog (the settings widget has lists of its own).
std::vector<QJsonObject> SendrixorLists(QJsonObject const& window)
{
    // A combo box is taken as the Sendrixor list only if it holds "Proof A settings", the settings
    // name the peer test gives one of its Sendrixors; with no such Sendrixor the result is empty.
    std::vector<QJsonObject> lists;
    for (QJsonValue const& value : window.value("widgets").toArray())
    {
        QJsonObject const widget = value.toObject();
        if (widget.value("class").toString() == QLatin1String("QComboBox") &&
            widget.value("items").toArray().contains(QLatin1String("Proof A settings")))
            lists.push_back(widget);
    }
    return lists;
}

// The widgets of a recorded window that match the class (by name) and, when given, the text.
std::vector<QJsonObject> WidgetsOf(QJsonObject const& window, char const* className,
                                   char const* text = nullptr)
{
    std::vector<QJsonObject> found;
    for (QJsonValue const& value : window.value("widgets").toArray())
    {
        QJsonObject const widget = value.toObject();
        // With text null, every widget of the class matches; otherwise the text must match in full
        // after UTF-8 decoding, so a label carrying extra words is not found.
        if (widget.value("class").toString() == QLatin1String(className) &&
            (!text || widget.value("text").toString() == QString::fromUtf8(text)))
            found.push_back(widget);
    }
    return found;
}

// Turns a JSON array into strings so that a whole list compares in one EXPECT_EQ; a non-string
// entry becomes an empty string.
std::vector<std::string> Texts(QJsonArray const& array)
{
    std::vector<std::string> texts;
    for (QJsonValue const& value : array)
        texts.push_back(value.toString().toStdString());
    return texts;
}

// Fixture for running the real host in a child process. SetUp builds a home with fonts and fixes
// this process's folder lookups to that home. RunHost writes scenarios and reads transcripts.
// TearDown removes what the exports wrote.
class BundleHostTest : public plugintest::SendrixorFixture
{
protected:
    void SetUp() override
    {
        SendrixorFixture::SetUp();
        // The documents name DejaVu Sans from DejaVuSans.ttf, so the fonts are copied into the
        // home. They must be installed at this system path; otherwise copy_file throws and the
        // test fails during setup.
        fs::create_directories(fHome / "Library/Fonts");
        for (char const* font : {"DejaVuSans.ttf", "DejaVuSerif.ttf"})
            fs::copy_file(fs::path("/usr/share/fonts/truetype/dejavu") / font,
                          fHome / "Library/Fonts" / font);
        // The host's plug-in finds the registry of Sendrixors and their settings where its home puts
        // them: the same folders here, so that the Sendrixors made in this process are the ones it sees.
        FoundationStandInSetHomeDirectory(fHome.c_str());
        // The three ids are cleared so that the lookups below are made while the home is fHome.
        // After the home is reset, ids 35 and 53 are added back with the values found, so this
        // process keeps using the test's folders; -8 is cleared again and left unset.
        for (int id : {35, 53, -8})
            GFileSystem::RemoveSpecialPath(id);
        GPathName const preferences = GFileSystem::GetSpecialPath(35);
        GPathName const base = GFileSystem::GetSpecialPath(53);
        FoundationStandInSetHomeDirectory(nullptr);
        GFileSystem::RemoveSpecialPath(-8);
        GFileSystem::AddSpecialPath(35, preferences);
        GFileSystem::AddSpecialPath(53, base);
        // Kept so that TearDown removes this folder, which lies under the test's home.
        fBase = testsupport::FsPathOf(base);
    }
    void TearDown() override
    {
        // The plug-in exports into the system's temporary folder; what these runs wrote goes.
        std::error_code error;
        // fWritten is filled by RunHost from the pdf and package lines. The error_code overloads
        // keep a folder that is already gone from throwing inside TearDown.
        for (fs::path const& folder : fWritten)
            fs::remove_all(folder, error);
        fs::remove_all(fBase, error);
        SendrixorFixture::TearDown();
    }

    // Writes the document as JSON. WriteDocument("Brochure.indd", 2) gives {"pages": [{"text":
    // "Brochure.indd page 1"}, {"text": "Brochure.indd page 2"}], "fonts": [{"name": "DejaVu
    // Sans", "file": "DejaVuSans.ttf"}]}. Extra fonts get no file, which is how "Fonts.indd" names
    // a font that the error test expects reported as missing. Names are not escaped, so they must
    // hold no quote or backslash.
    fs::path WriteDocument(std::string const& fileName, int pages,
                           std::vector<std::string> const& moreFonts = {})
    {
        std::string text = "{\"pages\": [";
        for (int page = 1; page <= pages; ++page)
            text += std::string(page > 1 ? ", " : "") + "{\"text\": \"" + fileName + " page " +
                    std::to_string(page) + "\"}";
        text += "], \"fonts\": [{\"name\": \"DejaVu Sans\", \"file\": \"DejaVuSans.ttf\"}";
        for (std::string const& font : moreFonts)
            text += ", {\"name\": \"" + font + "\"}";
        fs::path const path = fFolder / fileName;
        testsupport::WriteFile(path, text + "]}");
        return path;
    }
    fs::path WriteBook(std::string const& fileName, std::vector<std::string> const& chapters)
    {
        std::string text = "{\"chapters\": [";
        // Chapters are document file names relative to fFolder; an empty list gives {"chapters":
        // []}, the book without chapters in the enabling test.
        for (std::size_t i = 0; i < chapters.size(); ++i)
            text += std::string(i ? ", " : "") + "\"" + chapters[i] + "\"";
        fs::path const path = fFolder / fileName;
        testsupport::WriteFile(path, text + "]}");
        return path;
    }
    // A Sendrixor of the plug-in whose archive holds its settings and job options.
    void AddExportSendrixor(std::string const& name,
                            std::vector<std::pair<std::string, std::string>> const& settings,
                            std::string const& pdfSettings = "")
    {
        // The archive holds project preferences built from the given pairs and a job options file
        // named after the Sendrixor. pdfSettings is the name the dialog's list shows, so "Proof A"
        // with "Proof A settings" is listed under that text.
        AddSendrixor(name,
                     {{"Project/Project.prefs", plugintest::ProjectPrefs(settings)},
                      {"PrinterFiles/" + name + ".joboptions", indesignhost::WriteJobOptions({})}},
                     true, pdfSettings);
    }

    // Runs the host with the scenario (JSON, its paths taken from this test's folder).
    HostRun RunHost(std::string const& scenario)
    {
        // fRuns is incremented only here, so the transcript and errors file of the same run share
        // its number, and later runs never overwrite earlier ones.
        fs::path const scenarioFile = fFolder / ("scenario-" + std::to_string(++fRuns) + ".json");
        fs::path const transcript = fFolder / ("transcript-" + std::to_string(fRuns) + ".jsonl");
        fs::path const errors = fFolder / ("errors-" + std::to_string(fRuns) + ".txt");
        testsupport::WriteFile(scenarioFile, scenario);
        HostRun run;
        // The host runs in its own process: a crash or exit there ends only the child, and its
        // code is read below.
        pid_t const child = fork();
        if (child == 0)
        {
            int const errorFile = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            // Standard error goes to the run's errors file, which becomes fErrors for the failure
            // messages.
            dup2(errorFile, STDERR_FILENO);
            // HOME is set to fHome, the same home SetUp used for its lookups, so the plug-in's
            // preference file and Sendrixor registry are the ones this test writes and reads.
            // DISPLAY is unset and the offscreen platform is chosen so Qt windows need no display.
            setenv("HOME", fHome.c_str(), 1);
            unsetenv("DISPLAY");
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
            // Loaded machines run slowly under the sanitizers: the robot waits long for a window.
            execl(INDESIGN_HOST_PATH, INDESIGN_HOST_PATH, "--app", SENDRIX_APPLICATION_FOLDER, "--scenario",
                  scenarioFile.c_str(), "--transcript", transcript.c_str(), "--robot-timeout", "120",
                  static_cast<char*>(nullptr));
            // Reached only if execl fails. _exit ends the child without running the parent's exit
            // handlers or flushing its stdio buffers a second time, and 127 is what fExit then
            // holds.
            _exit(127);
        }
        int status = 0;
        // There is no timeout here; waiting for windows is bounded by the host's own
        // --robot-timeout.
        waitpid(child, &status, 0);
        run.fExit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        run.fErrors = testsupport::ReadFile(errors);
        // A missing transcript leaves fLines empty, so the tests fail on their counts rather than
        // on reading the file.
        std::string const text = fs::exists(transcript) ? testsupport::ReadFile(transcript) : std::string();
        // Splits at '\n', taking an unterminated last line up to the end. For "a\nb": at 0 the end
        // is 1, giving "a"; at 2 find returns npos, min makes the end 3, giving "b"; at then
        // becomes 4, past the size, and the loop stops. A trailing newline adds no extra entry.
        for (std::size_t at = 0; at < text.size();)
        {
            std::size_t const end = std::min(text.find('\n', at), text.size());
            run.fLines.push_back(
                QJsonDocument::fromJson(QByteArray::fromStdString(text.substr(at, end - at))).object());
            at = end + 1;
        }
        // The plug-in exports into the system's temporary folder, so each PDF's and package's
        // folder is recorded here for TearDown.
        for (fs::path const& pdf : run.Pdfs())
            fWritten.push_back(pdf.parent_path());
        for (QJsonObject const& line : run.Find("file", "package"))
            fWritten.push_back(fs::path(line.value("path").toString().toStdString()).parent_path());
        return run;
    }

    // Declared before fHome, which is built from it; declaration order makes fFolder exist first.
    testsupport::TempFolder fFolder{"sendrix-bundle-host"};
    fs::path fHome = fFolder.Path() / "home";
    fs::path fBase;
    std::vector<fs::path> fWritten;
    int fRuns = 0;
};

// Run after each host run: exit code 0, no problem or crash lines, no bundle load error, and modal
// acquires matched by releases.
void ExpectCleanRun(HostRun const& run)
{
    EXPECT_EQ(run.fExit, 0) << run.fErrors;
    EXPECT_TRUE(run.Find("problem").empty());
    EXPECT_TRUE(run.Find("crash").empty());
    for (QJsonObject const& line : run.Find("load", "bundle"))
        EXPECT_FALSE(line.contains("error")) << QJsonDocument(line).toJson().toStdString();
    run.ExpectModalBalanced();
}

TEST_F(BundleHostTest, TheBundleRegistersItsItemsAndShortcutsOnceAndTheAboutItemShowsItsAlert)
{
    // Menu states are read before and after an extra startup step, and then the about item is
    // chosen.
    std::string const scenario = R"({
        "steps": [
            {"menuState": "Main:&File"},
            {"menuState": "BookPanelPopup"},
            {"startup": true},
            {"menuState": "Main:&File"},
            {"menuState": "BookPanelPopup"},
            {"menu": "Main:&Help:About Plug-ins:", "item": "About Sendrix Export..."}
        ]})";
    // The second round uses the same fHome and so sees what the first round left, such as the data
    // folder checked at the end.
    for (int round = 1; round <= 2; ++round)
    {
        SCOPED_TRACE(round == 1 ? "a first run" : "a second run with the same home");
        HostRun const run = RunHost(scenario);
        ExpectCleanRun(run);
        std::vector<QJsonObject> const plugIns = run.Find("load", "plugIn");
        ASSERT_EQ(plugIns.size(), 1u);
        EXPECT_EQ(plugIns[0].value("id").toInt(), cComponent);

        // Startup is expected twice in each run, while AddAction and AddMenuItem are expected only
        // twice in all, once per action; a repeated start must register nothing again.
        EXPECT_EQ(run.Find("plugin", "Startup").size(), 2u);
        std::vector<QJsonObject> const actions = run.Find("call", "IActionManager::AddAction");
        ASSERT_EQ(actions.size(), 2u) << "the second start finds both actions known and adds nothing";
        std::vector<QJsonObject> const added = run.Find("call", "IMenuManager::AddMenuItem");
        ASSERT_EQ(added.size(), 2u);
        struct Expected
        {
            int fAction;
            char const* fArea;
            char const* fPath;
            double fPosition;
            char const* fShortcut;
        };
        // In the order of the calls: the document action first, then the book action, each with
        // its shortcut area, menu path, position and key.
        Expected const expected[] = {
            {cDocumentAction, "KBSCE File menu", "Main:&File", 1301.0, "Opt+Shift+E"},
            {cBookAction, "KBSCE Palette Menus: Book: ", "BookPanelPopup", 1101.0, "Opt+Shift+B"}};
        for (int i = 0; i < 2; ++i)
        {
            SCOPED_TRACE(expected[i].fPath);
            EXPECT_EQ(actions[i].value("owner").toInt(), cComponent);
            EXPECT_EQ(actions[i].value("action").toInt(), expected[i].fAction);
            EXPECT_EQ(actions[i].value("area").toString().toStdString(), expected[i].fArea);
            EXPECT_FALSE(actions[i].contains("refused"));
            EXPECT_EQ(added[i].value("action").toInt(), expected[i].fAction);
            EXPECT_EQ(added[i].value("path").toString().toStdString(), expected[i].fPath);
            EXPECT_EQ(added[i].value("pos").toDouble(), expected[i].fPosition);
            std::vector<QJsonObject> const items = run.MenuItems(expected[i].fPath, expected[i].fAction);
            ASSERT_EQ(items.size(), 1u) << "the item shows once";
            EXPECT_EQ(items[0].value("name").toString().toStdString(), cItem);
            std::size_t shortcuts = 0;
            for (QJsonObject const& shortcut : run.Find("call", "IShortcutManager::AddShortcut"))
            {
                if (shortcut.value("action").toInt() != expected[i].fAction)
                    continue;
                ++shortcuts;
                EXPECT_EQ(shortcut.value("shortcut").toString().toStdString(), expected[i].fShortcut);
                EXPECT_EQ(shortcut.value("context").toString(), QLatin1String("DefaultContext"));
            }
            // Counted per action across the whole run; two means one AddShortcut call for each
            // time that menu's state was read.
            EXPECT_EQ(shortcuts, 2u) << "one at each state update";
        }

        // The about item must give exactly one ModalAlert mentioning Sendrix and open no window
        // state.
        std::vector<QJsonObject> const alerts = run.Find("alert", "ModalAlert");
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_NE(alerts[0].value("text").toString().indexOf(QLatin1String("Sendrix")), -1);
        EXPECT_TRUE(run.Find("window", "state").empty()) << "the about item shows no window of the plug-in";
    }
    // Checked once after both rounds, through the id 35 path that SetUp added back.
    EXPECT_TRUE(
        fs::is_directory(testsupport::FsPathOf(GFileSystem::GetSpecialPath(35)) / "Sendrix_DA2025_InDesign"))
        << "the plug-in's data folder in the home";
}

// The book item follows the book the export takes, the book panel's, whichever book is current.
TEST_F(BundleHostTest, TheItemsAreEnabledOnlyForAFrontDocumentOrAPanelBookWithChapters)
{
    // One document with pages, an empty book, and a book whose one chapter is that document,
    // shared by all cases.
    WriteDocument("Brochure.indd", 2);
    WriteBook("Empty.indb", {});
    WriteBook("Catalog.indb", {"Brochure.indd"});
    struct Case
    {
        char const* fName;
        char const* fOpen;
        bool fDocument;
        bool fBook;
    };
    // fOpen is spliced into the scenario object before "steps", which is why each non-empty value
    // ends with a comma. The last case differs from the "current" case only in which book the
    // panel shows, so the book item follows the panel's book.
    Case const cases[] = {
        {"nothing open", "", false, false},
        {"a front document", R"("documents": [{"file": "Brochure.indd"}],)", true, false},
        {"a document open, none in front", R"("documents": [{"file": "Brochure.indd"}], "front": null,)",
         false, false},
        {"a book without chapters", R"("books": [{"file": "Empty.indb"}],)", false, false},
        {"a book with a chapter on the panel and current", R"("books": [{"file": "Catalog.indb"}],)", false,
         true},
        {"a book with a chapter on the panel, none current",
         R"("books": [{"file": "Catalog.indb"}], "currentBook": null,)", false, true},
        {"a book without chapters on the panel, one with a chapter current",
         R"("books": [{"file": "Empty.indb"}, {"file": "Catalog.indb"}], "panelBook": "Empty.indb",)", false,
         false},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.fName);
        HostRun const run = RunHost(std::string("{") + c.fOpen + R"(
            "steps": [{"menuState": "Main:&File"}, {"menuState": "BookPanelPopup"}]})");
        ExpectCleanRun(run);
        // Both menus are checked in every case: the item is always present once under its name,
        // and only its enabled flag changes.
        for (auto const& [path, action, enabled] :
             {std::make_tuple("Main:&File", cDocumentAction, c.fDocument),
              std::make_tuple("BookPanelPopup", cBookAction, c.fBook)})
        {
            std::vector<QJsonObject> const items = run.MenuItems(path, action);
            ASSERT_EQ(items.size(), 1u) << path;
            EXPECT_EQ(items[0].value("enabled").toBool(), enabled) << path;
            EXPECT_EQ(items[0].value("name").toString().toStdString(), cItem) << path;
        }
    }
}

// The road's errors: each shows its message box, which the user closes; the host goes on, its modal
// state balanced, the document as it was and no PDF left behind.
TEST_F(BundleHostTest, EveryErrorOfTheRoadShowsItsMessageAndLosesNothing)
{
    fs::path const document = WriteDocument("Brochure.indd", 3);
    WriteDocument("Fonts.indd", 2, {"Frutiger Bold"});
    // Read before the runs so that each case can show the document was left unchanged.
    std::string const original = testsupport::ReadFile(document);
    struct Case
    {
        char const* fName;
        std::function<void()> fSendrixors;
        char const* fDocument;
        char const* fFaults;
        // The message box's text the user answers; empty: the dialog shows the error itself.
        char const* fMessage;
    };
    // Cases run in order against one registry. "no Sendrixor" relies on nothing being registered
    // yet, and the clean-up at the end of each loop empties the registry for the next case.
    Case const cases[] = {
        {"no Sendrixor", [] {}, "Brochure.indd", "[]", ""},
        {"an unreadable archive",
         [this]
         {
             fs::path const archive = AddSendrixor("Broken", plugintest::SendrixorFixture::StandardEntries());
             // The archive keeps its name but its contents are replaced, so it no longer reads as
             // an archive and the Sendrixor's PDF settings cannot be retrieved.
             testsupport::WriteFile(archive, "PK\x03\x04 this is no archive any more");
         },
         "Brochure.indd", "[]", "Unable to retrieve PDF setting: Broken"},
        {"a missing font", [this] { AddExportSendrixor("Proof A", {}); }, "Fonts.indd", "[]",
         "Font is Missing! Correct the following font and try again:"},
        {"a failed export", [this] { AddExportSendrixor("Proof A", {}); }, "Brochure.indd",
         R"([{"at": "command.process.9477"}])", "Unable to execute PDF Export command"},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.fName);
        c.fSendrixors();
        // With a message, the robot presses OK in the dialog and then OK on the message box. For
        // "a failed export" the ui becomes [{"window": "Export to Sendrixor", "press": "OK"},
        // {"message": "Unable to execute PDF Export command", "press": "OK"}]. With an empty
        // message, the only way out of the dialog is Cancel.
        std::string const messageEntry =
            *c.fMessage ? std::string(R"(, {"message": ")") + c.fMessage + R"(", "press": "OK"})"
                        : std::string();
        std::string const dialogEntry = *c.fMessage
                                            ? R"({"window": "Export to Sendrixor", "press": "OK"})"
                                            : R"({"window": "Export to Sendrixor", "press": "Cancel"})";
        HostRun const run =
            RunHost(std::string(R"({"documents": [{"file": ")") + c.fDocument + R"("}], "faults": )" +
                    c.fFaults + R"(, "ui": [)" + dialogEntry + messageEntry + R"(],
            "steps": [{"menu": "Main:&File", "item": "Export to Sendrixor..."}]})");
        ExpectCleanRun(run);
        std::vector<QJsonObject> const dialogs = run.Windows(cDialog);
        ASSERT_FALSE(dialogs.empty());
        if (*c.fMessage)
        {
            std::vector<std::string> const messages = run.Messages();
            ASSERT_EQ(messages.size(), 1u);
            // A find from position 0 that returns 0 is a prefix test.
            EXPECT_EQ(messages[0].rfind("Export to Sendrixor error: ", 0), 0u) << messages[0];
            EXPECT_NE(messages[0].find(c.fMessage), std::string::npos) << messages[0];
        }
        else
        {
            EXPECT_EQ(run.Messages(), std::vector<std::string>());
            // With no Sendrixor the dialog shows the error itself: a label, and an OK button the
            // user cannot press.
            EXPECT_EQ(WidgetsOf(dialogs[0], "QLabel", "No PDF Settings found").size(), 1u);
            std::vector<QJsonObject> const ok = WidgetsOf(dialogs[0], "QPushButton", "OK");
            ASSERT_EQ(ok.size(), 1u);
            EXPECT_FALSE(ok[0].value("enabled").toBool());
        }
        EXPECT_TRUE(run.Pdfs().empty());
        EXPECT_EQ(testsupport::ReadFile(document), original);
        // Every registered name is unregistered, so the next case's fSendrixors starts from an
        // empty registry.
        GPPActorRegistry registry;
        GTable<GString> names;
        registry.GetActorList(names);
        for (int i = 0; i < names.GetCount(); ++i)
            registry.UnRegister(names[i]);
    }
}

// The delivery link up in this process too, to see the peer listen.
class BundleHostPeerTest : public BundleHostTest
{
protected:
    void SetUp() override
    {
        BundleHostTest::SetUp();
        // Started after the base SetUp and finished before the base TearDown, so it runs inside
        // the home and folders that the base fixture sets up.
        GPPRozorazIzivozadaLayer::Initialize();
    }
    void TearDown() override
    {
        GPPRozorazIzivozadaLayer::Finalize();
        BundleHostTest::TearDown();
    }

    deliverytest::PeerLock fPeers;
};

// The dialog as a user walks it: the Sendrixors listed, one chosen, a range typed with a wrong key
// among it, the package ticked, the options opened, the licence texts read, OK; the PDF of the range
// and the package reach the peer. The next run remembers the choice and the package.
TEST_F(BundleHostPeerTest, TheDialogExportsTheChoicesToThePeerAndTheNextRunRemembersThem)
{
    // Two export Sendrixors, listed as "Proof A settings" and "Alpha", and a third added with
    // false, which the dialog must not list.
    AddExportSendrixor("Proof A", {{"UserSettings", "true"}, {"IncludeFilePackage", "false"}},
                       "Proof A settings");
    AddExportSendrixor("Proof C", {{"UserSettings", "false"}}, "Alpha");
    AddSendrixor("Not mine", plugintest::SendrixorFixture::StandardEntries(), false);
    WriteDocument("Brochure.indd", 3);
    // The host runs only once the peer reports that it is listening, so the jobs of this run reach
    // it.
    deliverytest::PeerProcess peer((fFolder.Path() / "jobs").string(), "listen");
    ASSERT_TRUE(peer.AwaitState(GPPIPCManager::cListening));

    // The unit "mm" makes the settings widget show millimetres. "©" opens the licence window,
    // which the second entry closes with Done. The x in "2-x3" is refused, so the range becomes
    // 2-3.
    HostRun const run = RunHost(R"({
        "application": {"unit": "mm"},
        "documents": [{"file": "Brochure.indd"}],
        "ui": [
            {"window": "Export to Sendrixor", "choose": {"PDF Settings:": "Proof A settings"}, "click": ["©", "Range:"],
             "type": {"Range:": "2-x3"}, "tick": {"Include File Package": true}, "expand": ["Options"],
             "press": "OK"},
            {"window": "Copyrights", "press": "Done"}
        ],
        "steps": [{"menu": "Main:&File", "item": "Export to Sendrixor..."}]})");
    ExpectCleanRun(run);
    std::vector<QJsonObject> const dialogs = run.Windows(cDialog);
    ASSERT_FALSE(dialogs.empty());
    std::vector<QJsonObject> const lists = SendrixorLists(dialogs[0]);
    ASSERT_EQ(lists.size(), 1u);
    // Only the two Sendrixors marked true appear, in this order, which is not the order they were
    // added.
    EXPECT_EQ(Texts(lists[0].value("items").toArray()),
              (std::vector<std::string>{"Alpha", "Proof A settings"}));

    std::vector<QJsonObject> const typed = run.Find("robot", "type");
    ASSERT_EQ(typed.size(), 1u);
    EXPECT_EQ(typed[0].value("text").toString(), QLatin1String("2-3")) << "the wrong key is refused as typed";

    std::vector<QJsonObject> const licences = run.Windows("Copyrights");
    ASSERT_FALSE(licences.empty());
    std::vector<QJsonObject> const browsers = WidgetsOf(licences[0], "QTextBrowser");
    ASSERT_EQ(browsers.size(), 1u);
    EXPECT_NE(browsers[0].value("text").toString().indexOf(QLatin1String("This product includes")), -1);

    // The options, closed at first, hold the settings widget, whose values are in the user's unit.
    std::vector<QJsonObject> const expanded = run.Find("robot", "expand");
    ASSERT_EQ(expanded.size(), 1u);
    EXPECT_FALSE(expanded[0].value("open").toBool()) << "the options start closed";
    std::size_t millimetres = 0;
    for (QJsonValue const& value : dialogs[0].value("widgets").toArray())
    {
        QJsonObject const widget = value.toObject();
        if (widget.value("class").toString().contains(QLatin1String("SpinBox")) &&
            widget.value("text").toString().endsWith(QLatin1String("mm")))
            ++millimetres;
    }
    EXPECT_GT(millimetres, 0u) << "no spin box of the settings widget in millimetres";

    // The package choice went into the plug-in's preference file under the Sendrixor's GUID.
    GPrefFileModule const preferences(GFileSystem::GetSpecialPath(35) /
                                          GPathName("Sendrix_DA2025_InDesign/SendrixPlugins.pref"),
                                      GUnicodeEncoding::GetInstance());
    // Checks the preference file directly: the ticked package choice is stored under the key G-1.
    ASSERT_TRUE(preferences.Has(GBuffer("G-1"), GBuffer("IncludeFilePackageChecked")));
    EXPECT_EQ(Utf8Of(preferences.Get(GBuffer("G-1"), GBuffer("IncludeFilePackageChecked"))), "true");
    std::vector<fs::path> const pdfs = run.Pdfs();
    ASSERT_EQ(pdfs.size(), 1u);
    // Pages 2 to 3 of a 3-page document give 2 pages, and the PDF's first page is the document's
    // page 2.
    EXPECT_EQ(plugintest::PdfInfo(pdfs[0], "Pages"), "2");
    EXPECT_NE(plugintest::PdfPageText(pdfs[0], 1).find("Brochure.indd page 2"), std::string::npos);
    std::vector<QJsonObject> const packages = run.Find("file", "package");
    ASSERT_EQ(packages.size(), 1u);
    fs::path const package(packages[0].value("path").toString().toStdString());
    // The peer's jobs in the order they came, by their path; jobs of other programs are no concern here.
    std::vector<fs::path> ours;
    // Waits for two jobs and keeps only those whose path is this run's PDF or package; the PDF
    // must come before the package and both must name Proof A.
    for (std::string const& text : peer.AwaitJobs(2))
    {
        GPPJobInfo const job(GString(deliverytest::BufferOf(text), GUTF8Encoding::GetInstance(), false));
        fs::path const path = testsupport::FsPathOf(job.GetJobPath());
        if (path != pdfs[0] && path != package)
            continue;
        ours.push_back(path);
        EXPECT_EQ(Utf8Of(job.GetPrinterName()), "Proof A");
    }
    EXPECT_EQ(ours, (std::vector<fs::path>{pdfs[0], package}));
    // Recorded so that only jobs arriving after the second run are checked.
    std::size_t const jobsBefore = peer.Jobs().size();

    HostRun const next = RunHost(R"({
        "documents": [{"file": "Brochure.indd"}],
        "ui": [{"window": "Export to Sendrixor", "press": "Cancel"}],
        "steps": [{"menu": "Main:&File", "item": "Export to Sendrixor..."}]})");
    ExpectCleanRun(next);
    std::vector<QJsonObject> const again = next.Windows(cDialog);
    ASSERT_FALSE(again.empty());
    std::vector<QJsonObject> const list = SendrixorLists(again[0]);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].value("current").toString(), QLatin1String("Proof A settings"));
    std::vector<QJsonObject> const packageBox = WidgetsOf(again[0], "QCheckBox", "Include File Package");
    ASSERT_EQ(packageBox.size(), 1u);
    // Proof A's own archive says IncludeFilePackage false, yet the box is ticked from the
    // preference stored by the first run.
    EXPECT_TRUE(packageBox[0].value("checked").toBool()) << "the stored choice wins over the Sendrixor's";
    EXPECT_TRUE(next.Pdfs().empty());
    std::vector<std::string> const after = peer.Jobs();
    for (std::size_t i = jobsBefore; i < after.size(); ++i)
    {
        GPPJobInfo const job(GString(deliverytest::BufferOf(after[i]), GUTF8Encoding::GetInstance(), false));
        EXPECT_NE(Utf8Of(job.GetPrinterName()), "Proof A") << "Cancel hands nothing to the peer";
    }
    // The peer must end with code 0.
    EXPECT_EQ(peer.Stop(), 0);
}

// The robot takes an entry's actions in the entry's order, as a user: the closed "Options" opened
// first, a mark inside it can be ticked, and the PDF has the mark's area.
TEST_F(BundleHostPeerTest, TheRobotOpensTheOptionsBeforeTickingAMarkInside)
{
    AddExportSendrixor("Proof A", {{"UserSettings", "true"}});
    WriteDocument("Brochure.indd", 1);
    deliverytest::PeerProcess peer((fFolder.Path() / "jobs").string(), "listen");
    ASSERT_TRUE(peer.AwaitState(GPPIPCManager::cListening));
    // A run without the crop mark gives the page size the marked PDF is compared with.
    HostRun const plain = RunHost(R"({
        "documents": [{"file": "Brochure.indd"}],
        "ui": [{"window": "Export to Sendrixor", "press": "OK"}],
        "steps": [{"menu": "Main:&File", "item": "Export to Sendrixor..."}]})");
    ExpectCleanRun(plain);
    HostRun const run = RunHost(R"({
        "documents": [{"file": "Brochure.indd"}],
        "ui": [{"window": "Export to Sendrixor", "expand": ["Options"], "tick": {"Crop": true}, "press": "OK"}],
        "steps": [{"menu": "Main:&File", "item": "Export to Sendrixor..."}]})");
    ExpectCleanRun(run);
    std::vector<std::string> actions;
    // Only expand, tick and press are kept, in transcript order, so the list shows Options opened
    // before Crop is ticked.
    for (QJsonObject const& line : run.Find("robot"))
    {
        QString const what = line.value("what").toString();
        if (what == QLatin1String("expand") || what == QLatin1String("tick") || what == QLatin1String("press"))
            actions.push_back(what.toStdString() + " " + line.value("control").toString().toStdString());
    }
    EXPECT_EQ(actions, (std::vector<std::string>{"expand Options", "tick Crop", "press OK"}));
    ASSERT_EQ(plain.Pdfs().size(), 1u);
    ASSERT_EQ(run.Pdfs().size(), 1u);
    // The two PDFs come from the same one-page document, so only the crop mark can make their page
    // sizes differ.
    EXPECT_NE(plugintest::PdfInfo(run.Pdfs()[0], "Page size"), plugintest::PdfInfo(plain.Pdfs()[0], "Page size"))
        << "the crop marks widen the page";
    EXPECT_EQ(peer.Stop(), 0);
}
} // namespace
