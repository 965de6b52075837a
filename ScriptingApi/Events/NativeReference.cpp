/*
 * Compares and hashes native wrappers by the pointer they hold, with Equals and the inequality
 * operator both resting on op_Equality.
 */
#include "ScriptingApi/Events/NativeReference.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace KeltoEngine
{
bool NativeReference::Equals(Ref<System::Object> other)
{
    // When m_Ptr is zero this is true for null and for an object of another class, since As yields
    // null for both.
    return op_Equality(Aotrun::As<NativeReference>(other), this);
}

int32_t NativeReference::GetHashCode()
{
    return static_cast<int32_t>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(m_Ptr)));
}

bool NativeReference::op_Equality(Ref<NativeReference> a, Ref<NativeReference> b)
{
    if (!a && !b)
        return true;
    if (!a)
        return b->m_Ptr == nullptr;
    if (!b)
        return a->m_Ptr == nullptr;
    return a->m_Ptr == b->m_Ptr;
}

bool NativeReference::op_Inequality(Ref<NativeReference> a, Ref<NativeReference> b) { return !op_Equality(a, b); }
} // namespace KeltoEngine

KELTO_REGISTER_CLASS(KeltoEngine::NativeReference, "KeltoEngine", "KeltoEngine", "NativeReference") {}
