#include "imagefx/recursive_gaussian_blur.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <vector>

#if defined(__x86_64__)
// GCC takes the undefined start values inside some intrinsics for
// uninitialised variables.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#endif

namespace {

// Two channels of a pixel as doubles: SSE2 works on them in one step.
using V2 = double __attribute__((vector_size(16)));

// The four channels of a pixel in memory order: blue and green, red and
// alpha.
struct CPix {
    V2 lo;
    V2 hi;
};

inline CPix Load(uint32_t p) {
    return CPix{V2{double(p & 0xFF), double((p >> 8) & 0xFF)},
                V2{double((p >> 16) & 0xFF), double(p >> 24)}};
}
inline CPix operator+(const CPix& a, const CPix& b) {
    return CPix{a.lo + b.lo, a.hi + b.hi};
}
inline CPix operator*(double k, const CPix& a) {
    return CPix{k * a.lo, k * a.hi};
}

inline uint32_t StoreByte(double v) {
    if (!(v > 0.0))
        return 0;
    return v >= 255.0 ? 255u : uint32_t(v);
}

// The sum of the two passes, each channel held to 0..255 and truncated.
inline uint32_t StoreFilteredPixel(const CPix& forward, const CPix& backward) {
    const CPix s = forward + backward;
    return StoreByte(s.lo[0]) | StoreByte(s.lo[1]) << 8 | StoreByte(s.hi[0]) << 16 |
           StoreByte(s.hi[1]) << 24;
}

// Each colour channel times alpha / 255, truncated.
void PremultiplyAlpha(uint32_t* line, int n) {
    for (int i = 0; i < n; ++i) {
        const uint32_t p = line[i];
        const uint32_t a = p >> 24;
        if (a == 255)
            continue;
        const double f = double(a) / 255.0;
        line[i] = a << 24 | uint32_t(f * double((p >> 16) & 0xFF)) << 16 |
                  uint32_t(f * double((p >> 8) & 0xFF)) << 8 | uint32_t(f * double(p & 0xFF));
    }
}

// Each colour channel times 255 / alpha, truncated and held to 255, for
// alpha strictly between 0 and 255.
void UnpremultiplyAlpha(uint32_t* line, int n) {
    for (int i = 0; i < n; ++i) {
        const uint32_t p = line[i];
        const uint32_t a = p >> 24;
        if (a == 0 || a == 255)
            continue;
        const double f = 255.0 / double(a);
        const auto channel = [f](uint32_t c) { return std::min(255u, uint32_t(f * double(c))); };
        line[i] = a << 24 | channel((p >> 16) & 0xFF) << 16 | channel((p >> 8) & 0xFF) << 8 |
                  channel(p & 0xFF);
    }
}

// Lines are filtered four at a time, side by side: element i of the four
// lines is four neighbouring pixels, sixteen doubles that one vector step
// works on. The recursion of each line waits on its previous output, so
// four independent lines keep the arithmetic units busy. Every lane does the
// same operations in the same order as a line filtered on its own.
constexpr int kLanes = 4;
constexpr int kStep = 4 * kLanes; // doubles per element

// The working memory of one call, sized for the longer side: the lines'
// pixels as doubles and the causal outputs, kStep doubles per element.
struct CLaneBuffers {
    std::vector<double> x, forward;
    explicit CLaneBuffers(int n) : x(size_t(n) * kStep), forward(size_t(n) * kStep) {}
};

// The vectors of one instruction set: V holds N doubles, and kTogether of
// them are as many recursions as the registers run side by side. Memory is
// V where doubles lie, read and written without a function that passes a
// vector by value. Each set adds Widen, N bytes to N doubles, and Narrow, N
// doubles of 0..255 to N bytes, truncated.
// (The sizes are spelt out: GCC does not take a vector size that depends
// on a template argument.)
template <int kDoubles> struct CDoubles;
template <> struct CDoubles<2> {
    using V = double __attribute__((vector_size(16)));
    using Memory = double __attribute__((vector_size(16), aligned(8), may_alias));
};
template <> struct CDoubles<4> {
    using V = double __attribute__((vector_size(32)));
    using Memory = double __attribute__((vector_size(32), aligned(8), may_alias));
};
template <> struct CDoubles<8> {
    using V = double __attribute__((vector_size(64)));
    using Memory = double __attribute__((vector_size(64), aligned(8), may_alias));
};
template <int kDoubles, int kSideBySide> struct CRegisterTypes : CDoubles<kDoubles> {
    static constexpr int N = kDoubles;
    static constexpr int kTogether = kSideBySide;
};

struct CPortableRegister : CRegisterTypes<2, 4> {
    __attribute__((always_inline)) static void Widen(const uint8_t* bytes, Memory* out) {
        *out = V{double(bytes[0]), double(bytes[1])};
    }
    __attribute__((always_inline)) static void Narrow(const V& v, uint8_t* bytes) {
        bytes[0] = uint8_t(int32_t(v[0]));
        bytes[1] = uint8_t(int32_t(v[1]));
    }
};

#if defined(__x86_64__)
struct CAvx2Register : CRegisterTypes<4, 2> {
    __attribute__((target("avx2"))) static void Widen(const uint8_t* bytes, Memory* out) {
        int32_t word;
        std::memcpy(&word, bytes, 4);
        *out = V(_mm256_cvtepi32_pd(_mm_cvtepu8_epi32(_mm_cvtsi32_si128(word))));
    }
    __attribute__((target("avx2"))) static void Narrow(const V& v, uint8_t* bytes) {
        const __m128i ints = _mm256_cvttpd_epi32(__m256d(v));
        const int32_t word =
            _mm_cvtsi128_si32(_mm_packus_epi16(_mm_packus_epi32(ints, ints), ints));
        std::memcpy(bytes, &word, 4);
    }
};

// (The masked forms with every lane set: the plain ones start from an
// undefined register the compiler warns of.)
struct CAvx512Register : CRegisterTypes<8, 2> {
    __attribute__((target("avx512f"))) static void Widen(const uint8_t* bytes, Memory* out) {
        const __m512i ints = _mm512_maskz_cvtepu8_epi32(
            0xFFFF, _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes)));
        *out = V(_mm512_maskz_cvtepi32_pd(0xFF, _mm512_castsi512_si256(ints)));
    }
    __attribute__((target("avx512f"))) static void Narrow(const V& v, uint8_t* bytes) {
        const __m256i ints = _mm512_maskz_cvttpd_epi32(0xFF, __m512d(v));
        const __m128i narrow = _mm512_maskz_cvtepi32_epi8(0xFFFF, _mm512_zextsi256_si512(ints));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(bytes), narrow);
    }
};
#endif

