/*
 * Keeps custom animation bindings in two views of one registry: an array of slots indexed by
 * custom type, for direct lookup, and a list of class and type pairs in registration order, for
 * lookup by class. The list holds no pointers, so a search by class goes through the slot to reach
 * the binding.
 */
#include "Runtime/Objects/AnimationBinding.h"

#include <vector>

namespace
{
struct Registration
{
    int32_t classID;
    int32_t customType;
};

struct Registry
{
    std::vector<Registration> registrations;
    IAnimationBinding* slots[kCustomBindingTypeCount] = {};
};

Registry& GetRegistry()
{
    // Built on the first call, so registering does not depend on the order in which static objects
    // are initialised.
    static Registry s_Registry;
    return s_Registry;
}
} // namespace

void RegisterCustomAnimationBinding(int32_t classID, int32_t customType, IAnimationBinding* binding)
{
    if (binding == nullptr || customType <= 0 || customType >= kCustomBindingTypeCount)
        return;
    Registry& registry = GetRegistry();
    registry.registrations.push_back({classID, customType});
    registry.slots[customType] = binding;
}

void UnregisterCustomAnimationBinding(int32_t classID, const IAnimationBinding* binding)
{
    Registry& registry = GetRegistry();
    for (int32_t type = 1; type < kCustomBindingTypeCount; ++type)
    {
        if (registry.slots[type] != binding)
            continue;
        registry.slots[type] = nullptr;
        // erase returns the element after the removed one, so the iterator steps forward only when
        // an entry is kept.
        for (auto it = registry.registrations.begin(); it != registry.registrations.end();)
            it = it->classID == classID && it->customType == type ? registry.registrations.erase(it) : it + 1;
    }
}

IAnimationBinding* GetCustomAnimationBindingOfType(int32_t customType)
{
    if (customType <= 0 || customType >= kCustomBindingTypeCount)
        return nullptr;
    return GetRegistry().slots[customType];
}

IAnimationBinding* GetCustomAnimationBinding(int32_t classID, int32_t* customType)
{
    // Registration order decides: a class registered with type 7 and then type 3 yields 7 while
    // slot 7 is filled. customType is written only on success.
    for (const Registration& registration : GetRegistry().registrations)
    {
        IAnimationBinding* binding = GetRegistry().slots[registration.customType];
        if (registration.classID != classID || binding == nullptr)
            continue;
        if (customType)
            *customType = registration.customType;
        return binding;
    }
    return nullptr;
}
