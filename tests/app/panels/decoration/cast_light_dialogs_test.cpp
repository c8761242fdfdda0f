// The cast point and the eye-and-light dialogs driven as a user drives them
// on the offscreen platform: the marker fields' worked values, drags held to
// the field, live changes told to the owner, Cancel giving the owner its
// values back, and every value the user did not touch (a z beyond the
// sliders' range, a fraction) surviving OK exactly.
#include "app/panels/decoration/eye_light_dialog.h"
#include "app/panels/decoration/shadow_point_dialog.h"
#include "app_fixture.h"
#include "ui/slider_bar.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QMouseEvent>
#include <QWidget>

#include <stdexcept>

namespace {

// The event lives on the stack because sendEvent delivers it synchronously and takes no ownership:
// the widget's handlers have finished when this returns, so a test can check the result on its
// next line. held is the state of the buttons after the event.
void SendMouse(QWidget* widget, QEvent::Type type, const QPoint& at, Qt::MouseButtons held) {
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// A left-button drag in three steps, as the mouse reports it.
void Drag(QWidget* widget, const QPoint& from, const QPoint& to) {
    // The press has to land on something that can be taken, so callers pass the centre of a marker
    // or thumb as from; a press elsewhere turns the moves that follow into no drag.
    SendMouse(widget, QEvent::MouseButtonPress, from, Qt::LeftButton);
    // The halfway stop gives two moves per drag, so a test that counts one LiveUpdate afterwards
    // also shows that the moves do not each send one.
    SendMouse(widget, QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
    SendMouse(widget, QEvent::MouseMove, to, Qt::LeftButton);
    // Qt reports the buttons still down after the event, hence NoButton on the release although
    // the left button is the one that changed.
    SendMouse(widget, QEvent::MouseButtonRelease, to, Qt::NoButton);
}

// A press on the slider's thumb, a move and the release.
void SlideBy(CSliderCtrlBar* slider, int dx) {
    // The thumb's centre is read before the press because the thumb travels with the drag. dx is
    // in pixels, not slider units, so the tests compare with GetValue() instead of a number worked
    // out from dx.
    const QPoint from = slider->ThumbRect().center();
    Drag(slider, from, from + QPoint(dx, 0));
}

// Where a fraction of the inner rectangle lies, truncated as the marker is.
QPoint InnerPoint(const CPointMarkerCtrl& field, float fx, float fy) {
    // The sum is cut to a whole pixel after the left or top edge is added. With left at 2 and a
    // width of 157, fx 0.25 gives 2 + 39.25 = 41.25, so 41. Rounding here instead would put some
    // exact marker comparisons one pixel off.
    const RECT r = field.InnerRect();
    return QPoint(int(float(r.left) + float(r.right - r.left) * fx),
                  int(float(r.top) + float(r.bottom - r.top) * fy));
}

// Passing means that the picture could be written, not that it looks right. A failed mkpath is not
// checked by itself, but the save into the absent directory then fails the expectation.
void SaveArtifact(QWidget& widget, const char* name) {
    QDir().mkpath(QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR));
    EXPECT_TRUE(
        widget.grab().save(QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR "/") + QLatin1String(name)));
}

CVector3 Point(float x, float y, float z) {
    return CVector3(x, y, z);
}

class CastPointDialog : public CAppTest {};
class EyeLightDialog : public CAppTest {};

TEST_F(CastPointDialog, MarkerSitsWhereThePointSays) {
    // x runs -4..4 across the field, y 0.5..8.5 down it; points beyond the
    // field show on its edge.
    struct Case {
        float x, y, fx, fy;
    };
    // The fractions are (x + 4) / 8 and (y - 0.5) / 8: the point -2, 2.5 gives 2 / 8 = 0.25 on
    // both axes. In the sixth row, 9 would give 1.625 and -3 would give -0.4375, which are held to
    // 1 and 0.
    const Case cases[] = {
        {0.0f, 4.5f, 0.5f, 0.5f},     {-4.0f, 0.5f, 0.0f, 0.0f},  {4.0f, 8.5f, 1.0f, 1.0f},
        {-2.0f, 2.5f, 0.25f, 0.25f},  {2.0f, 6.5f, 0.75f, 0.75f}, {9.0f, -3.0f, 1.0f, 0.0f},
        {-40.0f, 100.0f, 0.0f, 1.0f},
    };
    // One dialog serves the whole table, so a later SetCastPoint must fully replace the marker
    // position left by the one before.
    CShadowPointDlg dialog;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "point " << c.x << ", " << c.y);
        dialog.SetCastPoint(Point(c.x, c.y, 10.0f));
        EXPECT_EQ(dialog.Field()->Marker(0), InnerPoint(*dialog.Field(), c.fx, c.fy));
    }
}

