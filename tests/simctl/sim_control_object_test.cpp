// The Simulate Control figure: taking a control's picture, the handles,
// the stored stream and its corpus.
#include "address_space.h"
#include "builtins/builtins.h"
#include "figures/kinds/figure_factory.h"
#include "foundation/geometry/transform.h"
#include "foundation/io/archive.h"
#include "grey_control.h"
#include "simctl/sim_common_kinds.h"
#include "simctl/sim_control_object.h"
#include "simctl/sim_control_registry.h"
#include "simctl/sim_standard_kinds.h"
#include "test_support.h"

#include <sys/resource.h>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A live control of a fixed size: pixel (x, y) is 0x00xxyy10 with the
// alpha byte left 0, as a window's pixels come.
class CFakeControl : public ISimControlCapture {
public:
    CFakeControl(int w, int h) : width(w), height(h) {}
    POINT GetWindowSize() const override { return POINT{width, height}; }
    float GetScale() const override { return scale; }
    bool GrabPixels(std::vector<uint32_t>& pixels) override {
        pixels.resize(size_t(width) * size_t(height));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels[size_t(y) * width + x] = Colour(x, y);
        return true;
    }
    bool GetWindowRegion(std::vector<uint8_t>& inside) override {
        if (!elliptic)
            return false;
        inside.assign(size_t(width) * size_t(height), 0);
        const double cx = width / 2.0, cy = height / 2.0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const double dx = (x + 0.5 - cx) / cx, dy = (y + 0.5 - cy) / cy;
                inside[size_t(y) * width + x] = dx * dx + dy * dy <= 1.0 ? 1 : 0;
            }
        return true;
    }
    static uint32_t Colour(int x, int y) {
        return (uint32_t(x & 0xFF) << 16) | (uint32_t(y & 0xFF) << 8) | 0x10;
    }

    int width, height;
    float scale = 1.0f;
    bool elliptic = false;
};

std::unique_ptr<CSimControlObject> ButtonFigure(const RECT& rect) {
    auto figure = std::make_unique<CSimControlObject>();
    auto item = std::make_unique<CSimButtonItem>();
    item->rect = rect;
    figure->SetItem(std::move(item));
    return figure;
}

uint32_t PixelAt(const CArgbImage& image, int x, int y) {
    return image.Row(y - image.rect.top)[x - image.rect.left];
}

class SimControlObject : public ::testing::Test {
protected:
    void SetUp() override { RegisterBuiltins(); }
};

} // namespace

TEST_F(SimControlObject, IsMadeByItsTypeName) {
    std::unique_ptr<CGraph> made = CreateObjectByType("Simulate Control");
    ASSERT_TRUE(made);
    EXPECT_EQ(made->GetTypeName(), "Simulate Control");
    auto* figure = dynamic_cast<CSimControlObject*>(made.get());
    ASSERT_NE(figure, nullptr);
    EXPECT_EQ(figure->GetItem(), nullptr);
    EXPECT_TRUE(figure->decorations->decorations.empty());
    EXPECT_EQ(figure->decorations->rasterMode, 0);
}

TEST_F(SimControlObject, CaptureTakesTheControlsSizeAndOpaquePixels) {
    auto figure = ButtonFigure(RECT{40, 30, 41, 31});
    CFakeControl button(75, 23);
    const RECT r = figure->CaptureWindow(button);
    EXPECT_EQ(r, (RECT{40, 30, 115, 53}));
    EXPECT_EQ(figure->GetItem()->rect, r);
    ASSERT_TRUE(figure->picture && figure->picture->HasPixels());
    EXPECT_EQ(figure->picture->rect, r);
    for (int y = 30; y < 53; ++y)
        for (int x = 40; x < 115; ++x)
            ASSERT_EQ(PixelAt(*figure->picture, x, y),
                      0xFF000000u | CFakeControl::Colour(x - 40, y - 30))
                << x << "," << y;
    // The outline is the rectangle 2 inside.
    ASSERT_TRUE(figure->outline);
    const CFRect bounds = figure->outline->GetControlBounds();
    EXPECT_EQ(bounds.left, 42.0f);
    EXPECT_EQ(bounds.top, 32.0f);
    EXPECT_EQ(bounds.right, 113.0f);
    EXPECT_EQ(bounds.bottom, 51.0f);
}

