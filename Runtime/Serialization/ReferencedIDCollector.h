#pragma once
// The objects an object holds through strong persistent references, directly
// or indirectly: used when a level replaces the current one, to find what the
// objects that survive the change depend on.
//
// Main thread (references are dereferenced, which may load objects).

#include "Runtime/Transfer/GenerateIDFunctor.h"

#include <cstdint>
#include <set>

class Object;

// Records, instead of remapping, every object reached through strong
// references (meta flag kMetaStrongReference), walking each one new to the set.
class IDCollectorFunctor : public GenerateIDFunctor
{
public:
    explicit IDCollectorFunctor(std::set<int32_t>& ids) : m_IDs(ids) {}
    // Returns instanceID unchanged.
    int32_t GenerateInstanceID(int32_t instanceID, uint32_t metaFlags) override;

private:
    std::set<int32_t>& m_IDs;
};

// Adds object's instance ID and everything it reaches strongly to ids. IDs
// already in the set are not walked again, so one set can collect the union
// for several objects. Null object: nothing.
void CollectReferencedIDs(Object* object, std::set<int32_t>& ids);
