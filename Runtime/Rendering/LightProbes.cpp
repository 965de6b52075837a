/*
 * Finds the baked lighting at a point by walking from cell to neighbouring cell and blending the
 * coefficients of the final cell's probes. GetInterpolatedLightProbe picks the starting cell,
 * FindTetrahedron walks, and GetBarycentricCoordinates gives the weights that both steer the walk
 * and scale the probes. Arrays enter the members through SetData, which Transfer also uses when
 * reading, so the lookups index without checking again. The cubic and quadratic solvers serve the
 * outer cells.
 */
#include "Runtime/Rendering/LightProbes.h"

#include "Runtime/Rendering/Renderer.h"

#include "Runtime/Objects/MathTransfer.h"

#include "Runtime/Transfer/TransferFunctions.h"

#include "Runtime/Core/Log/Log.h"

#include <algorithm>
#include <cmath>
#include <cstring>

KELTO_IMPLEMENT_OBJECT(LightProbes)

namespace
{
// Integers per stored cell: four probe indices, then four neighbours.
constexpr int kCellIndexStride = 8;
// Floats per stored cell: nine matrix values, then the three of the vector.
constexpr int kCellMatrixStride = 12;

// The real root of t^3 + a t^2 + b t + c of the extrusion, in double precision.
double SolveCubicExtrusion(double a, double b, double c)
{
    // Substituting t = x - f removes the square term and leaves x^3 + 3g x + 2i = 0; the sign of d
    // then tells one real root from three.
    const double f = a / 3.0;
    const double g = b / 3.0 - f * f;
    const double i = f * f * f - f * b / 2.0 + c / 2.0;
    const double d = g * g * g + i * i;
    if (d >= 0)
    {
        const double u = std::sqrt(d) - i;
        const double r = std::cbrt(u);
        if (r == 0)
            return -f;
        return r - f - g / r;
    }
    // Three real roots. A negative d forces g below zero, so the power is defined, and the cosine
    // form yields the largest root. For t^3 - 7t + 6, with roots -3, 1 and 2, g is -7/3, i is 3
    // and the result is 2.
    const double s = std::pow(-g, 1.5);
    const double root = std::cbrt(s);
    return (root - g / root) * std::cos(std::acos(-i / s) / 3.0) - f;
}

// Solves a t^2 + b t + c = 0 with the added square root, giving 2 for t^2 - 3t + 2. An a smaller
// than 1e-5 in size is treated as linear to avoid dividing by almost nothing. Without a usable
// root the result is 0, which leaves the hull triangle where it is.
double SolveQuadraticExtrusion(double a, double b, double c)
{
    if (std::fabs(a) < 1e-5)
        return std::fabs(b) > 1e-5 ? -c / b : 0.0;
    const double e = b * b - 4 * a * c;
    if (e < 0)
        return 0.0;
    return (std::sqrt(e) - b) / (2 * a);
}

// 2D barycentric coordinates of p in triangle (a, b, c), dropping the axis
// along which the triangle's normal is largest.
void ProjectedBarycentric(const Vector3f& a, const Vector3f& b, const Vector3f& c, const Vector3f& p, float& u,
                          float& v)
{
    // Projection along an axis keeps barycentric coordinates unchanged. The size of det equals the
    // dropped normal component, so dropping the largest keeps the divisor as far from zero as
    // possible.
    const Vector3f n = Cross(b - a, c - a);
    const Vector3f an(std::fabs(n.x), std::fabs(n.y), std::fabs(n.z));
    int i0 = 1, i1 = 2; // drop x
    if (an.y >= an.x && an.y >= an.z)
    {
        i0 = 0;
        i1 = 2;
    }
    else if (an.z >= an.x && an.z >= an.y)
    {
        i0 = 0;
        i1 = 1;
    }
    const float ax = a[i0], ay = a[i1];
    const float v0x = b[i0] - ax, v0y = b[i1] - ay;
    const float v1x = c[i0] - ax, v1y = c[i1] - ay;
    const float px = p[i0] - ax, py = p[i1] - ay;
    const float det = v0x * v1y - v1x * v0y;
    if (det == 0)
    {
        // A triangle without area. The caller takes 1 - u - v as the third weight, so the whole
        // weight goes to c.
        u = v = 0;
        return;
    }
    // p - a = s (b - a) + t (c - a); weights of a, b, c = (1 - s - t, s, t).
    const float s = (px * v1y - v1x * py) / det;
    const float t = (v0x * py - px * v0y) / det;
    u = 1 - s - t;
    v = s;
}
} // namespace

LightProbes::LightProbes(MemLabel label, ObjectCreationMode mode) : NamedObject(label, mode)
{
}

LightProbes::~LightProbes() = default;

