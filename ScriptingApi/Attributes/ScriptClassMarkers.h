#pragma once
// Markers without data that scripts put on their classes and methods:
// - DisallowMultipleInclusionAttribute: a game object holds at most one
//   component of the marked class (or of classes derived from it);
// - EditorScriptAttribute: the class is an editor tool's script;
// - InternalCallAttribute: the method's body is an internal call (nothing
//   in the player reads it);
// - SerializeFieldAttribute (KeltoEngine.SerializeField): a private field is
//   stored with the scene (fields declare it with KELTO_FIELD's
//   SerializeField, bound by this name);
// - SerializePrivateVariablesAttribute (KeltoEngine.SerializePrivateVariables):
//   every private field of the marked class is stored, as if each said
//   SerializeField;
// - HideInInspectorAttribute (KeltoEngine.HideInInspector): the field is
//   stored but not shown by editing tools (fields declare it with
//   KELTO_FIELD's HideInInspector, bound by this name);
// - ImageEffectOpaque: the marked "OnRenderImage" filter runs right after
//   the opaque geometry instead of at the end of the camera's render;
// - ImageEffectTransformsToLDR: the marked filter turns a high-dynamic-range
//   image into a low-range one (the chain's later targets are LDR).
// Each is its own attribute class; they are too small for a file each.

#include "Platform/Aotrun/Managed.h"

namespace KeltoEngine
{
class DisallowMultipleInclusionAttribute : public System::Attribute
{
    KELTO_MANAGED_CLASS(DisallowMultipleInclusionAttribute, System::Attribute)
};

class EditorScriptAttribute : public System::Attribute
{
    KELTO_MANAGED_CLASS(EditorScriptAttribute, System::Attribute)
};

class InternalCallAttribute : public System::Attribute
{
    KELTO_MANAGED_CLASS(InternalCallAttribute, System::Attribute)
};

class SerializeFieldAttribute : public System::Attribute
{
    KELTO_MANAGED_CLASS(SerializeFieldAttribute, System::Attribute)
};

class SerializePrivateVariablesAttribute : public System::Attribute
{
    KELTO_MANAGED_CLASS(SerializePrivateVariablesAttribute, System::Attribute)
};

class HideInInspectorAttribute : public System::Attribute
{
    KELTO_MANAGED_CLASS(HideInInspectorAttribute, System::Attribute)
};

class ImageEffectOpaque : public System::Attribute
{
    KELTO_MANAGED_CLASS(ImageEffectOpaque, System::Attribute)
};

class ImageEffectTransformsToLDR : public System::Attribute
{
    KELTO_MANAGED_CLASS(ImageEffectTransformsToLDR, System::Attribute)
};
} // namespace KeltoEngine
