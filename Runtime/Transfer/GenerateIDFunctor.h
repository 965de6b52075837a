#pragma once
// GenerateIDFunctor: what PPtrRemapTransfer passes every persistent reference
// through. Implementations collect the referenced IDs (metaFlags tells a
// strong reference, kMetaStrongReference), map them to the IDs of clones, or
// mark them for the unused-asset collector.

#include <cstdint>

class GenerateIDFunctor
{
public:
    virtual ~GenerateIDFunctor() = default;
    // Returns the ID to store in place of instanceID (the remapper stores it
    // only when its store-back flag is set). metaFlags: the field's meta flags
    // OR those of every enclosing field.
    virtual int32_t GenerateInstanceID(int32_t instanceID, uint32_t metaFlags) = 0;
};
