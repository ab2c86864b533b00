// The plug-in's entry over the host stand-in in this process: its plug-in object and records added
// to a host, the start-up service registering the two actions and their menu items once, the action
// component's menu states, names and shortcuts, the about item, ids it does not know, the host's
// modal state around the export dialog, the user's unit, and an error of any kind shown, not thrown.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QJsonArray>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "ExportFixture.h"
#include "GBasicSignals.h"
#include "GEmptyMessage.h"
#include "GIDCSPActionComponent.h"
#include "GIDCSPWindowSupport.h"
#include "GPreferences.h"
#include "GQUILayer.h"
#include "GReceiver.h"
#include "GSimpleException.h"
#include "GUnitSupport.h"
#include "GUserMessage.h"
#include "IBook.h"
#include "ISession.h"
#include "IUnitPrefs.h"
#include "PlugIn.h"
#include "PluginUIFixture.h"

namespace
{
namespace fs = std::filesystem;

// Short names for the two export actions; tests match menu items and transcript records against
// these ids.
constexpr ActionID cDocumentAction = GIDCSPActionComponent::kExportDocumentAction;
constexpr ActionID cBookAction = GIDCSPActionComponent::kExportBookAction;
// Menu paths as the host names them: UpdateMenu takes them, and the "path" of each AddMenuItem
// record is compared with them.
char const* const cFileMenu = "Main:&File";
char const* const cBookMenu = "BookPanelPopup";
// Both export items show this name. ChooseMenuItem finds an item by it, so a change here must
// match the component's menu state.
char const* const cItemName = "Export to Sendrixor...";
// The Qt class name the event filter checks with inherits() to pick the export dialog out of every
// window that is shown.
char const* const cDialogClass = "GCSPUSaveAsSealmarkPDFDialog";

// Answers the export dialog as a user who looks and then presses Cancel, from inside its loop.
class DialogCanceller : public QObject
{
public:
    // What Answer records of one export dialog before it cancels it. Tests read these records
    // through Dialogs() in the order the dialogs came.
    struct Seen
    {
        std::string fTitle;
        // Set only when a radio button labelled exactly "All" or "Range:" is found; a relabelled
        // button leaves the flag false.
        bool fAllEnabled = false;
        bool fRangeEnabled = false;
        // The host's modal depth, read while the dialog is still open. The tests expect 1 here and
        // 0 once Cancel has closed it.
        int fModalDepth = 0;
    };

    // Filters the whole application, so it sees the Show event of a dialog the component creates
    // later. qApp must exist by then, which is why the fixture makes this only after the first
    // menu update.
    explicit DialogCanceller(indesignhost::Host& host) : fHost(host) { qApp->installEventFilter(this); }
    // qApp may already be null when the application went first; the check keeps removeEventFilter
    // from being called through a null pointer.
    ~DialogCanceller() override
    {
        if (qApp)
            qApp->removeEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        QWidget* const widget = qobject_cast<QWidget*>(watched);
        // Only top-level windows of the export dialog's class are answered. Child widgets and
        // every other window pass through untouched.
        if (event->type() == QEvent::Show && widget && widget->isWindow() && widget->inherits(cDialogClass))
        {
            // The QPointer turns null if the dialog is destroyed before the timer fires, so the
            // deferred answer skips it rather than touching a deleted widget.
            QPointer<QWidget> const dialog(widget);
            // A zero-delay timer runs once control is back in the event loop, which for a modal
            // dialog is its own loop. The answer therefore comes from inside that loop, after the
            // dialog is shown. Giving this as the context drops the timer if the canceller goes
            // first.
            QTimer::singleShot(0, this,
                               [this, dialog]
                               {
                                   if (dialog)
                                       Answer(*dialog);
                               });
        }
        // The event is never consumed, so the dialog shows normally.
        return QObject::eventFilter(watched, event);
    }