// The filter of four interleaved lines: in and out hold n elements of
// kLanes pixels each. Taps before the first and after the last element take
// those elements' values (through the boundary terms), so a one-colour line
// stays as it is and the borders do not darken. Compiled once for each
// instruction set the dispatcher chooses from; inlined there, so nothing
// passes vectors between functions.
template <class R>
__attribute__((always_inline)) inline void FilterLanesBody(const uint32_t* in, uint32_t* out, int n,
                                                           const CGaussianCoefficients& c,
                                                           double* xs, double* fs) {
    // N doubles: one register of the instruction set; kChunks of them make
    // an element.
    using V = typename R::V;
    using Memory = typename R::Memory;
    constexpr int N = R::N;
    constexpr int kChunks = kStep / N;
    // The chunks whose recursions run side by side: as many as the
    // registers hold.
    constexpr int kTogether = R::kTogether;
    const auto at = [](double* base, int i, int k) {
        return reinterpret_cast<Memory*>(base + size_t(i) * kStep + size_t(k) * N);
    };

    // A pixel's bytes in memory order are blue, green, red and alpha: the
    // channel order of the doubles.
    const auto* bytes = reinterpret_cast<const uint8_t*>(in);
    for (int i = 0; i < n * kChunks; ++i)
        R::Widen(bytes + size_t(i) * N, reinterpret_cast<Memory*>(xs + size_t(i) * N));
    const V zero{};
    const int head = std::min(n, 4);

    // Causal: the first four outputs lean on the first element.
    for (int k = 0; k < kChunks; ++k) {
        for (int i = 0; i < head; ++i) {
            V v = zero;
            for (int t = 0; t <= i; ++t)
                v = v + (c.np[t] * (*at(xs, i - t, k)) - c.dp[t] * (*at(fs, i - t, k)));
            for (int t = i + 1; t <= 4; ++t)
                v = v + (c.np[t] - c.bdp[t]) * (*at(xs, 0, k));
            *at(fs, i, k) = v;
        }
    }
    // np[4] and dp[0] are 0 by construction. The newest output enters last:
    // each step waits on the one before only for one multiply and one add.
    // The last inputs and outputs stay in registers.
    if (n > 4) {
        for (int k0 = 0; k0 < kChunks; k0 += kTogether) {
            V x1[kTogether], x2[kTogether], x3[kTogether], f1[kTogether], f2[kTogether],
                f3[kTogether], f4[kTogether];
#pragma GCC unroll 8
            for (int t = 0; t < kTogether; ++t) {
                x1[t] = *at(xs, 3, k0 + t);
                x2[t] = *at(xs, 2, k0 + t);
                x3[t] = *at(xs, 1, k0 + t);
                f1[t] = *at(fs, 3, k0 + t);
                f2[t] = *at(fs, 2, k0 + t);
                f3[t] = *at(fs, 1, k0 + t);
                f4[t] = *at(fs, 0, k0 + t);
            }
            for (int i = 4; i < n; ++i) {
#pragma GCC unroll 8
                for (int t = 0; t < kTogether; ++t) {
                    const V x0 = *at(xs, i, k0 + t);
                    const V f0 = c.np[0] * x0 + c.np[1] * x1[t] + c.np[2] * x2[t] +
                                 c.np[3] * x3[t] - c.dp[4] * f4[t] - c.dp[3] * f3[t] -
                                 c.dp[2] * f2[t] - c.dp[1] * f1[t];
                    *at(fs, i, k0 + t) = f0;
                    x3[t] = x2[t];
                    x2[t] = x1[t];
                    x1[t] = x0;
                    f4[t] = f3[t];
                    f3[t] = f2[t];
                    f2[t] = f1[t];
                    f1[t] = f0;
                }
            }
        }
    }

    // Anti-causal, from the end. Each output is added to the causal one
    // and stored as it comes: the sum held to 0..255 and truncated, 0 where
    // it is not a number. (Written out at both places: a function between
    // here and the instruction set's narrowing could not inline it.)
    auto* outBytes = reinterpret_cast<uint8_t*>(out);
    // The outputs at j + 1 .. j + 4 once the last four are done.
    V last[4][kChunks];
    for (int k = 0; k < kChunks; ++k) {
        V b1 = zero, b2 = zero, b3 = zero, b4 = zero;
        for (int r = 0; r < head; ++r) {
            const int j = n - 1 - r;
            const V later[4] = {b1, b2, b3, b4};
            V v = zero;
            for (int t = 1; t <= r; ++t)
                v = v + (c.nm[t] * (*at(xs, j + t, k)) - c.dm[t] * later[t - 1]);
            for (int t = r + 1; t <= 4; ++t)
                v = v + (c.nm[t] - c.bdm[t]) * (*at(xs, n - 1, k));
            b4 = b3;
            b3 = b2;
            b2 = b1;
            b1 = v;
            V sum = *at(fs, j, k) + v;
            sum = sum > 0.0 ? sum : zero;
            sum = sum >= 255.0 ? zero + 255.0 : sum;
            R::Narrow(sum, outBytes + size_t(j) * kStep + size_t(k) * N);
        }
        last[0][k] = b1;
        last[1][k] = b2;
        last[2][k] = b3;
        last[3][k] = b4;
    }
    // nm[0] and dm[0] are 0 by construction.
    if (n > 4) {
        for (int k0 = 0; k0 < kChunks; k0 += kTogether) {
            V x1[kTogether], x2[kTogether], x3[kTogether], x4[kTogether], b1[kTogether],
                b2[kTogether], b3[kTogether], b4[kTogether];
#pragma GCC unroll 8
            for (int t = 0; t < kTogether; ++t) {
                x1[t] = *at(xs, n - 4, k0 + t);
                x2[t] = *at(xs, n - 3, k0 + t);
                x3[t] = *at(xs, n - 2, k0 + t);
                x4[t] = *at(xs, n - 1, k0 + t);
                b1[t] = last[0][k0 + t];
                b2[t] = last[1][k0 + t];
                b3[t] = last[2][k0 + t];
                b4[t] = last[3][k0 + t];
            }
            for (int j = n - 5; j >= 0; --j) {
#pragma GCC unroll 8
                for (int t = 0; t < kTogether; ++t) {
                    const V v = c.nm[1] * x1[t] + c.nm[2] * x2[t] + c.nm[3] * x3[t] +
                                c.nm[4] * x4[t] - c.dm[4] * b4[t] - c.dm[3] * b3[t] -
                                c.dm[2] * b2[t] - c.dm[1] * b1[t];
                    V sum = *at(fs, j, k0 + t) + v;
                    sum = sum > 0.0 ? sum : zero;
                    sum = sum >= 255.0 ? zero + 255.0 : sum;
                    R::Narrow(sum, outBytes + size_t(j) * kStep + size_t(k0 + t) * N);
                    x4[t] = x3[t];
                    x3[t] = x2[t];
                    x2[t] = x1[t];
                    x1[t] = *at(xs, j, k0 + t);
                    b4[t] = b3[t];
                    b3[t] = b2[t];
                    b2[t] = b1[t];
                    b1[t] = v;
                }
            }
        }
    }
}

