// The start of the program as a user meets it: the start-up window, then
// the installed samples to open; and the "Tool" dock, which keeps its
// place and its size limits.
#include "app/core/app_paths.h"
#include "app/dialogs/load_sample_dlg.h"
#include "app/dialogs/splash_dlg.h"
#include "dialog_input.h"
#include "effects/core/effect_ids.h"
#include "effects/core/form_effect.h"
#include "foundation/io/data_files.h"
#include "main_frame_fixture.h"

#include <QDirIterator>
#include <QDockWidget>
#include <QFile>
#include <QListWidget>
#include <QSettings>

namespace {

using StartUp = CMainFrameTest;

// The samples installed with the program, in the test's program folder.
void InstallSamples() {
    // The samples are taken from the folder of the sample project the tests use, and copied so
    // that a test works on files of its own.
    const QString source = QFileInfo(QString::fromLatin1(SampleProjectPath())).absolutePath();
    const QString folder = QString::fromStdString(GetExeDir()) + QStringLiteral("/Sample");
    QDir().mkpath(folder);
    QDirIterator files(source, QDir::Files);
    while (files.hasNext()) {
        const QString path = files.next();
        // Keeps the plain file name, since the list shows it. QFile::copy does not overwrite, so a
        // file already in the folder stays as it is.
        QFile::copy(path, folder + QLatin1Char('/') + QFileInfo(path).fileName());
    }
}

} // namespace

TEST_F(StartUp, FirstStartShowsTheSplashThenTheSamples) {
    InstallSamples();
    QPointer<CSplashDlg> splash = CSplashDlg::ShowSplash();
    ASSERT_TRUE(splash && splash->isVisible());
    // The document starts out new, so the path and the objects checked at the end can only come
    // from the chosen sample.
    frame->Document().NewDocument();
    QStringList listed;
    context.runModal = [&listed](QDialog& dialog) {
        auto* samples = qobject_cast<CLoadSampleDlg*>(&dialog);
        if (!samples)
            return int(QDialog::Rejected);
        dialog.show();
        for (int i = 0; i < samples->List()->count(); ++i)
            listed.append(samples->List()->item(i)->text());
        SaveArtifact(&dialog, QStringLiteral("quorvane-load-sample.png"));
        // The names were collected in row order, so the position in listed is also the row in the
        // list.
        samples->List()->setCurrentRow(int(listed.indexOf(QStringLiteral("Form Effects"))));
        dialog.accept();
        return int(QDialog::Accepted);
    };
    frame->ShowStartDialogs();
    EXPECT_EQ(listed, (QStringList{QStringLiteral("Form Effects"), QStringLiteral("Painting"),
                                   QStringLiteral("Sample"), QStringLiteral("Text Effects")}));
    EXPECT_TRUE(frame->Document().GetPathName().endsWith(QStringLiteral("Form Effects.QRV")));
    int twirls = 0;
    // Each comparison adds 0 or 1, so the sum is the number of objects with the twirl effect;
    // exactly one shows that the sample's content was loaded and not just its path set.
    for (int i = 0; i < scene->GetObjectCount(); ++i)
        twirls += scene->GetObjectAt(i)->GetFormEffect()->GetId() == kTwirlEffectId;
    EXPECT_EQ(twirls, 1);
    // No key or click has closed the splash window, so it is ended here instead of being left to
    // later tests.
    splash->Expire();
}