// The members are emptied before the checks, so a refusal leaves nothing of the old set. For the
// same reason the arguments must not refer to this object's own arrays.
bool LightProbes::SetData(const std::vector<Vector3f>& positions, const std::vector<float>& coefficients,
                          const std::vector<Vector3f>& hullNormals, const std::vector<LightProbeTetrahedron>& cells)
{
    m_Positions.clear();
    m_Coefficients.clear();
    m_HullNormals.clear();
    m_Tetrahedra.clear();
    const int64_t probes = int64_t(positions.size());
    bool valid = int64_t(coefficients.size()) == probes * kLightProbeCoefficientCount &&
                 int64_t(hullNormals.size()) == probes;
    for (size_t i = 0; valid && i < cells.size(); ++i)
    {
        const LightProbeTetrahedron& cell = cells[i];
        // The fourth index of an outer cell is a marker and not a probe, so it is left out of the
        // range check.
        const int vertexCount = cell.indices[3] >= 0 ? 4 : 3;
        for (int k = 0; k < vertexCount; ++k)
            valid = valid && cell.indices[k] >= 0 && cell.indices[k] < probes;
        // Only the upper bound is checked, since any negative neighbour means there is none.
        for (int k = 0; k < 4; ++k)
            valid = valid && cell.neighbours[k] < int64_t(cells.size());
    }
    if (!valid)
    {
        ErrorStringObject("The light probe data is damaged (its arrays do not fit together); light probes are off.",
                          GetInstanceID());
        return false;
    }
    m_Positions = positions;
    m_Coefficients = coefficients;
    m_HullNormals = hullNormals;
    m_Tetrahedra = cells;
    return true;
}

Vector4f LightProbes::GetBarycentricCoordinates(int cellIndex, const Vector3f& position) const
{
    const LightProbeTetrahedron& cell = m_Tetrahedra[size_t(cellIndex)];
    const float* m = cell.matrix;
    if (cell.indices[3] >= 0)
    {
        const Vector3f d = position - m_Positions[size_t(cell.indices[3])];
        const float b0 = d.x * m[0] + d.y * m[1] + d.z * m[2];
        const float b1 = d.x * m[3] + d.y * m[4] + d.z * m[5];
        const float b2 = d.x * m[6] + d.y * m[7] + d.z * m[8];
        return Vector4f(b0, b1, b2, 1.0f - b0 - b1 - b2);
    }
    const Vector3f& v0 = m_Positions[size_t(cell.indices[0])];
    const Vector3f& v1 = m_Positions[size_t(cell.indices[1])];
    const Vector3f& v2 = m_Positions[size_t(cell.indices[2])];
    // The position lies behind the hull face. A fourth weight of -1 is the smallest, so the walk
    // steps to neighbours[3], the cell across that face.
    if (Dot(position - v0, Cross(v1 - v0, v2 - v0)) < 0)
        return Vector4f(0, 0, 0, -1);
    // The polynomial's coefficients are linear in the position. Its root t is how far the hull
    // triangle must move along its three hull normals until its plane contains the position; the
    // weights are then taken in that moved triangle.
    const float a = position.x * m[0] + position.y * m[1] + position.z * m[2] + cell.vector.x;
    const float b = position.x * m[3] + position.y * m[4] + position.z * m[5] + cell.vector.y;
    const float c = position.x * m[6] + position.y * m[7] + position.z * m[8] + cell.vector.z;
    const float t = float(cell.indices[3] == -1 ? SolveCubicExtrusion(a, b, c) : SolveQuadraticExtrusion(a, b, c));
    const Vector3f p0 = v0 + m_HullNormals[size_t(cell.indices[0])] * t;
    const Vector3f p1 = v1 + m_HullNormals[size_t(cell.indices[1])] * t;
    const Vector3f p2 = v2 + m_HullNormals[size_t(cell.indices[2])] * t;
    float b0, b1;
    ProjectedBarycentric(p0, p1, p2, position, b0, b1);
    // The fourth weight is 0, so it neither rejects the cell nor wins as the smallest when another
    // weight is negative.
    return Vector4f(b0, b1, 1.0f - b0 - b1, 0);
}

int LightProbes::FindTetrahedron(int cell, const Vector3f& position, Vector4f& weights) const
{
    const int count = GetTetrahedraCount();
    // A stale or unset starting cell is harmless to the result's range but costs a longer walk.
    // The set must hold at least one cell here, or weights is never written.
    if (cell < 0 || cell >= count)
        cell = 0;
    int previous = -1, beforePrevious = -1;
    for (int step = 0; step < count; ++step)
    {
        weights = GetBarycentricCoordinates(cell, position);
        if (weights.x >= 0 && weights.y >= 0 && weights.z >= 0 && weights.w >= 0)
            return cell;
        // Rounding on a shared face can make two cells point at each other. On A, B, A the third
        // step stops in A with the weights just computed for A, one of which may be slightly
        // negative.
        if (cell == beforePrevious)
            return cell;
        const float* b = &weights.x;
        int next;
        // The most negative weight names the face to cross. The comparisons are strict, so a tie
        // goes to the later vertex: (-1, -1, 2, 1) picks 1.
        if (b[0] < b[1] && b[0] < b[2] && b[0] < b[3])
            next = 0;
        else if (b[1] < b[2] && b[1] < b[3])
            next = 1;
        else if (b[2] < b[3])
            next = 2;
        else
            next = 3;
        beforePrevious = previous;
        previous = cell;
        cell = m_Tetrahedra[size_t(cell)].neighbours[next];
        // The walk left the cells through a face without a neighbour; weights still belong to the
        // last cell visited.
        if (cell < 0 || cell >= count)
            return cell;
    }
    return cell;
}

