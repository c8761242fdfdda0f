// File endings in capitals under the user's locale, which the window program
// sets: under a Turkish one the C library lowers 'I' to the dotless i, so
// ".GIF", ".AVI", ".TIF" and ".ICO" must still be told apart in ASCII.
#include "builtins/builtins.h"
#include "foundation/imagefile/image_file_reader.h"
#include "foundation/imagefile/image_formats.h"
#include "media/media_import.h"
#include "media/media_import_gif.h"
#include "media/movie_frame_source.h"
#include "media/palette_frame.h"
#include "media_test_files.h"
#include "sample_project_test.h"
#include "scene/scene_manager.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cctype>
#include <clocale>
#include <string>

namespace {

// The Turkish locale for the scope, as the window program's setlocale(LC_ALL,
// "") takes it from LANG; the locale before it afterwards.
class CTurkishLocale {
public:
    CTurkishLocale() : m_previous(std::setlocale(LC_ALL, nullptr)) {
        for (const char* name : {"tr_TR.UTF-8", "tr_TR.utf8", "tr_TR"})
            if (std::setlocale(LC_ALL, name) && std::tolower('I') != 'i') {
                m_active = true;
                return;
            }
        std::setlocale(LC_ALL, m_previous.c_str());
    }
    ~CTurkishLocale() { std::setlocale(LC_ALL, m_previous.c_str()); }
    CTurkishLocale(const CTurkishLocale&) = delete;
    CTurkishLocale& operator=(const CTurkishLocale&) = delete;

    bool Active() const { return m_active; }

private:
    std::string m_previous;
    bool m_active = false;
};

std::string Upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return text;
}

// Each ending in capitals takes the route, the image type and the format it
// takes in small letters under the C locale.
TEST(TurkishLocale, EndingsInCapitalsAreTheEndingsInSmallLetters) {
    const struct {
        const char* name;
        OpenRoute route;
        bool picture; // a type ImageTypeFromExtension knows
    } cases[] = {
        {"a.gif", OpenRoute::GifAnimation, true}, {"a.avi", OpenRoute::MovieFrames, true},
        {"a.fli", OpenRoute::MovieFrames, false}, {"a.mkv", OpenRoute::MovieFrames, false},
        {"a.tif", OpenRoute::Image, true},        {"a.ico", OpenRoute::Image, true},
        {"a.psd", OpenRoute::Image, true},        {"a.qrv", OpenRoute::Project, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int type = ImageTypeFromExtension(c.name);
        const CImageFormat* format = ImageFormatOfPath(c.name);
        ASSERT_EQ(RouteOpenFile(c.name), c.route);
        ASSERT_EQ(type >= 0, c.picture);
        const std::string upper = Upper(c.name);
        const CTurkishLocale turkish;
        if (!turkish.Active())
            GTEST_SKIP() << "no Turkish locale is installed";
        EXPECT_EQ(RouteOpenFile(upper), c.route);
        EXPECT_EQ(ImageTypeFromExtension(upper), type);
        EXPECT_EQ(ImageFormatOfPath(upper), format);
        EXPECT_EQ(LowerFileEnding("/x/" + upper), std::string(c.name).substr(1));
    }
}

TEST(TurkishLocale, AGifNamedInCapitalsOpensAsItsFrames) {
    RegisterBuiltins();
    const CTempHome home;
    const std::string gif = home.Path() + "/TITLE.GIF";
    WriteFileBytes(gif, MakeTestGif(6, 5, {0x000000, 0xFF0000, 0x00FF00, 0x0000FF},
                                    {SolidFrame(0, 0, 6, 5, 1), SolidFrame(1, 1, 3, 2, 2),
                                     SolidFrame(2, 2, 2, 2, 3)}));
    CSceneManager scene{SceneSettingsFiles::Ignore, &OpenMovieFrameSource};
    const CTurkishLocale turkish;
    if (!turkish.Active())
        GTEST_SKIP() << "no Turkish locale is installed";
    CCapturingReportSink reports;
    ASSERT_TRUE(OpenProjectOrMedia(scene, gif, RECT{0, 0, 0, 0}))
        << (reports.entries.empty() ? "" : reports.entries[0].text + reports.entries[0].detail);
    // Three pictures of a tenth of a second each: 0.3 s, 7.5 frames at 25
    // frames per second, rounded up.
    EXPECT_EQ(scene.GetFrameCount(), 8);
    EXPECT_EQ(scene.GetObjectCount(), 3);
}

class TurkishLocaleExport : public CSampleProjectTest {
protected:
    TurkishLocaleExport() : CSampleProjectTest(64, 48) {}
};

TEST_F(TurkishLocaleExport, AFrameSavedAsAGifInCapitalsIsAGif) {
    std::string error;
    bool written = false;
    {
        const CTurkishLocale turkish;
        if (!turkish.Active())
            GTEST_SKIP() << "no Turkish locale is installed";
        written =
            ExportFrameImage(scene, 10, scene.GetOutputSize(), Path("FRAME.GIF"), false, 75, error);
    }
    ASSERT_TRUE(written) << error;
    CGifAnimation animation;
    ASSERT_TRUE(ReadGifAnimation(Path("FRAME.GIF"), animation, error)) << error;
    EXPECT_EQ(animation.frames.size(), 1u);
    EXPECT_EQ(animation.width, 64);
    EXPECT_EQ(animation.height, 48);
}

} // namespace
