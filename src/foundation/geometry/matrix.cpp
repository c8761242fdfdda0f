/*
 * Builds, chains, applies and inverts affine matrices for the plane and for space. The 3 x 3
 * setters overwrite the whole matrix, so chains are built by multiplying separate matrices, while
 * the 4 x 4 translation and diagonal setters change only their own entries. Inversion works on
 * double copies and divides cofactors by the determinant, which is itself found by reducing the
 * matrix to ever smaller minors.
 */
#include "foundation/geometry/matrix.h"

#include "foundation/geometry/angles.h"

#include <cmath>
#include <cstring>
#include <vector>

void CMatrix3::SetIdentity() {
    std::memset(m, 0, sizeof m);
    m[0] = m[4] = m[8] = 1.0f;
}

void CMatrix3::TransformPoint(const CFPoint& in, CFPoint& out) const {
    // Both coordinates are read before out is written, so in and out may be the same point.
    const float x = in.x, y = in.y;
    out.x = x * m[0] + y * m[3] + m[6];
    out.y = x * m[1] + y * m[4] + m[7];
}

CFPoint CMatrix3::MapPoint(const CFPoint& in) const {
    CFPoint out;
    TransformPoint(in, out);
    return out;
}

void CMatrix3::TransformIntPoint(const POINT& in, POINT& out) const {
    CFPoint p;
    TransformPoint(PointToFPoint(in), p);
    out = FPointToPoint(p);
}

void CMatrix3::SetRotation(float degrees) {
    SetIdentity();
    const float a = degrees * kDegToRad;
    const float c = std::cos(a), s = std::sin(a);
    m[0] = c;
    m[1] = s;
    m[3] = -s;
    m[4] = c;
}

void CMatrix3::SetTranslation(const CFPoint& t) {
    SetIdentity();
    m[6] = t.x;
    m[7] = t.y;
}

void CMatrix3::SetScale(const CFPoint& s) {
    SetIdentity();
    m[0] = s.x;
    m[4] = s.y;
}

// The x shear comes first and the y shear then works on the new x, which leaves 1 + h.x * h.y in
// m[4]. With h = (2, 3), the point (0, 1) goes to (2, 1) and then to (2, 7).
void CMatrix3::SetShear(const CFPoint& h) {
    SetIdentity();
    CMatrix3 a, b;
    a.m[3] = h.x;
    b.m[1] = h.y;
    Multiply(a);
    Multiply(b);
}

void CMatrix3::Multiply(const CMatrix3& o) {
    // The product is gathered in r because every entry of m is still needed, and o may be this
    // matrix itself.
    float r[9];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[i * 3 + j] =
                m[i * 3] * o.m[j] + m[i * 3 + 1] * o.m[3 + j] + m[i * 3 + 2] * o.m[6 + j];
    std::memcpy(m, r, sizeof m);
}

int CMatrix3::Invert() {
    // Keeps transforms with a zero scale invertible; the change stays even
    // when the inversion fails.
    for (int i : {0, 4}) {
        // The guard value is tied to the limit in InvertMatrix: a scale of zero on both axes gives
        // a determinant of 0.001f * 0.001f, just above 1e-6, so a smaller guard would make that
        // case fail.
        if (std::fabs(m[i]) < 0.001f)
            m[i] = std::signbit(m[i]) ? -0.001f : 0.001f;
    }
    double in[9], out[9];
    for (int i = 0; i < 9; ++i)
        in[i] = m[i];
    if (!InvertMatrix(in, out, 3))
        return 0;
    for (int i = 0; i < 9; ++i)
        m[i] = float(out[i]);
    return 1;
}

CMatrix3 TranslationMatrix(const CFPoint& t) {
    CMatrix3 m;
    m.SetTranslation(t);
    return m;
}

CMatrix3 RotationMatrix(float degrees) {
    CMatrix3 m;
    m.SetRotation(degrees);
    return m;
}

CMatrix3 ScaleMatrix(const CFPoint& s) {
    CMatrix3 m;
    m.SetScale(s);
    return m;
}

// --- CMatrix4 ---------------------------------------------------------------

void CMatrix4::SetIdentity() {
    std::memset(m, 0, sizeof m);
    m[0] = m[5] = m[10] = m[15] = 1.0f;
}

void CMatrix4::TransformPoint(const CVector3& in, CVector3& out) const {
    const float x = in.x, y = in.y, z = in.z;
    out.x = x * m[0] + y * m[4] + z * m[8] + m[12];
    out.y = x * m[1] + y * m[5] + z * m[9] + m[13];
    out.z = x * m[2] + y * m[6] + z * m[10] + m[14];
}

