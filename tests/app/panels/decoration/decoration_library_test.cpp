// The decoration library on the offscreen platform: sets added from figures
// survive the library file byte for byte, a damaged or lying file is
// refused and kept, thumbnails leave the project's modified flag and the
// current GL context alone, and a double click gives a set to the current
// figure in one undo step.
#include "app/panels/decoration/decoration_library_dialog.h"
#include "app_fixture.h"
#include "figure_bytes.h"
#include "figures/decorations/adron.h"
#include "figures/kinds/compound_object.h"
#include "figures/kinds/star_object.h"
#include "foundation/gl/gl_context.h"
#include "foundation/io/archive.h"
#include "scene/undo_manager.h"
#include "ui/image_list_ctrl.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMouseEvent>

#include <filesystem>

namespace {

// The stored bytes serve as a deep comparison: two lists count as equal when everything Serialize
// writes is equal, without the tests having to name the fields.
std::vector<uint8_t> ListBytes(CAdronList& list) {
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    list.Serialize(ar);
    return file.Detach();
}

// The edit button's menu entries, as the user picks them.
enum MenuEntry { kAdd = 0, kRemove = 1, kReplace = 2 };

class DecorationLibrary : public CAppTest {
protected:
    // Builds a star with the given decorations, hands it to the scene and selects it, so that the
    // next menu pick or double click works on it. The scene owns the figure; the returned
    // reference is good only while that object stays in the scene.
    CGraph& AddStar(const std::vector<int32_t>& kinds, uint32_t colour) {
        auto star = std::make_unique<CStarObject>();
        star->radius = 40;
        star->SetStarParams(0.5f, 5, 0.2f, 10.0f, 1);
        CAdronList& list = *star->decorations;
        // Whatever decorations a new star starts with are dropped, so the list holds exactly the
        // kinds asked for, in their order.
        list.DeleteAll();
        for (const int32_t kind : kinds) {
            std::unique_ptr<CAdron> adron = CreateAdron(kind);
            adron->fill.SetSolidColour(colour);
            // The kind doubles as the blur, which gives decorations of different kinds a second
            // differing field that must survive the file.
            adron->blur = int32_t(kind);
            list.decorations.push_back(std::move(adron));
        }
        // The exclusive or flips red, green and blue and leaves alpha alone: 0xFF204080 becomes
        // 0xFFDFBF7F. The list's own fill thus differs from that of its decorations, and a mix-up
        // of the two shows.
        list.fill.SetSolidColour(colour ^ 0x00FFFFFFu);
        list.rasterMode = int32_t(kinds.size() % 4);
        // The reference is taken before the move, because star is null afterwards while the figure
        // itself stays where it is.
        CGraph& added = *star;
        scene->AddObject(std::move(star));
        added.PostLoad();
        scene->SelectOnly(added);
        return added;
    }

    static void Pick(CDecorationLibDlg& library, MenuEntry entry) {
        // The enum values are positions in the menu, so reordering its entries makes the tests
        // trigger the wrong action. The action is triggered directly, without opening the menu.
        library.EditMenu()->actions().at(entry)->trigger();
    }

    std::string LibraryFile() const { return home.Path() + "/Data/Favorate.Sys"; }

    // Three figures, each added to the library as the user does it.
    void AddThreeSets(CDecorationLibDlg& library) {
        const std::vector<std::vector<int32_t>> sets = {
            {CAdron::kFace, CAdron::kEdge},
            {CAdron::kShadow, CAdron::kFace},
            {CAdron::kFrame, CAdron::kPipe, CAdron::kFace},
        };
        uint32_t colour = 0xFF204080u;
        for (const auto& kinds : sets) {
            AddStar(kinds, colour);
            Pick(library, kAdd);
            // The step changes the three colour bytes without a carry into alpha: the sets get
            // 0xFF204080, 0xFF3060B0 and 0xFF4080E0.
            colour += 0x00102030u;
        }
    }