using FilterLanesFn = void (*)(const uint32_t*, uint32_t*, int, const CGaussianCoefficients&,
                               double*, double*);

void FilterLanesPortable(const uint32_t* in, uint32_t* out, int n, const CGaussianCoefficients& c,
                         double* xs, double* fs) {
    FilterLanesBody<CPortableRegister>(in, out, n, c, xs, fs);
}

#if defined(__x86_64__)
__attribute__((target("avx2"), flatten)) void FilterLanesAvx2(const uint32_t* in, uint32_t* out,
                                                              int n, const CGaussianCoefficients& c,
                                                              double* xs, double* fs) {
    FilterLanesBody<CAvx2Register>(in, out, n, c, xs, fs);
}
__attribute__((target("avx512f"), flatten)) void FilterLanesAvx512(const uint32_t* in,
                                                                   uint32_t* out, int n,
                                                                   const CGaussianCoefficients& c,
                                                                   double* xs, double* fs) {
    FilterLanesBody<CAvx512Register>(in, out, n, c, xs, fs);
}
#endif

// The widest vector unit this processor has. Multiplies and adds stay
// separate on every path (the file is built without contraction into fused
// multiply-adds), so each path gives the same bytes.
FilterLanesFn ChooseFilterLanes(EGaussianKernel kernel) {
#if defined(__x86_64__)
    if (kernel == EGaussianKernel::Best) {
        if (__builtin_cpu_supports("avx512f"))
            return FilterLanesAvx512;
        if (__builtin_cpu_supports("avx2"))
            return FilterLanesAvx2;
    }
#endif
    (void)kernel;
    return FilterLanesPortable;
}