    // Tests take the size before and after a menu choice to count the dialogs that choice opened.
    std::vector<Seen> const& Dialogs() const { return fSeen; }

private:
    void Answer(QWidget& dialog)
    {
        Seen seen;
        seen.fTitle = dialog.windowTitle().toStdString();
        // Read before Cancel is pressed, because the depth drops back once the dialog ends.
        seen.fModalDepth = fHost.ModalDepth();
        // Radio buttons are matched by their visible text; any other button is ignored.
        for (QRadioButton* const button : dialog.findChildren<QRadioButton*>())
        {
            if (button->text() == QLatin1String("All"))
                seen.fAllEnabled = button->isEnabled();
            else if (button->text() == QLatin1String("Range:"))
                seen.fRangeEnabled = button->isEnabled();
        }
        // Recorded before the click, so the record exists even if closing the dialog runs further
        // code.
        fSeen.push_back(seen);
        // Expects a button box holding a Cancel button. Clicking it ends the dialog's loop, so the
        // menu choice that opened it returns.
        dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
    }

    // The host must outlive the canceller; TearDown drops the canceller before it stops the
    // plug-ins.
    indesignhost::Host& fHost;
    std::vector<Seen> fSeen;
};

// A part of the system that fails when it hears that the preferences changed, as a damaged
// preference file fails the write it starts.
class FailingPreferencesListener : public GReceiver<GEmptyMessage>
{
public:
    // Subscribes on construction, so the failure lasts as long as the object. Tests scope it in a
    // block around a single menu choice.
    FailingPreferencesListener() { Subscribe(GBasicSignals::cPreferencesChangedSignal); }
    // Each notification throws a foundation exception carrying cFailure. The test rebuilds the
    // same exception to get the text it expects to be shown.
    void Receive(int, GEmptyMessage const&) override { throw GSimpleException(cFailure); }

    // The code only has to match the exception the test rebuilds for its comparison.
    static constexpr int cFailure = 40003;
};

// The same, failing with whatever it is given: the runtime's or a library's exceptions.
class ThrowingPreferencesListener : public GReceiver<GEmptyMessage>
{
public:
    // The function is called on every preferences-changed notification, so whatever it throws
    // leaves through the signal.
    explicit ThrowingPreferencesListener(std::function<void()> fail) : fFail(std::move(fail))
    {
        Subscribe(GBasicSignals::cPreferencesChangedSignal);
    }
    void Receive(int, GEmptyMessage const&) override { fFail(); }

private:
    std::function<void()> fFail;
};

// A message service that cannot show anything, as when memory has run out.
class FailingMessages : public GUserMessage
{
public:
    // Throws from the very call that would report an error, so the component's error reporting
    // fails as well.
    void ShowErrorMessage(GString const&, GString const&) override { throw std::bad_alloc(); }
};

// Each test starts with the plug-in added to a fresh host and its services started. The component
// and the Qt application come only on the first menu update.
class ActionComponentTest : public plugintest::ExportFixture
{
protected:
    void SetUp() override
    {
        ExportFixture::SetUp();
        // The bundle scope's location sits under the test's temporary folder; the scope is
        // released in TearDown once the preference module is gone.
        fBundle = std::make_unique<plugintest::PluginBundleScope>(
            fTemp / "Plug-Ins" / "Sendrix_DA2025_InDesign.InDesignPlugin" / "Contents");
        // Keeps the UI geometry settings file inside the temporary folder rather than the user's.
        GQUILayer::SetPrefFileName(testsupport::PathOf(fTemp / "UIGeometrySettingsQt5.ini"));
        // The plug-in must be added before StartServices so that its start-up runs here, once per
        // test.
        fHost->AddPlugIn(*GetPlugIn());
        fHost->StartServices();
    }
    void TearDown() override
    {
        // The helpers that filter qApp go first, while the application they are installed on still
        // exists.
        fCanceller.reset();
        fAnswerer.reset();
        // Stopping the plug-ins ends the component, and the expectation below checks that the Qt
        // application goes with it.
        fHost->StopPlugIns();
        // QuitChecks lists whatever the host found still open or held at the end; an empty list is
        // the pass.
        EXPECT_EQ(fHost->QuitChecks(), std::vector<std::string>());
        EXPECT_EQ(QCoreApplication::instance(), nullptr) << "the component's going takes the application";
        // An empty path, so later tests do not write geometry into this test's removed folder.
        GQUILayer::SetPrefFileName(GPathName());
        // The component keeps its preference file in this test's folder: it goes with the folder,
        // not at the end of the program, when it would make the folder again.
        GPreferences::RemovePrefModule(GPreferences::cUserModuleID);
        fBundle.reset();
        ExportFixture::TearDown();
    }