// Settings kept in a folder of their own (the test's home, which holds no
// samples) still list the samples installed with the program, and the one
// chosen opens from there; nothing is written beside them.
TEST_F(StartUp, LoadSampleListsTheInstalledSamplesWhenTheSettingsFolderHasNone) {
    const QString installed = QFileInfo(QString::fromLatin1(SampleProjectPath())).absolutePath();
    // Taken before the command runs and sorted by name, so the comparison at the end shows any
    // file added or removed, whatever order the disk gives.
    const QStringList before = QDir(installed).entryList(QDir::Files, QDir::Name);
    QStringList listed;
    context.runModal = [&listed](QDialog& dialog) {
        auto* samples = qobject_cast<CLoadSampleDlg*>(&dialog);
        if (!samples)
            return int(QDialog::Rejected);
        for (int i = 0; i < samples->List()->count(); ++i)
            listed.append(samples->List()->item(i)->text());
        samples->List()->setCurrentRow(int(listed.indexOf(QStringLiteral("Sample"))));
        dialog.accept();
        return int(QDialog::Accepted);
    };
    frame->Commands().Action(kCmdLoadSample)->trigger();
    EXPECT_EQ(listed, (QStringList{QStringLiteral("Form Effects"), QStringLiteral("Painting"),
                                   QStringLiteral("Sample"), QStringLiteral("Text Effects")}));
    // Compared in canonical form, because the same file can be reached by differently written
    // paths or through links.
    EXPECT_EQ(QFileInfo(frame->Document().GetPathName()).canonicalFilePath(),
              QFileInfo(QString::fromLatin1(SampleProjectPath())).canonicalFilePath());
    // Looking for samples must not create the folder either.
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(home.Path()) + "/Sample"));
    EXPECT_EQ(QDir(installed).entryList(QDir::Files, QDir::Name), before);
}

TEST_F(StartUp, LoadSampleCommandOpensTheChosenSample) {
    InstallSamples();
    context.runModal = [](QDialog& dialog) {
        auto* samples = qobject_cast<CLoadSampleDlg*>(&dialog);
        if (!samples)
            return int(QDialog::Rejected);
        // Row 1 is the second name in sorted order, Painting, after Form Effects.
        samples->List()->setCurrentRow(1);
        dialog.accept();
        return int(QDialog::Accepted);
    };
    frame->Commands().Action(kCmdLoadSample)->trigger();
    EXPECT_TRUE(frame->Document().GetPathName().endsWith(QStringLiteral("Painting.QRV")));
    ASSERT_EQ(scene->GetObjectCount(), 2);
    EXPECT_EQ(scene->GetObjectAt(0)->GetTypeName(), "Painter");
}

TEST_F(StartUp, ToolDockKeepsItsLimitsAndItsPlace) {
    auto* dock = frame->findChild<QDockWidget*>(QStringLiteral("ToolboxDock"));
    ASSERT_NE(dock, nullptr);
    EXPECT_EQ(dock->windowTitle(), QStringLiteral("Tool"));
    EXPECT_EQ(dock->maximumSize(), QSize(1024, 768));
    EXPECT_EQ(dock->minimumSize(), QSize(2, 2));
    frame->show();
    // Floating comes first: a docked panel gets its size from the main window's layout, and the
    // resize below would not test the panel's own limits.
    dock->setFloating(true);
    // Far above both limits, so width and height are each cut, to 1024 and 768 at most.
    dock->resize(3000, 3000);
    EXPECT_LE(dock->width(), 1024);
    EXPECT_LE(dock->height(), 768);
    {
        // The inner scope ends the life of this settings object, which writes its values to the
        // file before the second one reads them.
        QSettings profile(ProfilePath(), QSettings::IniFormat);
        frame->SaveLayout(profile);
    }
    // The old frame is destroyed before the new one is built; with the assignment alone both would
    // exist at once on the same scene.
    frame.reset();
    frame = std::make_unique<CMainFrame>(*scene, context);
    QSettings profile(ProfilePath(), QSettings::IniFormat);
    frame->RestoreLayout(profile);
    auto* restored = frame->findChild<QDockWidget*>(QStringLiteral("ToolboxDock"));
    ASSERT_NE(restored, nullptr);
    // The floating state was set on the destroyed frame only, so it can reach this dock only
    // through the saved profile.
    EXPECT_TRUE(restored->isFloating());
}