// Four runs of four pixels, a to d, written as the four columns they make:
// out + k * stride receives the k-th pixel of each run.
void Transpose4(const uint32_t* a, const uint32_t* b, const uint32_t* c, const uint32_t* d,
                uint32_t* out, size_t stride) {
#if defined(__x86_64__)
    const auto load = [](const uint32_t* p) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    };
    const __m128i ra = load(a), rb = load(b), rc = load(c), rd = load(d);
    const __m128i ab01 = _mm_unpacklo_epi32(ra, rb), cd01 = _mm_unpacklo_epi32(rc, rd);
    const __m128i ab23 = _mm_unpackhi_epi32(ra, rb), cd23 = _mm_unpackhi_epi32(rc, rd);
    const auto store = [&](int k, __m128i v) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + size_t(k) * stride), v);
    };
    store(0, _mm_unpacklo_epi64(ab01, cd01));
    store(1, _mm_unpackhi_epi64(ab01, cd01));
    store(2, _mm_unpacklo_epi64(ab23, cd23));
    store(3, _mm_unpackhi_epi64(ab23, cd23));
#else
    for (int k = 0; k < 4; ++k) {
        uint32_t* o = out + size_t(k) * stride;
        o[0] = a[k];
        o[1] = b[k];
        o[2] = c[k];
        o[3] = d[k];
    }
