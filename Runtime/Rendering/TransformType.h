#pragma once
// The scale kind of a matrix, for drawables whose matrix does not come from a
// transform chain (intermediate renderers).

class Matrix4x4f;

// TransformType bits of matrix: 1 when its three axes share one length other
// than 1, 2 when their lengths differ, 4 when the matrix mirrors (negative
// determinant); 0 without scale. Lengths within epsilon count as equal.
// uniformScale: the common axis length for a uniform scale, else 1.
int ComputeTransformType(const Matrix4x4f& matrix, float& uniformScale, float epsilon);
