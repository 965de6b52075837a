/*
 * Expands the shared class list with KELTO_CLASS defined as a registration, which picks the
 * entries owned by TextComponents; the owner mark must be defined before that.
 */
#include "Runtime/Text/TextComponentsClassList.h"

#include "Runtime/Text/GUIElement.h"
#include "Runtime/Text/GUILayer.h"
#include "Runtime/Text/GUIText.h"
#include "Runtime/Text/GUITexture.h"
#include "Runtime/Text/TextMesh.h"

#include "Runtime/Objects/ClassListRegistration.h"

#define KELTO_CLASS_OWNER_TextComponents KELTO_CLASS_OWNED
void RegisterTextComponentsClasses()
{
#define KELTO_CLASS(id, name, base, kind, owner) KELTO_REGISTER_IF_OWNED(id, name, kind, owner)
#include "Runtime/Objects/ClassList.h"
#undef KELTO_CLASS
}
