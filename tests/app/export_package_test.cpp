// The "Export Animation Package" dialog on the offscreen platform: its OK
// check, the style pictures of the program's "Gif" folder, the attribute
// record it makes, its size estimate and its loop that leaves the main
// window usable; then command 32868 writing a package that the real
// quorvane-player plays back headless.
#include "app/export_commands.h"
#include "app/export_package_dialog.h"
#include "app/export_save_dialogs.h"
#include "app/main_frame.h"
#include "app_fixture.h"
#include "command_runner.h"
#include "foundation/imagefile/image_file_reader.h"
#include "foundation/io/data_files.h"
#include "foundation/raster/argb_image.h"
#include "media/gif_animation.h"
#include "media/palette_frame.h"
#include "scene/frame_renderer.h"
#include "scene/sample_project.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// The command tests give the project this output size, render at it and expect the player's
// pictures to come back at exactly 40 x 30.
constexpr int kWidth = 40;
constexpr int kHeight = 30;

// Copying through memcpy lets the offset be unaligned. The bytes are taken in the host's order, so
// the value is little-endian only on a little-endian host. Nothing checks the range: at + 4 must
// not pass the end, so callers compare the size first.
uint32_t Le32(const std::vector<uint8_t>& bytes, size_t at) {
    uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

// A one-frame GIF of w x h pixels: white with a red left half.
void WriteGif(const std::string& path, int w, int h) {
    // Pixels are 0xAARRGGBB, so both colours are opaque. The half is an integer division: a width
    // of 8 makes columns 0 to 3 red.
    std::vector<uint32_t> pixels(size_t(w) * size_t(h), 0xFFFFFFFFu);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w / 2; ++x)
            pixels[size_t(y) * size_t(w) + size_t(x)] = 0xFFFF0000u;
    const CPaletteFrame frame =
        CreatePaletteFrameImage(CFrameImageParams{}, pixels.data(), w, h, 256);
    // A failing ASSERT leaves only this helper, not the test that called it. A caller that depends
    // on the file has to look at HasFatalFailure() itself.
    ASSERT_TRUE(frame.image);
    CGifAnimationWriter writer;
    ASSERT_TRUE(writer.Open(path, w, h, false)) << writer.GetError();
    ASSERT_TRUE(writer.AddFrame(*frame.image, 0, 0, 10)) << writer.GetError();
    ASSERT_TRUE(writer.Close()) << writer.GetError();
}

// Texts come in row order, so comparing the result with a list checks the sorting as well as the
// contents.
QStringList Items(const QListWidget& list) {
    QStringList items;
    for (int i = 0; i < list.count(); ++i)
        items << list.item(i)->text();
    return items;
}

// The text must match the button's label exactly, including odd spelling and a trailing space. If
// no button matches, nothing is clicked and no failure is raised here; the test then sees the
// dialog's previous choice.
void ClickRadio(QWidget& dialog, const char* text) {
    for (QRadioButton* radio : dialog.findChildren<QRadioButton*>())
        if (radio->text() == QLatin1String(text))
            radio->click();
}

// Looks the box up by object name and gives null when there is none. Callers use the result
// without a check, so a renamed control crashes the test instead of failing it.
QSpinBox* Spin(QWidget& dialog, const char* name) {
    return dialog.findChild<QSpinBox*>(QString::fromLatin1(name));
}

class ExportPackageDialogTest : public CAppTest {};

TEST_F(ExportPackageDialogTest, OkNeedsTheExecutablePath) {
    CExportPackageDlg dialog;
    dialog.show();
    // With the path still empty, accept() has to report once and leave the dialog open without an
    // accepted result.
    dialog.accept();
    ASSERT_EQ(reports.entries.size(), 1u);
    EXPECT_EQ(reports.entries[0].text, "Please enter executable file!");
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_NE(dialog.result(), QDialog::Accepted);

    dialog.ExeEdit()->setText(QString::fromStdString(TempPath("show")));
    dialog.accept();
    // The count is still the one from the refused attempt, so the second accept() reported
    // nothing.
    EXPECT_EQ(reports.entries.size(), 1u);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.ExePath(), TempPath("show"));
}