void CMatrix4::TransformNormal(const CVector3& in, CVector3& out) const {
    const float x = in.x, y = in.y, z = in.z;
    out.x = x * m[0] + y * m[4] + z * m[8];
    out.y = x * m[1] + y * m[5] + z * m[9];
    out.z = x * m[2] + y * m[6] + z * m[10];
    const float sq = out.x * out.x + out.y * out.y + out.z * out.z;
    // Results shorter than 1e-4 keep their length, which avoids dividing by zero or by a tiny
    // number.
    if (sq >= 1e-8f) {
        const float r = 1.0f / SqrtFloat(sq);
        out.x *= r;
        out.y *= r;
        out.z *= r;
    }
}

// Appends the turns about x, then y, then z to what the matrix already holds, so an earlier
// translation is rotated too.
void CMatrix4::Rotate(float ax, float ay, float az) {
    CMatrix4 rx, ry, rz;
    rx.m[5] = std::cos(ax);
    rx.m[6] = std::sin(ax);
    rx.m[9] = -std::sin(ax);
    rx.m[10] = std::cos(ax);
    ry.m[0] = std::cos(ay);
    ry.m[2] = -std::sin(ay);
    ry.m[8] = std::sin(ay);
    ry.m[10] = std::cos(ay);
    rz.m[0] = std::cos(az);
    rz.m[1] = std::sin(az);
    rz.m[4] = -std::sin(az);
    rz.m[5] = std::cos(az);
    Multiply(rx);
    Multiply(ry);
    Multiply(rz);
}

void CMatrix4::SetTranslation(const CVector3& t) {
    m[12] = t.x;
    m[13] = t.y;
    m[14] = t.z;
}

void CMatrix4::SetDiagonal(float sx, float sy, float sz) {
    m[0] = sx;
    m[5] = sy;
    m[10] = sz;
}

void CMatrix4::Multiply(const CMatrix4& o) {
    float r[16];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r[i * 4 + j] = m[i * 4] * o.m[j] + m[i * 4 + 1] * o.m[4 + j] +
                           m[i * 4 + 2] * o.m[8 + j] + m[i * 4 + 3] * o.m[12 + j];
    std::memcpy(m, r, sizeof m);
}

// --- general matrices -------------------------------------------------------

namespace {

// Copy of m without row `row` and column `col`.
std::vector<double> Minor(const double* m, int n, int row, int col) {
    std::vector<double> out;
    out.reserve(size_t(n - 1) * size_t(n - 1));
    for (int i = 0; i < n; ++i) {
        if (i == row)
            continue;
        for (int j = 0; j < n; ++j)
            if (j != col)
                out.push_back(m[i * n + j]);
    }
    return out;
}

} // namespace

double MatrixDeterminant(const double* m, int n) {
    if (n <= 0)
        return 0.0;
    if (n == 1)
        return m[0];
    if (n == 2)
        return m[0] * m[3] - m[2] * m[1];
    // Works on a copy, since the elimination below changes entries and the caller's matrix must
    // stay intact.
    std::vector<double> w(m, m + size_t(n) * size_t(n));
    int a = -1;
    for (int j = 0; j < n; ++j) {
        if (std::fabs(w[size_t(j)]) > 1e-6) {
            a = j;
            break;
        }
    }
    if (a < 0)
        return 0.0;
    for (int i = 0; i < n; ++i) {
        if (i == a || !(std::fabs(w[size_t(i)]) > 1e-6))
            continue;
        // Subtracting a multiple of column a clears entry i of the top row without changing the
        // determinant. Row 0 itself is not updated, because Minor drops it and only the pivot is
        // read from it again.
        const double f = w[size_t(i)] / w[size_t(a)];
        for (int r = 1; r < n; ++r)
            w[size_t(r * n + i)] -= f * w[size_t(r * n + a)];
    }
    const std::vector<double> minor = Minor(w.data(), n, 0, a);
    // With the rest of the top row cleared, the expansion has a single term. Its sign alternates
    // with the pivot column: a pivot in column 1 counts negatively.
    const double sign = (a % 2 == 0) ? 1.0 : -1.0;
    return w[size_t(a)] * sign * MatrixDeterminant(minor.data(), n - 1);
}

int InvertMatrix(const double* in, double* out, int n) {
    if (n <= 0)
        return 0;
    const double det = MatrixDeterminant(in, n);
    // Clearing out before the minors are taken from in means that the two arrays must not overlap.
    for (int i = 0; i < n * n; ++i)
        out[i] = 0.0;
    // Written as a negated comparison so that a NaN determinant is refused as well.
    if (!(std::fabs(det) >= 1e-6))
        return 0;
    if (n == 1) {
        out[0] = 1.0 / det;
        return 1;
    }
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            const std::vector<double> minor = Minor(in, n, i, j);
            const double sign = ((i + j) % 2 == 0) ? 1.0 : -1.0;
            // The indices are swapped on purpose: the inverse is the transposed cofactor matrix
            // over the determinant, so the cofactor of row i, column j lands in row j, column i.
            out[j * n + i] = sign * MatrixDeterminant(minor.data(), n - 1) / det;
        }
    }
    return 1;
}
