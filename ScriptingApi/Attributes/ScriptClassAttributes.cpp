// The attributes script classes and fields carry: component requirements,
// class markers and field presentation.
#include "ScriptingApi/Attributes/FieldPresentationAttributes.h"
#include "ScriptingApi/Attributes/RequiredComponentAttribute.h"
#include "ScriptingApi/Attributes/ScriptClassMarkers.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace KeltoEngine
{
using Aotrun::Ref;

// Sets the first slot only; the other two stay null, which is how a reader can tell that fewer
// types were required.
void RequiredComponentAttribute::ctor(Ref<System::Type> requiredComponent) { m_Type0 = requiredComponent; }

// Fills the slots in argument order and leaves m_Type2 null.
void RequiredComponentAttribute::ctor(Ref<System::Type> requiredComponent, Ref<System::Type> requiredComponent2)
{
    m_Type0 = requiredComponent;
    m_Type1 = requiredComponent2;
}

// Fills all three slots. A class that needs more than three components carries a further
// attribute.
void RequiredComponentAttribute::ctor(Ref<System::Type> requiredComponent, Ref<System::Type> requiredComponent2,
                                      Ref<System::Type> requiredComponent3)
{
    m_Type0 = requiredComponent;
    m_Type1 = requiredComponent2;
    m_Type2 = requiredComponent3;
}
} // namespace KeltoEngine

// The strings give image, namespace and managed name. Code that looks a class up by name depends
// on them and not on the C++ name.
KELTO_REGISTER_CLASS(KeltoEngine::RequiredComponentAttribute, "KeltoEngine", "KeltoEngine", "RequiredComponentAttribute") {}
KELTO_REGISTER_CLASS(KeltoEngine::DisallowMultipleInclusionAttribute, "KeltoEngine", "KeltoEngine",
                     "DisallowMultipleInclusionAttribute")
{
}
KELTO_REGISTER_CLASS(KeltoEngine::EditorScriptAttribute, "KeltoEngine", "KeltoEngine", "EditorScriptAttribute") {}
KELTO_REGISTER_CLASS(KeltoEngine::InternalCallAttribute, "KeltoEngine", "KeltoEngine", "InternalCallAttribute") {}
// The managed name drops the C++ suffix "Attribute". Fields bind to this marker by the registered
// name, so adding the suffix here would break that link.
KELTO_REGISTER_CLASS(KeltoEngine::SerializeFieldAttribute, "KeltoEngine", "KeltoEngine", "SerializeField") {}
// Registered without the suffix as well, like HideInInspector below; the C++ class names are
// longer than the managed ones.
KELTO_REGISTER_CLASS(KeltoEngine::SerializePrivateVariablesAttribute, "KeltoEngine", "KeltoEngine",
                     "SerializePrivateVariables")
{
}
KELTO_REGISTER_CLASS(KeltoEngine::HideInInspectorAttribute, "KeltoEngine", "KeltoEngine", "HideInInspector") {}
KELTO_REGISTER_CLASS(KeltoEngine::ImageEffectOpaque, "KeltoEngine", "KeltoEngine", "ImageEffectOpaque") {}
KELTO_REGISTER_CLASS(KeltoEngine::ImageEffectTransformsToLDR, "KeltoEngine", "KeltoEngine", "ImageEffectTransformsToLDR") {}
// The common base is registered as a class of its own, since the four presentation attributes
// after it name it as their parent.
KELTO_REGISTER_CLASS(KeltoEngine::FieldPresentationAttribute, "KeltoEngine", "KeltoEngine", "FieldPresentationAttribute")
{
}
KELTO_REGISTER_CLASS(KeltoEngine::FieldHintAttribute, "KeltoEngine", "KeltoEngine", "FieldHintAttribute") {}
KELTO_REGISTER_CLASS(KeltoEngine::FieldGapAttribute, "KeltoEngine", "KeltoEngine", "FieldGapAttribute") {}
KELTO_REGISTER_CLASS(KeltoEngine::FieldLimitsAttribute, "KeltoEngine", "KeltoEngine", "FieldLimitsAttribute") {}
KELTO_REGISTER_CLASS(KeltoEngine::FieldLinesAttribute, "KeltoEngine", "KeltoEngine", "FieldLinesAttribute") {}