TEST_F(CastPointDialog, DragMovesThePointWithinTheFieldAndTellsTheOwnerOnRelease) {
    struct Case {
        float fx, fy;        // where the pointer goes, as fractions of the field
        float x, y;          // the point read back
        bool beyond = false; // the pointer leaves the field: the marker stays on its edge
    };
    // This is the marker mapping run backwards: 0.25 across gives -4 + 8 * 0.25 = -2, and 0.75
    // down gives 0.5 + 8 * 0.75 = 6.5. The last row aims half a width left of the field and a full
    // height below it, and must read back as the corner -4, 8.5.
    const Case cases[] = {
        {0.0f, 0.0f, -4.0f, 0.5f}, {1.0f, 1.0f, 4.0f, 8.5f},         {0.25f, 0.75f, -2.0f, 6.5f},
        {0.5f, 0.5f, 0.0f, 4.5f},  {-0.5f, 2.0f, -4.0f, 8.5f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "to " << c.fx << ", " << c.fy);
        // A fresh dialog per case keeps the count of live changes separate and starts the drag
        // from the centre of the field, which is where 0, 4.5 lies.
        CShadowPointDlg dialog;
        dialog.SetCastPoint(Point(0.0f, 4.5f, 10.0f));
        int live = 0;
        QObject::connect(&dialog, &CShadowPointDlg::LiveUpdate, [&] { ++live; });
        CShadowEyeCtrl* field = dialog.Field();
        const RECT r = field->InnerRect();
        const QPoint to(int(float(r.left) + float(r.right - r.left) * c.fx),
                        int(float(r.top) + float(r.bottom - r.top) * c.fy));
        Drag(field, field->Marker(0), to);
        EXPECT_EQ(live, 1);
        const CVector3 p = dialog.GetCastPoint();
        // One pixel of the field is 8 / 157 of a unit.
        EXPECT_NEAR(p.x, c.x, 0.06f);
        EXPECT_NEAR(p.y, c.y, 0.06f);
        // The 0.06 tolerance above would let -4.05 pass. These four bounds have no tolerance, so a
        // point even slightly outside the field's range fails.
        EXPECT_GE(p.x, -4.0f);
        EXPECT_LE(p.x, 4.0f);
        EXPECT_GE(p.y, 0.5f);
        EXPECT_LE(p.y, 8.5f);
        // z is compared exactly, since a drag in the field concerns x and y alone.
        EXPECT_EQ(p.z, 10.0f);
    }
}

TEST_F(CastPointDialog, PressOutsideTheMarkerStartsNoDrag) {
    CShadowPointDlg dialog;
    dialog.SetCastPoint(Point(0.0f, 4.5f, 10.0f));
    int live = 0;
    QObject::connect(&dialog, &CShadowPointDlg::LiveUpdate, [&] { ++live; });
    CShadowEyeCtrl* field = dialog.Field();
    const QPoint marker = field->Marker(0);
    // The press is one pixel beyond the marker's reach, and the pointer then goes far enough that
    // a wrongly started drag would show in the marker. The release must stay silent too, which the
    // zero count checks.
    Drag(field, marker + QPoint(CPointMarkerCtrl::kMarkerReach + 1, 0), QPoint(10, 10));
    EXPECT_EQ(field->Marker(0), marker);
    EXPECT_EQ(live, 0);
    EXPECT_EQ(dialog.GetCastPoint().x, 0.0f);
    EXPECT_EQ(dialog.GetCastPoint().y, 4.5f);
}