    // The menu brought up to date; the component (and with it the Qt application) is made on first
    // need, so the user's helpers come after it.
    std::vector<indesignhost::MenuItemState> Menu(char const* path)
    {
        // A menu update may create the component and, with it, qApp, so the helpers below can only
        // be made after this call.
        std::vector<indesignhost::MenuItemState> const items = fHost->UpdateMenu(path);
        // The helpers are made once, on the first call that finds qApp. If there is none yet they
        // stay null and a later call tries again; tests that use fCanceller or fAnswerer call Menu
        // first.
        if (!fAnswerer && qApp)
        {
            fAnswerer = std::make_unique<plugintest::MessageBoxAnswerer>();
            fCanceller = std::make_unique<DialogCanceller>(*fHost);
        }
        return items;
    }

    std::vector<indesignhost::MenuItemState> ItemsOf(char const* path, ActionID action)
    {
        // Only the items of one action. Tests expect exactly one, so a second registration of the
        // same item would show up as two.
        std::vector<indesignhost::MenuItemState> found;
        for (indesignhost::MenuItemState const& item : Menu(path))
        {
            if (item.action == action)
                found.push_back(item);
        }
        return found;
    }

    // The host calls whose "call" field names this method, in the order they were made.
    std::vector<QJsonObject> Calls(char const* what) { return fHost->GetTranscript().Find("call", what); }

    // Builds the book file as JSON, for example {"Brochure.indd"} gives {"chapters":
    // ["Brochure.indd"]} and no chapters give {"chapters": []}. Names are written unescaped, so
    // they must hold no quote or backslash.
    fs::path WriteBook(std::string const& fileName, std::vector<std::string> const& chapters)
    {
        std::string text = "{\"chapters\": [";
        for (std::size_t i = 0; i < chapters.size(); ++i)
            text += std::string(i ? ", " : "") + "\"" + chapters[i] + "\"";
        fs::path const path = fTemp / "documents" / fileName;
        testsupport::WriteFile(path, text + "]}");
        return path;
    }

