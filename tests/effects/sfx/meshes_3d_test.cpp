// The meshes of the 3-D form effects: worked values of each build in a
// 400 x 300 output frame, the figure's picture on 100..300 x 100..200,
// centred on the perspective so that placing it on the canvas moves
// nothing.
#include "effects/sfx/cylinder_sphere.h"
#include "effects/sfx/explode.h"
#include "effects/sfx/flag.h"
#include "effects/sfx/page_curl.h"
#include "effects/sfx/rotate_3d.h"
#include "effects/sfx/tile.h"
#include "effects/sfx/twist.h"
#include "foundation/geometry/angles.h"
#include "foundation/gl/frame_request.h"
#include "foundation/gl/gl_camera.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

const RECT kPicture{100, 100, 300, 200};

// Output-mode camera for a frame of the given size. The size reaches the meshes through here
// alone, so a case that compares windows has just these two numbers to change.
CGLCamera Camera(int width = 400, int height = 300) {
    return CameraForFrame(CFrameRequest::Output(width, height));
}

// Gives a mesh with its rectangle, the full 0 to 1 texture range and no move, but no vertices yet.
// Set the parameters and then call Build, BuildShape or BuildPattern before reading any vertex.
template <class TMesh>
std::unique_ptr<TMesh> Mesh(const RECT& rect = kPicture, int width = 400, int height = 300) {
    auto mesh = std::make_unique<TMesh>(Camera(width, height), 1.0f);
    const float range[4] = {0, 1, 0, 1};
    SetUpMesh(*mesh, rect, range, CTransform2D());
    return mesh;
}

// Projects with the mesh's own camera, so the perspective used to place the mesh is the one that
// turns its eye coordinates back into frame pixels.
CFPoint Screen(const CFormMesh3D& mesh, const CVector3& eye) {
    CFPoint p;
    mesh.GetCamera().EyeToScreen(p, eye);
    return p;
}

// Every vertex lies flat at the depth and shows the picture where it lies
// on the screen: the picture unchanged on its rectangle.
void ExpectFlatPicture(const CFormMesh3D& mesh, float depth, const RECT& rect = kPicture) {
    // Without this an empty mesh would pass, since the loop below would have nothing to compare. A
    // failure leaves this helper only; the calling case goes on.
    ASSERT_GT(mesh.VertexCount(), 0);
    const float w = float(rect.right - rect.left), h = float(rect.bottom - rect.top);
    for (const CMeshVertex& v : mesh.Vertices()) {
        EXPECT_NEAR(v.position.z, depth, 1e-3f);
        const CFPoint s = Screen(mesh, v.position);
        // The position across the rectangle must equal the texture coordinate: a vertex drawn at x
        // 250 lies at (250 - 100) / 200 = 0.75 and must carry u 0.75. The tolerance is a share of
        // the side, 0.4 pixels on a width of 200.
        EXPECT_NEAR((s.x - float(rect.left)) / w, v.texCoord.x, 2e-3f);
        EXPECT_NEAR((s.y - float(rect.top)) / h, v.texCoord.y, 2e-3f);
    }
}

} // namespace

// Directions off the right angles cut the sheet into several pieces, so 30 and 200 check that the
// pieces still join into the plain picture. PlaceAll comes after Build because it moves the
// vertices Build made.
TEST(PageCurlMesh, DegreeZeroIsThePictureFlatAtDepth100) {
    for (float direction : {0.0f, 30.0f, 90.0f, 200.0f}) {
        auto curl = Mesh<CPageCurlMesh>();
        curl->SetParams(direction, 20, 0);
        ASSERT_EQ(curl->Build(), 1);
        curl->PlaceAll(false);
        ExpectFlatPicture(*curl, -100);
    }
}