TEST_F(SimControlObject, AnEllipticRegionClearsWhatLiesOutside) {
    auto figure = ButtonFigure(RECT{0, 0, 0, 0});
    CFakeControl round(40, 20);
    round.elliptic = true;
    figure->CaptureWindow(round);
    const CArgbImage& p = *figure->picture;
    EXPECT_EQ(PixelAt(p, 0, 0), 0u);
    EXPECT_EQ(PixelAt(p, 39, 0), 0u);
    EXPECT_EQ(PixelAt(p, 0, 19), 0u);
    EXPECT_EQ(PixelAt(p, 39, 19), 0u);
    EXPECT_EQ(PixelAt(p, 20, 10), 0xFF000000u | CFakeControl::Colour(20, 10));
    EXPECT_EQ(PixelAt(p, 1, 10), 0xFF000000u | CFakeControl::Colour(1, 10));
    int cleared = 0;
    for (size_t i = 0; i < p.PixelCount(); ++i)
        cleared += p.Pixels()[i] == 0 ? 1 : 0;
    // Outside an inscribed ellipse: about 1 - pi / 4 of the box.
    EXPECT_NEAR(double(cleared) / double(p.PixelCount()), 1.0 - 3.14159265 / 4.0, 0.04);
}

// A control made at a zoom keeps the item at its size in canvas units.
TEST_F(SimControlObject, CaptureAtAZoomKeepsTheItemsSize) {
    auto figure = ButtonFigure(RECT{10, 10, 85, 33});
    CFakeControl zoomed(150, 46);
    zoomed.scale = 2.0f;
    EXPECT_EQ(figure->CaptureWindow(zoomed), (RECT{10, 10, 85, 33}));
    EXPECT_EQ(figure->picture->rect, (RECT{10, 10, 85, 33}));
    EXPECT_EQ(PixelAt(*figure->picture, 10, 10) >> 24, 0xFFu);
}

TEST_F(SimControlObject, RecenterPutsThePivotOnThePicturesCentre) {
    auto figure = ButtonFigure(RECT{11, 20, 11, 20});
    CFakeControl button(75, 23);
    EXPECT_EQ(figure->RecenterOnWindow(button), 1);
    EXPECT_EQ(figure->GetTransform().pivot.x, float((11 + 86) / 2));
    EXPECT_EQ(figure->GetTransform().pivot.y, float((20 + 43) / 2));
    EXPECT_NE(figure->GetTimelineItem(), nullptr);
}

TEST_F(SimControlObject, HandlesMoveTheirEdges) {
    const struct {
        int handle;
        RECT after;
    } cases[] = {
        {0, {20, 25, 100, 60}}, {1, {10, 25, 110, 60}}, {2, {10, 20, 110, 65}},
        {3, {20, 20, 100, 65}}, {4, {10, 25, 100, 60}}, {5, {10, 20, 110, 60}},
        {6, {10, 20, 100, 65}}, {7, {20, 20, 100, 60}}, {9, {20, 25, 100, 60}},
    };
    for (const auto& c : cases) {
        auto figure = ButtonFigure(RECT{10, 20, 100, 60});
        figure->MoveHandle(c.handle, 3, 4, 13, 9);
        EXPECT_EQ(figure->GetItem()->rect, c.after) << c.handle;
    }
    // Handle 0 dragged past the opposite corner: the rectangle turns over
    // and is normalised.
    auto figure = ButtonFigure(RECT{10, 20, 100, 60});
    figure->MoveHandle(0, 10, 20, 130, 90);
    EXPECT_EQ(figure->GetItem()->rect, (RECT{100, 60, 130, 90}));
    figure->OffsetControl(0, 0, -5, 7);
    EXPECT_EQ(figure->GetItem()->rect, (RECT{95, 67, 125, 97}));
}

TEST_F(SimControlObject, HandlePointsAndScreenRectangles) {
    POINT p[8];
    GetRectHandlePoints(RECT{0, 0, 11, 7}, p);
    const POINT expected[8] = {{0, 0}, {11, 0}, {11, 7}, {0, 7}, {5, 0}, {11, 3}, {5, 7}, {0, 3}};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(p[i].x, expected[i].x) << i;
        EXPECT_EQ(p[i].y, expected[i].y) << i;
    }
    auto figure = ButtonFigure(RECT{10, 20, 100, 60});
    figure->GetTransform().position = CFPoint(5.7f, -3.2f);
    CViewTransform view;
    EXPECT_EQ(figure->GetScreenRect(view), (RECT{15, 17, 105, 57}));
    EXPECT_EQ(figure->GetHandleBounds(view), (RECT{11, 13, 109, 61}));
    // At a zoom the position moves the rectangle as far as the picture.
    view.SetZoom(2.0f);
    RECT expectedZoomed;
    view.MapRectToScreen(expectedZoomed, RECT{15, 17, 105, 57});
    EXPECT_EQ(figure->GetScreenRect(view), expectedZoomed);
}

