#pragma once
// LightProbes (a class of our own): a level's baked light probe set - probe
// positions with their spherical-harmonics lighting (9 coefficients x red,
// green, blue per probe, coefficient k's red at 3k), the tetrahedral cells
// between them and, outside the probes' convex hull, outer cells that extend
// the hull's faces along per-probe hull normals, so that every point of space
// lies in some cell. Everything is stored as the builder gave it; the set is
// read-only at run time. Data whose arrays do not fit together (sizes, probe
// or neighbour indices out of range) is refused at load with an error and
// leaves the set empty.
//
// Main thread only.

#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/ObjectDefines.h"

#include "Runtime/Core/Math/Vector3f.h"
#include "Runtime/Core/Math/Vector4f.h"

#include <cstdint>
#include <vector>

class Renderer;

constexpr int kLightProbeCoefficientCount = 27;

struct LightProbeTetrahedron
{
    // Probe indices; an outer cell: 0..2 the hull triangle, 3 negative
    // (-1 cubic extrusion, another negative value quadratic).
    int32_t indices[4] = {-1, -1, -1, -1};
    // The cell across the face opposite vertex k; negative: none.
    int32_t neighbours[4] = {-1, -1, -1, -1};
    // Inner cell: maps (position - probe 3) to the first three barycentric
    // coordinates (column k gives coordinate k). Outer cell: the linear part
    // of the extrusion polynomial's coefficients.
    float matrix[9] = {};
    // Outer cell: the constant part of those coefficients.
    Vector3f vector = Vector3f(0, 0, 0);
};

class LightProbes : public NamedObject
{
    KELTO_DECLARE_OBJECT(LightProbes, NamedObject)
    KELTO_DECLARE_VIRTUAL_TRANSFER()

    LightProbes(MemLabel label, ObjectCreationMode mode);
    ~LightProbes() override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Replaces the set; false (the set left empty, with the load error) when
    // the arrays do not fit together.
    bool SetData(const std::vector<Vector3f>& positions, const std::vector<float>& coefficients,
                 const std::vector<Vector3f>& hullNormals, const std::vector<LightProbeTetrahedron>& cells);

    int GetProbeCount() const { return int(m_Positions.size()); }
    const std::vector<Vector3f>& GetPositions() const { return m_Positions; }
    const std::vector<float>& GetCoefficients() const { return m_Coefficients; }
    const std::vector<Vector3f>& GetHullNormals() const { return m_HullNormals; }
    const std::vector<LightProbeTetrahedron>& GetTetrahedra() const { return m_Tetrahedra; }
    int GetTetrahedraCount() const { return int(m_Tetrahedra.size()); }

    // Barycentric weights of position in cell (see the class comment).
    Vector4f GetBarycentricCoordinates(int cell, const Vector3f& position) const;
    // The walk from cell (0 when out of range), at most one step per cell.
    int FindTetrahedron(int cell, const Vector3f& position, Vector4f& weights) const;

    // Clears out (27 floats); with cells, finds the cell of position,
    // starting from *cell (or the renderer's last cell when *cell is out of
    // range and a renderer is given), adds the weighted coefficients and
    // stores the cell in *cell and the renderer. Without cells *cell = -1
    // and the weights are 0.
    void GetInterpolatedLightProbe(const Vector3f& position, Renderer* renderer, float* out, int* cell,
                                   Vector4f* weights) const;

private:
    std::vector<Vector3f> m_Positions;
    std::vector<float> m_Coefficients;
    std::vector<Vector3f> m_HullNormals;
    std::vector<LightProbeTetrahedron> m_Tetrahedra;
};