TEST(PageCurlMesh, PiecesAndRows) {
    struct Case {
        float direction;
        RECT rect;
        // Bands between the corner levels of the turned sheet. A 200 x 100 picture turned by 30
        // degrees has corners at heights 0, 86.6, 100 and 186.6, so three bands. A square at 45
        // degrees has two corners on one level and keeps two; along the axes the corners share two
        // levels and one band is left.
        int pieces;
    };
    const Case cases[] = {
        {0, kPicture, 1},
        {90, kPicture, 1},
        {270, kPicture, 1},
        {30, kPicture, 3},
        {45, RECT{150, 100, 250, 200}, 2},
    };
    for (const Case& c : cases) {
        auto curl = Mesh<CPageCurlMesh>(c.rect);
        curl->SetParams(c.direction, 20, 0.3f);
        curl->Build();
        EXPECT_EQ(curl->PieceCount(), c.pieces) << c.direction;
        if (c.pieces == 1) {
            // One row per eye unit of the turned sheet's height.
            const int rows = std::max(2, int(std::lround(curl->SheetHeight())));
            EXPECT_EQ(curl->FaceCount(), 2 * rows) << c.direction;
            EXPECT_EQ(curl->VertexCount(), 2 * rows + 2) << c.direction;
        }
    }
}

TEST(PageCurlMesh, TheRollStartsAtTheEdgeTheDirectionNames) {
    struct Case {
        float direction;
        int axis;  // 0: u, 1: v
        bool high; // the rolled edge has the larger coordinate
    };
    // Direction 0 rolls down from the top edge (v = 0), 90 from the right
    // edge, 270 from the left.
    const Case cases[] = {{0, 1, false}, {90, 0, true}, {270, 0, false}};
    for (const Case& c : cases) {
        auto curl = Mesh<CPageCurlMesh>();
        curl->SetParams(c.direction, 5, 0.2f);
        curl->Build();
        for (const CMeshVertex& v : curl->Vertices()) {
            const float t = c.axis == 0 ? v.texCoord.x : v.texCoord.y;
            // Turns the coordinate so that 1 is the rolled edge and 0 the opposite one, whichever
            // way the roll runs. For direction 0 the top edge has v = 0 and so becomes 1.
            const float edge = c.high ? t : 1 - t;
            // The rolled edge must have left the sheet's plane at -100, towards more negative z.
            // The opposite edge, below, must still lie in it, as Degree 0.2 does not roll that
            // far.
            if (edge > 0.999f) {
                EXPECT_LT(v.position.z, -100.01f) << c.direction;
            }
            if (edge < 0.001f) {
                EXPECT_NEAR(v.position.z, -100, 1e-4f) << c.direction;
            }
        }
    }
}

TEST(PageCurlMesh, AtDegree100EverythingIsRolledAndTheLowestPointStays) {
    auto curl = Mesh<CPageCurlMesh>();
    curl->SetParams(0, 5, 1);
    curl->Build();
    for (const CMeshVertex& v : curl->Vertices()) {
        EXPECT_LT(v.position.z, -100.0f - 1e-3f);
        // The bottom edge lies on the roll a quarter turn on: y = Hs + r -
        // C with C = Hs + r, so it keeps its height.
        if (v.texCoord.y == 1) {
            // Eye y runs upwards from the middle of the picture while v runs downwards, so the
            // bottom edge, v = 1, is at minus half the height.
            EXPECT_NEAR(v.position.y, -curl->GetEyeHeight() / 2, 1e-3f);
        }
    }
}

TEST(CylinderMesh, TheArcHasTheWrapAngleAndRadius) {
    auto cylinder = Mesh<CCylinderMesh>();
    const float w = cylinder->GetEyeWidth(), d = cylinder->GetCameraDistance();
    ASSERT_EQ(cylinder->BuildShape(0.5f, CVector3(0, 0, 0)), 1);
    // Columns come from the longer side at one per three eye units, rounded: a width of 200 gives
    // 67 columns, 136 vertices and 134 faces. The minimum of four columns plays no part at this
    // size.
    const int n = std::max(int(cylinder->GetEyeHeight() / 3 + 0.5f), int(w / 3 + 0.5f));
    EXPECT_EQ(cylinder->VertexCount(), 2 * n + 2);
    EXPECT_EQ(cylinder->FaceCount(), 2 * n);
    // Theta is half the wrap angle and grows from 0.1 to a full turn with Degree; the start at 0.1
    // keeps the radius finite at Degree 0. Here it is 3.19, so the arc spans 6.38 radians,
    // slightly more than one turn.
    const float theta = 0.1f + (2 * kPi - 0.1f) * 0.5f;
    // Arc length is radius times angle, so r * 2 * theta = w: the picture is bent without being
    // stretched. A width of 200 gives a radius of about 31.3.
    const float r = w / (2 * theta);
    const float z0 = r * std::sin(1.5f * kPi - theta);
    // The first vertex was at depth z0 and moved back by D - z0.
    EXPECT_NEAR(cylinder->Vertices()[0].position.z, 2 * z0 - d, 2e-3f);
    // The axis runs parallel to y, so y is left out of the distance. It passed through the origin
    // before the mesh was moved back, which puts it at x = 0 and z = z0 - d.
    for (const CMeshVertex& v : cylinder->Vertices())
        EXPECT_NEAR(std::hypot(v.position.x, v.position.z - (z0 - d)), r, 2e-3f);
}

