// Stored figures whose values would overflow the picture arithmetic or make
// a picture no canvas can show fail to load, naming the field.
#include "figure_test_support.h"
#include "figures/decorations/adron.h"
#include "figures/decorations/adron_list.h"
#include "figures/decorations/adron_part.h"
#include "figures/kinds/star_object.h"
#include "foundation/io/doc_version.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace {

// A NaN compares false with every number, so a test that only asks whether a value is above a
// limit would let it pass. The cases that use it need the load to fail all the same.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

class StoredGeometry : public ::testing::Test {
protected:
    void SetUp() override { RegisterFigureTestEffects(); }
    CTestScene scene;
};

} // namespace

TEST_F(StoredGeometry, ValuesBeyondAnyPictureFailTheLoadWithTheFieldNamed) {
    // The loop applies spoil to a star that loaded well before, then looks for field in the
    // archive's error text. Cases may share a field name when they reach the value in different
    // ways.
    struct Case {
        const char* field;
        std::function<void(CStarObject&)> spoil;
    };
    // Takes ownership and leaves the caller's pointer null, so a decoration has to be filled in
    // completely before it is added.
    auto add = [](CStarObject& star, std::unique_ptr<CAdron> d) {
        star.decorations->decorations.push_back(std::move(d));
    };
    // The lambdas run later, in the loop, and each gets a star of its own, so no spoiled value
    // carries over into the next case.
    const Case cases[] = {
        {"outline node", [](CStarObject& s) { s.outline->contours[0]->nodes[1].anchor.x = 2e6f; }},
        {"outline node",
         [](CStarObject& s) { s.outline->contours[0]->nodes[0].outHandle.y = kNaN; }},
        {"mask node",
         [](CStarObject& s) {
             // Only the second node is out of range; the one at the origin is an ordinary value.
             s.GetObjectAttr().maskPath.AddNode(0, 0);
             s.GetObjectAttr().maskPath.AddNode(-3e7f, 0);
         }},
        {"distortion", [](CStarObject& s) { s.shear.x = kNaN; }},
        // Each within reach, together they throw the outline out of any
        // picture's arithmetic.
        {"distortion throws the outline",
         [](CStarObject& s) {
             s.radius = 6e4f;
             s.SetStarParams(0.5f, 5, 0.0f, 0.0f, 1);
             s.perspective = CFPoint(kMaxDecorationReach, kMaxDecorationReach);
         }},
        {"decoration blur",
         [&](CStarObject& s) {
             auto face = std::make_unique<CFaceAdron>();
             // The largest signed 32-bit value, so adding even 1 to it in int arithmetic
             // overflows.
             face->blur = 0x7fffffff;
             add(s, std::move(face));
         }},
        {"decoration edge width",
         [&](CStarObject& s) {
             auto edge = std::make_unique<CEdgeAdron>();
             edge->width = 1e30f;
             add(s, std::move(edge));
         }},
        {"decoration shadow distance",
         [&](CStarObject& s) {
             auto shadow = std::make_unique<CShadowAdron>();
             shadow->distance = kNaN;
             add(s, std::move(shadow));
         }},
        {"decoration frame size",
         [&](CStarObject& s) {
             auto frame = std::make_unique<CFrameAdron>();
             // Only 256 above the smallest signed 32-bit value, so subtracting 257 would already
             // overflow.
             frame->margins.left = -0x7fffff00;
             add(s, std::move(frame));
         }},
        {"decoration pipe width",
         [&](CStarObject& s) {
             auto pipe = std::make_unique<CPipeAdron>();
             // Negative, so a check of the upper limit alone would miss it.
             pipe->width = -1e9f;
             add(s, std::move(pipe));
         }},
        // The dab would be size x aspect pixels high.
        {"brush aspect",
         [&](CStarObject& s) {
             auto brush = std::make_unique<CBrushAdron>();
             brush->brush.aspect = 1e7f;
             add(s, std::move(brush));
         }},
        {"brush density",
         [&](CStarObject& s) {
             auto brush = std::make_unique<CBrushAdron>();
             brush->brush.density = 1e6f;
             add(s, std::move(brush));
         }},
        {"decoration concave-convex depth",
         [&](CStarObject& s) {
             auto face = std::make_unique<CFaceAdron>();
             auto part = std::make_unique<CConcaveConvexPart>();
             // Fits a 32-bit int, whose limit is 2147483647, but twice this depth does not.
             part->depth = 2000000000;
             face->part = std::move(part);
             add(s, std::move(face));
         }},
        {"decoration concave-convex depth",
         [&](CStarObject& s) {
             auto edge = std::make_unique<CEdgeAdron>();
             // The same field name is expected for the alternate part kind, held by an edge and
             // with a negative depth.
             auto part = std::make_unique<CConcaveConvexPart>(CAdronPart::kConcaveConvexAlt);
             part->depth = -2000000000;
             edge->part = std::move(part);
             add(s, std::move(edge));
         }},
        {"decoration concave-convex blur",
         [&](CStarObject& s) {
             auto face = std::make_unique<CFaceAdron>();
             auto part = std::make_unique<CConcaveConvexPart>();
             part->blur = 0x7fffffff;
             face->part = std::move(part);
             add(s, std::move(face));
         }},
    };
    for (const Case& c : cases) {
        CStarObject star;
        star.radius = 20;
        star.SetStarParams(0.5f, 5, 0.0f, 0.0f, 1);
        CStarObject good;
        // The same star must load before it is spoiled, so a failure further down can only come
        // from the spoiled value.
        EXPECT_TRUE(LoadFromBytes(StoreToBytes(star), good, kProgramDocumentVersion)) << c.field;
        c.spoil(star);
        const std::vector<uint8_t> bytes = StoreToBytes(star);
        CStarObject loaded;
        // The load is written out here because the archive's error text is needed after it.
        CDocumentVersionScope scope(kProgramDocumentVersion);
        CMemFile file(bytes.data(), bytes.size());
        CArchive ar(&file, CArchive::load);
        loaded.Serialize(ar);
        EXPECT_FALSE(ar.IsOk()) << c.field;
        // The message may say more than the field's name; only the substring has to be there.
        EXPECT_NE(ar.Error().find(c.field), std::string::npos) << c.field << ": " << ar.Error();
    }
}
