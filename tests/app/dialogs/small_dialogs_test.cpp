// The frame count prompt, the sample chooser, the system setup and the
// start-up window, driven as a user drives them.
#include "app/dialogs/load_sample_dlg.h"
#include "app/dialogs/splash_dlg.h"
#include "app/dialogs/system_setup_dlg.h"
#include "app/panels/add_frames_dlg.h"
#include "app_fixture.h"
#include "dialog_input.h"
#include "foundation/geometry/path_colours.h"
#include "foundation/io/data_files.h"
#include "foundation/io/string_array.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>

namespace {

using AddFrames = CAppTest;

} // namespace

// The flag changes the title but not the range: both forms start at 2, and the accepted count is
// held between 1 and 1000. So 5000 comes back as 1000 and 0 comes back as 1.
TEST_F(AddFrames, BothFacesOfferTwoFramesInOneToAThousand) {
    for (const bool simulated : {true, false}) {
        CAddFramesDlg dialog(simulated);
        EXPECT_EQ(dialog.windowTitle(), simulated ? QStringLiteral("Animate Simulate Control")
                                                  : QStringLiteral("Add Frames"));
        EXPECT_EQ(ShownValue(&dialog, CAddFramesDlg::kCountId), 2);
        EnterValue(&dialog, CAddFramesDlg::kCountId, QStringLiteral("5000"));
        dialog.accept();
        EXPECT_EQ(dialog.GetFrameCount(), 1000);
        // A new dialog, because the first one has been accepted and already holds 1000.
        CAddFramesDlg other(simulated);
        EnterValue(&other, CAddFramesDlg::kCountId, QStringLiteral("0"));
        // The zero is entered again over a field that has taken it once; the accepted count must
        // still be 1.
        EnterValue(&other, CAddFramesDlg::kCountId, QStringLiteral("0"));
        other.accept();
        EXPECT_EQ(other.GetFrameCount(), 1);
    }
    // A count set by the caller replaces the starting 2 and shows before anything is typed or
    // accepted.
    CAddFramesDlg preset(true);
    preset.SetFrameCount(5);
    EXPECT_EQ(ShownValue(&preset, CAddFramesDlg::kCountId), 5);
}

namespace {

// Gives the dialog a sample folder under the test's control and answers it through
// context.runModal. The paths the dialog asks to open are collected instead of being loaded, so no
// real project file is needed.
class LoadSample : public CAppTest {
protected:
    // The test's own program folder holds a "Sample" folder, which then
    // stands in for the installed samples.
    void SetUp() override {
        CAppTest::SetUp();
        QDir().mkpath(Folder());
        // The folder must exist before this check, even though it is still empty. If the dialog
        // looked elsewhere, the tests would list other samples than those they create.
        ASSERT_EQ(CLoadSampleDlg::SampleFolder(), Folder());
    }
    QString Folder() const { return QString::fromStdString(TempPath("Sample")); }
    // An empty file is enough, as these tests look at names and paths and never at content. A
    // failed open ends only this helper, though the test is marked as failed.
    void Touch(const QString& name) {
        QFile file(Folder() + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // The dialog's run, answered: OK with the box set as asked; returns
    // the paths it opened.
    QStringList RunAnswering(bool notAgain, int result) {
        QStringList opened;
        CLoadSampleDlg dialog([&opened](const QString& path) {
            opened.append(path);
            return true;
        });
        // The callback stays in the context after this method ends, so the answer and the box
        // state are captured by value, while runs is reached through the fixture.
        context.runModal = [&, notAgain, result](QDialog& shown) {
            ++runs;
            auto& sample = static_cast<CLoadSampleDlg&>(shown);
            sample.NotAgain()->setChecked(notAgain);
            // The dialog's own accept or reject is called, not just the result returned, because
            // storing the choice and opening the sample belong to the dialog's handling.
            if (result == QDialog::Accepted)
                sample.accept();
            else
                sample.reject();
            return result;
        };
        // Once the user has chosen not to see the dialog again, Run does not reach the callback,
        // and runs stays as it is.
        dialog.Run(context);
        return opened;
    }
    // Dialogs really shown, added up over the RunAnswering calls of one test.
    int runs = 0;
};

} // namespace

// The extension must be exactly qrv in any mix of cases, so c.qrvx and notes.txt drop out. Names
// appear without extension and are sorted regardless of case; by character code D would come
// before a and b.
TEST_F(LoadSample, ListsProjectFilesInAnyCase) {
    for (const char* name : {"b.QRV", "a.qrv", "c.qrvx", "notes.txt", "D.Qrv"})
        Touch(QString::fromLatin1(name));
    // No callback for opening is needed, since this dialog is only looked at.
    CLoadSampleDlg dialog({});
    QStringList shown;
    for (int i = 0; i < dialog.List()->count(); ++i)
        shown.append(dialog.List()->item(i)->text());
    EXPECT_EQ(shown, (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("D")}));
    // The first row is chosen from the start, so OK works without a click in the list.
    EXPECT_EQ(dialog.List()->currentRow(), 0);
}

TEST_F(LoadSample, OkOpensTheChosenSampleAndKeepsTheChoice) {
    Touch(QStringLiteral("one.QRV"));
    Touch(QStringLiteral("two.QRV"));
    // Cancel with the box ticked stores nothing.
    EXPECT_TRUE(RunAnswering(true, QDialog::Rejected).isEmpty());
    EXPECT_FALSE(CLoadSampleDlg::IsSuppressed());
    // No row is chosen by the answer, so the preselected first entry, one, is what opens.
    const QStringList opened = RunAnswering(true, QDialog::Accepted);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened.first().endsWith(QStringLiteral("/one.QRV")));
    EXPECT_TRUE(CLoadSampleDlg::IsSuppressed());
    std::vector<uint8_t> block;
    ASSERT_TRUE(LoadDataFile("ShowNextTime", block));
    // The choice is stored as four bytes with the low byte first, so a ticked box reads 1, 0, 0,
    // 0.
    EXPECT_EQ(block, (std::vector<uint8_t>{1, 0, 0, 0}));
    // The next start (and the command) no longer shows it.
    EXPECT_EQ(runs, 2);
    // The count of 2 comes from the cancelled run and the accepted one; this third call must not
    // add to it.
    RunAnswering(false, QDialog::Accepted);
    EXPECT_EQ(runs, 2);
}