TEST(CylinderMesh, ASmallPictureGetsFourColumns) {
    // A side of 10 gives int(10 / 3 + 0.5) = 3 columns, one below the minimum. With four columns
    // there are 2 * 4 + 2 = 10 vertices and 8 faces.
    auto cylinder = Mesh<CCylinderMesh>(RECT{195, 145, 205, 155});
    cylinder->BuildShape(0, CVector3(0, 0, 0));
    EXPECT_EQ(cylinder->VertexCount(), 10);
    EXPECT_EQ(cylinder->FaceCount(), 8);
}

TEST(CylinderMesh, AFullTurnGivesTheSamePicture) {
    auto a = Mesh<CCylinderMesh>(), b = Mesh<CCylinderMesh>();
    a->BuildShape(0.3f, CVector3(45, 0, 0));
    // The tilt of 45 degrees stays on while the second angle makes a whole turn, so the full turn
    // has to cancel in combination with another rotation as well.
    b->BuildShape(0.3f, CVector3(45, 360, 0));
    ASSERT_EQ(a->VertexCount(), b->VertexCount());
    for (size_t i = 0; i < a->Vertices().size(); ++i) {
        const CVector3 p = a->Vertices()[i].position, q = b->Vertices()[i].position;
        // Vertices are compared by index, which relies on both builds emitting them in the same
        // order. The tolerance is wide because 360 degrees in float radians is not exactly a full
        // circle.
        EXPECT_NEAR(Vector3Distance(p, q), 0, 2e-2f) << i;
    }
}

TEST(SphereMesh, AtDegree100ASquarePictureLiesOnAHemisphere) {
    auto sphere = Mesh<CSphereMesh>(RECT{150, 100, 250, 200});
    const float w = sphere->GetEyeWidth(), d = sphere->GetCameraDistance();
    ASSERT_EQ(sphere->BuildShape(1, CVector3(0, 0, 0)), 1);
    // n counts the divisions along each side, one per five eye units and at least four. A width of
    // 100 gives 20, so 21 x 21 = 441 vertices and 800 triangles.
    const int n = std::max(4, int(w / 5 + 0.5f));
    EXPECT_EQ(sphere->VertexCount(), (n + 1) * (n + 1));
    EXPECT_EQ(sphere->FaceCount(), 2 * n * n);
    // The width covers half a great circle, pi * radius = w, so a width of 100 gives a radius of
    // about 31.8.
    const float radius = w / kPi;
    // Vertex 0: polar angle 0, longitude pi: on the axis's top.
    const float z0 = radius * std::sin(0.0f) * std::sin(kPi);
    // z0 is zero here, so the sphere's centre ends up at depth -d, and each vertex must lie one
    // radius away from it.
    for (const CMeshVertex& v : sphere->Vertices())
        EXPECT_NEAR(std::hypot(v.position.x, v.position.y, v.position.z - (z0 - d)), radius, 2e-2f);
}