    void DoubleClickCell(CImageListCtrl* list, int cell) {
        const QPoint at = list->CellRect(cell).center();
        // Qt delivers a double click as press, release, double click, release, with the double
        // click in place of the second press. The list gets the same four events, so its handling
        // of a single click runs first, as it does for a user.
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                        QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
            const Qt::MouseButtons held =
                type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
            QMouseEvent event(type, at, list->mapToGlobal(at), Qt::LeftButton, held,
                              Qt::NoModifier);
            QApplication::sendEvent(list, &event);
        }
        // Work that the list or the dialog may have queued in response is done before the caller
        // checks the result.
        QCoreApplication::processEvents();
    }
};

TEST_F(DecorationLibrary, ThreeSetsSurviveSaveAndLoadByteForByte) {
    std::vector<uint8_t> written;
    std::vector<std::vector<uint8_t>> figures;
    {
        CDecorationLibDlg library(*scene);
        EXPECT_FALSE(std::filesystem::exists(LibraryFile()));
        AddThreeSets(library);
        ASSERT_EQ(library.Sets().size(), 3u);
        ASSERT_EQ(library.List()->Count(), 3);
        // The scene holds just the three stars, in the order they were added, so index i here
        // matches set i in the library.
        for (int i = 0; i < scene->GetObjectCount(); ++i)
            figures.push_back(ListBytes(*scene->GetObjectAt(i)->decorations));
        // The file is read while the dialog is still open, so the sets must have been written as
        // they were added and not on closing.
        written = ReadFileBytes(LibraryFile());
    }
    ASSERT_GE(written.size(), 4u);
    // This is the low byte of the four-byte count, which is stored with its low byte first.
    EXPECT_EQ(written[0], 3) << "the count leads the file";
    EXPECT_TRUE(reports.entries.empty());

    // The first dialog is gone by now, so these sets can come only from the file, which the
    // constructor loads.
    CDecorationLibDlg reopened(*scene);
    ASSERT_EQ(reopened.Sets().size(), 3u);
    EXPECT_EQ(reopened.List()->Count(), 3);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(ListBytes(*reopened.Sets()[i]), figures[i]) << "set " << i;
    const std::string again = TempPath("again.Sys");
    // Saving what was just loaded must give the same bytes, so nothing may be lost, reordered or
    // filled in on the way through memory.
    ASSERT_EQ(SaveDecorationSets(again, reopened.Sets()), DecorationFileResult::Ok);
    EXPECT_EQ(ReadFileBytes(again), written);
    EXPECT_TRUE(reports.entries.empty());
}

