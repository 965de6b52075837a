// The channel lookups of a mesh's blend shapes.

#include "Runtime/Meshes/MeshTypes.h"


const char* BlendShapeData::GetChannelName(int index) const
{
    // The sign is tested first, as a negative index would become huge once cast to size_t.
    if (index < 0 || size_t(index) >= channels.size())
        return "";
    return channels[size_t(index)].name.c_str();
}

int BlendShapeData::GetChannelIndex(const char* name) const
{
    // The first of several equal names wins; a null name matches nothing and yields -1.
    for (size_t i = 0; i < channels.size(); ++i)
    {
        if (name && channels[i].name == name)
            return int(i);
    }
    return -1;
}

int BlendShapeData::GetChannelIndexByHash(uint32_t nameHash) const
{
    // Channels whose hashes collide resolve to the first one.
    for (size_t i = 0; i < channels.size(); ++i)
    {
        if (channels[i].nameHash == nameHash)
            return int(i);
    }
    return -1;
}