TEST(SphereMesh, DegreeIsHeldToItsRangeAndAnEmptyPictureBuildsNothing) {
    auto full = Mesh<CSphereMesh>(), beyond = Mesh<CSphereMesh>();
    full->BuildShape(1, CVector3(0, 0, 0));
    // A Degree of 1.5 has to be limited to 1 before any arithmetic uses it. The positions are
    // therefore compared for exact equality, with no tolerance.
    beyond->BuildShape(1.5f, CVector3(0, 0, 0));
    ASSERT_EQ(full->VertexCount(), beyond->VertexCount());
    for (size_t i = 0; i < full->Vertices().size(); ++i)
        EXPECT_EQ(full->Vertices()[i].position, beyond->Vertices()[i].position);
    // One rectangle has no width, the other no height. Either is enough to make BuildShape return
    // 0 and leave the mesh without vertices.
    for (const RECT& empty : {RECT{100, 100, 100, 200}, RECT{100, 100, 300, 100}}) {
        auto sphere = Mesh<CSphereMesh>(empty);
        EXPECT_EQ(sphere->BuildShape(0.5f, CVector3(0, 0, 0)), 0);
        EXPECT_EQ(sphere->VertexCount(), 0);
    }
}

TEST(TwistMesh, GridSizeIsFourToFifty) {
    EXPECT_EQ(CTwistMesh::GridSize(10, 10), 4);
    EXPECT_EQ(CTwistMesh::GridSize(17.9f, 0), 4);
    EXPECT_EQ(CTwistMesh::GridSize(30, 12), 8);
    EXPECT_EQ(CTwistMesh::GridSize(12, 201), 50);
    EXPECT_EQ(CTwistMesh::GridSize(202, 12), 50);
}

TEST(TwistMesh, DegreeZeroIsFlatAndTheCentreLineStaysStraight) {
    auto flat = Mesh<CTwistMesh>();
    flat->BuildShape(0);
    ExpectFlatPicture(*flat, -flat->GetCameraDistance());

    // A width whose grid has a centre row.
    std::unique_ptr<CTwistMesh> twisted;
    int n = 0;
    // n starts at 0, which is even, so the loop runs at least once and stops at the first odd grid
    // size. The rectangle widens about x = 200 and so stays centred on the perspective.
    for (int half = 90; half < 110 && n % 2 == 0; ++half) {
        twisted = Mesh<CTwistMesh>(RECT{200 - half, 110, 200 + half, 190});
        n = CTwistMesh::GridSize(twisted->GetEyeWidth(), twisted->GetEyeHeight());
    }
    // With an even n no row lies on the axis and the index n / 2 below would pick a row beside it,
    // so the case stops here if no width gave an odd grid.
    ASSERT_EQ(n % 2, 1);
    twisted->BuildShape(1);
    const float d = twisted->GetCameraDistance();
    for (int j = 0; j < n; ++j) {
        // Vertices are stored row by row, n to a row, starting with the bottom row. For n = 45 the
        // centre row is row 22 and begins at index 990. It is the axis of the twist and must not
        // move.
        const CVector3& p = twisted->Vertices()[size_t((n / 2) * n + j)].position;
        EXPECT_NEAR(p.y, 0, 1e-3f);
        EXPECT_NEAR(p.z, -d, 1e-3f);
    }
    // The right edge stays; the left edge has turned a full turn.
    const CVector3& topRight = twisted->Vertices()[size_t((n - 1) * n + n - 1)].position;
    const CVector3& topLeft = twisted->Vertices()[size_t((n - 1) * n)].position;
    EXPECT_NEAR(topRight.y, twisted->GetEyeHeight() / 2, 1e-3f);
    EXPECT_NEAR(topLeft.y, twisted->GetEyeHeight() / 2, 2e-3f);
}

TEST(Rotate3DMesh, NoTurnIsThePictureOnItsRectangle) {
    auto quad = Mesh<CRotate3DMesh>();
    // The pivot is given as a share of the picture, so (0.5, 0.5) is its middle. SetParams comes
    // before Build, and PlaceRotated after it, since it turns and moves the vertices Build has
    // made.
    quad->SetParams(CFPoint(0.5f, 0.5f), CVector3(0, 0, 0));
    quad->Build();
    quad->PlaceRotated();
    EXPECT_EQ(quad->FaceCount(), 2);
    ExpectFlatPicture(*quad, -quad->GetCameraDistance());
}