    std::unique_ptr<plugintest::PluginBundleScope> fBundle;
    std::unique_ptr<plugintest::MessageBoxAnswerer> fAnswerer;
    std::unique_ptr<DialogCanceller> fCanceller;
};

TEST_F(ActionComponentTest, StartupRegistersBothActionsAndTheirItemsOnceWhateverTheCalls)
{
    // A second start, on top of the one in SetUp; Menu then brings in the helpers.
    fHost->StartServices();
    Menu(cFileMenu);

    // Two Startup records prove start-up really ran twice, so the single registration below is not
    // just a single start.
    ASSERT_EQ(fHost->GetTranscript().Find("plugin", "Startup").size(), 2u);
    std::vector<QJsonObject> const actions = Calls("IActionManager::AddAction");
    // AddAction happens only for actions the host does not know yet.
    ASSERT_EQ(actions.size(), 2u) << "the second start finds both actions known and adds nothing";
    struct Expected
    {
        ActionID fAction;
        char const* fArea;
        char const* fPath;
        double fPosition;
    };
    // Records in registration order, document first. The positions are compared exactly as
    // doubles, so 1301.0 has to reach the host unrounded.
    Expected const expected[] = {{cDocumentAction, "KBSCE File menu", cFileMenu, 1301.0},
                                 {cBookAction, "KBSCE Palette Menus: Book: ", cBookMenu, 1101.0}};
    std::vector<QJsonObject> const items = Calls("IMenuManager::AddMenuItem");
    ASSERT_EQ(items.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(expected[i].fPath);
        QJsonObject const& action = actions[i];
        EXPECT_EQ(action.value("owner").toInt(), GIDCSPActionComponent::kActionComponentID);
        EXPECT_EQ(action.value("action").toInt(), static_cast<int>(expected[i].fAction));
        // Registered with no name; the name users see is checked on the menu item state in the
        // next test.
        EXPECT_EQ(action.value("name").toString(), QString());
        EXPECT_EQ(action.value("area").toString().toStdString(), expected[i].fArea);
        EXPECT_EQ(action.value("helpID").toInt(), 0);
        EXPECT_EQ(action.value("userEditable").toInt(), 1);
        EXPECT_EQ(action.value("iconID").toInt(), 0);
        EXPECT_EQ(action.value("enabledByDefault").toInt(), 1);
        // A "refused" field would mean the host rejected the registration.
        EXPECT_FALSE(action.contains("refused"));
        EXPECT_EQ(items[i].value("action").toInt(), static_cast<int>(expected[i].fAction));
        EXPECT_EQ(items[i].value("path").toString().toStdString(), expected[i].fPath);
        EXPECT_EQ(items[i].value("pos").toDouble(), expected[i].fPosition);
        // Even after two starts, each menu holds a single item for its action.
        EXPECT_EQ(ItemsOf(expected[i].fPath, expected[i].fAction).size(), 1u);
    }
}

// The book item follows the book the export takes, the book panel's, whichever book is current.
TEST_F(ActionComponentTest, TheItemsAreEnabledOnlyForAFrontDocumentOrAPanelBookWithChapters)
{
    fs::path const document = WriteDocument("Brochure.indd", {"1", "2"});
    // An existing book with no chapters, to show that merely opening a book does not enable the
    // book item.
    fs::path const emptyBook = WriteBook("Empty.indb", {});
    fs::path const book = WriteBook("Catalog.indb", {"Brochure.indd"});

    // Each state is set up anew on top of the one before, as the user would open and close things.
    struct Case
    {
        char const* fName;
        std::function<void()> fSetUp;
        bool fDocumentEnabled;
        bool fBookEnabled;
    };
    // Set by the cases' lambdas, which capture by reference, so later cases can switch back to
    // books opened in earlier ones.
    IBook* bookWithoutChapters = nullptr;
    IBook* bookWithChapters = nullptr;
    // The cases run in order, each on the state left by the one before, so reordering them changes
    // what they mean. The book item follows the panel's book: with the chapterless book current
    // and the book with a chapter on the panel it stays enabled; swap the two and it is disabled.
    Case const cases[] = {
        {"nothing open", [] {}, false, false},
        {"a front document", [&] { fHost->OpenDocument(document.string()); }, true, false},
        {"a document open, none in front", [&] { fHost->SetFrontDocument(nullptr); }, false, false},
        {"an open book without chapters",
         [&] { bookWithoutChapters = fHost->OpenBook(emptyBook.string()); }, false, false},
        {"a book with a chapter on the panel and current",
         [&] { bookWithChapters = fHost->OpenBook(book.string()); }, false, true},
        {"open books, none current", [&] { fHost->SetCurrentBook(nullptr); }, false, true},
        {"the book without chapters current", [&] { fHost->SetCurrentBook(bookWithoutChapters); }, false, true},
        {"the book without chapters on the panel, the one with a chapter current",
         [&]
         {
             fHost->SetPanelBook(bookWithoutChapters);
             fHost->SetCurrentBook(bookWithChapters);
         },
         false, false},
        {"no book on the panel", [&] { fHost->SetPanelBook(nullptr); }, false, false},
        {"the book with a chapter on the panel again", [&] { fHost->SetPanelBook(bookWithChapters); }, false,
         true},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.fName);
        // Changes the host's state; the next menu update has to report the new enablement.
        c.fSetUp();
        // Both menus are checked in every case, so a state that should touch only one item is
        // caught if it touches the other too.
        for (auto const& [menu, action, enabled] :
             {std::make_tuple(cFileMenu, cDocumentAction, c.fDocumentEnabled),
              std::make_tuple(cBookMenu, cBookAction, c.fBookEnabled)})
        {
            std::vector<indesignhost::MenuItemState> const items = ItemsOf(menu, action);
            ASSERT_EQ(items.size(), 1u) << menu;
            EXPECT_EQ(items[0].enabled, enabled) << menu;
            // Both items carry the same name whether enabled or not.
            EXPECT_EQ(items[0].name, cItemName) << menu;
        }
    }
}