#endif
}

} // namespace

double GaussianSigmaForRadius(double radius) {
    const double s = std::fabs(radius) + 1.0;
    return std::sqrt(-(s * s) / (2.0 * std::log(1.0 / 255.0)));
}

CGaussianCoefficients ComputeGaussianCoefficients(double sigma) {
    const double q = std::sqrt(2.0 * std::numbers::pi) * sigma;
    const double c0 = -1.783 / sigma, c1 = -1.723 / sigma, c2 = 0.6318 / sigma, c3 = 1.997 / sigma,
                 c4 = 1.6803 / q, c5 = 3.735 / q, c6 = -0.6803 / q, c7 = -0.2598 / q;
    CGaussianCoefficients k{};
    k.np[0] = c4 + c6;
    k.np[1] = std::exp(c1) * (c7 * std::sin(c3) - (c6 + 2 * c4) * std::cos(c3)) +
              std::exp(c0) * (c5 * std::sin(c2) - (2 * c6 + c4) * std::cos(c2));
    k.np[2] = 2 * std::exp(c0 + c1) *
                  ((c4 + c6) * std::cos(c3) * std::cos(c2) - c5 * std::cos(c3) * std::sin(c2) -
                   c7 * std::cos(c2) * std::sin(c3)) +
              c6 * std::exp(2 * c0) + c4 * std::exp(2 * c1);
    k.np[3] = std::exp(c1 + 2 * c0) * (c7 * std::sin(c3) - c6 * std::cos(c3)) +
              std::exp(c0 + 2 * c1) * (c5 * std::sin(c2) - c4 * std::cos(c2));
    k.np[4] = 0.0;
    k.dp[0] = 0.0;
    k.dp[1] = -2 * std::exp(c1) * std::cos(c3) - 2 * std::exp(c0) * std::cos(c2);
    k.dp[2] =
        4 * std::cos(c3) * std::cos(c2) * std::exp(c0 + c1) + std::exp(2 * c1) + std::exp(2 * c0);
    k.dp[3] = -2 * std::cos(c2) * std::exp(c0 + 2 * c1) - 2 * std::cos(c3) * std::exp(c1 + 2 * c0);
    k.dp[4] = std::exp(2 * c0 + 2 * c1);
    k.nm[0] = 0.0;
    for (int i = 0; i < 5; ++i)
        k.dm[i] = k.dp[i];
    for (int i = 1; i < 5; ++i)
        k.nm[i] = k.np[i] - k.dp[i] * k.np[0];
    double sp = 0, sm = 0, d = 0;
    for (int i = 0; i < 5; ++i) {
        sp += k.np[i];
        sm += k.nm[i];
        d += k.dp[i];
    }
    for (int i = 0; i < 5; ++i) {
        k.bdp[i] = k.dp[i] * sp / (1.0 + d);
        k.bdm[i] = k.dm[i] * sm / (1.0 + d);
    }
    return k;
}