TEST(Rotate3DMesh, TurnsAboutThePivot) {
    // A quarter turn about y shows the picture edge-on.
    auto edge = Mesh<CRotate3DMesh>();
    // The pivot's vertical line is at x = 200, straight in front of the eye. Turned edge-on, the
    // picture lies in a plane through the eye, so near and far vertices alike project to x = 200.
    edge->SetParams(CFPoint(0.5f, 0.5f), CVector3(0, 90, 0));
    edge->Build();
    edge->PlaceRotated();
    for (const CMeshVertex& v : edge->Vertices())
        EXPECT_NEAR(Screen(*edge, v.position).x, 200, 1e-2f);
    // About the bottom-left corner, wherever the figure stands, the corner
    // keeps its place.
    auto corner = Mesh<CRotate3DMesh>();
    CTransform2D moved;
    moved.position = CFPoint(30, -20);
    corner->SetTransform(moved);
    // Pivot (0, 0) is the bottom-left corner, as its y runs upwards, unlike v. That corner is at
    // (100, 200) on the picture and the move of (30, -20) takes it to (130, 180). Vertex 0 is this
    // corner, and the quarter turn must leave it there.
    corner->SetParams(CFPoint(0, 0), CVector3(0, 0, 90));
    corner->Build();
    corner->PlaceRotated();
    const CFPoint s = Screen(*corner, corner->Vertices()[0].position);
    EXPECT_NEAR(s.x, 130, 1e-2f);
    EXPECT_NEAR(s.y, 180, 1e-2f);
}

TEST(Rotate3DMesh, TheScrollWindow) {
    struct Case {
        int32_t direction;
        float position;
        float length;
        float left, right, top, bottom; // on screen
        float u0, u1, v0, v1;
    };
    // The window's front travels the picture plus the window's own length. At position 0.5 with
    // length 0.5 it is at 0.5 * (1 + 0.5) = 0.75 and the back at 0.25. Halfway is the same from
    // either end, so both horizontal directions expect equal numbers.
    const Case cases[] = {
        // The columns from 25 % to 75 % in the left half.
        {kScrollLeftToRight, 0.5f, 0.5f, 100, 200, 100, 200, 0.25f, 0.75f, 0, 1},
        {kScrollRightToLeft, 0.5f, 0.5f, 100, 200, 100, 200, 0.25f, 0.75f, 0, 1},
        // Rows from 25 % to 75 % in the top half.
        {kScrollTopToBottom, 0.5f, 0.5f, 100, 300, 100, 150, 0, 1, 0.25f, 0.75f},
        // A window as long as the picture, halfway: the right half shows
        // its left half.
        {kScrollLeftToRight, 0.5f, 1.0f, 100, 300, 100, 200, 0, 1, 0, 1},
    };
    for (const Case& c : cases) {
        auto quad = Mesh<CRotate3DMesh>();
        quad->SetParams(CFPoint(0.5f, 0.5f), CVector3(0, 0, 0));
        // Set before Build, because the window decides both the size of the quad and the part of
        // the picture it shows.
        quad->SetScroll(c.length, c.position, c.direction);
        quad->Build();
        quad->PlaceRotated();
        // The limits start inside out, so the first vertex replaces them all. Taking extremes
        // keeps the checks independent of the order of the four corners.
        float l = 1e9f, r = -1e9f, t = 1e9f, b = -1e9f, u0 = 1e9f, u1 = -1e9f, v0 = 1e9f,
              v1 = -1e9f;
        for (const CMeshVertex& v : quad->Vertices()) {
            const CFPoint s = Screen(*quad, v.position);
            l = std::min(l, s.x), r = std::max(r, s.x), t = std::min(t, s.y), b = std::max(b, s.y);
            u0 = std::min(u0, v.texCoord.x), u1 = std::max(u1, v.texCoord.x);
            v0 = std::min(v0, v.texCoord.y), v1 = std::max(v1, v.texCoord.y);
        }
        if (c.length == 1.0f) {
            // P 0.5, a = W: c = W, start 0, end 1; moved by 0.
            EXPECT_NEAR(l, c.left, 0.05f);
            continue;
        }
        EXPECT_NEAR(l, c.left, 0.05f) << c.direction;
        EXPECT_NEAR(r, c.right, 0.05f) << c.direction;
        EXPECT_NEAR(t, c.top, 0.05f) << c.direction;
        EXPECT_NEAR(b, c.bottom, 0.05f) << c.direction;
        EXPECT_NEAR(u0, c.u0, 1e-4f) << c.direction;
        EXPECT_NEAR(u1, c.u1, 1e-4f) << c.direction;
        EXPECT_NEAR(v0, c.v0, 1e-4f) << c.direction;
        EXPECT_NEAR(v1, c.v1, 1e-4f) << c.direction;
    }
}

