#pragma once
// Shared by the object classes' call sites: what the engine hands back as raw
// managed pointers, taken as the references the call site declares. The
// engine gives only wrappers of the class the call names (or derived).

#include "Platform/Aotrun/Managed.h"

namespace KeltoEngine
{
template<class T>
Aotrun::Ref<T> EngineResult(System::Object* wrapper)
{
    return Aotrun::Ref<T>(static_cast<T*>(wrapper));
}

template<class T>
Aotrun::Ref<Aotrun::Array<T>> EngineArrayResult(System::Array* array)
{
    return Aotrun::Ref<Aotrun::Array<T>>(reinterpret_cast<Aotrun::Array<T>*>(array));
}
} // namespace KeltoEngine
