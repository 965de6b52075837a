/*
 * Registers the classes that the meshes area owns by expanding the shared class list with a
 * registering macro.
 */
#include "Runtime/Meshes/MeshesClassList.h"

#include "Runtime/Meshes/Mesh.h"

#include "Runtime/Objects/ClassListRegistration.h"

#define KELTO_CLASS_OWNER_Meshes KELTO_CLASS_OWNED
void RegisterMeshesClasses()
{
#define KELTO_CLASS(id, name, base, kind, owner) KELTO_REGISTER_IF_OWNED(id, name, kind, owner)
#include "Runtime/Objects/ClassList.h"
#undef KELTO_CLASS
}