TEST_F(DecorationLibrary, DamagedOrLyingFileIsRefusedAndKept) {
    std::vector<uint8_t> good;
    {
        CDecorationLibDlg library(*scene);
        AddThreeSets(library);
        good = ReadFileBytes(LibraryFile());
    }
    // Replaces the leading four bytes and leaves the sets as they are, so the count and the
    // contents disagree. good has to be filled before this or cut is called.
    auto withCount = [&](int32_t count) {
        std::vector<uint8_t> bytes = good;
        std::memcpy(bytes.data(), &count, 4);
        return bytes;
    };
    auto cut = [&](size_t length) {
        return std::vector<uint8_t>(good.begin(), good.begin() + std::ptrdiff_t(length));
    };
    std::vector<uint8_t> badKind = good;
    // The offset is fixed, so a change to the layout at the start of the file would make this case
    // damage something other than the kind.
    badKind[8] = 99; // the first set's first decoration kind
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // With three sets stored, a count of 4 runs out of bytes and a count of 2 leaves bytes over;
    // both must be refused. The shortened files end inside the count, right after it, inside the
    // first set, halfway, and just before the end.
    const Case cases[] = {
        {"two bytes", cut(2)},
        {"count alone", cut(4)},
        {"cut in the first set", cut(11)},
        {"cut in the middle", cut(good.size() / 2)},
        {"one byte short", cut(good.size() - 1)},
        {"count more than the sets", withCount(4)},
        {"count less than the sets", withCount(2)},
        {"negative count", withCount(-1)},
        {"huge count", withCount(0x7FFFFFFF)},
        {"unknown decoration kind", badKind},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The damaged file has to be in place before the dialog is made, because the constructor
        // loads it.
        WriteFileBytes(LibraryFile(), c.bytes);
        reports.entries.clear();
        CDecorationLibDlg library(*scene);
        EXPECT_TRUE(library.IsLoadRefused());
        // Loading is all or nothing: even with one byte short, where the earlier sets are
        // complete, none of them is kept.
        EXPECT_TRUE(library.Sets().empty());
        EXPECT_EQ(library.List()->Count(), 0);
        ASSERT_EQ(reports.entries.size(), 1u);
        EXPECT_NE(reports.entries[0].detail.find(LibraryFile()), std::string::npos)
            << reports.entries[0].detail;
        // The user goes on adding: the set is there for this run, the file
        // stays as it was.
        AddStar({CAdron::kFace}, 0xFF808080u);
        // The new set goes into memory, but after a refused load the dialog must not save over the
        // file. That refusal is the second report; the first came from loading.
        Pick(library, kAdd);
        EXPECT_EQ(library.Sets().size(), 1u);
        EXPECT_EQ(ReadFileBytes(LibraryFile()), c.bytes);
        EXPECT_EQ(reports.entries.size(), 2u) << "the refusal to save is told";
    }
}

TEST_F(DecorationLibrary, RemoveNeedsThreeSetsAndASelection) {
    CDecorationLibDlg library(*scene);
    AddStar({CAdron::kFace}, 0xFF102030u);
    Pick(library, kAdd);
    AddStar({CAdron::kEdge}, 0xFF405060u);
    Pick(library, kAdd);
    // A set is selected, so the lack of a selection cannot be the reason why the removal below
    // does nothing.
    library.List()->SetCurSel(0);
    Pick(library, kRemove);
    EXPECT_EQ(library.Sets().size(), 2u) << "two sets stay";
    AddStar({CAdron::kPipe}, 0xFF708090u);
    Pick(library, kAdd);
    // The bytes are taken before the removal, since afterwards this set is expected at index 0.
    const std::vector<uint8_t> second = ListBytes(*library.Sets()[1]);
    library.List()->SetCurSel(0);
    Pick(library, kRemove);
    ASSERT_EQ(library.Sets().size(), 2u);
    EXPECT_EQ(library.List()->Count(), 2);
    EXPECT_EQ(ListBytes(*library.Sets()[0]), second) << "the later sets move up";

    // The second dialog reads the file while the first is still open. It would find three sets if
    // the removal had not been saved.
    CDecorationLibDlg reopened(*scene);
    EXPECT_EQ(reopened.Sets().size(), 2u) << "each change is saved";
}

TEST_F(DecorationLibrary, ReplaceAndAddNeedADecoratableFigure) {
    CDecorationLibDlg library(*scene);
    AddStar({CAdron::kFace}, 0xFF102030u);
    Pick(library, kAdd);
    // Adding the star also selects it, so it is the figure whose decorations replace the set of
    // the first star.
    CGraph& edged = AddStar({CAdron::kEdge, CAdron::kShadow}, 0xFF405060u);
    library.List()->SetCurSel(0);
    Pick(library, kReplace);
    ASSERT_EQ(library.Sets().size(), 1u);
    EXPECT_EQ(ListBytes(*library.Sets()[0]), ListBytes(*edged.decorations));

    auto group = std::make_unique<CCompoundObject>();
    CGraph& compound = *group;
    scene->AddObject(std::move(group));
    scene->SelectOnly(compound);
    reports.entries.clear();
    // Both picks must fail with a report of their own and leave the library alone, which is why
    // two entries are expected below.
    Pick(library, kAdd);
    Pick(library, kReplace);
    EXPECT_EQ(library.Sets().size(), 1u);
    ASSERT_EQ(reports.entries.size(), 2u);
    EXPECT_EQ(reports.entries[0].text, "There is no selected vector object!");
}