TEST_F(ActionComponentTest, EveryStateUpdateAddsTheShortcutsInTheDefaultContext)
{
    // Three state updates, one for the book menu between two for the File menu, give three
    // AddShortcut calls.
    Menu(cFileMenu);
    Menu(cBookMenu);
    Menu(cFileMenu);

    std::vector<QJsonObject> const shortcuts = Calls("IShortcutManager::AddShortcut");
    ASSERT_EQ(shortcuts.size(), 3u);
    struct Expected
    {
        ActionID fAction;
        char const* fText;
        bool fNew;
    };
    // The third entry repeats the document's shortcut with fNew false: by then the host already
    // knew it.
    Expected const expected[] = {{cDocumentAction, "Opt+Shift+E", true},
                                 {cBookAction, "Opt+Shift+B", true},
                                 {cDocumentAction, "Opt+Shift+E", false}};
    for (std::size_t i = 0; i < shortcuts.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(shortcuts[i].value("action").toInt(), static_cast<int>(expected[i].fAction));
        EXPECT_EQ(shortcuts[i].value("shortcut").toString().toStdString(), expected[i].fText);
        EXPECT_EQ(shortcuts[i].value("context").toString(), QLatin1String("DefaultContext"));
        EXPECT_EQ(shortcuts[i].value("new").toBool(), expected[i].fNew);
    }

    // The shortcut runs the document's export, once there is a document to export.
    fHost->OpenDocument(WriteDocument("Brochure.indd", {"1"}).string());
    // PressShortcut returns whether the host found the shortcut. The canceller answers the dialog
    // it opens, and that counts as exactly one dialog.
    EXPECT_TRUE(fHost->PressShortcut("Opt+Shift+E"));
    ASSERT_EQ(fCanceller->Dialogs().size(), 1u);
}

TEST_F(ActionComponentTest, TheAboutItemShowsItsAlertAndNothingElse)
{
    // The About item lives in its own Help submenu under the same action component.
    std::vector<indesignhost::MenuItemState> const about =
        ItemsOf("Main:&Help:About Plug-ins:", GIDCSPActionComponent::kAboutAction);
    ASSERT_EQ(about.size(), 1u);
    // The item's name is taken from its menu state, so the test does not fix the About text.
    ASSERT_TRUE(fHost->ChooseMenuItem("Main:&Help:About Plug-ins:", about[0].name));

    std::vector<QJsonObject> const alerts = fHost->GetTranscript().Find("alert");
    ASSERT_EQ(alerts.size(), 1u);
    // Only checks that the alert text mentions "Sendrix" somewhere, with OK as its first button.
    EXPECT_NE(alerts[0].value("text").toString().indexOf(QLatin1String("Sendrix")), -1);
    EXPECT_EQ(alerts[0].value("buttons").toArray().first().toString(), QLatin1String("OK"));
    // No modal state was taken, no export dialog opened and no message box shown: only the alert.
    EXPECT_TRUE(fHost->GetTranscript().Find("modal").empty());
    EXPECT_TRUE(fCanceller->Dialogs().empty());
    EXPECT_TRUE(fAnswerer->Shown().empty());
}

