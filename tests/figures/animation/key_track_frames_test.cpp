// Every frame of a range of hand-made tracks against an evaluation written
// here from the rules alone: before the first key and after the last the
// nearest key holds, a key's own frame gives its value, and between two keys
// whose handles were never edited the value runs on the straight line.
#include "figures/animation/float_key_track.h"
#include "figures/animation/point_key_track.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

struct CKeyAt {
    int frame;
    double value;
};

struct CTrackCase {
    std::string name;
    std::vector<CKeyAt> keys; // in the order they are recorded
    int64_t first, last;      // the frames to probe, both included
    int64_t step;             // every step-th frame, plus the frames next to every key
};

// The value the rules give at a frame, in double.
double ExpectedAt(std::vector<CKeyAt> keys, int64_t frame) {
    // Recording on a key's frame overwrites it; the keys stay sorted.
    std::vector<CKeyAt> sorted;
    for (const CKeyAt& k : keys) {
        bool replaced = false;
        for (CKeyAt& s : sorted)
            if (s.frame == k.frame) {
                s = k;
                replaced = true;
            }
        if (!replaced)
            sorted.push_back(k);
    }
    std::sort(sorted.begin(), sorted.end(),
              [](const CKeyAt& a, const CKeyAt& b) { return a.frame < b.frame; });
    if (frame <= sorted.front().frame)
        return sorted.front().value;
    for (size_t i = 1; i < sorted.size(); ++i) {
        if (frame <= sorted[i].frame) {
            const CKeyAt& a = sorted[i - 1];
            const CKeyAt& b = sorted[i];
            const double u = double(frame - a.frame) / (double(b.frame) - double(a.frame));
            return a.value + u * (b.value - a.value);
        }
    }
    return sorted.back().value;
}

std::vector<int64_t> ProbeFrames(const CTrackCase& c) {
    std::vector<int64_t> frames;
    for (int64_t f = c.first; f <= c.last; f += c.step)
        frames.push_back(f);
    frames.push_back(c.last);
    for (const CKeyAt& k : c.keys)
        for (int64_t d = -2; d <= 2; ++d)
            if (int64_t(k.frame) + d >= INT_MIN && int64_t(k.frame) + d <= INT_MAX)
                frames.push_back(int64_t(k.frame) + d);
    return frames;
}

const std::vector<CTrackCase>& Cases() {
    static const std::vector<CTrackCase> cases = {
        {"single key", {{7, 3.5}}, -20, 40, 1},
        {"two keys", {{0, 0}, {10, 90}}, -5, 15, 1},
        {"keys recorded out of order", {{30, -4}, {10, 6}, {20, 1}}, 0, 40, 1},
        {"many keys, some on neighbouring frames",
         {{0, 1}, {10, -1}, {11, 5}, {12, 5}, {50, 0.25}, {51, 100}, {99, 3}},
         -3,
         105,
         1},
        {"key recorded twice on one frame", {{0, 0}, {10, 50}, {10, 20}}, -2, 14, 1},
        {"negative frames", {{-100, 10}, {-5, -10}, {3, 0}}, -120, 10, 1},
        {"angles across 360", {{0, 350}, {10, 370}, {20, 10}, {30, -350}}, -2, 34, 1},
        {"very long span", {{0, -1e6}, {1000000, 1e6}}, -10, 1000010, 997},
        {"huge values", {{0, -1e30}, {8, 1e30}, {16, -1e30}}, -1, 17, 1},
        {"keys at the frame range's ends",
         {{INT_MIN, -1}, {INT_MAX, 1}},
         INT_MIN,
         INT_MAX,
         int64_t(1) << 26},
    };
    return cases;
}

// Floats carry 24 bits: the rules' value within a few units in the last place
// of the larger end.
double Tolerance(const std::vector<CKeyAt>& keys) {
    double scale = 0;
    for (const CKeyAt& k : keys)
        scale = std::max(scale, std::fabs(k.value));
    return std::max(scale, 1.0) * 4e-7;
}

TEST(KeyTrackFrames, FloatTrackFollowsTheRulesAtEveryFrame) {
    for (const CTrackCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        float target = 0;
        CFloatKeyTrack track(&target);
        for (const CKeyAt& k : c.keys) {
            target = float(k.value);
            // A key is only stored where the value differs from the track's;
            // AddKeyAt always stores one.
            track.AddKeyAt(k.frame);
        }
        const double tolerance = Tolerance(c.keys);
        for (int64_t frame : ProbeFrames(c)) {
            target = NAN;
            track.Apply(int(frame), KeyMode::Evaluate);
            ASSERT_FALSE(std::isnan(target)) << "frame " << frame;
            EXPECT_NEAR(target, ExpectedAt(c.keys, frame), tolerance) << "frame " << frame;
        }
        // A key's own frame gives its stored value exactly: no jump at keys.
        for (int i = 0; i < track.GetKeyCount(); ++i) {
            const CFloatKey& key = *track.GetTypedKey(i);
            target = NAN;
            track.Apply(key.GetTime(), KeyMode::Evaluate);
            EXPECT_EQ(target, key.value.value) << "key at " << key.GetTime();
        }
    }
}