TEST_F(CastPointDialog, ZTheUserDidNotTouchSurvivesExactly) {
    // The slider holds whole numbers from -100 to 100; none of these fits.
    for (const float z : {10.5f, 150.0f, -250.0f, 0.25f, -100.75f}) {
        SCOPED_TRACE(z);
        CShadowPointDlg dialog;
        dialog.SetCastPoint(Point(1.25f, 3.75f, z));
        // Nine pixels are about 9 * 8 / 157 = 0.46 of a unit. The drag makes the dialog take a
        // changed point, so z has to survive a real edit and not just a set followed by a get.
        Drag(dialog.Field(), dialog.Field()->Marker(0), dialog.Field()->Marker(0) + QPoint(9, 0));
        const CVector3 p = dialog.GetCastPoint();
        EXPECT_EQ(p.z, z);
        // A marker on whole pixels cannot hold 3.75: (3.75 - 0.5) / 8 * 157 = 63.8 is cut to 63,
        // which stands for about 3.71. Hence the tolerance of one pixel, while z above has none.
        EXPECT_NEAR(p.y, 3.75f, 8.0f / 157.0f) << "a drag along x moves y by less than a pixel";
    }
}

TEST_F(CastPointDialog, ZTheUserMovedIsTheSlidersValue) {
    CShadowPointDlg dialog;
    dialog.SetCastPoint(Point(0.0f, 4.5f, 10.5f));
    int live = 0;
    QObject::connect(&dialog, &CShadowPointDlg::LiveUpdate, [&] { ++live; });
    SlideBy(dialog.ZSlider(), 30);
    EXPECT_EQ(live, 1);
    // This rules out a slide that left the thumb at 10, the whole part of the 10.5 set above.
    EXPECT_NE(dialog.ZSlider()->GetValue(), 10);
    EXPECT_EQ(dialog.GetCastPoint().z, float(dialog.ZSlider()->GetValue()));
    EXPECT_EQ(dialog.GetCastPoint().x, 0.0f) << "x and y stay as set";
}

// The owner's run: each live change applied at once, then Cancel gives the
// owner's copy back; OK keeps the user's point.
TEST_F(CastPointDialog, LiveChangesReachTheOwnerAndCancelRestoresItsCopy) {
    for (const bool accept : {false, true}) {
        SCOPED_TRACE(accept ? "OK" : "Cancel");
        // The start lies on the field's upper edge, and the drag below ends near -2, 6.5, so both
        // x and y change and a restore that missed one of them would show.
        const CVector3 original = Point(0.5f, 0.5f, 10.0f);
        CVector3 point = original;
        CVector3 shown = original; // what the owner's canvas shows
        std::vector<CVector3> applied;
        CVector3 dragged;
        // The callback takes the place of the modal loop: it receives the dialog that
        // EditCastPoint made, acts as the user, and returns the code the dialog ends with. The
        // cast to a reference throws if a different dialog arrives.
        context.runModal = [&](QDialog& dialog) {
            auto& cast = dynamic_cast<CShadowPointDlg&>(dialog);
            CShadowEyeCtrl* field = cast.Field();
            Drag(field, field->Marker(0), InnerPoint(*field, 0.25f, 0.75f));
            dragged = cast.GetCastPoint();
            EXPECT_EQ(applied.size(), 1u) << "the release is told at once";
            EXPECT_EQ(shown.x, dragged.x);
            return accept ? int(QDialog::Accepted) : int(QDialog::Rejected);
        };
        // point is both input and result, while shown follows the callback alone. After Cancel,
        // shown can equal the original again only if the callback was called once more with the
        // old value.
        const bool ok = EditCastPoint(context, nullptr, point, [&](const CVector3& p) {
            shown = p;
            applied.push_back(p);
        });
        EXPECT_EQ(ok, accept);
        // dragged is filled in during the run, so the expected point can be chosen only after
        // EditCastPoint has returned.
        const CVector3 expected = accept ? dragged : original;
        EXPECT_EQ(point.x, expected.x);
        EXPECT_EQ(point.y, expected.y);
        EXPECT_EQ(point.z, 10.0f);
        EXPECT_EQ(shown.x, expected.x);
        EXPECT_EQ(shown.y, expected.y);
        // If the drag had moved nothing, the checks above would pass for Cancel and OK alike; this
        // makes them mean something.
        EXPECT_NE(dragged.x, original.x);
    }
}