namespace {

// An item that tells when it is freed.
class CCountedItem : public CSimEditItem {
public:
    explicit CCountedItem(int& freed) : m_freed(freed) {}
    ~CCountedItem() override { ++m_freed; }

private:
    int& m_freed;
};

} // namespace

TEST_F(SimControlObject, SetItemFreesTheItemBefore) {
    int freed = 0;
    {
        CSimControlObject figure;
        figure.SetItem(std::make_unique<CCountedItem>(freed));
        figure.SetItem(std::make_unique<CCountedItem>(freed));
        EXPECT_EQ(freed, 1);
    }
    EXPECT_EQ(freed, 2);
}

TEST_F(SimControlObject, AFigureRoundTripsThroughItsStream) {
    auto figure = std::make_unique<CSimControlObject>();
    auto item = std::make_unique<CSimComboBoxItem>();
    item->rect = RECT{5, 6, 5, 6};
    item->caption = "a\r\nb\r\nc";
    item->type = 2;
    figure->SetItem(std::move(item));
    CFakeControl combo(31, 17);
    combo.elliptic = true;
    figure->RecenterOnWindow(combo);
    figure->SetSpan(2, 40);
    const std::vector<uint8_t> bytes = StoreToBytes(*figure);

    CSimControlObject back;
    CMemFile file(bytes.data(), bytes.size());
    CArchive ar(&file, CArchive::load);
    back.Serialize(ar);
    ASSERT_TRUE(ar.IsOk()) << ar.Error();
    EXPECT_EQ(ar.BytesLeft(), 0u);
    ASSERT_NE(back.GetItem(), nullptr);
    EXPECT_EQ(back.GetItem()->GetKind(), kSimComboBox);
    EXPECT_EQ(StoreToBytes(*back.GetItem()), StoreToBytes(*figure->GetItem()));
    // The picture costs its packed bytes until something reads its pixels,
    // and is stored again as it was read.
    ASSERT_TRUE(back.picture);
    EXPECT_FALSE(back.picture->HasPixels());
    EXPECT_EQ(StoreToBytes(back), bytes);
    ASSERT_TRUE(back.HoldPicturePixels());
    EXPECT_EQ(back.picture->rect, figure->picture->rect);
    EXPECT_EQ(back.picture->ComparePixels(*figure->picture), 1);
    EXPECT_EQ(back.GetEndFrame(), 40);
    EXPECT_EQ(StoreToBytes(back), bytes);
}

TEST_F(SimControlObject, AnUnknownKindFailsTheStreamNamingIt) {
    auto figure = ButtonFigure(RECT{0, 0, 0, 0});
    CFakeControl button(8, 4);
    figure->CaptureWindow(button);
    std::vector<uint8_t> bytes = StoreToBytes(*figure);
    const std::vector<uint8_t> control = [&] {
        CMemFile file;
        CArchive ar(&file, CArchive::store);
        figure->SerializeControl(ar);
        return file.Detach();
    }();
    // The control part ends the stream; its kind id comes first.
    const size_t at = bytes.size() - control.size();
    const int32_t unknown = 12345;
    std::memcpy(bytes.data() + at, &unknown, 4);
    CSimControlObject back;
    back.SetItem(std::make_unique<CSimSpinItem>());
    CMemFile file(bytes.data(), bytes.size());
    CArchive ar(&file, CArchive::load);
    back.Serialize(ar);
    EXPECT_TRUE(ar.IsBad());
    EXPECT_NE(ar.Error().find("12345"), std::string::npos) << ar.Error();
    // What the figure held stays.
    ASSERT_NE(back.GetItem(), nullptr);
    EXPECT_EQ(back.GetItem()->GetKind(), kSimSpin);
}

// Pictures stored packed say little of their size in their bytes: each is
// taken from the budget its archive holds (a project's) before it is made,
// and the one that would pass it is refused, named with the count.
TEST_F(SimControlObject, PicturesPastTheArchivesBudgetAreRefusedBeforeTheyAreMade) {
    auto figure = ButtonFigure(RECT{0, 0, 0, 0});
    CFakeControl button(8, 8);
    figure->CaptureWindow(button);
    CMemFile stored;
    CArchive store(&stored, CArchive::store);
    figure->SerializeControl(store);
    figure->SerializeControl(store);
    const std::vector<uint8_t> two = stored.Detach();

    CMemFile file(two.data(), two.size());
    CArchive ar(&file, CArchive::load);
    ar.SetPixelBudget(100);
    CSimControlObject first, second;
    first.SerializeControl(ar);
    ASSERT_TRUE(ar.IsOk()) << ar.Error();
    ASSERT_TRUE(first.picture);
    second.SerializeControl(ar);
    EXPECT_TRUE(ar.IsBad());
    EXPECT_NE(ar.Error().find("Simulate Control figure: picture of 8 x 8 pixels would bring the "
                              "pictures read to 128 pixels, more than the 100"),
              std::string::npos)
        << ar.Error();
    EXPECT_FALSE(second.picture);
}

