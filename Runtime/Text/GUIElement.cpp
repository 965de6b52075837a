/*
 * Queues an element's entry or removal under its instance ID, and hit-tests it against the screen
 * rectangle that the derived class supplies.
 */
#include "Runtime/Text/GUIElement.h"

#include "Runtime/Text/GUIElementRegistry.h"

#include "Runtime/Transfer/TransferFunctions.h"

KELTO_IMPLEMENT_OBJECT(GUIElement)

GUIElement::GUIElement(MemLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {}

GUIElement::~GUIElement() = default;

template<class TransferFunction>
void GUIElement::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

KELTO_IMPLEMENT_VIRTUAL_TRANSFER(GUIElement)

void GUIElement::AddToManager() { GetGUIElementRegistry().QueueChange(true, GetInstanceID()); }

// Queued by ID rather than by pointer, so the change can still be applied after the element is
// gone.
void GUIElement::RemoveFromManager() { GetGUIElementRegistry().QueueChange(false, GetInstanceID()); }

bool GUIElement::HitTest(const Vector2f& point, const Rectf& cameraRect)
{
    return GetScreenRect(cameraRect).Contains(point);
}
