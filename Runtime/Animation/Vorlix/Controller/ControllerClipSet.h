#pragma once
// The controller's table of the clips it plays, as blend-tree evaluation
// reads it: one entry per clip of the controller's clip list, in the order
// the blend-tree leaves count them. The controller's binding adds the
// curve-to-value maps of each entry and the set's remaining fields.

#include <cstdint>

namespace vorlix
{
struct ClipMuscleConstant;

struct ClipSetEntry
{
    const ClipMuscleConstant* m_Clip = nullptr; // null when the slot holds no clip
    int32_t m_ClipIndex = -1; // position in the controller's clip list
};

struct ControllerClipSet
{
    uint32_t m_LeafCapacity = 2; // the most leaves one layer blends at once, doubled
    uint32_t m_LayerCount = 0;
    uint32_t m_ClipCount = 0;
    ClipSetEntry* m_Entries = nullptr; // m_ClipCount entries
};
} // namespace vorlix