#if QUORVANE_ADDRESS_SPACE_CAPS_HOLD
// A picture within every budget but beyond the memory there is when it is
// to be drawn: the figure is named as not drawn, and its packed bytes stay,
// so that the project saved again loses nothing.
TEST_F(SimControlObject, APictureBeyondTheMemoryThereIsIsToldAndKept) {
    auto figure = ButtonFigure(RECT{0, 0, 0, 0});
    CGreyControl control(4096);
    figure->CaptureWindow(control);
    const std::vector<uint8_t> bytes = StoreToBytes(*figure);
    figure.reset();
    const CBoundedRun run = RunBounded(
        [&](std::string& message) {
            CSimControlObject back;
            CMemFile file(bytes.data(), bytes.size());
            CArchive ar(&file, CArchive::load);
            back.Serialize(ar);
            if (ar.IsBad())
                return 2;
            CCapturingReportSink reports;
            // Room for little more than the packed bytes: not for the 64 MiB
            // picture.
            const rlim_t cap = rlim_t(AddressSpaceNow() + (32 << 20));
            const rlimit limit{cap, cap};
            setrlimit(RLIMIT_AS, &limit);
            const bool held = back.HoldPicturePixels();
            for (const auto& entry : reports.entries)
                message += entry.text + " " + entry.detail + "\n";
            if (held)
                return 3;
            return StoreToBytes(back) == bytes ? 1 : 4;
        },
        60);
    EXPECT_EQ(run.status, 1) << run.message;
    EXPECT_EQ(run.message, "The figure Simulate Control is not drawn. Simulate Control: no memory "
                           "for its picture of 4096 x 4096 pixels\n");
}
#endif

// The corpus (tests/fuzz/sim_control/): good streams read and store to the
// same bytes, no cut of them reads; each damaged one fails with its reason.
TEST_F(SimControlObject, CorpusVerdicts) {
    const CCorpusCounts counts =
        ExpectCorpusVerdicts("sim_control", [](const CCorpusFile& file, std::string& error) {
            const bool ok = ReadSimControlBytes(file.bytes.data(), file.bytes.size(), error);
            if (ok && file.IsGood()) {
                CSimControlObject figure;
                CMemFile in(file.bytes.data(), file.bytes.size());
                CArchive ar(&in, CArchive::load);
                figure.SerializeControl(ar);
                CMemFile out;
                CArchive store(&out, CArchive::store);
                figure.SerializeControl(store);
                // Pixels, not packed bytes: zlib builds pack differently.
                CSimControlObject again;
                CMemFile reread(out.Bytes().data(), out.Bytes().size());
                CArchive load(&reread, CArchive::load);
                again.SerializeControl(load);
                EXPECT_TRUE(load.IsOk()) << file.name;
                if (figure.picture && again.picture && figure.HoldPicturePixels() &&
                    again.HoldPicturePixels()) {
                    EXPECT_EQ(again.picture->rect, figure.picture->rect) << file.name;
                    EXPECT_EQ(again.picture->ComparePixels(*figure.picture), 1) << file.name;
                }
                ForEachTruncation(file.bytes, [&](const std::vector<uint8_t>& cut, size_t size) {
                    std::string why;
                    EXPECT_FALSE(ReadSimControlBytes(cut.data(), cut.size(), why))
                        << file.name << " cut at " << size;
                });
            }
            EXPECT_EQ(FuzzSimControlStream(file.bytes.data(), file.bytes.size()), ok) << file.name;
            return ok;
        });
    EXPECT_GE(counts.good, 5);
    EXPECT_GE(counts.broken, 12);
}

// Counts and sizes of awkward value laid anywhere in a good stream never
// crash the reader or make it allocate without bound.
TEST_F(SimControlObject, AwkwardIntsAnywhereFailCleanly) {
    const std::vector<uint8_t> good = ReadFuzzCorpus("sim_control", "good-button").at(0).bytes;
    ForEachInt32Laid(good, {-1, 0x7FFFFFFF, int32_t(0x80000000), 4097, 1 << 24},
                     [](const std::vector<uint8_t>& bytes) {
                         std::string error;
                         ReadSimControlBytes(bytes.data(), bytes.size(), error);
                     });
}
