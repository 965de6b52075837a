/*
 * Picks, for one camera, the level each LOD group shows and how far it has faded towards the next.
 * Evaluate only reads the records and settings, and writes one mask and one fade at each record's
 * index.
 */
#include "Runtime/Rendering/LODGroupTable.h"

#include <cmath>

namespace
{
LODGroupTable* s_LODGroupTable = nullptr;
const float kDegreesToRadians = 3.14159265358979323846f / 180.0f;
} // namespace

LODGroupTable::LODGroupTable()
{
    m_Records.emplace_back();
}

void LODGroupTable::Evaluate(const LODParameters& camera, std::vector<uint32_t>& masks,
                             std::vector<float>& fades) const
{
    masks.assign(m_Records.size(), 0);
    fades.assign(m_Records.size(), 0.0f);
    const float size =
        camera.isOrthographic ? camera.orthographicSize : std::tan(camera.fieldOfView * 0.5f * kDegreesToRadians);
    // A wider view or a lower bias makes groups count as farther away. At 60 degrees and bias 1
    // this is 2 * tan(30) = 1.155, so a group 10 units away is rated 11.55; bias 2 halves that.
    const float scale = 2.0f * size / m_LODBias;
    const int first = m_MaximumLODLevel < 0 ? 0 : m_MaximumLODLevel;
    for (size_t g = 1; g < m_Records.size(); ++g)
    {
        const LODGroupRecord& group = m_Records[g];
        if (group.forcedLODMask != 0)
        {
            masks[g] = uint32_t(group.forcedLODMask);
            fades[g] = 1.0f;
            continue;
        }
        const int count = group.lodCount < kMaximumLODLevels ? group.lodCount : kMaximumLODLevels;
        uint32_t bit = 1u << first;
        // Size on screen does not depend on distance here, so scale alone is compared; position
        // and cullDistance play no part.
        if (camera.isOrthographic)
        {
            for (int i = first; i < count; ++i, bit <<= 1)
            {
                const float e = group.lodDistances[i];
                if (!(scale < e))
                    continue;
                if (group.fadeWidth > e - scale)
                {
                    masks[g] = uint32_t(bit | bit << 1);
                    fades[g] = (e - scale) / group.fadeWidth;
                }
                else
                {
                    masks[g] = uint32_t(bit);
                    fades[g] = 1.0f;
                }
                break;
            }
            continue;
        }
        const float d2 = SqrMagnitude(camera.cameraPosition - group.worldReferencePoint) * scale * scale;
        if (d2 > group.cullDistance * group.cullDistance)
            continue;
        const float distance = std::sqrt(d2);
        for (int i = first; i < count; ++i, bit <<= 1)
        {
            const float m = group.lodDistances[i];
            if (!(d2 < m * m))
                continue;
            // The first level reaching beyond the group wins, so the distances have to ascend.
            // Near its end a level shares the mask with the next: m = 20, fadeWidth = 4 and
            // distance = 17 set both bits with a fade of 3 / 4 = 0.75. For the last level the
            // second bit names no level of the group.
            if (group.fadeWidth != 0 && group.fadeWidth > m - distance)
            {
                masks[g] = uint32_t(bit | bit << 1);
                fades[g] = (m - distance) / group.fadeWidth;
            }
            else
            {
                masks[g] = uint32_t(bit);
                fades[g] = 1.0f;
            }
            break;
        }
    }
}

LODGroupTable* GetLODGroupTablePtr()
{
    return s_LODGroupTable;
}

void InitializeLODGroupTable()
{
    if (!s_LODGroupTable)
        s_LODGroupTable = new LODGroupTable();
}

void CleanupLODGroupTable()
{
    delete s_LODGroupTable;
    s_LODGroupTable = nullptr;
}