TEST_F(CastPointDialog, RunEndingByAnExceptionStillRestores) {
    CVector3 point = Point(0.5f, 0.5f, 10.0f);
    CVector3 shown = point;
    // The return type is spelled out because the body has no return statement, and it would
    // otherwise be deduced as void.
    context.runModal = [&](QDialog& dialog) -> int {
        auto& cast = dynamic_cast<CShadowPointDlg&>(dialog);
        Drag(cast.Field(), cast.Field()->Marker(0), QPoint(5, 5));
        // The throw comes after the release, when the live change has already been told, so the
        // old value has to be given back while the exception unwinds.
        throw std::runtime_error("the run broke off");
    };
    // The exception must also reach the caller; restoring the point is no reason to swallow it.
    EXPECT_THROW(EditCastPoint(context, nullptr, point, [&](const CVector3& p) { shown = p; }),
                 std::runtime_error);
    EXPECT_EQ(shown.x, 0.5f);
    EXPECT_EQ(shown.y, 0.5f);
}

TEST_F(CastPointDialog, Screenshot) {
    CShadowPointDlg dialog;
    dialog.SetCastPoint(Point(-1.0f, 3.0f, 40.0f));
    dialog.show();
    // The events queued by show() are handled before the picture is taken.
    QApplication::processEvents();
    SaveArtifact(dialog, "quorvane-cast-point.png");
}

CEyeLightValues SampleLights() {
    CEyeLightValues values;
    values.eye = Point(0.25f, -0.75f, 1000.5f);
    const float zs[3] = {2.75f, 0.5f, 20000.0f}; // a fraction, below and above the range
    // The three directions come out as (-5, 2.5), (0, -2.5) and (5, -7.5), so no two markers share
    // a place and a press can be meant for one of them. Lights 1 and 2 are on and light 3 is off.
    for (size_t i = 0; i < 3; ++i) {
        CLightParams& light = values.lights[i];
        light.extraValue = i == 2 ? 0 : 1;
        light.direction = Point(-5.0f + 5.0f * float(i), 2.5f - 5.0f * float(i), zs[i]);
        light.red = 0.3f + 0.1f * float(i); // no whole number of 255ths
        light.green = 0.55f;
        light.blue = 0.999f;
    }
    return values;
}

// The floats are compared exactly on purpose: untouched values must be carried through, not
// rebuilt from a pixel, a slider or an 8-bit colour. Green at 0.55, for instance, is 140.25 / 255
// and would not survive such a round trip.
void ExpectSameLight(const CLightParams& a, const CLightParams& b) {
    EXPECT_EQ(a.extraValue, b.extraValue);
    EXPECT_EQ(a.type, b.type);
    EXPECT_EQ(a.direction.x, b.direction.x);
    EXPECT_EQ(a.direction.y, b.direction.y);
    EXPECT_EQ(a.direction.z, b.direction.z);
    EXPECT_EQ(a.red, b.red);
    EXPECT_EQ(a.green, b.green);
    EXPECT_EQ(a.blue, b.blue);
}

TEST_F(EyeLightDialog, MarkersSitWhereTheValuesSay) {
    // Both axes run -10..10; 0 is the centre.
    struct Case {
        float x, y, fx, fy;
    };
    // The fraction is (value + 10) / 20: -5 gives 0.25 and 5 gives 0.75. In the last row, 25 would
    // give 1.75 and -30 would give -1, which are held to 1 and 0.
    const Case cases[] = {{0.0f, 0.0f, 0.5f, 0.5f},
                          {-10.0f, -10.0f, 0.0f, 0.0f},
                          {10.0f, 10.0f, 1.0f, 1.0f},
                          {-5.0f, 5.0f, 0.25f, 0.75f},
                          {25.0f, -30.0f, 1.0f, 0.0f}};
    CEyeLightDlg dialog;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "point " << c.x << ", " << c.y);
        for (int marker = 0; marker < 4; ++marker) {
            CEyeLightValues values = SampleLights();
            // Marker 0 is the eye and markers 1 to 3 are lights 0 to 2. p refers into values, so
            // it must be written before SetValues; values is built anew on each pass, which leaves
            // the other three points at their samples.
            CVector3& p = marker == 0 ? values.eye : values.lights[size_t(marker - 1)].direction;
            p.x = c.x;
            p.y = c.y;
            dialog.SetValues(values);
            EXPECT_EQ(dialog.Field()->Marker(marker), InnerPoint(*dialog.Field(), c.fx, c.fy));
        }
    }
}

