// The "Export Animation Package" dialog on the offscreen platform: its OK
// check, the style pictures of the program's "Gif" folder, the attribute
// record it makes, its size estimate and its loop that leaves the main
// window usable. Command 32868 itself is tested with the other exports.
#include "app/export/export_package_dialog.h"
#include "app/export/export_save_dialogs.h"
#include "app_fixture.h"
#include "foundation/io/data_files.h"
#include "package_frames.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Works the package dialog through its widgets and compares what comes out: the reported messages,
// the style path, the encoded record, the size text and the result of its loop. The small helpers
// find controls by name or caption and read numbers from the record. Style pictures are files in
// the program's Gif folder, so those tests prepare files first and open the dialog afterwards.
// Values that outlast a dialog, such as the custom size, are checked by opening a second one.
uint32_t Le32(const std::vector<uint8_t>& bytes, size_t at) {
    uint32_t value = 0;
    // Copying the bytes allows any offset, aligned or not. The caller must see to it that four
    // bytes follow: the last offset read here is 116, within the 124 bytes of fields.
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

QStringList Items(const QListWidget& list) {
    QStringList items;
    for (int i = 0; i < list.count(); ++i)
        items << list.item(i)->text();
    return items;
}

// Clicks the button instead of setting its state, so the dialog reacts as to a user. The caption
// must match exactly; without a match nothing happens.
void ClickRadio(QWidget& dialog, const char* text) {
    for (QRadioButton* radio : dialog.findChildren<QRadioButton*>())
        if (radio->text() == QLatin1String(text))
            radio->click();
}

// Gives null when no spin box has this name, and the callers use the result unchecked, so names
// here must follow those in the dialog.
QSpinBox* Spin(QWidget& dialog, const char* name) {
    return dialog.findChild<QSpinBox*>(QString::fromLatin1(name));
}

class ExportPackageDialogTest : public CAppTest {};

TEST_F(ExportPackageDialogTest, OkNeedsTheExecutablePath) {
    CExportPackageDlg dialog;
    dialog.show();
    // With no path entered, accept must report once and leave the dialog open with its result not
    // accepted.
    dialog.accept();
    ASSERT_EQ(reports.entries.size(), 1u);
    EXPECT_EQ(reports.entries[0].text, "Please enter executable file!");
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_NE(dialog.result(), QDialog::Accepted);

    // The file is never created: the check asks for a path, not for an existing file.
    dialog.ExeEdit()->setText(QString::fromStdString(TempPath("show")));
    dialog.accept();
    // Still the one entry from the first attempt, so the second accept reported nothing.
    EXPECT_EQ(reports.entries.size(), 1u);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.ExePath(), TempPath("show"));
}

TEST_F(ExportPackageDialogTest, StylesAreTheGifFoldersPictures) {
    // No "Gif" folder: no picture to choose.
    {
        CExportPackageDlg dialog;
        EXPECT_EQ(Items(*dialog.StyleList()), QStringList{QStringLiteral("(None)")});
        EXPECT_EQ(dialog.GetStylePath(), "");
    }
    const std::string folder = GetExeDir() + "/Gif/";
    // Makes the Gif folder and, inside it, a directory whose name looks like a picture; it must
    // not be listed.
    fs::create_directories(folder + "folder.gif");
    for (const char* name : {"b.GIF", "a.gif", "c.emf", "notes.txt"})
        WriteFileBytes(folder + name, {'G', 'I', 'F'});
    // Opened after the files are written. Sorting ignores case, so a.gif comes before b.GIF, and
    // notes.txt is left out for its extension.
    CExportPackageDlg dialog;
    EXPECT_EQ(Items(*dialog.StyleList()),
              (QStringList{QStringLiteral("(None)"), QStringLiteral("a.gif"),
                           QStringLiteral("b.GIF"), QStringLiteral("c.emf")}));
    EXPECT_EQ(dialog.StyleList()->currentRow(), 0);
    const struct {
        int row;
        std::string path;
    } cases[] = {{1, folder + "a.gif"}, {3, folder + "c.emf"}, {0, ""}};
    // The row for no picture comes last, which shows that the path becomes empty again after a
    // picture was chosen.
    for (const auto& c : cases) {
        dialog.StyleList()->setCurrentRow(c.row);
        EXPECT_EQ(dialog.GetStylePath(), c.path) << c.row;
    }
    // A name that is not the folder's own never becomes a path.
    for (const char* name : {"..", "../a.gif", "."}) {
        dialog.StyleList()->addItem(QString::fromLatin1(name));
        dialog.StyleList()->setCurrentRow(dialog.StyleList()->count() - 1);
        EXPECT_EQ(dialog.GetStylePath(), "") << name;
    }
}

