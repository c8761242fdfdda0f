// 3 x 3 and 4 x 4 float matrices.
//
// Points are row vectors multiplied from the left, (x, y, 1) x M, storage is
// row-major and the translation sits in the last row. Multiply(other) sets
// this = this x other: what the matrix held is applied first. CMatrix3 angles
// are degrees, CMatrix4 angles radians.
#pragma once

#include "foundation/geometry/geometry.h"

class CMatrix3 {
public:
    float m[9];

    CMatrix3() { SetIdentity(); }
    void SetIdentity();
    void TransformPoint(const CFPoint& in, CFPoint& out) const;
    CFPoint MapPoint(const CFPoint& in) const;
    void TransformIntPoint(const POINT& in, POINT& out) const;
    void SetRotation(float degrees);
    void SetTranslation(const CFPoint& t);
    void SetScale(const CFPoint& s);
    void SetShear(const CFPoint& h);
    void Multiply(const CMatrix3& other);
    // Guards a near-zero diagonal (m0, m4 become +-0.001, even on failure)
    // and inverts; 0 when the matrix is singular.
    int Invert();
};

// Single-step matrices for building chains with Multiply.
CMatrix3 TranslationMatrix(const CFPoint& t);
CMatrix3 RotationMatrix(float degrees);
CMatrix3 ScaleMatrix(const CFPoint& s);

class CMatrix4 {
public:
    float m[16];

    CMatrix4() { SetIdentity(); }
    void SetIdentity();
    void TransformPoint(const CVector3& in, CVector3& out) const;
    void TransformNormal(const CVector3& in, CVector3& out) const;
    void Rotate(float ax, float ay, float az);
    void SetTranslation(const CVector3& t);
    void SetDiagonal(float sx, float sy, float sz);
    void Multiply(const CMatrix4& other);
};

// Determinant and inverse of an n x n row-major double matrix. InvertMatrix
// returns 0 (and an all-zero out) when |det| < 1e-6.
double MatrixDeterminant(const double* m, int n);
int InvertMatrix(const double* in, double* out, int n);