TEST_F(EyeLightDialog, DragOfOneMarkerMovesItAloneAndEveryZSurvivesOk) {
    // With the eye hidden, the markers start at 1, because the eye cannot be taken there; its
    // values are still compared below.
    for (const EyeSlider eye : {EyeSlider::Shown, EyeSlider::Hidden}) {
        // Light 3 is off: it is not drawn, yet it can be taken and moved.
        for (int marker = eye == EyeSlider::Shown ? 0 : 1; marker < 4; ++marker) {
            SCOPED_TRACE(testing::Message() << "marker " << marker);
            const CEyeLightValues set = SampleLights();
            CEyeLightDlg dialog(eye);
            dialog.SetValues(set);
            int live = 0;
            QObject::connect(&dialog, &CEyeLightDlg::LiveUpdate, [&] { ++live; });
            CLightCtrl* field = dialog.Field();
            // The target is -10 + 20 * 0.75 = 5 across and -10 + 20 * 0.25 = -5 down. Its distance
            // from the sample points makes a wrongly moved marker visible.
            Drag(field, field->Marker(marker), InnerPoint(*field, 0.75f, 0.25f));
            EXPECT_EQ(live, 1);
            const CEyeLightValues got = dialog.GetValues();
            for (int i = 0; i < 4; ++i) {
                const CVector3& before = i == 0 ? set.eye : set.lights[size_t(i - 1)].direction;
                const CVector3& after = i == 0 ? got.eye : got.lights[size_t(i - 1)].direction;
                EXPECT_EQ(after.z, before.z) << "point " << i;
                if (i == marker) {
                    EXPECT_NEAR(after.x, 5.0f, 0.15f);
                    EXPECT_NEAR(after.y, -5.0f, 0.15f);
                } else {
                    // A point that was not dragged must match to the last bit. Reading it back
                    // from its marker's pixel would already break this, for example for the eye's
                    // x of 0.25.
                    EXPECT_EQ(after.x, before.x) << "point " << i;
                    EXPECT_EQ(after.y, before.y) << "point " << i;
                }
            }
            for (size_t i = 0; i < 3; ++i) {
                EXPECT_EQ(got.lights[i].red, set.lights[i].red);
                EXPECT_EQ(got.lights[i].extraValue, set.lights[i].extraValue);
            }
        }
    }
}

TEST_F(EyeLightDialog, LightsOnlyDialogHasNoEyeToTake) {
    CEyeLightDlg dialog(EyeSlider::Hidden);
    CEyeLightValues values = SampleLights();
    values.eye = Point(7.0f, 7.0f, 3.0f);
    dialog.SetValues(values);
    EXPECT_EQ(dialog.EyeSliderBar(), nullptr);
    CLightCtrl* field = dialog.Field();
    // Marker() still gives a position for the hidden eye, but a hit test there must find nothing.
    // At 7, 7 the eye is well away from the three sample lights, so none of them should answer in
    // its place.
    EXPECT_EQ(field->HitTest(field->Marker(CLightCtrl::kEye)), -1);
    // The eye passes through the dialog unchanged even without a slider or a marker, so a caller
    // can store the whole result.
    const CEyeLightValues got = dialog.GetValues();
    EXPECT_EQ(got.eye.x, 7.0f);
    EXPECT_EQ(got.eye.z, 3.0f);
}

