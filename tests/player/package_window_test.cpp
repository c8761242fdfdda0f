// The package window's sound against its loops: the window is stepped by
// hand (no timer waits) with a sound that records what it is told.
#include "player/package_view.h"

#include <QApplication>
#include <QPointer>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

QApplication& Application() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "quorvane_player_tests";
    static char* argv[] = {name, nullptr};
    static QApplication application(argc, argv);
    return application;
}

// What the window told the sound, in order, between the test's own marks.
class CRecordingSound : public CPackageSound {
public:
    explicit CRecordingSound(std::vector<std::string>& log) : m_log(log) {}
    void Start() override { m_log.push_back("start"); }
    void Stop() override { m_log.push_back("stop"); }

private:
    std::vector<std::string>& m_log;
};

CAnimationPackage MakePackage(int frames, int loopMode, int loopCount) {
    CAnimationPackage package;
    package.width = 8;
    package.height = 6;
    package.framesPerSecond = 10;
    package.attrib.dimensionMode = 0;
    package.attrib.loopMode = loopMode;
    package.attrib.loopCount = loopCount;
    const CPaletteEntry black{};
    for (int i = 0; i < frames; ++i) {
        CPackagePicture picture;
        picture.image = std::make_unique<CPaletteImage>(package.width, package.height, 8);
        picture.image->SetPalette(&black, 1);
        package.frames.push_back(std::move(picture));
    }
    package.sound = {1, 2, 3, 4};
    return package;
}

struct CLoopCase {
    const char* name;
    int frames;
    int loopMode;
    int loopCount;
    int loopsShown; // for ever: the loops shown before the user closes it
};

void PrintTo(const CLoopCase& c, std::ostream* os) {
    *os << c.name;
}

class PackageWindowSound : public testing::TestWithParam<CLoopCase> {
protected:
    void SetUp() override { Application(); }
};

// The sound starts with the window and again with frame 0 of every later
// loop, and stops when the window closes; a window that ends closes after
// exactly frames x loops wakes (the sound neither cut short nor restarted
// before that).
TEST_P(PackageWindowSound, RestartsWithEveryLoopAndStopsOnClose) {
    const CLoopCase& c = GetParam();
    std::vector<std::string> log;
    QPointer<CPackageWindow> window = new CPackageWindow(
        MakePackage(c.frames, c.loopMode, c.loopCount), std::make_unique<CRecordingSound>(log));
    window->show();
    std::vector<std::string> expected = {"start"};
    const int wakes = c.frames * c.loopsShown;
    for (int wake = 1; wake <= wakes; ++wake) {
        ASSERT_FALSE(window.isNull()) << "closed before wake " << wake;
        log.push_back("wake " + std::to_string(wake));
        expected.push_back(log.back());
        window->Step();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Frame 0 again: a new loop, unless that was the last one.
        if (wake % c.frames == 0 && (c.loopMode == 0 || wake < wakes))
            expected.push_back("start");
    }
    if (c.loopMode == 0) {
        ASSERT_FALSE(window.isNull()) << "a window that loops for ever closed by itself";
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    expected.push_back("stop");
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(log, expected);
}

INSTANTIATE_TEST_SUITE_P(Loops, PackageWindowSound,
                         testing::Values(CLoopCase{"OnceEnds", 3, 1, 1, 1},
                                         CLoopCase{"ThreeTimesEnds", 3, 1, 3, 3},
                                         CLoopCase{"OneFrameTwiceEnds", 1, 1, 2, 2},
                                         CLoopCase{"ForEverUntilClosed", 4, 0, 1, 3}),
                         [](const testing::TestParamInfo<CLoopCase>& info) {
                             return std::string(info.param.name);
                         });

// A package without a sound plays its loops all the same.
TEST(PackageWindowSilent, LoopsWithoutASound) {
    Application();
    QPointer<CPackageWindow> window = new CPackageWindow(MakePackage(2, 1, 2), nullptr);
    for (int wake = 1; wake <= 4; ++wake) {
        ASSERT_FALSE(window.isNull()) << "closed before wake " << wake;
        window->Step();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_TRUE(window.isNull());
}

} // namespace
