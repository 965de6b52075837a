#pragma once
// The LOD table: one record per LOD group, evaluated per camera by culling
// into a visible-level mask and a fade per group. Record 0 is reserved (never
// evaluated, mask 0). Groups are added by a LOD-group component outside this
// area; the quality settings write the bias and the maximum level.
//
// One global instance between InitializeLODGroupTable and CleanupLODGroupTable.
// Main thread only.

#include "Runtime/Core/Math/Vector3f.h"

#include <cstdint>
#include <vector>

class Renderer;

constexpr int kMaximumLODLevels = 8;

struct LODGroupRecord
{
    Vector3f worldReferencePoint = Vector3f(0, 0, 0);
    // Compared with the camera distance scaled like the level distances.
    float cullDistance = 0;
    float lodDistances[kMaximumLODLevels] = {};
    int32_t lodCount = 0;
    float fadeWidth = 0;
    float reserved[2] = {};
    // Non-zero: this level mask, fade 1, whatever the distance.
    int32_t forcedLODMask = 0;
};

// What culling needs of a camera for LOD evaluation.
struct LODParameters
{
    bool isOrthographic = false;
    Vector3f cameraPosition = Vector3f(0, 0, 0);
    // Degrees.
    float fieldOfView = 60;
    float orthographicSize = 5;
};

// What a renderer's LOD group answers for it (the group component implements it).
class LODGroupLink
{
public:
    virtual ~LODGroupLink() = default;
    // The group's table index and the levels that list the renderer.
    virtual void GetLODGroupEntry(const Renderer& renderer, int32_t& groupIndex, int32_t& lodMask) = 0;
    // The renderer is being destroyed: the group forgets it.
    virtual void RemoveRenderer(const Renderer& renderer) = 0;
};

class LODGroupTable
{
public:
    LODGroupTable();

    // Writes one mask and one fade per record (masks and fades are resized).
    void Evaluate(const LODParameters& camera, std::vector<uint32_t>& masks, std::vector<float>& fades) const;

    std::vector<LODGroupRecord>& GetRecords() { return m_Records; }
    float GetLODBias() const { return m_LODBias; }
    void SetLODBias(float bias) { m_LODBias = bias; }
    int GetMaximumLODLevel() const { return m_MaximumLODLevel; }
    void SetMaximumLODLevel(int level) { m_MaximumLODLevel = level; }

private:
    std::vector<LODGroupRecord> m_Records;
    float m_LODBias = 1.0f;
    int32_t m_MaximumLODLevel = 0;
};

LODGroupTable* GetLODGroupTablePtr();
void InitializeLODGroupTable();
void CleanupLODGroupTable();