TEST(KeyTrackFrames, StraightPointTrackFollowsTheRulesAtEveryFrame) {
    for (const CTrackCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        CFPoint target;
        CPointKeyTrack track(&target);
        // x follows the case's values, y runs the other way.
        for (const CKeyAt& k : c.keys) {
            target = CFPoint(float(k.value), float(-k.value));
            track.AddKeyAt(k.frame);
        }
        const double tolerance = Tolerance(c.keys);
        for (int64_t frame : ProbeFrames(c)) {
            target = CFPoint(NAN, NAN);
            track.Apply(int(frame), KeyMode::Evaluate);
            ASSERT_FALSE(std::isnan(target.x) || std::isnan(target.y)) << "frame " << frame;
            const double expected = ExpectedAt(c.keys, frame);
            EXPECT_NEAR(target.x, expected, tolerance) << "frame " << frame;
            EXPECT_NEAR(target.y, -expected, tolerance) << "frame " << frame;
        }
    }
}

// The point at a fraction of a cubic's length, from a dense walk in double.
CFPoint PointAtLengthFraction(const CFPoint* p, double u) {
    const int steps = 20000;
    std::vector<double> lengths(1, 0.0);
    std::vector<CFPoint> points(1, p[0]);
    for (int i = 1; i <= steps; ++i) {
        const double t = double(i) / steps, s = 1 - t;
        const double x = s * s * s * p[0].x + 3 * s * s * t * p[1].x + 3 * s * t * t * p[2].x +
                         t * t * t * p[3].x;
        const double y = s * s * s * p[0].y + 3 * s * s * t * p[1].y + 3 * s * t * t * p[2].y +
                         t * t * t * p[3].y;
        lengths.push_back(lengths.back() +
                          std::hypot(x - double(points.back().x), y - double(points.back().y)));
        points.emplace_back(float(x), float(y));
    }
    const double d = u * lengths.back();
    const size_t i = std::min<size_t>(
        size_t(std::lower_bound(lengths.begin(), lengths.end(), d) - lengths.begin()), steps);
    return points[i];
}

TEST(KeyTrackFrames, CurvedPointTrackMovesAtConstantSpeedAtEveryFrame) {
    struct CCurveCase {
        std::string name;
        CFPoint p[4]; // key 0, its outgoing handle, key 1's incoming handle, key 1
        int t0, t1;
        double tolerance; // of the flattened curve, in units of the drawing
    };
    const CCurveCase cases[] = {
        {"arch", {{0, 0}, {0, 100}, {100, 100}, {100, 0}}, 0, 10, 0.5},
        {"loop back to the start", {{0, 0}, {0, 100}, {100, 100}, {0, 0}}, 0, 40, 0.5},
        {"negative frames", {{-50, 20}, {-80, -60}, {40, 90}, {10, -10}}, -30, -7, 0.5},
        {"very long span", {{-1e5f, -1e5f}, {0, 1e5f}, {1e5f, 0}, {1e5f, 1e5f}}, 0, 1000000, 200},
        {"whole frame range", {{0, 0}, {0, 300}, {300, 300}, {300, 0}}, INT_MIN, INT_MAX, 1},
    };
    for (const CCurveCase& c : cases) {
        SCOPED_TRACE(c.name);
        CFPoint target = c.p[0];
        CPointKeyTrack track(&target);
        track.AddKeyAt(c.t0);
        target = c.p[3];
        track.AddKeyAt(c.t1);
        ASSERT_EQ(track.GetKeyCount(), 2);
        track.GetTypedKey(0)->controlPoints[1].point = c.p[1];
        track.GetTypedKey(1)->controlPoints[0].point = c.p[2];
        const int64_t span = int64_t(c.t1) - c.t0;
        std::vector<int64_t> frames = {c.t0, int64_t(c.t0) + 1, int64_t(c.t1) - 1, c.t1};
        for (int i = 1; i < 40; ++i)
            frames.push_back(c.t0 + span * i / 40);
        for (int64_t frame : frames) {
            target = CFPoint(NAN, NAN);
            track.Apply(int(frame), KeyMode::Evaluate);
            const CFPoint expected =
                PointAtLengthFraction(c.p, double(frame - c.t0) / double(span));
            ASSERT_FALSE(std::isnan(target.x) || std::isnan(target.y)) << "frame " << frame;
            EXPECT_NEAR(target.x, expected.x, c.tolerance) << "frame " << frame;
            EXPECT_NEAR(target.y, expected.y, c.tolerance) << "frame " << frame;
        }
    }
}

} // namespace
