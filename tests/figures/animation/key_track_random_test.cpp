// Seeded random key sets with edited handles, every frame from before the
// first key to after the last, against a model of the rules written here in
// double: values ease along the Bezier of the (frame, value) plane, points
// travel a curved segment at constant speed over its flattened length. The
// program works in float: values of a few hundred, changing by hundreds a
// frame, agree within a few hundredths.
#include "figures/animation/float_key_track.h"
#include "figures/animation/point_key_track.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace {

struct CPt {
    double x, y;
};

CPt Lerp(CPt a, CPt b, double t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

CPt Cubic(const CPt* p, double t) {
    const CPt q0 = Lerp(p[0], p[1], t), q1 = Lerp(p[1], p[2], t), q2 = Lerp(p[2], p[3], t);
    return Lerp(Lerp(q0, q1, t), Lerp(q1, q2, t), t);
}

// y of a timing curve whose x rises along it, where it reaches x.
double ModelYAtX(const CPt* p, double x) {
    double lo = 0, hi = 1;
    for (int i = 0; i < 200; ++i) {
        const double mid = (lo + hi) / 2;
        (Cubic(p, mid).x < x ? lo : hi) = mid;
    }
    return Cubic(p, (lo + hi) / 2).y;
}

// Midpoint subdivision until the curve's middle lies within 0.1 of the
// chord's on both axes; the (length, parameter) table of the polyline.
void Subdivide(CPt a, CPt b, CPt e, CPt g, double t0, double t1, std::vector<CPt>& points,
               std::vector<double>& params) {
    const CPt o = {(e.x + g.x) * 0.125, (e.y + g.y) * 0.125};
    const CPt m = {(a.x + b.x) * 0.5 - o.x, (a.y + b.y) * 0.5 - o.y};
    const double tm = (t0 + t1) / 2;
    const bool leaf = std::fabs(o.x) <= 0.1 && std::fabs(o.y) <= 0.1;
    if (!leaf)
        Subdivide(a, m, {e.x * 0.25, e.y * 0.25}, o, t0, tm, points, params);
    points.push_back(m);
    params.push_back(tm);
    if (!leaf)
        Subdivide(m, b, o, {g.x * 0.25, g.y * 0.25}, tm, t1, points, params);
}

CPt ModelPointAtFraction(const CPt* p, double u) {
    std::vector<CPt> points = {p[0]};
    std::vector<double> params = {0};
    const CPt d0 = {3 * (p[0].x - 2 * p[1].x + p[2].x), 3 * (p[0].y - 2 * p[1].y + p[2].y)};
    const CPt d1 = {3 * (p[1].x - 2 * p[2].x + p[3].x), 3 * (p[1].y - 2 * p[2].y + p[3].y)};
    Subdivide(p[0], p[3], d0, d1, 0, 1, points, params);
    points.push_back(p[3]);
    params.push_back(1);
    std::vector<double> lengths = {0};
    for (size_t i = 1; i < points.size(); ++i)
        lengths.push_back(lengths.back() +
                          std::hypot(points[i].x - points[i - 1].x, points[i].y - points[i - 1].y));
    const double d = lengths.back() * u;
    size_t i = 0;
    while (i + 2 < lengths.size() && lengths[i + 1] < d)
        ++i;
    const double span = lengths[i + 1] - lengths[i];
    const double s =
        span > 0 ? params[i] + (params[i + 1] - params[i]) * (d - lengths[i]) / span : params[i];
    return Cubic(p, s);
}

struct CModelKey {
    int time;
    CPt value, in, out; // in and out: (time, value) for floats, points for points
};

// The key a frame lands on, or the two around it.
template <class F> auto ModelAt(const std::vector<CModelKey>& keys, int frame, F between) {
    if (frame <= keys.front().time)
        return between(keys.front(), keys.front(), frame);
    for (size_t i = 0; i < keys.size(); ++i) {
        if (keys[i].time == frame)
            return between(keys[i], keys[i], frame);
        if (keys[i].time > frame)
            return between(keys[i - 1], keys[i], frame);
    }
    return between(keys.back(), keys.back(), frame);
}

std::vector<int> RandomFrames(std::mt19937& rng) {
    const int count = std::uniform_int_distribution<int>(1, 6)(rng);
    std::uniform_int_distribution<int> frame(-40, 160);
    std::vector<int> frames;
    for (int i = 0; i < count; ++i)
        frames.push_back(frame(rng));
    std::sort(frames.begin(), frames.end());
    frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
    return frames;
}

TEST(KeyTrackRandom, EasedFloatKeysFollowTheirTimingCurveAtEveryFrame) {
    for (unsigned seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        std::mt19937 rng(seed);
        std::uniform_real_distribution<double> value(-900, 900), share(0, 1);
        float target = 0;
        CFloatKeyTrack track(&target);
        std::vector<CModelKey> model;
        for (int frame : RandomFrames(rng)) {
            target = float(value(rng));
            track.AddKeyAt(frame);
            model.push_back({frame, {double(frame), target}, {}, {}});
        }
        ASSERT_EQ(track.GetKeyCount(), int(model.size()));
        // Handles: every third one left on its key (linear), the others
        // anywhere in value and inside the segment in time.
        for (size_t i = 0; i < model.size(); ++i) {
            CFloatKey& key = *track.GetTypedKey(int(i));
            const int before = i > 0 ? model[i - 1].time : model[i].time;
            const int after = i + 1 < model.size() ? model[i + 1].time : model[i].time;
            const bool flatIn = rng() % 3 == 0, flatOut = rng() % 3 == 0;
            key.controlPoints[0].time = model[i].time - int(share(rng) * (model[i].time - before));
            key.controlPoints[0].value = flatIn ? key.value.value : float(value(rng));
            key.controlPoints[1].time = model[i].time + int(share(rng) * (after - model[i].time));
            key.controlPoints[1].value = flatOut ? key.value.value : float(value(rng));
            model[i].in = {double(key.controlPoints[0].time), key.controlPoints[0].value};
            model[i].out = {double(key.controlPoints[1].time), key.controlPoints[1].value};
        }
        const auto between = [](const CModelKey& a, const CModelKey& b, int frame) {
            if (a.time == b.time)
                return a.value.y;
            if (a.out.y == a.value.y && b.in.y == b.value.y)
                return a.value.y +
                       (frame - a.value.x) / (b.value.x - a.value.x) * (b.value.y - a.value.y);
            const CPt curve[4] = {a.value, a.out, b.in, b.value};
            return ModelYAtX(curve, frame);
        };
        for (int frame = model.front().time - 3; frame <= model.back().time + 3; ++frame) {
            target = NAN;
            track.Apply(frame, KeyMode::Evaluate);
            EXPECT_NEAR(target, ModelAt(model, frame, between), 0.05) << "frame " << frame;
        }
    }
}

TEST(KeyTrackRandom, CurvedPointKeysTravelAtConstantSpeedAtEveryFrame) {
    for (unsigned seed = 1; seed <= 150; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        std::mt19937 rng(seed);
        std::uniform_real_distribution<double> coord(-400, 400);
        CFPoint target;
        CPointKeyTrack track(&target);
        std::vector<CModelKey> model;
        for (int frame : RandomFrames(rng)) {
            target = CFPoint(float(coord(rng)), float(coord(rng)));
            track.AddKeyAt(frame);
            model.push_back({frame, {target.x, target.y}, {}, {}});
        }
        ASSERT_EQ(track.GetKeyCount(), int(model.size()));
        for (size_t i = 0; i < model.size(); ++i) {
            CPointKey& key = *track.GetTypedKey(int(i));
            // Some handles stay on their key: both on a segment make it straight.
            for (int side = 0; side < 2; ++side) {
                if (rng() % 4 != 0)
                    key.controlPoints[side].point = CFPoint(float(coord(rng)), float(coord(rng)));
            }
            model[i].in = {key.controlPoints[0].point.x, key.controlPoints[0].point.y};
            model[i].out = {key.controlPoints[1].point.x, key.controlPoints[1].point.y};
        }
        const auto between = [](const CModelKey& a, const CModelKey& b, int frame) {
            if (a.time == b.time)
                return a.value;
            const double u = double(frame - a.time) / double(b.time - a.time);
            const CPt curve[4] = {a.value, a.out, b.in, b.value};
            if (a.out.x == a.value.x && a.out.y == a.value.y && b.in.x == b.value.x &&
                b.in.y == b.value.y)
                return Lerp(a.value, b.value, u);
            return ModelPointAtFraction(curve, u);
        };
        for (int frame = model.front().time - 3; frame <= model.back().time + 3; ++frame) {
            target = CFPoint(NAN, NAN);
            track.Apply(frame, KeyMode::Evaluate);
            const CPt expected = ModelAt(model, frame, between);
            EXPECT_NEAR(target.x, expected.x, 0.05) << "frame " << frame;
            EXPECT_NEAR(target.y, expected.y, 0.05) << "frame " << frame;
        }
    }
}

} // namespace
