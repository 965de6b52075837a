#include "Runtime/Objects/AnimationBinding.h"

#include <map>

namespace
{
struct CustomBinding
{
    IAnimationBinding* binding;
    int32_t customType;
};

std::map<int32_t, CustomBinding>& CustomBindings()
{
    static std::map<int32_t, CustomBinding> s_CustomBindings;
    return s_CustomBindings;
}
} // namespace

void RegisterCustomAnimationBinding(int32_t classID, int32_t customType, IAnimationBinding* binding)
{
    if (binding)
        CustomBindings()[classID] = CustomBinding{binding, customType};
}

void UnregisterCustomAnimationBinding(int32_t classID, const IAnimationBinding* binding)
{
    auto found = CustomBindings().find(classID);
    if (found != CustomBindings().end() && found->second.binding == binding)
        CustomBindings().erase(found);
}

IAnimationBinding* GetCustomAnimationBinding(int32_t classID, int32_t* customType)
{
    auto found = CustomBindings().find(classID);
    if (found == CustomBindings().end())
        return nullptr;
    if (customType)
        *customType = found->second.customType;
    return found->second.binding;
}