TEST_F(DecorationLibrary, DoubleClickGivesTheSetToTheFigureInOneUndoStep) {
    CDecorationLibDlg library(*scene);
    AddStar({CAdron::kEdge, CAdron::kShadow}, 0xFF405060u);
    Pick(library, kAdd);
    const std::vector<uint8_t> setBytes = ListBytes(*library.Sets()[0]);
    // The second star is the selected one and has index 1 in the scene; the first has served only
    // to fill the library.
    CGraph& target = AddStar({CAdron::kFace}, 0xFF102030u);
    library.resize(300, 120);
    library.show();
    QApplication::processEvents();
    CComandmanger& undo = scene->GetUndoManager();
    // Adding the figures may have left undo records and set the modified flag. Both are reset
    // here, so what is found later comes from the double click alone.
    undo.ClearAll();
    scene->SetModified(0);
    const std::vector<uint8_t> before = FigureBytes(target);

    DoubleClickCell(library.List(), 0);
    // One step is stored as two records, the figure before and the figure after.
    EXPECT_EQ(undo.GetUndoStack().GetCount(), 2) << "one before/after pair";
    EXPECT_TRUE(scene->IsModified());
    CAdronList& now = *target.decorations;
    EXPECT_EQ(now.decorations.size(), 2u);
    EXPECT_EQ(now.decorations[0]->kind, CAdron::kEdge);
    EXPECT_EQ(now.fill.colour, library.Sets()[0]->fill.colour);
    const std::vector<uint8_t> after = FigureBytes(target);
    EXPECT_NE(after, before);

    // Undo puts a figure made from the record in the target's place.
    ASSERT_EQ(undo.Undo(), 1);
    EXPECT_FALSE(undo.CanUndo());
    // The figure is looked up by its index again, because after Undo the target reference no
    // longer stands for the object in the scene.
    EXPECT_EQ(FigureBytes(*scene->GetObjectAt(1)), before);
    ASSERT_EQ(undo.Redo(), 1);
    EXPECT_EQ(FigureBytes(*scene->GetObjectAt(1)), after);
    EXPECT_EQ(ListBytes(*library.Sets()[0]), setBytes) << "the set itself is not changed";

    // A group takes no decorations: the double click does nothing.
    auto group = std::make_unique<CCompoundObject>();
    CGraph& compound = *group;
    scene->AddObject(std::move(group));
    scene->SelectOnly(compound);
    undo.ClearAll();
    DoubleClickCell(library.List(), 0);
    EXPECT_EQ(undo.GetUndoStack().GetCount(), 0);
}