// The values agree with the sum of both arguments divided by 102, rounded down, in quarters and at
// least one quarter. 150 + 53 = 203 gives 1 and so 0.25; 150 + 54 = 204 gives 2 and so 0.5.
TEST(FlagMesh, StripWidthInQuartersOfAnEyeUnit) {
    EXPECT_EQ(CFlagEffect::StripWidth(50, 51), 0.25f); // below 102: the finest strip
    EXPECT_EQ(CFlagEffect::StripWidth(0, 0), 0.25f);
    EXPECT_EQ(CFlagEffect::StripWidth(100, 2), 0.25f);
    EXPECT_EQ(CFlagEffect::StripWidth(150, 53), 0.25f);
    EXPECT_EQ(CFlagEffect::StripWidth(150, 54), 0.5f);
}

TEST(FlagMesh, StripsFromTheCentreLineAndTheWaveFromTheLeftEdge) {
    auto strips = Mesh<CFlagStripMesh>();
    strips->SetSpacing(1.5f);
    ASSERT_EQ(strips->Build(), 1);
    const float w = strips->GetEyeWidth(), d = strips->GetCameraDistance();
    ExpectFlatPicture(*strips, -d);
    for (const CMeshVertex& v : strips->Vertices()) {
        const float x = v.position.x;
        // Strip lines sit at multiples of the spacing counted from the centre, and the picture's
        // sides seldom fall on one. With a width of 200 the last line is at 66 * 1.5 = 99 and the
        // side at 100, so the sides are accepted separately.
        const bool side = std::fabs(std::fabs(x) - w / 2) < 1e-4f;
        const float k = x / 1.5f;
        EXPECT_TRUE(side || std::fabs(k - std::round(k)) < 1e-4f) << x;
    }
    CWaveParams wave;
    wave.strength = 2;
    wave.frequency = 1; // one wave: the right edge at its zero
    wave.velocity = 2;
    wave.progress = 0;
    // Wave works on the vertices already built and placed, so it has to follow Build. The flatness
    // check above must come before it.
    strips->Wave(wave);
    float rightMost = -1e9f;
    for (const CMeshVertex& v : strips->Vertices()) {
        if (v.position.x < -w / 2 + 1e-3f) {
            EXPECT_NEAR(v.position.z, -d, 1e-4f);
        }
        // The right edge is found from the waved vertices themselves. The value is copied from one
        // of them, so the exact comparison in the next loop is sure to match.
        rightMost = std::max(rightMost, v.position.x);
    }
    for (const CMeshVertex& v : strips->Vertices())
        if (v.position.x == rightMost) {
            EXPECT_NEAR(v.position.z, -d, 1e-3f);
        }
}

TEST(ExplodeMesh, DegreeHundredIsWholeAndTheFlightIsAsWorkedOut) {
    auto whole = Mesh<CExplodeMesh>();
    whole->velocity = 7.6f;
    whole->accelerate = 10;
    whole->gravity = 3;
    whole->BuildPattern(1);
    EXPECT_EQ(whole->FaceCount(), 162);
    // Three vertices for each of the 162 triangles, none shared, so that each triangle can fly and
    // spin without pulling at its neighbours.
    EXPECT_EQ(whole->VertexCount(), 486);
    whole->Animate(1);
    ExpectFlatPicture(*whole, -whole->GetCameraDistance());

    // Gravity 0 at Degree 0: each centre flies 100 ln(1 + 20 g) x velocity.
    auto scattered = Mesh<CExplodeMesh>();
    scattered->velocity = 7.6f;
    scattered->accelerate = 10;
    scattered->gravity = 0;
    scattered->BuildPattern(1);
    // A copy, taken before Animate moves the vertices in place; it holds the resting positions the
    // flight is measured from.
    const std::vector<CMeshVertex> rest = scattered->Vertices();
    scattered->Animate(0);
    // 100 * ln(1.2) * 7.6 is about 138.6 eye units.
    const float flight = 100 * std::log(1 + 20 * 0.01f) * 7.6f;
    for (size_t t = 0; t < 162; t += 17) {
        CVector3 before(0, 0, 0), after(0, 0, 0);
        for (size_t k = 0; k < 3; ++k) {
            // Adding the three corners gives three times the triangle's centre. Spinning about
            // that centre does not change it, so the distance measured is the flight alone.
            before += rest[t * 3 + k].position;
            after += scattered->Vertices()[t * 3 + k].position;
        }
        // Animate also sets the mesh back by the camera distance, while the resting pattern is not
        // yet moved. The sum holds three corners, hence three times the distance.
        after.z += 3 * scattered->GetCameraDistance();
        EXPECT_NEAR(Vector3Distance(before * (1.0f / 3), after * (1.0f / 3)), flight, 0.05f) << t;
    }
}