TEST_F(ActionComponentTest, AnIdItDoesNotKnowDoesNothing)
{
    fHost->OpenDocument(WriteDocument("Brochure.indd", {"1"}).string());
    Menu(cFileMenu);
    // The component of the host's own object, as the host makes it, only here in the test's hands.
    GIDCSPActionComponent component(fHost->GetSession());
    // The transcript length is taken before the calls; equal afterwards means not one host call
    // was made for any of these ids.
    std::size_t const lines = fHost->GetTranscript().Lines().size();
    for (ActionID const unknown :
         {ActionID(0), ActionID(1674241), ActionID(1674243), ActionID(1674245), ActionID(1674247)})
    {
        SCOPED_TRACE(unknown);
        // Null arguments throughout: an unhandled id must return without touching any of them.
        component.DoAction(nullptr, unknown, SysPoint(), nullptr);
    }
    EXPECT_EQ(fHost->GetTranscript().Lines().size(), lines);
    EXPECT_TRUE(fCanceller->Dialogs().empty());
    EXPECT_TRUE(fAnswerer->Shown().empty());
}

TEST_F(ActionComponentTest, StopModalLoopReleasesOnlyAStateItHolds)
{
    // A stop with nothing held is silent and records nothing.
    GIDCSPWindowSupport::StopModalLoop(nullptr);
    EXPECT_TRUE(fHost->GetTranscript().Find("modal").empty());

    GIDCSPWindowSupport::StartModalLoop(nullptr);
    EXPECT_EQ(fHost->ModalDepth(), 1);
    // Two stops after one start: the first releases, the second finds nothing held and records
    // nothing, so depth goes back to 0, not below.
    GIDCSPWindowSupport::StopModalLoop(nullptr);
    GIDCSPWindowSupport::StopModalLoop(nullptr);
    EXPECT_EQ(fHost->ModalDepth(), 0);
    std::vector<QJsonObject> const modal = fHost->GetTranscript().Find("modal");
    ASSERT_EQ(modal.size(), 2u);
    EXPECT_EQ(modal[0].value("what").toString(), QLatin1String("acquire"));
    EXPECT_EQ(modal[1].value("what").toString(), QLatin1String("release"));
    EXPECT_FALSE(modal[1].contains("refused"));
    // The host has no main window handle, so the helper returns null.
    EXPECT_EQ(GIDCSPWindowSupport::GetMainWindowHandle(), nullptr);
}

TEST(ActionComponentUnitTest, InDesignsUnitsMapToTheFoundationsUnits)
{
    struct Case
    {
        ClassID fUnit;
        int fCode;
    };
    // Both inch classes map to inches. Any class outside the six known ones, including 0, falls
    // back to points.
    Case const cases[] = {{IUnitPrefs::kPointsBoss, GUnitSupport::cPoints},
                          {IUnitPrefs::kPicasBoss, GUnitSupport::cPicas},
                          {IUnitPrefs::kInchesBoss, GUnitSupport::cInches},
                          {IUnitPrefs::kInchesDecimalBoss, GUnitSupport::cInches},
                          {IUnitPrefs::kMillimetersBoss, GUnitSupport::cMillimeters},
                          {IUnitPrefs::kCentimetersBoss, GUnitSupport::cCentimeters},
                          {4608, GUnitSupport::cPoints},
                          {4615, GUnitSupport::cPoints},
                          {0, GUnitSupport::cPoints}};
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.fUnit);
        EXPECT_EQ(GIDCSPActionComponent::UnitCodeOf(c.fUnit), c.fCode);
    }
}