TEST_F(EyeLightDialog, SwitchAndSlidersChangeOnlyWhatTheyNameAndTellTheOwner) {
    CEyeLightDlg dialog;
    const CEyeLightValues set = SampleLights();
    dialog.SetValues(set);
    int live = 0;
    QObject::connect(&dialog, &CEyeLightDlg::LiveUpdate, [&] { ++live; });
    dialog.LightCheck(2)->click(); // light 3 on
    dialog.LightCheck(0)->click(); // light 1 off
    SlideBy(dialog.LightSlider(1), 40);
    SlideBy(dialog.EyeSliderBar(), 40);
    // Two clicks and two slides make four live changes, one for each action.
    EXPECT_EQ(live, 4);
    const CEyeLightValues got = dialog.GetValues();
    EXPECT_EQ(got.lights[2].extraValue, 1);
    EXPECT_EQ(got.lights[0].extraValue, 0);
    EXPECT_EQ(got.lights[1].direction.z, float(dialog.LightSlider(1)->GetValue()));
    EXPECT_NE(got.lights[1].direction.z, set.lights[1].direction.z);
    EXPECT_EQ(got.eye.z, float(dialog.EyeSliderBar()->GetValue()));
    // Neither z fits a slider of whole numbers: 2.75 has a fraction and 20000 is beyond the range.
    // Both lights were switched above, so switching a light must not make the dialog read its
    // slider either.
    EXPECT_EQ(got.lights[0].direction.z, set.lights[0].direction.z);
    EXPECT_EQ(got.lights[2].direction.z, set.lights[2].direction.z);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(got.lights[i].green, set.lights[i].green);
}

TEST_F(EyeLightDialog, RunKeepsTheWindowsStillAndCancelRestoresHowEverItEnds) {
    enum class End { Cancel, Ok, Exception };
    for (const End end : {End::Cancel, End::Ok, End::Exception}) {
        SCOPED_TRACE(int(end));
        QWidget canvas, sidePanel, alreadyOff;
        // This window is disabled before the run, so the run has to remember which windows it
        // turned off itself instead of enabling the whole list at the end. The null entry in that
        // list has to be tolerated as well.
        alreadyOff.setEnabled(false);
        const CEyeLightValues set = SampleLights();
        CEyeLightValues values = set;
        CEyeLightValues shown = set;
        int applied = 0;
        context.runModal = [&](QDialog& dialog) -> int {
            // The windows can be checked only from inside the run, since they are enabled again by
            // the time EditEyeAndLights returns or throws.
            EXPECT_FALSE(canvas.isEnabled());
            EXPECT_FALSE(sidePanel.isEnabled());
            auto& lights = dynamic_cast<CEyeLightDlg&>(dialog);
            lights.LightCheck(0)->click();
            EXPECT_EQ(shown.lights[0].extraValue, 0) << "applied at once";
            if (end == End::Exception)
                throw std::runtime_error("the run broke off");
            return end == End::Ok ? int(QDialog::Accepted) : int(QDialog::Rejected);
        };
        auto run = [&] {
            return EditEyeAndLights(context, nullptr, EyeSlider::Shown, values,
                                    {&canvas, &sidePanel, &alreadyOff, nullptr},
                                    [&](const CEyeLightValues& v) {
                                        shown = v;
                                        ++applied;
                                    });
        };
        if (end == End::Exception)
            EXPECT_THROW(run(), std::runtime_error);
        else
            EXPECT_EQ(run(), end == End::Ok);
        EXPECT_TRUE(canvas.isEnabled());
        EXPECT_TRUE(sidePanel.isEnabled());
        EXPECT_FALSE(alreadyOff.isEnabled()) << "not the guard's to enable";
        // The click accounts for one call. At least one more is required however the run ends:
        // with the accepted values after OK, or with the old ones after Cancel or the exception.
        EXPECT_GE(applied, 2);
        const CEyeLightValues& expected = end == End::Ok ? values : set;
        for (size_t i = 0; i < 3; ++i)
            ExpectSameLight(shown.lights[i], expected.lights[i]);
        // Comparing shown with values would pass after OK if both had missed the click, so the
        // switch is also checked against a fixed number.
        EXPECT_EQ(shown.lights[0].extraValue, end == End::Ok ? 0 : 1);
        if (end != End::Ok) {
            for (size_t i = 0; i < 3; ++i)
                ExpectSameLight(values.lights[i], set.lights[i]);
        }
    }
}

TEST_F(EyeLightDialog, Screenshot) {
    CEyeLightDlg dialog;
    CEyeLightValues values = SampleLights();
    // Light 3 is off in the sample, and a light that is off is not drawn, so it is turned on and
    // moved inside the field for the picture.
    values.lights[2].extraValue = 1;
    values.lights[2].direction = Point(6.0f, 4.0f, 20.0f);
    dialog.SetValues(values);
    dialog.show();
    QApplication::processEvents();
    SaveArtifact(dialog, "quorvane-eye-light.png");
}

} // namespace
