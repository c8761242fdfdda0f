// The recursive Gaussian blur, the Blur effect and the Light band against
// models written out plainly from their formulas, over pictures of every
// shape (one pixel, one row, one column, odd sizes) and alpha (clear,
// opaque, mixed); and a Light sweep rendered by quorvane-render, read back
// by libpng, against the model at every frame between its keys.
#include "builtins/builtins.h"
#include "command_runner.h"
#include "effect_pass.h"
#include "effects/core/effect_registry.h"
#include "figures/kinds/image_object.h"
#include "foundation/imagefile/image_file_reader.h"
#include "foundation/io/random_generator.h"
#include "imagefx/blur_effect.h"
#include "imagefx/light_effect.h"
#include "imagefx/recursive_gaussian_blur.h"
#include "png_file.h"
#include "scene/frame_renderer.h"
#include "scene/scene_manager.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

// Checks the Gaussian blur, the box blur and the light band against slow, plain models, over
// seeded random pictures of several shapes and kinds of alpha. The blur models take a picture
// apart into lines of packed pixels, filter each line and put it back, so the second axis works on
// the result of the first. The Gaussian may differ by one level, while the box blur and the light
// must match exactly. The last test reuses the light model on a whole project, which it saves,
// renders with the command line program and reads back frame by frame.
int Channel(uint32_t p, int shift) {
    return int((p >> shift) & 0xFF);
}
// The channels are not masked: each must be 0 to 255, or it spills into its neighbour.
uint32_t Pixel(int a, int r, int g, int b) {
    return uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

enum class EAlpha { Clear, Opaque, Mixed };

CTestPicture RandomPicture(CPixelSize size, EAlpha alpha, uint64_t seed) {
    CTestPicture picture = FilledPicture(size.cx, size.cy, 0);
    CRandomGenerator random(seed);
    for (uint32_t& p : picture.pixels) {
        int a = alpha == EAlpha::Clear ? 0 : 255;
        // A third clear, a third opaque, a third anything.
        if (alpha == EAlpha::Mixed)
            a = random.Next() % 3 == 0 ? 0 : random.Next() % 2 ? 255 : random.Next() & 0xFF;
        // Clear pixels get random colours too, so a pass that lets the colour under alpha 0 leak
        // into its neighbours shows up.
        p = Pixel(a, random.Next() & 0xFF, random.Next() & 0xFF, random.Next() & 0xFF);
    }
    return picture;
}

// Lines of 1 to 3 pixels are shorter than the four steps the Gaussian filter looks back, and the
// larger blur extents exceed half of every side.
const CPixelSize kShapes[] = {{1, 1}, {1, 9}, {9, 1}, {2, 2}, {3, 5}, {13, 9}, {40, 31}};
const EAlpha kAlphas[] = {EAlpha::Clear, EAlpha::Opaque, EAlpha::Mixed};

// --- Deriche's filter, one channel at a time, as the formulas read.

struct CModelCoefficients {
    // The index is a distance in pixels from the current one. np and nm weigh the input of the
    // forward and backward pass, dp and dm the pass's own earlier results, and bdp and bdm replace
    // dp and dm where the look back leaves the line.
    double np[5], nm[5], dp[5], dm[5], bdp[5], bdm[5];
};

// Sigma is chosen so that the bell curve falls to 1/255 at a distance of radius + 1: radius 5
// gives 6 / sqrt(2 ln 255) = 1.80. The added 1 keeps sigma above 0 even for radius 0, for which
// this is still called.
CModelCoefficients ModelCoefficients(double radius) {
    const double s = std::fabs(radius) + 1.0;
    const double sigma = std::sqrt(-(s * s) / (2.0 * std::log(1.0 / 255.0)));
    const double q = std::sqrt(2.0 * std::numbers::pi) * sigma;
    const double c0 = -1.783 / sigma, c1 = -1.723 / sigma, c2 = 0.6318 / sigma, c3 = 1.997 / sigma;
    const double c4 = 1.6803 / q, c5 = 3.735 / q, c6 = -0.6803 / q, c7 = -0.2598 / q;
    using std::cos, std::exp, std::sin;
    // The zeroes matter: np[4] and dp[0] are never assigned, yet the loops below and the filter
    // read them.
    CModelCoefficients k{};
    k.np[0] = c4 + c6;
    k.np[1] = exp(c1) * (c7 * sin(c3) - (c6 + 2 * c4) * cos(c3)) +
              exp(c0) * (c5 * sin(c2) - (2 * c6 + c4) * cos(c2));
    k.np[2] =
        2 * exp(c0 + c1) *
            ((c4 + c6) * cos(c3) * cos(c2) - c5 * cos(c3) * sin(c2) - c7 * cos(c2) * sin(c3)) +
        c6 * exp(2 * c0) + c4 * exp(2 * c1);
    k.np[3] = exp(c1 + 2 * c0) * (c7 * sin(c3) - c6 * cos(c3)) +
              exp(c0 + 2 * c1) * (c5 * sin(c2) - c4 * cos(c2));
    k.dp[1] = -2 * exp(c1) * cos(c3) - 2 * exp(c0) * cos(c2);
    k.dp[2] = 4 * cos(c3) * cos(c2) * exp(c0 + c1) + exp(2 * c1) + exp(2 * c0);
    k.dp[3] = -2 * cos(c2) * exp(c0 + 2 * c1) - 2 * cos(c3) * exp(c1 + 2 * c0);
    k.dp[4] = exp(2 * c0 + 2 * c1);
    double sumP = 0, sumM = 0, sumD = 0;
    for (int i = 0; i < 5; ++i) {
        k.dm[i] = k.dp[i];
        // The backward pass leaves out the current pixel, because the two passes are added and the
        // forward one has already counted it.
        k.nm[i] = i == 0 ? 0.0 : k.np[i] - k.dp[i] * k.np[0];
        sumP += k.np[i];
        sumM += k.nm[i];
        sumD += k.dp[i];
    }
    // This needs the finished sums, hence a second loop. On a constant input v the forward pass
    // settles at v x sumP / (1 + sumD), so bdp is the feedback of a result that had settled before
    // the line began; bdm is the same for the backward pass.
    for (int i = 0; i < 5; ++i) {
        k.bdp[i] = k.dp[i] * sumP / (1 + sumD);
        k.bdm[i] = k.dm[i] * sumM / (1 + sumD);
    }
    return k;
}

// Weighting by alpha keeps the colour of clear pixels out of the blur. The products are truncated:
// 200 at alpha 128 becomes 100.
void ModelPremultiply(std::vector<uint32_t>& line) {
    for (uint32_t& p : line) {
        const double a = Channel(p, 24);
        const auto times = [&](int shift) { return int(a / 255.0 * Channel(p, shift)); };
        p = Pixel(int(a), times(16), times(8), times(0));
    }
}

// Alpha 0 is skipped because it cannot be divided by, and 255 because nothing would change. The
// result is held to 255, since a filtered colour may end up above its alpha. Truncation loses a
// little on the way back: 100 at alpha 128 gives 199, not 200.
void ModelUnpremultiply(std::vector<uint32_t>& line) {
    for (uint32_t& p : line) {
        const int a = Channel(p, 24);
        if (a == 0 || a == 255)
            continue;
        const auto over = [&](int shift) {
            return std::min(255, int(255.0 / a * Channel(p, shift)));
        };
        p = Pixel(a, over(16), over(8), over(0));
    }
}

std::vector<uint32_t> ModelFilterLine(const std::vector<uint32_t>& line,
                                      const CModelCoefficients& c) {
    const int n = int(line.size());
    std::vector<uint32_t> out(line.size(), 0);
    // All four channels, alpha included, are filtered alike and independently.
    for (int shift = 0; shift < 32; shift += 8) {
        const auto src = [&](int i) { return double(Channel(line[size_t(i)], shift)); };
        std::vector<double> forward(line.size(), 0.0), backward(line.size(), 0.0);
        for (int i = 0; i < n; ++i) {
            // j mirrors i, so one loop runs the forward pass from the start and the backward pass
            // from the end. Each reads only results of its own that are already complete.
            const int t = std::min(i, 4), j = n - 1 - i;
            for (int k = 0; k <= t; ++k) {
                // At k = 0 this reads the very value being summed, which does no harm because
                // dp[0] and dm[0] are 0.
                forward[size_t(i)] += c.np[k] * src(i - k) - c.dp[k] * forward[size_t(i - k)];
                backward[size_t(j)] += c.nm[k] * src(j + k) - c.dm[k] * backward[size_t(j + k)];
            }
            // Steps beyond the line take the end pixel as if it went on for ever. For i = 1, k = 2
            // to 4 all use pixel 0, with the settled feedback taken off its weight.
            for (int k = t + 1; k <= 4; ++k) {
                forward[size_t(i)] += (c.np[k] - c.bdp[k]) * src(0);
                backward[size_t(j)] += (c.nm[k] - c.bdm[k]) * src(n - 1);
            }
        }
        for (int i = 0; i < n; ++i) {
            const double v = forward[size_t(i)] + backward[size_t(i)];
            // The sum can leave the byte range slightly, so it is held before the truncation.
            const int byte = v <= 0.0 ? 0 : v >= 255.0 ? 255 : int(v);
            out[size_t(i)] |= uint32_t(byte) << shift;
        }
    }
    return out;
}

// Columns into the destination, which then feeds the rows.
std::vector<uint32_t> ModelGaussianBlur(const CTestPicture& picture, double radius, bool horizontal,
                                        bool vertical) {
    const int w = picture.size.cx, h = picture.size.cy;
    // A radius below 1, negative ones included, switches both passes off and the picture comes
    // back as it was.
    const bool rows = horizontal && radius >= 1.0, columns = vertical && radius >= 1.0;
    std::vector<uint32_t> out = picture.pixels;
    const CModelCoefficients c = ModelCoefficients(radius);
    if (columns) {
        for (int x = 0; x < w; ++x) {
            std::vector<uint32_t> line;
            for (int y = 0; y < h; ++y)
                line.push_back(picture.At(x, y));
            ModelPremultiply(line);
            line = ModelFilterLine(line, c);
            // When the rows follow, the line stays premultiplied, because they must filter
            // weighted colours as well. Dividing by alpha in between would lose precision and let
            // faint pixels count too much.
            if (!rows)
                ModelUnpremultiply(line);
            for (int y = 0; y < h; ++y)
                out[size_t(y) * size_t(w) + size_t(x)] = line[size_t(y)];
        }
    }
    if (rows) {
        for (int y = 0; y < h; ++y) {
            const auto first = out.begin() + std::ptrdiff_t(y) * w;
            std::vector<uint32_t> line(first, first + w);
            // After a column pass the pixels are already weighted; doing it again would apply
            // alpha twice.
            if (!columns)
                ModelPremultiply(line);
            line = ModelFilterLine(line, c);
            ModelUnpremultiply(line);
            std::copy(line.begin(), line.end(), first);
        }
    }
    return out;
}

TEST(EffectModels, RecursiveGaussianBlurFollowsTheFormulasOnEveryShape) {
    struct CFlags {
        int32_t horizontal, vertical;
    };
    const CFlags flags[] = {{1, 0}, {0, 1}, {1, 1}};
    uint64_t seed = 1;
    for (CPixelSize shape : kShapes) {
        for (EAlpha alpha : kAlphas) {
            const CTestPicture in = RandomPicture(shape, alpha, seed++);
            // 0, 0.5 and -3 check that nothing is blurred, and 20 gives a curve wider than most of
            // the shapes.
            for (double radius : {0.0, 0.5, 1.0, 2.5, 5.0, 20.0, -3.0}) {
                for (CFlags f : flags) {
                    std::vector<uint32_t> out = in.pixels;
                    // The blur works in place, so it gets a copy and the model still sees the
                    // untouched input.
                    GaussianBlurImage(out.data(), shape.cx, shape.cy,
                                      CGaussianBlurParams{radius, f.horizontal, f.vertical});
                    const std::vector<uint32_t> model =
                        ModelGaussianBlur(in, radius, f.horizontal, f.vertical);
                    // One level for the order of the sums.
                    int worst = 0;
                    for (size_t i = 0; i < out.size(); ++i)
                        for (int shift = 0; shift < 32; shift += 8)
                            worst = std::max(
                                worst, std::abs(Channel(out[i], shift) - Channel(model[i], shift)));
                    EXPECT_LE(worst, 1)
                        << shape.cx << "x" << shape.cy << " alpha " << int(alpha) << " radius "
                        << radius << " flags " << f.horizontal << f.vertical;
                }
            }
        }
    }
}

// --- The box blur's running sums, one line at a time.

std::vector<uint32_t> ModelBoxLine(const std::vector<uint32_t>& q, int e) {
    const int n = int(q.size());
    std::array<long, 4> sums{};
    const auto add = [&](uint32_t p, int sign) {
        for (int c = 0; c < 4; ++c)
            sums[size_t(c)] += sign * Channel(p, 8 * c);
    };
    std::vector<uint32_t> out(q.size());
    const auto put = [&](int i) {
        uint32_t p = 0;
        for (int c = 0; c < 4; ++c)
            p |= uint32_t(sums[size_t(c)] / (2 * e)) << (8 * c);
        out[size_t(i)] = p;
    };
    // The window of pixel 0 covers e places before the line, which count as 0, and the first e
    // pixels. This needs e to be less than the length of the line, which the caller's limits
    // ensure.
    for (int k = 0; k < e; ++k)
        add(q[size_t(k)], 1);
    int i = 0;
    // Nothing leaves the window yet. If the line is shorter than 2 e, the last pixel is added
    // again in place of those past the end: with 5 pixels and e = 3, pixel 4 enters twice. The
    // results then differ from a plain window mean.
    for (; i < e; ++i) {
        put(i);
        add(q[size_t(std::min(i + e, n - 1))], 1);
    }
    // The output is written before the window moves on, so the pixel e behind leaves and the pixel
    // e ahead enters for the next i. A line shorter than 2 e skips this loop.
    for (; i < n - e; ++i) {
        put(i);
        add(q[size_t(i - e)], -1);
        add(q[size_t(i + e)], 1);
    }
    // No pixels are left to enter, so the sums only shrink while the divisor stays 2 e, which
    // fades the end of the line.
    for (; i < n; ++i) {
        put(i);
        add(q[size_t(i - e)], -1);
    }
    return out;
}

std::vector<uint32_t> ModelBoxBlur(const CTestPicture& picture, float direction, float degree) {
    const int w = picture.size.cx, h = picture.size.cy;
    const float a = direction * 0.017453292f;
    // The products are truncated toward 0 and lose their sign, so 200 degrees blurs like 20. At 30
    // degrees a degree of 7.5 gives 6 columns and 3 rows. A side of one pixel always gives 0,
    // which skips that pass.
    const int bx = std::min(std::abs(int(std::cos(a) * degree)), w - 1);
    const int by = std::min(std::abs(int(std::sin(a) * degree)), h - 1);
    std::vector<uint32_t> out = picture.pixels;
    if (bx > 0) {
        for (int y = 0; y < h; ++y) {
            const auto first = out.begin() + std::ptrdiff_t(y) * w;
            const std::vector<uint32_t> line =
                ModelBoxLine(std::vector<uint32_t>(first, first + w), bx);
            std::copy(line.begin(), line.end(), first);
        }
    }
    if (by > 0) {
        for (int x = 0; x < w; ++x) {
            std::vector<uint32_t> line;
            for (int y = 0; y < h; ++y)
                line.push_back(out[size_t(y) * size_t(w) + size_t(x)]);
            line = ModelBoxLine(line, by);
            for (int y = 0; y < h; ++y)
                out[size_t(y) * size_t(w) + size_t(x)] = line[size_t(y)];
        }
    }
    return out;
}

TEST(EffectModels, BlurEffectFollowsTheRunningSumsOnEveryShape) {
    uint64_t seed = 100;
    for (CPixelSize shape : kShapes) {
        for (EAlpha alpha : kAlphas) {
            const CTestPicture in = RandomPicture(shape, alpha, seed++);
            for (float direction : {0.0f, 30.0f, 90.0f, 135.0f, 200.0f, 330.0f}) {
                // The comparison is exact, so the model must truncate where the effect does.
                // Degrees 60 and 256 reach the limit of the side less one on many shapes.
                for (float degree : {0.0f, 1.0f, 4.0f, 7.5f, 60.0f, 256.0f}) {
                    CBlurEffect blur;
                    blur.direction = direction;
                    blur.Key().value = degree;
                    EXPECT_EQ(RunEffectPass(blur, in).pixels, ModelBoxBlur(in, direction, degree))
                        << shape.cx << "x" << shape.cy << " alpha " << int(alpha) << " direction "
                        << direction << " degree " << degree;
                }
            }
        }
    }
}

// --- The light band.

struct CLightModel {
    // Style 0 counts lines by column, 1 by row, and 2 and 3 along the two diagonals. The position
    // is a percentage of those lines, and the width is the length of the whole band in lines.
    int style;
    int frequency;
    float position, width, focus;
    uint32_t colour;
};

std::vector<uint32_t> ModelLightProfile(const CLightModel& m) {
    // The focus sets how slowly the light fades from the middle of a stripe. Halfway out, focus 10
    // gives c = 50 and a weight of 0.096, while focus 100 gives c = 500 and 0.388.
    const int length = int(m.width), c = int(m.focus * 5.0f);
    std::vector<uint32_t> profile(size_t(length), 0);
    // The band is split into equal stripes. Below 3 lines a stripe stays dark: width 7 at
    // frequency 3 gives 2, so the picture is unchanged.
    const int e = length / m.frequency;
    if (e < 3)
        return profile;
    // n counts the lines from the middle to the edge of a stripe. With e at least 3 it is at least
    // 2, so the division by n - 1 below is sound.
    const int n = e % 2 == 0 ? e / 2 : e / 2 + 1;
    for (int i = 0; i < n; ++i) {
        const float h = float(i) / float(n - 1);
        const float w =
            float(c) * (1.0f - std::sin(h * 1.5707963f)) / (float(c) + float(255 - c) * h);
        const uint32_t light =
            Pixel(0, int(float(Channel(m.colour, 16)) * w), int(float(Channel(m.colour, 8)) * w),
                  int(float(Channel(m.colour, 0)) * w));
        // Both halves are written from the middle outward. A stripe of 7 has one middle line, 3,
        // written twice; a stripe of 8 has two equally bright ones, 3 and 4.
        profile[size_t(e / 2 + i)] = light;
        profile[size_t(e % 2 == 0 ? e / 2 - 1 - i : e / 2 - i)] = light;
    }
    for (int k = 1; k <= m.frequency - 2; ++k)
        std::copy_n(profile.begin(), e, profile.begin() + std::ptrdiff_t(k) * e);
    // The last stripe also fills what the division left over: width 40 at frequency 3 has stripes
    // of 13, and the last takes 14 lines from the start of the profile. They are read from a copy
    // because with two stripes and an odd width the source runs into the destination.
    if (m.frequency > 1) {
        const std::vector<uint32_t> head(profile.begin(), profile.end());
        const int last = e * (m.frequency - 1);
        std::copy_n(head.begin(), length - last, profile.begin() + last);
    }
    return profile;
}

std::vector<uint32_t> ModelLight(const CTestPicture& picture, const CLightModel& m) {
    const std::vector<uint32_t> profile = ModelLightProfile(m);
    const int w = picture.size.cx, h = picture.size.cy;
    const int lines = m.style == 0 ? w : m.style == 1 ? h : w + h - 1;
    const int length = int(m.width);
    const int s = -(length / 2) - int(double(lines) * double(m.position) * -0.01);
    std::vector<uint32_t> out = picture.pixels;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int line = m.style == 0   ? x
                             : m.style == 1 ? y
                             : m.style == 2 ? x + y
                                            : x - y + h - 1;
            if (line < std::max(s, 0) || line >= std::min(lines, s + length))
                continue;
            // The light is added to the colours and held to 255. Alpha is kept, and clear pixels
            // have their hidden colours lightened as well.
            const uint32_t p = picture.At(x, y), light = profile[size_t(line - s)];
            const auto add = [&](int shift) {
                return std::min(255, Channel(p, shift) + Channel(light, shift));
            };
            out[size_t(y) * size_t(w) + size_t(x)] = Pixel(Channel(p, 24), add(16), add(8), add(0));
        }
    }
    return out;
}

