#pragma once
// Conversions between quaternions, rotation matrices and Euler angles,
// spherical interpolation, look and from-to rotations, and the small vector
// helpers that build orthonormal frames. All angles are radians. Euler angles
// (x, y, z) describe the rotation qY·qX·qZ: about z first, then x, then y.
// Objects face +z with +y up. Pure functions; any thread.

#include "Runtime/Core/Math/Matrix3x3f.h"
#include "Runtime/Core/Math/Quaternionf.h"

// (qY·qX)·qZ of the half-angle quaternions; not renormalized.
Quaternionf EulerToQuaternion(const Vector3f& euler);
// Each angle in [0, 2π) up to 1e-4; gimbal cases as MatrixToEuler.
Vector3f QuaternionToEuler(const Quaternionf& q);
// Writes the Euler angles of a rotation matrix, each wrapped into [0, 2π).
// Returns false in the two gimbal cases (|m12| ≥ 0.999), which still give
// angles (z = 0).
bool MatrixToEuler(const Matrix3x3f& m, Vector3f& euler);

// The rotation matrix of a unit quaternion.
void QuaternionToMatrix3x3(const Quaternionf& q, Matrix3x3f& out);
// The normalized quaternion of a rotation matrix.
void Matrix3x3ToQuaternion(const Matrix3x3f& m, Quaternionf& out);

// Along the shorter arc; t is not clamped. Cosines of 0.95 and above use the
// normalized linear interpolation.
Quaternionf Slerp(const Quaternionf& a, const Quaternionf& b, float t);
// 2·acos(min(|a·b|, 1)), radians in [0, 2π].
float QuaternionAngle(const Quaternionf& a, const Quaternionf& b);
inline float AngleBetweenQuaternions(const Quaternionf& a, const Quaternionf& b) { return QuaternionAngle(a, b); }

// The frame whose columns are right = up × forward, up', forward (normalized).
// A forward shorter than 1e-5 or parallel to up writes the identity and
// returns false; a frame that comes out not orthonormal returns false and
// leaves out untouched.
bool LookRotationToMatrix(const Vector3f& forward, const Vector3f& up, Matrix3x3f& out);
// As LookRotationToMatrix; on false out is left untouched.
bool LookRotationToQuaternion(const Vector3f& forward, const Vector3f& up, Quaternionf& out);

// The rotation R with R·from = to for unit vectors (opposite vectors give a
// half turn about a perpendicular axis).
void FromToRotationMatrix(const Vector3f& from, const Vector3f& to, Matrix3x3f& out);
// Normalizes both; the identity when either is shorter than 1e-5.
Quaternionf FromToQuaternion(const Vector3f& from, const Vector3f& to);

// normal := unit normal ((1, 0, 0) when not longer than 1e-5); tangent :=
// unit tangent made perpendicular to it (OrthoNormalVector when nothing is
// left of it).
void OrthoNormalize(Vector3f& normal, Vector3f& tangent);
// A unit vector perpendicular to n (n need not be unit length, only non-zero).
Vector3f OrthoNormalVector(const Vector3f& n);
// Normalizes without overflow or underflow: components below 1e-5 count as 0;
// the zero vector gives (0, 1, 0) and invLength 0. invLength receives the
// reciprocal of the input's length.
Vector3f NormalizeRobust(const Vector3f& v, float& invLength);
