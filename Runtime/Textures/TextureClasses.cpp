/*
 * Registers the texture classes, then hands the volume and cube map creators to the built-in
 * textures through a table of function pointers.
 */
#include "Runtime/Textures/TextureClasses.h"

#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/Sprite.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/Texture3D.h"

#include "Runtime/Objects/ClassListRegistration.h"

#define KELTO_CLASS_OWNER_Textures KELTO_CLASS_OWNED
void RegisterTextureClasses()
{
// The list expands through this macro, which is undefined afterwards so another definition can
// follow.
#define KELTO_CLASS(id, name, base, kind, owner) KELTO_REGISTER_IF_OWNED(id, name, kind, owner)
#include "Runtime/Objects/ClassList.h"
#undef KELTO_CLASS
    BuiltinTextureKindMakers makers;
    makers.createTexture3D = &Texture3D::CreateBuiltin;
    makers.createCubemap = &Cubemap::CreateBuiltin;
    SetBuiltinTextureKindMakers(makers);
}