TEST(ExplodeMesh, ThePatternDependsOnTheSeedAloneNotOnTheWindow) {
    auto small = Mesh<CExplodeMesh>(kPicture, 400, 300);
    auto large = Mesh<CExplodeMesh>(kPicture, 1280, 960);
    small->BuildPattern(77);
    large->BuildPattern(77);
    ASSERT_EQ(small->Motions().size(), large->Motions().size());
    for (size_t t = 0; t < small->Motions().size(); ++t) {
        // Spin and direction are compared exactly: the window's size must not enter the random
        // values, or a preview and an output frame would scatter differently.
        EXPECT_EQ(small->Motions()[t].spin, large->Motions()[t].spin);
        EXPECT_EQ(small->Motions()[t].direction, large->Motions()[t].direction);
    }
    CExplodeEffect a, b;
    // The seed follows from the effect's parameters: two effects with equal settings break up
    // alike, and changing gravity gives another pattern.
    EXPECT_EQ(a.PatternSeed(), b.PatternSeed());
    b.gravity = 4;
    EXPECT_NE(a.PatternSeed(), b.PatternSeed());
}

TEST(TileMesh, BlocksTurnIntoView) {
    struct Case {
        int32_t style;
        float progress;
        int faces;
    };
    // Two blocks across, three down.
    const Case cases[] = {
        {kTileHorizonRows, 0, 0},     {kTileHorizonRows, 1, 12}, {kTileVerticalColumns, 1, 12},
        {kTileDiagonal, 1, 12},       {kTileDiagonal, 0, 0},     {7, 1, 0},
        {kTileHorizonRows, 0.25f, 8}, // rows 0 and 1 started, row 2 not yet
    };
    for (const Case& c : cases) {
        auto tiles = Mesh<CTileMesh>();
        // cols and rows count grid lines, one more than the blocks between them. 3 and 4 make 2 x
        // 3 blocks, or 12 triangles. At progress 0.25 two rows of two blocks have started, which
        // gives 8.
        tiles->cols = 3;
        tiles->rows = 4;
        tiles->BuildShape(c.style, c.progress);
        EXPECT_EQ(tiles->FaceCount(), c.faces) << c.style << " at " << c.progress;
        // Fully turned blocks must join into the whole picture. Cases without faces are left out,
        // as the flatness check demands at least one vertex.
        if (c.progress == 1 && c.faces > 0)
            ExpectFlatPicture(*tiles, -tiles->GetCameraDistance());
    }
}