TEST_F(ExportPackageDialogTest, ImportedStyleIsCopiedIntoTheFolderAndListed) {
    const std::string source = TempPath("pictures/frame.gif");
    fs::create_directories(TempPath("pictures"));
    WriteGif(source, 8, 6);
    CExportPackageDlg dialog;
    // Answers the file dialog with the source path, and checks by the title that it is the import
    // dialog that was opened.
    dialog.SetFileDialogAnswer([&](CExportSaveDialog& file) {
        EXPECT_EQ(file.windowTitle(), QStringLiteral("Import image File"));
        return QString::fromStdString(source);
    });
    dialog.ImportStyleButton()->click();
    // The picture keeps its name, and StyleFolder already ends with a slash, so the name can be
    // added directly.
    const std::string copied = CExportPackageDlg::StyleFolder() + "frame.gif";
    EXPECT_EQ(ReadFileBytes(copied), ReadFileBytes(source));
    EXPECT_TRUE(Items(*dialog.StyleList()).contains(QStringLiteral("frame.gif")));
    // The next import dialog starts where this one found the picture.
    std::vector<uint8_t> block;
    ASSERT_TRUE(LoadDataFile("gIFFilePath", block));
    // Stored as plain text without a closing zero: the folder with its slash, not the picture's
    // path.
    EXPECT_EQ(std::string(block.begin(), block.end()), TempPath("pictures") + "/");
}

TEST_F(ExportPackageDialogTest, RecordHoldsTheControlsAndTheMessage) {
    const struct {
        const char* message;
        int start, end;
        bool custom;
        bool loopForever;
    } cases[] = {
        {"", 0, 9, false, true},
        {"A", 5, 9, true, false},
        {"Hello there", 8, 1, true, true},
    };
    for (const auto& c : cases) {
        CExportPackageDlg dialog;
        dialog.MessageEdit()->setText(QString::fromLatin1(c.message));
        dialog.findChild<QComboBox*>(QStringLiteral("StartPosition"))->setCurrentIndex(c.start);
        dialog.findChild<QComboBox*>(QStringLiteral("EndPosition"))->setCurrentIndex(c.end);
        ClickRadio(dialog, c.custom ? "Custom Dimensions" : "Default Dimensions");
        ClickRadio(dialog, c.loopForever ? "Loop Infinitely" : "Loop Count");
        Spin(dialog, "Width")->setValue(300);
        Spin(dialog, "Height")->setValue(120);
        Spin(dialog, "LoopCount")->setValue(7);

        // The record is compared byte by byte, as its layout is fixed. For "Hello there", 11
        // characters, it has 124 + 2 + 11 + 1 = 138 bytes.
        const std::vector<uint8_t> record = dialog.CreateAnimAttrib().Encode();
        const size_t length = std::strlen(c.message);
        // 124 bytes of fields, the length, the message, its zero.
        ASSERT_EQ(record.size(), 124 + 2 + length + 1) << c.message;
        // The length takes two bytes, low byte first, and does not count the closing zero.
        EXPECT_EQ(record[124] | record[125] << 8, int(length));
        EXPECT_EQ(std::string(record.begin() + 126, record.begin() + 126 + long(length)),
                  c.message);
        EXPECT_EQ(record.back(), 0);
        // Reads from the start up to the first zero, so the record has to begin with the
        // zero-ended font name.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(record.data())), "Arial");
        const struct {
            size_t offset;
            // Width, height and loop count are written even when the default size or the endless
            // loop makes them idle. The word at 108 is 0 for an endless loop and 1 for a counted
            // one.
            uint32_t value;
        } fields[] = {{88, uint32_t(c.start)},
                      {92, uint32_t(c.end)},
                      {96, c.custom ? 1u : 0u},
                      {100, 300},
                      {104, 120},
                      {108, c.loopForever ? 0u : 1u},
                      {112, 7},
                      {116, 255}};
        for (const auto& field : fields)
            EXPECT_EQ(Le32(record, field.offset), field.value)
                << c.message << " offset " << field.offset;
    }
}

