#pragma once
// KeltoEngine.ListenerArguments: the stored arguments of one persistent
// listener (serialized with the scene). Each field also reads data stored
// under its former name. Main thread only.

#include "ScriptingApi/Core/Object.h"

#include <cstdint>

namespace KeltoEngine
{
using Aotrun::Ref;

class ListenerArguments : public System::Object
{
    KELTO_MANAGED_CLASS(ListenerArguments, System::Object)

    KELTO_FIELD(private, Ref<KeltoEngine::Object>, m_ObjectArgument, SerializeField,
                FormerlySerializedAs("objectArgument"));
    // A type name, assembly-qualified or not; null or empty: KeltoEngine.Object.
    KELTO_FIELD(private, Ref<System::String>, m_ObjectArgumentAssemblyTypeName, SerializeField,
                FormerlySerializedAs("objectArgumentAssemblyTypeName"));
    KELTO_FIELD(private, int32_t, m_IntArgument, SerializeField, FormerlySerializedAs("intArgument"));
    KELTO_FIELD(private, float, m_FloatArgument, SerializeField, FormerlySerializedAs("floatArgument"));
    KELTO_FIELD(private, Ref<System::String>, m_StringArgument, SerializeField, FormerlySerializedAs("stringArgument"));
    KELTO_FIELD(private, bool, m_BoolArgument, SerializeField);

    KELTO_METHOD(public, Ref<KeltoEngine::Object>, get_objectArgument, ()) { return m_ObjectArgument; }
    KELTO_METHOD(public, Ref<System::String>, get_objectArgumentTypeName, ())
    {
        return m_ObjectArgumentAssemblyTypeName;
    }
    KELTO_METHOD(public, int32_t, get_intArgument, ()) { return m_IntArgument; }
    KELTO_METHOD(public, float, get_floatArgument, ()) { return m_FloatArgument; }
    KELTO_METHOD(public, Ref<System::String>, get_stringArgument, ()) { return m_StringArgument; }
    KELTO_METHOD(public, bool, get_boolArgument, ()) { return m_BoolArgument; }

    // Builds stored data in code (the data builder and tests); scene data
    // fills the fields through serialization.
    void Set(Ref<KeltoEngine::Object> objectArgument, Ref<System::String> typeName, int32_t intArgument,
             float floatArgument, Ref<System::String> stringArgument, bool boolArgument)
    {
        m_ObjectArgument = objectArgument;
        m_ObjectArgumentAssemblyTypeName = typeName;
        m_IntArgument = intArgument;
        m_FloatArgument = floatArgument;
        m_StringArgument = stringArgument;
        m_BoolArgument = boolArgument;
    }
};
} // namespace KeltoEngine
