// Debug shapes drawn through the immediate-mode operations, so that every
// back end has them.

#include "Runtime/GraphicsDevice/GfxDevice.h"

#include "Runtime/Core/Log/Log.h"

namespace
{
// Six faces of four corners, as signs of the half-size along x, y and z.
const signed char kCubeCorners[24][3] = {
    {+1, -1, -1}, {-1, -1, -1}, {-1, +1, -1}, {+1, +1, -1}, // back
    {-1, -1, +1}, {+1, -1, +1}, {+1, +1, +1}, {-1, +1, +1}, // front
    {-1, +1, -1}, {-1, -1, -1}, {-1, -1, +1}, {-1, +1, +1}, // left
    {+1, -1, -1}, {+1, +1, -1}, {+1, +1, +1}, {+1, -1, +1}, // right
    {-1, -1, -1}, {+1, -1, -1}, {+1, -1, +1}, {-1, -1, +1}, // bottom
    {+1, +1, -1}, {-1, +1, -1}, {-1, +1, +1}, {+1, +1, +1}, // top
};

// The "sphere" is a regular dodecahedron: its 20 corners as unit directions,
// and its 12 pentagons as corner numbers, each drawn as a fan of three
// triangles. Scaling the corners by this factor puts the faces at distance
// size from the centre.
const float kDodecahedronCornerScale = 1.258408f;
const float kDodecahedronCorners[20][3] = {
    {0.607f, 0.0f, 0.795f},     {0.188f, 0.577f, 0.795f},   {-0.491f, 0.357f, 0.795f},  {-0.491f, -0.357f, 0.795f},
    {0.188f, -0.577f, 0.795f},  {0.982f, 0.0f, 0.188f},     {0.795f, 0.577f, -0.188f},  {0.304f, 0.934f, 0.188f},
    {-0.304f, 0.934f, -0.188f}, {-0.795f, 0.577f, 0.188f},  {-0.982f, 0.0f, -0.188f},   {-0.795f, -0.577f, 0.188f},
    {-0.304f, -0.934f, -0.188f}, {0.304f, -0.934f, 0.188f}, {0.795f, -0.577f, -0.188f}, {0.491f, 0.357f, -0.795f},
    {-0.188f, 0.577f, -0.795f}, {-0.607f, 0.0f, -0.795f},   {-0.188f, -0.577f, -0.795f}, {0.491f, -0.357f, -0.795f},
};
const unsigned char kDodecahedronFaces[12][5] = {
    {0, 1, 2, 3, 4},      {0, 5, 6, 7, 1},      {1, 7, 8, 9, 2},      {2, 9, 10, 11, 3},
    {3, 11, 12, 13, 4},   {4, 13, 14, 5, 0},    {15, 16, 8, 7, 6},    {16, 17, 10, 9, 8},
    {17, 18, 12, 11, 10}, {18, 19, 14, 13, 12}, {19, 15, 6, 5, 14},   {15, 19, 18, 17, 16},
};
// Fan of a pentagon p q r s t: p q r, p r s, p s t.
const unsigned char kPentagonFan[9] = {0, 1, 2, 0, 2, 3, 0, 3, 4};
} // namespace

void GfxDevice::DrawImmediateShape(int shape, float x, float y, float z, float size)
{
    if (shape == 0)
    {
        ImmediateBegin(kPrimitiveQuads);
        ImmediateNormal(0, 0, 0);
        for (const signed char* corner : kCubeCorners)
            ImmediateVertex(x + size * corner[0], y + size * corner[1], z + size * corner[2]);
        ImmediateEnd();
    }
    else if (shape == 1)
    {
        const float scale = size * kDodecahedronCornerScale;
        ImmediateBegin(kPrimitiveTriangles);
        ImmediateNormal(0, 0, 0);
        for (const unsigned char* face : kDodecahedronFaces)
        {
            for (unsigned char corner : kPentagonFan)
            {
                const float* d = kDodecahedronCorners[face[corner]];
                ImmediateVertex(x + scale * d[0], y + scale * d[1], z + scale * d[2]);
            }
        }
        ImmediateEnd();
    }
    else
    {
        ErrorString("Unknown ImmediateShape");
    }
}