TEST_F(ExportPackageDialogTest, StylesAreTheGifFoldersPictures) {
    // No "Gif" folder: no picture to choose.
    {
        // This dialog is gone before the folder is made. The one below is constructed after the
        // files exist, so its list can hold them from the start.
        CExportPackageDlg dialog;
        EXPECT_EQ(Items(*dialog.StyleList()), QStringList{QStringLiteral("(None)")});
        EXPECT_EQ(dialog.GetStylePath(), "");
    }
    const std::string folder = GetExeDir() + "/Gif/";
    // One call makes both the "Gif" folder and a directory inside it whose name ends like a
    // picture. That directory must not be listed.
    fs::create_directories(folder + "folder.gif");
    // The names cover an upper-case extension, a second picture type and a type to leave out.
    // "b.GIF" is written before "a.gif" but expected after it, so the order is not that of
    // creation. Three bytes are no complete picture, so listing can't depend on decoding the file.
    for (const char* name : {"b.GIF", "a.gif", "c.emf", "notes.txt"})
        WriteFileBytes(folder + name, {'G', 'I', 'F'});
    CExportPackageDlg dialog;
    EXPECT_EQ(Items(*dialog.StyleList()),
              (QStringList{QStringLiteral("(None)"), QStringLiteral("a.gif"),
                           QStringLiteral("b.GIF"), QStringLiteral("c.emf")}));
    EXPECT_EQ(dialog.StyleList()->currentRow(), 0);
    // Row 0 comes last to show that going back to "(None)" clears a path that an earlier row had
    // given.
    const struct {
        int row;
        std::string path;
    } cases[] = {{1, folder + "a.gif"}, {3, folder + "c.emf"}, {0, ""}};
    for (const auto& c : cases) {
        dialog.StyleList()->setCurrentRow(c.row);
        EXPECT_EQ(dialog.GetStylePath(), c.path) << c.row;
    }
    // A name that is not the folder's own never becomes a path.
    for (const char* name : {"..", "../a.gif", "."}) {
        // The item is put straight into the widget, past the folder scan, and then selected as the
        // last row. GetStylePath() therefore has to judge the text itself.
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
    // The answer stands in for a user picking a file, and it also checks which dialog was about to
    // be shown.
    dialog.SetFileDialogAnswer([&](CExportSaveDialog& file) {
        EXPECT_EQ(file.windowTitle(), QStringLiteral("Import image File"));
        return QString::fromStdString(source);
    });
    dialog.ImportStyleButton()->click();
    const std::string copied = CExportPackageDlg::StyleFolder() + "frame.gif";
    EXPECT_EQ(ReadFileBytes(copied), ReadFileBytes(source));
    EXPECT_TRUE(Items(*dialog.StyleList()).contains(QStringLiteral("frame.gif")));
    // The next import dialog starts where this one found the picture.
    std::vector<uint8_t> block;
    ASSERT_TRUE(LoadDataFile("gIFFilePath", block));
    // The whole block is compared, so the stored folder ends with a slash and has no zero byte
    // after it.
    EXPECT_EQ(std::string(block.begin(), block.end()), TempPath("pictures") + "/");
}

TEST_F(ExportPackageDialogTest, RecordHoldsTheControlsAndTheMessage) {
    // Positions 0 and 9, and an end before the start, must be stored as chosen. The messages have
    // 0, 1 and 11 characters, because the record's length depends on them.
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
        ClickRadio(dialog, c.custom ? "Custom Dimemtions " : "Default Dimemtions");
        ClickRadio(dialog, c.loopForever ? "Loop Infinitly" : "Loop Count");
        // The size and the loop count are set in every case, also when the default size or endless
        // looping is chosen. The record is expected to hold them regardless; separate fields say
        // whether they apply.
        Spin(dialog, "Width")->setValue(300);
        Spin(dialog, "Height")->setValue(120);
        Spin(dialog, "LoopCount")->setValue(7);

        const std::vector<uint8_t> record = dialog.CreateAnimAttrib().Encode();
        const size_t length = std::strlen(c.message);
        // 124 bytes of fields, the length, the message, its zero.
        ASSERT_EQ(record.size(), 124 + 2 + length + 1) << c.message;
        // The length is two bytes, low byte first; the shift binds tighter than the |. For "Hello
        // there" this is 11 | 0 << 8 = 11.
        EXPECT_EQ(record[124] | record[125] << 8, int(length));
        EXPECT_EQ(std::string(record.begin() + 126, record.begin() + 126 + long(length)),
                  c.message);
        EXPECT_EQ(record.back(), 0);
        // The name at the start of the record is zero-terminated, so constructing the string from
        // a plain pointer stops at its end.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(record.data())), "Arial");
        // Byte offsets of 32-bit fields. The one at 108 runs opposite to the case's flag: 0 means
        // loop forever and 1 means use the count at 112.
        const struct {
            size_t offset;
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
        // This dialog is never accepted and no record is taken from it, so the sizes must be kept
        // without an OK. The 256 x 256 check makes sure that the later 640 x 48 can't be left over
        // from before.
        CExportPackageDlg dialog;
        EXPECT_EQ(Spin(dialog, "Width")->value(), 256);
        EXPECT_EQ(Spin(dialog, "Height")->value(), 256);
        Spin(dialog, "Width")->setValue(640);
        Spin(dialog, "Height")->setValue(48);
    }
    CExportPackageDlg dialog;
    const CExeAnimAttrib attrib = dialog.CreateAnimAttrib();
    EXPECT_EQ(attrib.width, 640);
    EXPECT_EQ(attrib.height, 48);
}

TEST_F(ExportPackageDialogTest, EstimateCountsEveryPart) {
    const std::string sound = TempPath("take.wav");
    WriteFileBytes(sound, std::vector<uint8_t>(5000, 1));
    // The text is in whole kilobytes, rounded down: 12128 / 1024 is 11.8 and gives 11, and 17128
    // gives 16. In the last three cases 2943 + 128 = 3071 gives 2, and the one byte that "AB" adds
    // makes 3072, which gives 3.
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
        EXPECT_EQ(dialog.SizeText().toStdString(), c.text) << c.message << c.sound;
    }
}

