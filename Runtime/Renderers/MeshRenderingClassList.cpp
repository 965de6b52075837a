/*
 * Registers those classes of the shared class list that the MeshRendering owner holds, by
 * expanding the list with a temporary KELTO_CLASS macro.
 */
#include "Runtime/Renderers/MeshRenderingClassList.h"

#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Renderers/SkinnedMeshRenderer.h"

#include "Runtime/Objects/ClassListRegistration.h"

#define KELTO_CLASS_OWNER_MeshRendering KELTO_CLASS_OWNED
void RegisterMeshRenderingClasses()
{
#define KELTO_CLASS(id, name, base, kind, owner) KELTO_REGISTER_IF_OWNED(id, name, kind, owner)
#include "Runtime/Objects/ClassList.h"
#undef KELTO_CLASS
}