TEST_F(ActionComponentTest, TheDialogTakesTheUsersUnitAndCancelLeavesNoModalStateAndNoExport)
{
    // A Sendrixor the export can find; the dialog is opened against it four times below.
    AddExportSendrixor("Proof A", {{"UserSettings", "true"}});
    IDocument* const document = fHost->OpenDocument(WriteDocument("Brochure.indd", {"1", "2"}).string());
    struct Case
    {
        char const* fName;
        ClassID fApplicationUnit;
        ClassID fDocumentUnit;
        GUnitSupport::Unit fExpected;
    };
    // A nonzero document unit wins over the application's, as in the centimetres case. With 0 the
    // application's unit is taken.
    Case const cases[] = {
        {"the application's millimetres", IUnitPrefs::kMillimetersBoss, 0, GUnitSupport::cMillimeters},
        {"the document's own centimetres", IUnitPrefs::kInchesBoss, IUnitPrefs::kCentimetersBoss,
         GUnitSupport::cCentimeters},
        {"the application's picas", IUnitPrefs::kPicasBoss, 0, GUnitSupport::cPicas},
        {"points", IUnitPrefs::kPointsBoss, 0, GUnitSupport::cPoints},
    };
    // Makes the component and the canceller before the loop, which reads fCanceller from its first
    // pass.
    Menu(cFileMenu);
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.fName);
        fHost->SetApplicationUnit(c.fApplicationUnit);
        fHost->SetDocumentUnit(document, c.fDocumentUnit);
        // The count before the choice, so each pass checks the one new dialog it opened.
        std::size_t const before = fCanceller->Dialogs().size();
        ASSERT_TRUE(fHost->ChooseMenuItem(cFileMenu, cItemName));
        ASSERT_EQ(fCanceller->Dialogs().size(), before + 1);
        DialogCanceller::Seen const& seen = fCanceller->Dialogs().back();
        EXPECT_EQ(seen.fModalDepth, 1) << "the host is modal while the dialog runs";
        EXPECT_TRUE(seen.fAllEnabled);
        EXPECT_TRUE(seen.fRangeEnabled);
        // Read after the dialog has closed: the unit chosen when the dialog opened is still the
        // foundation's default.
        EXPECT_EQ(GUnitSupport::GetDefaultUnitCode(), c.fExpected);
        EXPECT_EQ(fHost->ModalDepth(), 0);
    }
    std::vector<QJsonObject> const modal = fHost->GetTranscript().Find("modal");
    // Every dialog gives one acquire at depth 1 then one release at depth 0, so four cases give
    // eight records alternating that way.
    ASSERT_EQ(modal.size(), 2 * std::size(cases));
    for (std::size_t i = 0; i < modal.size(); ++i)
    {
        EXPECT_EQ(modal[i].value("what").toString(), QLatin1String(i % 2 ? "release" : "acquire")) << i;
        EXPECT_EQ(modal[i].value("depth").toInt(), i % 2 ? 0 : 1) << i;
        EXPECT_FALSE(modal[i].contains("refused")) << i;
    }
    // Cancel leaves no export command and no file in the transcript, and no message box either.
    EXPECT_TRUE(fHost->GetTranscript().Find("command").empty());
    EXPECT_TRUE(fHost->GetTranscript().Find("file").empty());
    EXPECT_TRUE(fAnswerer->Shown().empty());
}

TEST_F(ActionComponentTest, TheBookDialogHasNoPageChoice)
{
    AddExportSendrixor("Proof A", {{"UserSettings", "true"}});
    WriteDocument("Brochure.indd", {"1"});
    // Opening the book puts it on the panel, which is what enables the book action.
    fHost->OpenBook(WriteBook("Catalog.indb", {"Brochure.indd"}).string());
    Menu(cBookMenu);
    // The shortcut has to be registered first, which the book menu update above does.
    ASSERT_TRUE(fHost->PressShortcut("Opt+Shift+B"));
    ASSERT_EQ(fCanceller->Dialogs().size(), 1u);
    // A book export has no page choice, so both radio buttons are disabled.
    EXPECT_FALSE(fCanceller->Dialogs()[0].fAllEnabled);
    EXPECT_FALSE(fCanceller->Dialogs()[0].fRangeEnabled);
    EXPECT_EQ(fHost->ModalDepth(), 0);
}