TEST_F(ExportPackageDialogTest, TheOwnerStaysUsableWhileTheDialogRuns) {
    QWidget owner;
    owner.show();
    CExportPackageDlg dialog(&owner);
    bool checked = false;
    // A zero timer fires only once an event loop runs, which here is the one inside DoModal(). The
    // checks therefore see the dialog while it is waiting for an answer.
    QTimer::singleShot(0, &dialog, [&] {
        EXPECT_TRUE(dialog.isVisible());
        // A dialog run modally would be returned here and would block the owner's input.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_TRUE(owner.isEnabled());
        checked = true;
        // accept() refuses an empty path, and then DoModal() would go on waiting.
        dialog.ExeEdit()->setText(QString::fromStdString(TempPath("show")));
        dialog.accept();
    });
    EXPECT_EQ(dialog.DoModal(), QDialog::Accepted);
    EXPECT_TRUE(checked);

    // The same dialog is run again, so the earlier Accepted must not carry over into this result.
    QTimer::singleShot(0, &dialog, [&] { dialog.reject(); });
    EXPECT_EQ(dialog.DoModal(), QDialog::Rejected);
}

// Command 32868 with the scene's own off-screen renderer and the real
// player program.
class ExportPackageCommandTest : public CAppTest {
protected:
    void SetUp() override {
        CAppTest::SetUp();
        BuildSampleProject(*scene);
        scene->GetProjectSettings()[ProjectWord::OutputWidth] = kWidth;
        scene->GetProjectSettings()[ProjectWord::OutputHeight] = kHeight;
        scene->GetProjectSettings()[ProjectWord::FrameCount] = 2;
        // A null window asks for off-screen rendering. After a skip the test body is not run but
        // TearDown() still is, so it must cope with a frame that was never made.
        if (!scene->AttachWindow(nullptr, kWidth, kHeight))
            GTEST_SKIP() << "no off-screen OpenGL context";
        // The final 1 replaces a value already in the environment, so the tests use the player
        // named at build time.
        setenv("QUORVANE_PLAYER", QUORVANE_PLAYER_BIN, 1);
        frame = std::make_unique<CMainFrame>(*scene);
    }
    void TearDown() override {
        // The main frame was constructed on the scene, so it goes before the base class cleans up.
        frame.reset();
        unsetenv("QUORVANE_PLAYER");
        CAppTest::TearDown();
    }