// Fills the effect from the same description the model reads, so the two cannot drift apart. Style
// and frequency are set on the effect itself, the other four on its key.
void SetLight(CLightEffect& light, const CLightModel& m) {
    light.style = m.style;
    light.frequency = m.frequency;
    light.Key().position = m.position;
    light.Key().width = m.width;
    light.Key().focus = m.focus;
    light.Key().colour = m.colour;
}

TEST(EffectModels, LightBandFollowsTheProfileOnEveryShapeAndStyle) {
    uint64_t seed = 200;
    for (CPixelSize shape : kShapes) {
        for (EAlpha alpha : kAlphas) {
            const CTestPicture in = RandomPicture(shape, alpha, seed++);
            for (int style = 0; style < 4; ++style)
                for (float position : {0.0f, 37.5f, 100.0f})
                    for (float width : {3.0f, 7.0f, 40.0f, 121.0f})
                        for (int frequency : {1, 3})
                            for (float focus : {1.0f, 10.0f, 100.0f}) {
                                const CLightModel m{style, frequency, position,
                                                    width, focus,     0xFFF0C020};
                                CLightEffect light;
                                SetLight(light, m);
                                EXPECT_EQ(RunEffectPass(light, in).pixels, ModelLight(in, m))
                                    << shape.cx << "x" << shape.cy << " style " << style
                                    << " position " << position << " width " << width
                                    << " frequency " << frequency << " focus " << focus;
                            }
        }
    }
}