TEST_F(ExportPackageDialogTest, CustomSizeIsKeptForTheNextPackage) {
    {
        // This dialog is never accepted; the sizes have to be kept all the same by the time it is
        // gone.
        CExportPackageDlg dialog;
        EXPECT_EQ(Spin(dialog, "Width")->value(), 256);
        EXPECT_EQ(Spin(dialog, "Height")->value(), 256);
        Spin(dialog, "Width")->setValue(640);
        Spin(dialog, "Height")->setValue(48);
    }
    CExportPackageDlg dialog;
    // Read from the record's source and not from the spin boxes, so the kept size is shown to
    // reach the package too.
    const CExeAnimAttrib attrib = dialog.CreateAnimAttrib();
    EXPECT_EQ(attrib.width, 640);
    EXPECT_EQ(attrib.height, 48);
}

TEST_F(ExportPackageDialogTest, EstimateCountsEveryPart) {
    const std::string sound = TempPath("take.wav");
    // Only the size of the file matters to the estimate, so its bytes need not be real sound.
    WriteFileBytes(sound, std::vector<uint8_t>(5000, 1));
    const struct {
        const char* message;
        std::string sound;
        uint64_t animation, player;
        const char* text;
    } cases[] = {
        // 10000 + 2000 + 128 bytes.
        {"", "", 10000, 2000, "11 KB"},
        // A one-character message adds nothing to the 128 bytes.
        {"A", "", 10000, 2000, "11 KB"},
        // Plus 5000 bytes of sound: 17128.
        {"", sound, 10000, 2000, "16 KB"},
        // A sound that is not there counts nothing.
        {"", TempPath("missing.wav"), 10000, 2000, "11 KB"},
        // One byte short of 3 KB; a message of two characters or more adds
        // all but one of them.
        {"", "", 3 * 1024 - 129, 0, "2 KB"},
        {"A", "", 3 * 1024 - 129, 0, "2 KB"},
        {"AB", "", 3 * 1024 - 129, 0, "3 KB"},
    };
    for (const auto& c : cases) {
        CExportPackageDlg dialog;
        dialog.SetSizes(c.animation, c.player);
        dialog.MessageEdit()->setText(QString::fromLatin1(c.message));
        dialog.SoundEdit()->setText(QString::fromStdString(c.sound));
        // Whole kilobytes, rounded down: 10000 + 2000 + 128 = 12128 bytes are 11 KB. In the last
        // cases 3071 bytes still show 2 KB, and the one byte that "AB" adds makes 3072, which is 3
        // KB.
        EXPECT_EQ(dialog.SizeText().toStdString(), c.text) << c.message << c.sound;
    }
}

TEST_F(ExportPackageDialogTest, TheOwnerStaysUsableWhileTheDialogRuns) {
    QWidget owner;
    owner.show();
    CExportPackageDlg dialog(&owner);
    bool checked = false;
    // Set before DoModal, which does not return until the dialog ends; the timer fires once its
    // event loop runs, and its accept is what ends that loop.
    QTimer::singleShot(0, &dialog, [&] {
        EXPECT_TRUE(dialog.isVisible());
        // The dialog waits in a loop of its own without being modal to the application, which is
        // why the owner stays enabled.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_TRUE(owner.isEnabled());
        checked = true;
        dialog.ExeEdit()->setText(QString::fromStdString(TempPath("show")));
        dialog.accept();
    });
    EXPECT_EQ(dialog.DoModal(), QDialog::Accepted);
    // Without this a timer that never ran its checks could go unnoticed.
    EXPECT_TRUE(checked);

    // The same dialog is run a second time, and its result must be the new rejection and not the
    // acceptance left from the first run.
    QTimer::singleShot(0, &dialog, [&] { dialog.reject(); });
    EXPECT_EQ(dialog.DoModal(), QDialog::Rejected);
}

} // namespace