    // Runs the command with the dialog filled in by fill, then OK.
    void Export(const std::function<void(CExportPackageDlg&)>& fill) {
        // The runner takes the place of showing the dialog: it fills in the controls, presses OK
        // and hands back the result. It refers to fill, which lives only as long as this call, so
        // every export installs its own runner.
        frame->Exports().SetPackageDialogRunner([&](CExportPackageDlg& dialog) {
            fill(dialog);
            dialog.accept();
            return dialog.result();
        });
        frame->Commands().UpdateActions();
        ASSERT_TRUE(frame->Commands().Run(32868));
    }

    // Frame k of the project as the package's palette picture holds it.
    CArgbImage PaletteFrame(int k) {
        // Repeats the export's route to get the expected picture: render, reduce to at most 256
        // colours, then look each pixel's index up in the palette. The raw rendering would not do,
        // since the reduction can change colours.
        CArgbImage rendered(RECT{0, 0, kWidth, kHeight});
        EXPECT_TRUE(scene->GetFrameRenderer()->RenderFrame(k, rendered));
        const CPaletteFrame reduced =
            CreatePaletteFrameImage(CFrameImageParams{}, rendered.Pixels(), kWidth, kHeight, 256);
        CArgbImage image(RECT{0, 0, kWidth, kHeight});
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const CPaletteEntry& e = reduced.image->Palette()[reduced.image->PixelIndex(x, y)];
                // The palette colour is put back together as 0xAARRGGBB with full alpha, the form
                // in which the dumped picture is compared.
                image.Pixels()[size_t(y) * kWidth + size_t(x)] =
                    0xFF000000u | uint32_t(e.red) << 16 | uint32_t(e.green) << 8 | e.blue;
            }
        return image;
    }

    std::unique_ptr<CMainFrame> frame;
};

TEST_F(ExportPackageCommandTest, PackagePlaysTheFramesRendered) {
    const std::string package = TempPath("show");
    Export([&](CExportPackageDlg& dialog) {
        // The window takes the animation's size, without a message.
        ClickRadio(dialog, "Default Dimemtions");
        dialog.ExeEdit()->setText(QString::fromStdString(package));
    });
    ASSERT_EQ(frame->Exports().LastResult().status, ExportStatus::Done)
        << frame->Exports().LastResult().error;
    EXPECT_TRUE(reports.entries.empty());
    for (const int k : {0, 1}) {
        const std::string png = TempPath("frame" + std::to_string(k) + ".png");
        // The package is itself the program being run; it writes frame k to the PNG and exits.
        const CCommandResult run = RunCommand({package, "--dump-frame", std::to_string(k), png});
        ASSERT_EQ(run.status, 0) << run.err;
        CImageFileReader reader;
        int x = 0, y = 0, w = 0, h = 0;
        ASSERT_TRUE(reader.Open(png) && reader.GetInfo(x, y, w, h)) << png;
        // The sizes are checked before the pixels are read, so a wrong size shows up as such and
        // not as a colour difference.
        ASSERT_EQ(w, kWidth);
        ASSERT_EQ(h, kHeight);
        CArgbImage dumped(RECT{0, 0, w, h});
        ASSERT_TRUE(reader.ReadPixels(dumped.Pixels(), w, h));
        EXPECT_TRUE(dumped.ComparePixels(PaletteFrame(k))) << "frame " << k;
    }
}