// With an empty list OK has no path to pass on, but the unticked box is still written as four zero
// bytes. Loading the block must succeed, which tells a stored "show it again" from nothing stored.
TEST_F(LoadSample, OkWithoutSamplesOpensNothingAndStillStoresTheChoice) {
    EXPECT_TRUE(RunAnswering(false, QDialog::Accepted).isEmpty());
    std::vector<uint8_t> block;
    ASSERT_TRUE(LoadDataFile("ShowNextTime", block));
    EXPECT_EQ(block, (std::vector<uint8_t>{0, 0, 0, 0}));
}

namespace {

// Opens the dialog on the scene's live system settings. Its two outlets are replaced by records:
// refreshes counts the requests to redraw, and told keeps the messages a user would have to click
// away.
class SystemSetup : public CAppTest {
protected:
    std::unique_ptr<CSystemSetupDlg> Open() {
        auto dialog = std::make_unique<CSystemSetupDlg>(*scene, [this] { ++refreshes; });
        dialog->SetTeller([this](const QString& text) { told.append(text); });
        return dialog;
    }
    // Reads the list from storage rather than from the widget, so a test sees what has been saved
    // and not just what is displayed.
    std::vector<std::string> StoredFolders() {
        CStringArray folders;
        // The spelling is part of the key and has to match the one the dialog stores under; any
        // other would not find its list.
        LoadDataObject("IAMGE_PATH", folders);
        return folders.items;
    }
    int refreshes = 0;
    QStringList told;
};

} // namespace

TEST_F(SystemSetup, ARepeatedFolderIsRefused) {
    auto dialog = Open();
    EXPECT_EQ(dialog->Folders()->count(), 0);
    // Stands in for the folder picker and gives the same path to both clicks below; the second one
    // must yield the message and leave one entry.
    dialog->SetFolderChooser([] { return QStringLiteral("/pictures/a"); });
    dialog->findChild<QPushButton*>(QStringLiteral("AddFolder"))->click();
    dialog->findChild<QPushButton*>(QStringLiteral("AddFolder"))->click();
    EXPECT_EQ(told, QStringList{QStringLiteral("Repeat path!")});
    EXPECT_EQ(dialog->Folders()->count(), 1);
    dialog->SetFolderChooser([] { return QStringLiteral("/pictures/b"); });
    dialog->findChild<QPushButton*>(QStringLiteral("AddFolder"))->click();
    // The dialog has not been accepted at this point: folders are stored as soon as they are
    // added, in the order they were added.
    EXPECT_EQ(StoredFolders(), (std::vector<std::string>{"/pictures/a", "/pictures/b"}));
    // "-" with nothing selected keeps the list; with a selection removes it.
    dialog->Folders()->clearSelection();
    dialog->findChild<QPushButton*>(QStringLiteral("RemoveFolder"))->click();
    EXPECT_EQ(StoredFolders().size(), 2u);
    dialog->Folders()->setCurrentRow(0);
    dialog->findChild<QPushButton*>(QStringLiteral("RemoveFolder"))->click();
    EXPECT_EQ(StoredFolders(), (std::vector<std::string>{"/pictures/b"}));
    // The list comes back in the next dialog.
    auto again = Open();
    ASSERT_EQ(again->Folders()->count(), 1);
    EXPECT_EQ(again->Folders()->item(0)->text(), QStringLiteral("/pictures/b"));
}

