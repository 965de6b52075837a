#pragma once
// Matrix array helpers of skinning and animation. CopyMatrix4x4 and
// TransposeMatrix4x4 live with the matrix type (Math/Matrix4x4f.h).

class Matrix4x4f;

// out[i] = base · a[i] · b[i] for i in 0 … count − 1 (count < 1 does nothing).
// out may be the same array as a (skinning builds its skin matrices in place
// from the bones' current matrices and their bind poses). Each product adds
// the four column terms in column order, so the SSE and scalar versions give
// identical bits. Any thread; nothing is allocated.
void ComposeMatrixArray(const Matrix4x4f& base, const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out,
                        int count);
void ComposeMatrixArrayReference(const Matrix4x4f& base, const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out,
                                 int count);