void LightProbes::GetInterpolatedLightProbe(const Vector3f& position, Renderer* renderer, float* out, int* cell,
                                            Vector4f* weights) const
{
    std::fill(out, out + kLightProbeCoefficientCount, 0.0f);
    Vector4f w(0, 0, 0, 0);
    const int count = GetTetrahedraCount();
    if (count == 0)
    {
        *cell = -1;
        if (weights)
            *weights = w;
        return;
    }
    // The cell is read as well as written, so the caller must initialise it; a negative value asks
    // for the renderer's last cell.
    int start = *cell;
    if ((start < 0 || start >= count) && renderer)
        start = renderer->GetLastLightProbeCell();
    const int found = FindTetrahedron(start, position, w);
    *cell = found;
    if (weights)
        *weights = w;
    // No cell was found, so out stays all zero and the renderer keeps its last good cell.
    if (found < 0 || found >= count)
        return;
    if (renderer)
        renderer->GetLastLightProbeCell() = found;
    const LightProbeTetrahedron& tetrahedron = m_Tetrahedra[size_t(found)];
    // An outer cell blends only its three hull probes; its negative fourth index must not reach
    // the coefficient array. Probe 5 starts at float 135.
    const int vertexCount = tetrahedron.indices[3] >= 0 ? 4 : 3;
    const float* b = &w.x;
    for (int k = 0; k < vertexCount; ++k)
    {
        const float* source = &m_Coefficients[size_t(tetrahedron.indices[k]) * kLightProbeCoefficientCount];
        for (int i = 0; i < kLightProbeCoefficientCount; ++i)
            out[i] += b[k] * source[i];
    }
}

template<class TransferFunction>
void LightProbes::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Local copies take the transferred values, so when reading the members change only through
    // SetData.
    std::vector<Vector3f> positions = m_Positions;
    std::vector<float> coefficients = m_Coefficients;
    std::vector<Vector3f> hullNormals = m_HullNormals;
    std::vector<int32_t> cellIndices;
    std::vector<float> cellMatrices;
    if constexpr (!TransferFunction::IsReading())
    {
        for (const LightProbeTetrahedron& cell : m_Tetrahedra)
        {
            cellIndices.insert(cellIndices.end(), cell.indices, cell.indices + 4);
            cellIndices.insert(cellIndices.end(), cell.neighbours, cell.neighbours + 4);
            cellMatrices.insert(cellMatrices.end(), cell.matrix, cell.matrix + 9);
            cellMatrices.insert(cellMatrices.end(), {cell.vector.x, cell.vector.y, cell.vector.z});
        }
    }
    transfer.Transfer(positions, "m_Positions");
    transfer.Transfer(coefficients, "m_Coefficients");
    transfer.Transfer(hullNormals, "m_HullNormals");
    transfer.Transfer(cellIndices, "m_CellIndices");
    transfer.Transfer(cellMatrices, "m_CellMatrices");
    if constexpr (TransferFunction::IsReading())
    {
        std::vector<LightProbeTetrahedron> cells;
        const size_t count = cellIndices.size() / kCellIndexStride;
        // A partial cell or unequal cell counts would make the copies below read past the arrays,
        // and SetData could not notice it afterwards.
        if (cellIndices.size() % kCellIndexStride != 0 || cellMatrices.size() != count * kCellMatrixStride)
        {
            ErrorStringObject("The light probe data is damaged (its arrays do not fit together); light probes are off.",
                              GetInstanceID());
            // Four empty arrays fit together, so this empties the set without logging a second
            // error.
            SetData({}, {}, {}, {});
            return;
        }
        cells.resize(count);
        for (size_t i = 0; i < count; ++i)
        {
            // Cell 2 has its indices at 16, its neighbours at 20, its matrix at 24 and its vector
            // at 33.
            const int32_t* indices = &cellIndices[i * kCellIndexStride];
            const float* values = &cellMatrices[i * kCellMatrixStride];
            std::memcpy(cells[i].indices, indices, sizeof(cells[i].indices));
            std::memcpy(cells[i].neighbours, indices + 4, sizeof(cells[i].neighbours));
            std::memcpy(cells[i].matrix, values, sizeof(cells[i].matrix));
            cells[i].vector = Vector3f(values[9], values[10], values[11]);
        }
        SetData(positions, coefficients, hullNormals, cells);
    }
}

KELTO_IMPLEMENT_VIRTUAL_TRANSFER(LightProbes)
