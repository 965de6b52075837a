#pragma once
// KeltoEngine.NativeReference: the base of script-side wrappers that reach a
// native item by its pointer alone (no instance ID), such as animation
// states. Only the native side writes the pointer. Two references are equal
// when their pointers are; a null reference equals one whose pointer is zero.
// Crossing to native code, the record is the pointer alone.

#include "Platform/Aotrun/Managed.h"

#include <cstdint>

namespace KeltoEngine
{
using Aotrun::Ref;

class NativeReference : public System::Object
{
    KELTO_MANAGED_CLASS(NativeReference, System::Object)

    KELTO_FIELD(internal, void*, m_Ptr);

    // other taken as a NativeReference when it is one, else as null.
    bool Equals(Ref<System::Object> other) override;
    // The low 32 bits of the pointer.
    int32_t GetHashCode() override;
    KELTO_METHOD(public_static, bool, op_Equality, (Ref<NativeReference> a, Ref<NativeReference> b));
    KELTO_METHOD(public_static, bool, op_Inequality, (Ref<NativeReference> a, Ref<NativeReference> b));
};
} // namespace KeltoEngine
