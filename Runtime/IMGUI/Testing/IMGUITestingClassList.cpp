/*
 * Registers the classes that the shared class list assigns to IMGUITesting, by expanding every
 * list entry into a conditional registration.
 */
#include "Runtime/IMGUI/Testing/IMGUITestingClassList.h"

#include "Runtime/IMGUI/Testing/GUIButtonProbe.h"

#include "Runtime/Objects/ClassListRegistration.h"

#define KELTO_CLASS_OWNER_IMGUITesting KELTO_CLASS_OWNED
void RegisterIMGUITestingClasses()
{
#define KELTO_CLASS(id, name, base, kind, owner) KELTO_REGISTER_IF_OWNED(id, name, kind, owner)
#include "Runtime/Objects/ClassList.h"
#undef KELTO_CLASS
}