int RecursiveGaussianBlur(const CBlurImageDesc* source, const CBlurImageDesc* destination,
                          const CGaussianBlurParams* params) {
    return RecursiveGaussianBlurWith(source, destination, params, EGaussianKernel::Best);
}

int RecursiveGaussianBlurWith(const CBlurImageDesc* source, const CBlurImageDesc* destination,
                              const CGaussianBlurParams* params, EGaussianKernel kernel) {
    if (!source || !destination || !params || !source->pixels || !destination->pixels)
        return 0;
    const int w = source->width, h = source->height;
    if (w <= 0 || h <= 0 || destination->width != w || destination->height != h ||
        source->stride < w || destination->stride < w)
        return 0;
    const double rh = params->horizontal ? params->radius : 0.0;
    const double rv = params->vertical ? params->radius : 0.0;
    const bool horizontal = rh >= 1.0, vertical = rv >= 1.0;
    if (!horizontal && !vertical)
        return 0;

    const FilterLanesFn filter = ChooseFilterLanes(kernel);
    const int longest = std::max(w, h);
    CLaneBuffers buffers(longest);
    // kLanes lines side by side; a last group of fewer lines repeats its
    // last line in the spare lanes and drops their results.
    // The vertical pass gathers four groups at a time.
    std::vector<uint32_t> lanes(size_t(longest) * kLanes * 4),
        filtered(size_t(longest) * kLanes * 4);
    // Each pass reads a group of lines before it writes that group back,
    // and writes only the lines it has read: so the passes work in the
    // destination, which may be the source itself, and need no picture of
    // their own.
    uint32_t* const out = destination->pixels;
    const size_t outStride = size_t(destination->stride);
    if (vertical) {
        const CGaussianCoefficients c = ComputeGaussianCoefficients(GaussianSigmaForRadius(rv));
        // Blocks of kGroups groups: each row gives a whole cache line.
        constexpr int kGroups = 4;
        for (int x0 = 0; x0 < w; x0 += kLanes * kGroups) {
            const int width = std::min(kLanes * kGroups, w - x0);
            const int groups = (width + kLanes - 1) / kLanes;
            for (int y = 0; y < h; ++y) {
                const uint32_t* row = source->pixels + size_t(y) * size_t(source->stride) + x0;
                for (int g = 0; g < groups; ++g) {
                    uint32_t* lane = lanes.data() + (size_t(g) * size_t(h) + size_t(y)) * kLanes;
                    const int group = std::min(kLanes, width - g * kLanes);
                    if (group == kLanes)
                        std::memcpy(lane, row + g * kLanes, sizeof(uint32_t) * kLanes);
                    else
                        for (int k = 0; k < kLanes; ++k)
                            lane[k] = row[g * kLanes + std::min(k, group - 1)];
                }
            }
            for (int g = 0; g < groups; ++g) {
                uint32_t* lane = lanes.data() + size_t(g) * size_t(h) * kLanes;
                uint32_t* done = filtered.data() + size_t(g) * size_t(h) * kLanes;
                PremultiplyAlpha(lane, h * kLanes);
                filter(lane, done, h, c, buffers.x.data(), buffers.forward.data());
                // The horizontal pass goes on from premultiplied values.
                if (!horizontal)
                    UnpremultiplyAlpha(done, h * kLanes);
            }
            for (int y = 0; y < h; ++y) {
                uint32_t* row = out + size_t(y) * outStride + x0;
                for (int g = 0; g < groups; ++g)
                    std::memcpy(row + g * kLanes,
                                filtered.data() + (size_t(g) * size_t(h) + size_t(y)) * kLanes,
                                sizeof(uint32_t) * size_t(std::min(kLanes, width - g * kLanes)));
            }
        }
    }
    if (horizontal) {
        const CGaussianCoefficients c = ComputeGaussianCoefficients(GaussianSigmaForRadius(rh));
        const uint32_t* rows = vertical ? out : source->pixels;
        const size_t rowStride = vertical ? outStride : size_t(source->stride);
        for (int y0 = 0; y0 < h; y0 += kLanes) {
            const int group = std::min(kLanes, h - y0);
            const uint32_t* row[kLanes];
            for (int k = 0; k < kLanes; ++k)
                row[k] = rows + size_t(y0 + std::min(k, group - 1)) * rowStride;
            int x = 0;
            for (; x + 4 <= w; x += 4)
                Transpose4(row[0] + x, row[1] + x, row[2] + x, row[3] + x,
                           lanes.data() + size_t(x) * kLanes, kLanes);
            for (; x < w; ++x)
                for (int k = 0; k < kLanes; ++k)
                    lanes[size_t(x) * kLanes + size_t(k)] = row[k][x];
            if (!vertical)
                PremultiplyAlpha(lanes.data(), w * kLanes);
            filter(lanes.data(), filtered.data(), w, c, buffers.x.data(), buffers.forward.data());
            UnpremultiplyAlpha(filtered.data(), w * kLanes);
            int done = 0;
            if (group == kLanes) {
                const uint32_t* f = filtered.data();
                for (; done + 4 <= w; done += 4)
                    Transpose4(f + size_t(done) * kLanes, f + size_t(done + 1) * kLanes,
                               f + size_t(done + 2) * kLanes, f + size_t(done + 3) * kLanes,
                               out + size_t(y0) * outStride + size_t(done), outStride);
            }
            for (int k = 0; k < group; ++k) {
                uint32_t* row = out + size_t(y0 + k) * outStride;
                for (int tail = done; tail < w; ++tail)
                    row[tail] = filtered[size_t(tail) * kLanes + size_t(k)];
            }
        }
    }
    return 1;
}