TEST(TileMesh, TransitionTurnsRowsOverOneAfterAnother) {
    // One block across, three down, style 0 at Degree 50: the rows turn by
    // 1.25, 0.75 and 0.25 before limiting.
    auto tiles = Mesh<CTileMesh>();
    tiles->cols = 2;
    tiles->rows = 4;
    tiles->BuildTransition(kTileHorizonRows, 0.5f);
    ASSERT_EQ(tiles->FaceCount(), 6);
    // One entry per triangle, two per block, beginning with the bottom row. The turns 1.25 and
    // 0.75 are past the halfway point and show side 1; 0.25 is not and still shows side 0.
    EXPECT_EQ(tiles->FaceSides(), (std::vector<int>{1, 1, 1, 1, 0, 0}));
    // A turned block reads its picture mirrored back; the unturned top row
    // keeps it as it is.
    const CMeshVertex& turned = tiles->Vertices()[0];
    // Each block has four vertices of its own, so index 8 is the first vertex of the third block,
    // the top row.
    const CMeshVertex& upright = tiles->Vertices()[8];
    EXPECT_NEAR(turned.texCoord.x, 1, 1e-6f);
    EXPECT_NEAR(upright.texCoord.x, 0, 1e-6f);

    auto start = Mesh<CTileMesh>();
    start->cols = 3;
    start->rows = 3;
    start->BuildTransition(kTileVerticalRows, 0);
    // Three lines each way make 2 x 2 blocks and so 8 triangles, all on the first side at progress
    // 0 and all on the second at 1.
    EXPECT_EQ(start->FaceSides(), std::vector<int>(8, 0));
    auto end = Mesh<CTileMesh>();
    end->cols = 3;
    end->rows = 3;
    end->BuildTransition(kTileVerticalRows, 1);
    EXPECT_EQ(end->FaceSides(), std::vector<int>(8, 1));
}

TEST(Meshes3D, AHugePictureGivesABoundedMesh) {
    // 400400 x 300300 pixels, still centred on (200, 150). At one column per three units the
    // cylinder alone would want over 130000 columns, so each count below is the mesh's own limit
    // and not a result of the size.
    const RECT huge{-200000, -150000, 200400, 150300};
    auto sphere = Mesh<CSphereMesh>(huge);
    sphere->BuildShape(0.5f, CVector3(0, 0, 0));
    EXPECT_EQ(sphere->VertexCount(), 257 * 257);
    auto cylinder = Mesh<CCylinderMesh>(huge);
    cylinder->BuildShape(0.5f, CVector3(0, 0, 0));
    EXPECT_EQ(cylinder->VertexCount(), 2 * 2048 + 2);
    auto twist = Mesh<CTwistMesh>(huge);
    twist->BuildShape(0.5f);
    EXPECT_EQ(twist->VertexCount(), 50 * 50);
    auto curl = Mesh<CPageCurlMesh>(huge);
    curl->SetParams(0, 20, 0.5f);
    curl->Build();
    EXPECT_EQ(curl->VertexCount(), 2 * CPageCurlMesh::kMaxRows + 2);
    auto strips = Mesh<CFlagStripMesh>(huge);
    strips->SetSpacing(0.25f);
    strips->Build();
    // An upper bound, because the two side edges are added to the strip lines.
    EXPECT_LE(strips->VertexCount(), 2 * (CFlagStripMesh::kMaxStrips + 2));
}

// The bounds of a placed mesh are where it is drawn, in canvas units: the
// figure's move counted once, in an output frame and on a zoomed canvas
// whose page lies away from the window's corner alike.
TEST(Rotate3DMesh, BoundsAreWhereThePlacedPictureIsDrawn) {
    CTransform2D moved;
    moved.position = CFPoint(30, -20);
    // The picture's 100..300 x 100..200 moved by (30, -20).
    const RECT expected{130, 80, 330, 180};

    auto output = std::make_unique<CRotate3DMesh>(Camera(), 1.0f);
    CFrameRequest canvas;
    canvas.mode = FrameMode::Canvas;
    canvas.width = 1000;
    canvas.height = 700;
    // The page is 800 x 600, twice the 400 x 300 frame, which is why the second mesh gets scale 2.
    // Its corner at (40, 30) must not show up in the bounds.
    canvas.page = RECT{40, 30, 840, 630};
    auto zoomed = std::make_unique<CRotate3DMesh>(CameraForFrame(canvas), 2.0f);
    for (CRotate3DMesh* quad : {output.get(), zoomed.get()}) {
        const float range[4] = {0, 1, 0, 1};
        SetUpMesh(*quad, kPicture, range, moved);
        quad->SetParams(CFPoint(0.5f, 0.5f), CVector3(0, 0, 0));
        quad->Build();
        quad->PlaceRotated();
        // Both meshes must give the same whole-number rectangle. The move goes to SetUpMesh and to
        // GetBounds, and adding it twice would give a left edge of 160 instead of 130.
        EXPECT_EQ(quad->GetBounds(moved), expected) << (quad == zoomed.get() ? "canvas" : "output");
    }
}