TEST_F(ExportPackageCommandTest, StyleAndSoundGoIntoThePackageOnlyWhenChosen) {
    const std::string sound = TempPath("take.mp3");
    // Ten bytes that form an ID3v2 header with an empty tag. There is no audio in them; they only
    // have to be stored unchanged and not be marked as wave.
    WriteFileBytes(sound, {'I', 'D', '3', 4, 0, 0, 0, 0, 0, 0});
    fs::create_directories(CExportPackageDlg::StyleFolder());
    WriteGif(CExportPackageDlg::StyleFolder() + "style.gif", 16, 12);
    // Stops the test here if WriteGif failed, because its own ASSERTs return only from the helper.
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    // Row 1 is style.gif, the first picture after "(None)". The case with nothing chosen runs
    // second on the same main frame, so it also shows that the earlier style and sound are not
    // carried over.
    const struct {
        int style;
        std::string sound;
        bool background;
    } cases[] = {{1, sound, true}, {0, "", false}};
    for (const auto& c : cases) {
        const std::string package = TempPath("show" + std::to_string(c.style));
        Export([&](CExportPackageDlg& dialog) {
            dialog.StyleList()->setCurrentRow(c.style);
            dialog.SoundEdit()->setText(QString::fromStdString(c.sound));
            dialog.MessageEdit()->setText(QStringLiteral("Hi"));
            dialog.ExeEdit()->setText(QString::fromStdString(package));
        });
        ASSERT_EQ(frame->Exports().LastResult().status, ExportStatus::Done)
            << frame->Exports().LastResult().error;
        std::vector<CPackageEntry> entries;
        std::string error;
        // The file is read back in two stages, first into raw entries and then into the
        // animation's parts. The flags in the record must agree with the parts that are really
        // there.
        ASSERT_TRUE(ReadPackage(package, entries, error)) << error;
        CAnimationPackage read;
        ASSERT_TRUE(LoadAnimationPackage(entries, read, error)) << error;
        EXPECT_EQ(read.attrib.hasBackground, c.background ? 1 : 0) << c.style;
        EXPECT_EQ(read.background.image != nullptr, c.background) << c.style;
        EXPECT_EQ(read.attrib.hasSound, c.sound.empty() ? 0 : 1) << c.style;
        EXPECT_EQ(read.attrib.message, "Hi");
        if (!c.sound.empty()) {
            EXPECT_EQ(read.attrib.soundIsWave, 0);
            EXPECT_EQ(read.sound, ReadFileBytes(sound));
        }
        // Only the exit status is checked here: the player must manage to start and dump a frame
        // both with and without the extras.
        const CCommandResult run =
            RunCommand({package, "--dump-frame", "0", TempPath("styled.png")});
        EXPECT_EQ(run.status, 0) << run.err;
    }
}

TEST_F(ExportPackageCommandTest, CancelWritesNothing) {
    frame->Exports().SetPackageDialogRunner([&](CExportPackageDlg& dialog) {
        // The path is filled in so that a missing file can only be due to the cancel, not to an
        // empty field.
        dialog.ExeEdit()->setText(QString::fromStdString(TempPath("show")));
        dialog.reject();
        return dialog.result();
    });
    frame->Commands().UpdateActions();
    // A cancelled dialog still counts as a command that was run, so Run() returns true.
    ASSERT_TRUE(frame->Commands().Run(32868));
    EXPECT_FALSE(fs::exists(TempPath("show")));
}

} // namespace
