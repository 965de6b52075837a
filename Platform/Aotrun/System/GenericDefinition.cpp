// Open generic class records.
#include "Platform/Aotrun/System/GenericDefinition.h"

#include "Platform/Aotrun/Runtime.h"

#include <map>
#include <string>

namespace Aotrun
{
// Makes one class record for each open generic and returns the same pointer on later requests. The
// registry lock is held from lookup to insertion, so two threads cannot both build a record for
// one key.
RtClass* GenericDefinition(const char* imageName, const char* nameSpace, const char* name)
{
    RegistryLock lock;
    static std::map<std::string, RtClass*>* s_Definitions = new std::map<std::string, RtClass*>;
    // The arity in name keeps definitions apart: "mscorlib:System.Func`1" and
    // "mscorlib:System.Func`2" are separate keys.
    const std::string key = std::string(imageName) + ":" + nameSpace + "." + name;
    auto found = s_Definitions->find(key);
    if (found != s_Definitions->end())
        return found->second;
    ClassInfo info;
    info.imageName = imageName;
    info.nameSpace = nameSpace;
    info.name = name;
    info.parent = System::Object::GetClass();
    info.instanceSize = static_cast<int32_t>(sizeof(System::Object));
    info.bits = kRtClassGenericDefinition;
    info.typeAttributes |= kRtTypeAttrSerializable;
    RtClass* klass = BeginClass(info);
    EndClass(klass);
    (*s_Definitions)[key] = klass;
    return klass;
}

RtClass* CoreGenericDefinition(const char* nameSpace, const char* name)
{
    return GenericDefinition("mscorlib", nameSpace, name);
}
} // namespace Aotrun