TEST_F(SystemSetup, ChangesApplyAtOnceAndCancelPutsThemBack) {
    // A reference to the live settings, so the checks below see each change while the dialog is
    // still open.
    CSystemSettings& settings = scene->GetSystemSettings();
    // The grid starts switched off, so that one click on its box must switch it on.
    settings[SystemWord::ShowGrid] = 0;
    settings[SystemWord::GridSize] = 10;
    // A copy of the values on opening, against which the cancel is compared as a whole.
    const CSystemSettings opened = settings;
    // The path line colour is read through a function of its own and not from the settings, so it
    // needs its own comparison after the cancel.
    const uint32_t lineColour = GetPathLineColor();
    {
        auto dialog = Open();
        dialog->findChild<QCheckBox*>(QStringLiteral("Check1252"))->click();
        EXPECT_EQ(settings[SystemWord::ShowGrid], 1) << "the canvas shows the grid at once";
        EnterValue(dialog.get(), CSystemSetupDlg::kDefaultFramesId, QStringLiteral("40"));
        EXPECT_EQ(settings[SystemWord::DefaultFrames], 40);
        // Only a lower bound: the canvas has to be refreshed, but how often is left open.
        EXPECT_GE(refreshes, 1);
        dialog->findChild<QCheckBox*>(QStringLiteral("Check1253"))->click();
        EXPECT_EQ(told.size(), 1);
        // The starting value is not set by the test, so the expected one is worked out as its
        // opposite.
        EXPECT_EQ(settings[SystemWord::IndependentDevice],
                  opened[SystemWord::IndependentDevice] ? 0 : 1);
        // By now the grid, the default frames and the device choice have all changed in the live
        // settings; reject has to undo the three together.
        dialog->reject();
    }
    EXPECT_EQ(settings, opened);
    EXPECT_EQ(GetPathLineColor(), lineColour);
    {
        auto dialog = Open();
        dialog->findChild<QCheckBox*>(QStringLiteral("Check1252"))->click();
        // The undo steps have an upper limit, so the 99 typed here is read back as 32 after
        // accept.
        EnterValue(dialog.get(), CSystemSetupDlg::kUndoStepsId, QStringLiteral("99"));
        dialog->accept();
    }
    EXPECT_EQ(settings[SystemWord::ShowGrid], 1);
    EXPECT_EQ(settings[SystemWord::UndoLevels], 32);
}

namespace {

using Splash = CAppTest;

} // namespace

// A key press while the window shows closes it and is not typed into the
// program; a later key is.
TEST_F(Splash, AKeyClosesItAndIsNotDelivered) {
    QLineEdit field;
    field.show();
    field.setFocus();
    // The guarded pointer becomes null when the window is deleted, which is how the test can tell
    // deletion from mere hiding.
    QPointer<CSplashDlg> splash = CSplashDlg::ShowSplash();
    ASSERT_TRUE(splash && splash->isVisible());
    CSplashDlg::SetSplashText(splash, QStringLiteral("Initialize Editor Window"));
    EXPECT_EQ(splash->Text(), QStringLiteral("Initialize Editor Window"));
    SaveArtifact(splash, QStringLiteral("quorvane-splash.png"));
    // The key goes to the field and not to the splash window, yet the window must notice it, close
    // and keep it from the field.
    PressKey(&field, Qt::Key_A, QStringLiteral("a"));
    // The window is deleted through a deferred delete, which waits for the event loop; this
    // carries it out at once.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(splash.isNull());
    EXPECT_EQ(field.text(), QString());
    PressKey(&field, Qt::Key_B, QStringLiteral("b"));
    EXPECT_EQ(field.text(), QStringLiteral("b"));
    // Nothing is shown any more.
    CSplashDlg::SetSplashText(splash, QStringLiteral("late"));
}

TEST_F(Splash, AClickClosesItAndTheTimeOutDoesToo) {
    QPushButton button(QStringLiteral("Push"));
    int pushed = 0;
    QObject::connect(&button, &QPushButton::clicked, [&pushed] { ++pushed; });
    button.show();
    QPointer<CSplashDlg> splash = CSplashDlg::ShowSplash();
    const QPoint centre = button.rect().center();
    // Press and release are sent separately to the button, which together would make a click. The
    // press is used up by closing the window, so the button never goes down and the release alone
    // does not count as a push.
    QMouseEvent press(QEvent::MouseButtonPress, centre, button.mapToGlobal(centre), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&button, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, centre, button.mapToGlobal(centre),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&button, &release);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(splash.isNull());
    EXPECT_EQ(pushed, 0) << "the press that closed the window pressed nothing";

    splash = CSplashDlg::ShowSplash();
    // Ends the window's time directly, so the test need not wait for it.
    splash->Expire();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(splash.isNull());
}