// The host takes an exception out of DoAction for a crash and ends: the component shows the
// foundation's error to the user instead, and the host goes on with its modal state given back.
TEST_F(ActionComponentTest, AFoundationErrorOfTheExportIsShownAndTheHostGoesOn)
{
    AddExportSendrixor("Proof A", {{"UserSettings", "true"}});
    fHost->OpenDocument(WriteDocument("Brochure.indd", {"1"}).string());
    Menu(cFileMenu);
    {
        // Subscribed only for this choice, so the export's change of preferences fails before the
        // dialog is made.
        FailingPreferencesListener const failing;
        ASSERT_TRUE(fHost->ChooseMenuItem(cFileMenu, cItemName));
    }
    // The exception did not reach the host, which would have taken it for a crash.
    EXPECT_FALSE(fHost->PlugInFailed());
    EXPECT_TRUE(fCanceller->Dialogs().empty()) << "the dialog never came";
    ASSERT_EQ(fAnswerer->Shown().size(), 1u);
    EXPECT_EQ(fAnswerer->Shown()[0].fTitle.toStdString(), "Export to Sendrixor error");
    GString description;
    // The full description of a fresh exception with the same code, converted to UTF-8 for
    // comparison with what was shown.
    description = GSimpleException(FailingPreferencesListener::cFailure).GetFullDescription();
    EXPECT_EQ(fAnswerer->Shown()[0].fText.toStdString(), testsupport::Utf8Of(description));
    // The modal state taken for the export is given back even though it failed.
    EXPECT_EQ(fHost->ModalDepth(), 0);

    // The next choice runs the dialog as ever.
    ASSERT_TRUE(fHost->ChooseMenuItem(cFileMenu, cItemName));
    EXPECT_EQ(fCanceller->Dialogs().size(), 1u);
}
// Not only the foundation's errors: whatever the runtime, a library or anything else throws out of
// the export is shown the same way, and the host, which takes an exception out of DoAction for a
// crash, goes on.
TEST_F(ActionComponentTest, AnyErrorOfTheExportIsShownAndTheHostGoesOn)
{
    AddExportSendrixor("Proof A", {{"UserSettings", "true"}});
    fHost->OpenDocument(WriteDocument("Brochure.indd", {"1"}).string());
    Menu(cFileMenu);
    struct Case
    {
        char const* fName;
        std::function<void()> fFail;
        char const* fShown;
    };
    // How each kind of exception is shown: bad_alloc as a fixed out-of-memory text, a standard
    // exception by its what() text with non-ASCII UTF-8 bytes kept unchanged, and anything else as
    // a general text.
    Case const cases[] = {
        {"the runtime out of memory", [] { throw std::bad_alloc(); }, "Out of memory"},
        {"a library's error", [] { throw std::runtime_error("the volume went away"); },
         "the volume went away"},
        {"a library's error in UTF-8", [] { throw std::invalid_argument("Caf\xC3\xA9 is no page"); },
         "Caf\xC3\xA9 is no page"},
        {"not an exception of the standard", [] { throw 42; }, "General Exception"},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.fName);
        // Cleared so Shown() holds only this case's message box.
        fAnswerer->Clear();
        {
            ThrowingPreferencesListener const failing(c.fFail);
            ASSERT_TRUE(fHost->ChooseMenuItem(cFileMenu, cItemName));
        }
        EXPECT_FALSE(fHost->PlugInFailed());
        // Every failure comes before the dialog, so no dialog is ever recorded across all cases.
        EXPECT_TRUE(fCanceller->Dialogs().empty()) << "the dialog never came";
        ASSERT_EQ(fAnswerer->Shown().size(), 1u);
        EXPECT_EQ(fAnswerer->Shown()[0].fTitle.toStdString(), "Export to Sendrixor error");
        EXPECT_EQ(fAnswerer->Shown()[0].fText.toStdString(), c.fShown);
        EXPECT_EQ(fAnswerer->Shown()[0].fIcon, QMessageBox::Critical);
        EXPECT_EQ(fHost->ModalDepth(), 0);
    }

    // Nothing can be shown either: the host still goes on.
    GUserMessage::SetInstance(new FailingMessages);
    {
        ThrowingPreferencesListener const failing([] { throw std::bad_alloc(); });
        ASSERT_TRUE(fHost->ChooseMenuItem(cFileMenu, cItemName));
    }
    // Even with the error report failing, the host goes on and the modal state is released.
    EXPECT_FALSE(fHost->PlugInFailed());
    EXPECT_EQ(fHost->ModalDepth(), 0);
}
} // namespace
