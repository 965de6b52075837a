#pragma once
// GUIElement (class 133, abstract): a screen-space element of the legacy GUI
// (GUIText, GUITexture). While enabled and active it is entered in the one
// GUI element registry; each camera's GUILayer draws the registered elements
// its culling mask sees, back to front by local z, and hit-tests them.
// The camera rectangle handed to the element operations is the camera's
// rounded pixel rectangle (x, y, width, height).
//
// Main thread only.

#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/ObjectDefines.h"

#include "Runtime/Core/Math/Rectf.h"

class GUIElement : public Behaviour
{
    KELTO_DECLARE_OBJECT(GUIElement, Behaviour)
    KELTO_DECLARE_VIRTUAL_TRANSFER()

    GUIElement(MemLabel label, ObjectCreationMode mode);
    ~GUIElement() override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Queue the entry into / removal from the registry (applied at the next
    // GUI layer render).
    void AddToManager() override;
    void RemoveFromManager() override;

    virtual void RenderGUIElement(const Rectf& cameraRect) = 0;
    // In pixels, y up from the bottom of the window.
    virtual Rectf GetScreenRect(const Rectf& cameraRect) = 0;
    // The screen rectangle contains the point (left and bottom edges inclusive).
    bool HitTest(const Vector2f& point, const Rectf& cameraRect);
};