TEST_F(DecorationLibrary, ThumbnailsLeaveModifiedFlagAndCurrentContext) {
    scene->SetCanvasSize(POINT{96, 96});
    ASSERT_TRUE(scene->AttachWindow(nullptr, 96, 96)) << "no off-screen OpenGL context";
    CGLContext* drawing = CGLContext::GetCurrent();
    ASSERT_NE(drawing, nullptr);
    {
        // This first dialog only fills the library file; the dialogs in the loop below load their
        // three sets from it.
        CDecorationLibDlg library(*scene);
        AddThreeSets(library);
    }
    struct Case {
        bool modified;
        bool contextCurrent;
    };
    // The modified flag is tried both ways, so a thumbnail build that sets it and one that clears
    // it would both be caught. The last case starts with no context current and must also end that
    // way.
    for (const Case c : {Case{false, true}, Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(testing::Message()
                     << "modified " << c.modified << ", context " << c.contextCurrent);
        scene->SetModified(c.modified ? 1 : 0);
        if (c.contextCurrent)
            drawing->MakeCurrent();
        else
            drawing->DoneCurrent();
        CGLContext* before = CGLContext::GetCurrent();
        CDecorationLibDlg library(*scene);
        library.BuildThumbnails();
        EXPECT_EQ(scene->IsModified(), c.modified);
        EXPECT_EQ(CGLContext::GetCurrent(), before);
        ASSERT_EQ(library.List()->Count(), 3);
        // Each set shows: something opaque is drawn, and the sets differ.
        for (int i = 0; i < 3; ++i) {
            // Fully opaque pixels are counted, so a cell that stayed transparent fails. The first
            // and last sets are then compared, which catches one picture being used for both.
            const QImage& cell = library.List()->Image(i);
            int opaque = 0;
            for (int y = 0; y < cell.height(); ++y)
                for (int x = 0; x < cell.width(); ++x)
                    opaque += qAlpha(cell.pixel(x, y)) == 255;
            EXPECT_GT(opaque, 200) << "cell " << i;
        }
        EXPECT_NE(library.List()->Image(0), library.List()->Image(2));
    }
    // The last case released the context, so it is made current again before the test ends.
    drawing->MakeCurrent();
}

TEST_F(DecorationLibrary, CurrentListComesBackAtStartAndIsKeptExplicitly) {
    CAdronList kept;
    kept.decorations.push_back(CreateAdron(CAdron::kEdge));
    kept.decorations.push_back(CreateAdron(CAdron::kShadow));
    kept.fill.SetSolidColour(0xFF336699u);
    // The file is written before a dialog exists. The scene has no current list until the dialog's
    // constructor reads this file and hands the list over, which the next checks show step by
    // step.
    ASSERT_EQ(SaveDecorationList(home.Path() + "/Data/Current Adron", kept),
              DecorationFileResult::Ok);
    EXPECT_EQ(scene->GetCurrentAdronList(), nullptr);
    {
        CDecorationLibDlg library(*scene);
        ASSERT_NE(scene->GetCurrentAdronList(), nullptr);
        CAdronList current;
        current.Copy(*scene->GetCurrentAdronList());
        EXPECT_EQ(ListBytes(current), ListBytes(kept));

        CAdronList next;
        next.decorations.push_back(CreateAdron(CAdron::kPipe));
        scene->SetCurrentAdronList(next);
        // Setting the scene's list does not count as saving it here; the test asks for the save
        // and reads the file back after the dialog has closed.
        ASSERT_TRUE(library.SaveCurrentDecorationList());
    }
    CAdronList read;
    ASSERT_EQ(LoadDecorationList(home.Path() + "/Data/Current Adron", read),
              DecorationFileResult::Ok);
    ASSERT_EQ(read.decorations.size(), 1u);
    EXPECT_EQ(read.decorations[0]->kind, CAdron::kPipe);

    // A damaged file is not written over.
    const std::vector<uint8_t> damaged = {5, 0, 0, 0, 1};
    WriteFileBytes(home.Path() + "/Data/Current Adron", damaged);
    // A new dialog is needed, because the refusal to save follows from what its constructor finds
    // in the damaged file.
    CDecorationLibDlg library(*scene);
    EXPECT_FALSE(library.SaveCurrentDecorationList());
    EXPECT_EQ(ReadFileBytes(home.Path() + "/Data/Current Adron"), damaged);
}

TEST_F(DecorationLibrary, Screenshot) {
    scene->SetCanvasSize(POINT{96, 96});
    ASSERT_TRUE(scene->AttachWindow(nullptr, 96, 96));
    CDecorationLibDlg library(*scene);
    AddThreeSets(library);
    // Taking 68 pixels per cell, this leaves room for three columns beside the scroll bar and for
    // two rows: 3 * 68 = 204 across and 2 * 68 = 136 down, plus small margins.
    library.resize(3 * 68 + CImageListCtrl::kBarWidth + 4, 2 * 68 + 8);
    library.show();
    QApplication::processEvents();
    QDir().mkpath(QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR));
    EXPECT_TRUE(library.grab().save(
        QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR "/quorvane-decoration-library.png")));
}

} // namespace