// A picture figure shows its file pixel for pixel: a Light swept over it by
// two keys renders, at the first, the last and every frame between, as the
// model lights the figure's picture, laid over the project's fill.
TEST(EffectModels, LightSweepRendersAsTheModelAtEveryFrame) {
    RegisterBuiltins();
    CTempHome home;
    CSceneManager scene{SceneSettingsFiles::Ignore};
    constexpr int kWidth = 64, kHeight = 48, kFrames = 5;
    constexpr uint32_t kFill = 0xFF203040;
    // Opaque, with a clear hole and a half-clear row.
    CTestPicture source = RandomPicture(CPixelSize{37, 23}, EAlpha::Opaque, 5);
    for (int y = 0; y < 23; ++y) {
        for (int x = 0; x < 37; ++x) {
            if (x >= 10 && x < 16 && y >= 5 && y < 12)
                source.At(x, y) &= 0x00FFFFFF;
            if (y == 18)
                source.At(x, y) = (source.At(x, y) & 0x00FFFFFF) | 0x80000000;
        }
    }
    const std::string file = home.Path() + "/picture.png";
    CImageFileReader writer;
    ASSERT_EQ(writer.Save(file, 0, 0, 37, 23, source.pixels.data(), 0), 1);

    scene.ClearProject();
    scene.SetCanvasSize(POINT{kWidth, kHeight});
    CProjectSettings& settings = scene.GetProjectSettings();
    settings[ProjectWord::FillColor] = int32_t(kFill);
    settings[ProjectWord::OutputWidth] = kWidth;
    settings[ProjectWord::OutputHeight] = kHeight;
    scene.SetFrameRange(0, kFrames);
    auto figure = std::make_unique<CImageObject>();
    ResetOutlineToSize(*figure, 37, 23);
    figure->SetFileName(file);
    figure->SetSpan(0, kFrames);
    figure->SetImageEffect(CreateImageEffect(kLightEffectId), nullptr);
    // Only the position differs between the two keys, so it is the one value that the frames
    // between have to interpolate.
    const auto modelAt = [](float position) {
        return CLightModel{kLightLeftBottomToRightTop, 2, position, 40.0f, 10.0f, 0xFFFFD040};
    };
    // The values have to be set before each recording, which stores them for that frame: position
    // 0 at frame 0 and 100 at frame 4. The cast relies on the effect having been created from the
    // light's id.
    for (int frame : {0, kFrames - 1}) {
        SetLight(static_cast<CLightEffect&>(*figure->GetImageEffect()),
                 modelAt(frame == 0 ? 0.0f : 100.0f));
        figure->ApplyKeys(frame, KeyMode::Record);
    }
    // The last values set were those of frame 4, so the figure is brought back to its first key.
    figure->ApplyKeys(0, KeyMode::Evaluate);
    // The pointer is taken before the move, after which the unique_ptr can no longer be used to
    // reach the figure.
    CGraph* shownFigure = figure.get();
    scene.AddObject(std::move(figure));
    scene.SetCurrentFrame(0, true);
    // The picture the effect is given: the file inside the figure's margin.
    shownFigure->RenderImageIfModified(PictureRequest(scene));
    const CArgbImage* shown = shownFigure->ShownPicture();
    ASSERT_TRUE(shown && shown->HasPixels());
    // The model needs the pixels as they are before the light. They are copied here, while shown
    // is still read below for the place of the picture in the frame.
    CTestPicture picture;
    picture.size = CPixelSize{shown->Width(), shown->Height()};
    picture.pixels.assign(shown->Pixels(), shown->Pixels() + shown->PixelCount());

    const std::string project = home.Path() + "/sweep.QRV";
    ASSERT_TRUE(scene.SaveFile(project));
    // The renderer is a separate program that sees only the saved file, so this also checks that
    // the keys and the effect survive saving and loading.
    const CCommandResult run =
        RunCommand({QUORVANE_RENDER_BIN, project, "-o", home.Path() + "/f_%d.png", "--frames",
                    "0-" + std::to_string(kFrames - 1)},
                   home.Path());
    ASSERT_EQ(run.status, 0) << run.err;

    for (int frame = 0; frame < kFrames; ++frame) {
        std::vector<uint8_t> rgba;
        int width = 0, height = 0;
        ASSERT_TRUE(
            ReadRgbaPng(home.Path() + "/f_" + std::to_string(frame) + ".png", rgba, width, height));
        ASSERT_EQ(width, kWidth);
        ASSERT_EQ(height, kHeight);
        // The expected motion is linear: the five frames stand at positions 0, 25, 50, 75 and 100.
        const float t = float(frame) / float(kFrames - 1);
        const std::vector<uint32_t> lit = ModelLight(picture, modelAt(100.0f * t));
        int worst = 0, lightened = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const int px = x - shown->rect.left, py = y - shown->rect.top;
                const bool inside =
                    px >= 0 && py >= 0 && px < picture.size.cx && py < picture.size.cy;
                // Outside the picture this index is meaningless, so it is used only behind a check
                // of inside.
                const size_t k = size_t(py) * size_t(picture.size.cx) + size_t(px);
                const uint32_t p = inside ? lit[k] : 0;
                // Counts the visible pixels the model really changes. Without it a frame whose
                // band missed the figure would pass with nothing tested.
                lightened += inside && lit[k] != picture.pixels[k] && Channel(p, 24) != 0;
                const double a = Channel(p, 24) / 255.0;
                const uint8_t* got = &rgba[(size_t(y) * kWidth + size_t(x)) * 4];
                for (int c = 0; c < 3; ++c) {
                    // The file's bytes run red, green, blue, so c = 0, 1, 2 reads shifts 16, 8 and
                    // 0 of the packed pixel.
                    const int shift = 16 - 8 * c;
                    // The picture's colours are not premultiplied, so they are weighted here:
                    // alpha 128 takes 0.502 of the picture and 0.498 of the fill. Outside the
                    // figure p is 0 and the bare fill is expected.
                    const double want = Channel(p, shift) * a + Channel(kFill, shift) * (1 - a);
                    worst = std::max(worst, int(std::lround(std::fabs(got[c] - want))));
                }
            }
        }
        EXPECT_LE(worst, 1) << "frame " << frame;
        EXPECT_GT(lightened, 0) << "frame " << frame << ": the band crosses the figure";
    }
}

} // namespace