void GaussianBlurImage(uint32_t* pixels, int32_t width, int32_t height,
                       const CGaussianBlurParams& params) {
    if (!pixels || width <= 0 || height <= 0)
        return;
    // The passes may work in place.
    const CBlurImageDesc picture{width, height, width, pixels};
    RecursiveGaussianBlur(&picture, &picture, &params);
}

void ConvolveGaussianReference(const uint32_t* source, uint32_t* destination, int32_t width,
                               int32_t height, double sigma) {
    if (!source || !destination || width <= 0 || height <= 0 || !(sigma > 0.0))
        return;
    const int radius = std::max(1, int(std::ceil(3.0 * sigma)));
    std::vector<double> taps(size_t(2 * radius + 1));
    double total = 0.0;
    for (int k = -radius; k <= radius; ++k)
        total += taps[size_t(k + radius)] = std::exp(-double(k * k) / (2.0 * sigma * sigma));
    for (double& t : taps)
        t /= total;

    const size_t count = size_t(width) * size_t(height);
    std::vector<uint32_t> premultiplied(source, source + count);
    PremultiplyAlpha(premultiplied.data(), int(count));
    std::vector<CPix> rows(count);
    // Rows first, kept as doubles; then columns, rounded as the recursive
    // filter rounds its result.
    for (int y = 0; y < height; ++y) {
        const uint32_t* in = premultiplied.data() + size_t(y) * size_t(width);
        for (int x = 0; x < width; ++x) {
            CPix sum{V2{0, 0}, V2{0, 0}};
            for (int k = -radius; k <= radius; ++k)
                sum = sum + taps[size_t(k + radius)] * Load(in[std::clamp(x + k, 0, width - 1)]);
            rows[size_t(y) * size_t(width) + size_t(x)] = sum;
        }
    }
    const CPix zero{V2{0, 0}, V2{0, 0}};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            CPix sum = zero;
            for (int k = -radius; k <= radius; ++k)
                sum =
                    sum +
                    taps[size_t(k + radius)] *
                        rows[size_t(std::clamp(y + k, 0, height - 1)) * size_t(width) + size_t(x)];
            destination[size_t(y) * size_t(width) + size_t(x)] = StoreFilteredPixel(sum, zero);
        }
    }
    UnpremultiplyAlpha(destination, int(count));
}
