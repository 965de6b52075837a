/*
 * Expands the shared class list once with a macro that registers just the entries owned by the
 * Shaders area.
 */
#include "Runtime/Shaders/ShaderClasses.h"

#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"

#include "Runtime/Objects/ClassListRegistration.h"

using Kelto::Material;

#define KELTO_CLASS_OWNER_Shaders KELTO_CLASS_OWNED
void RegisterShaderClasses()
{
#define KELTO_CLASS(id, name, base, kind, owner) KELTO_REGISTER_IF_OWNED(id, name, kind, owner)
#include "Runtime/Objects/ClassList.h"
#undef KELTO_CLASS
}
