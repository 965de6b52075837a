#pragma once
// GUILayer (class 92): on a camera's game object it draws the registered GUI
// elements after the camera's scene (those on layers the camera sees, by
// ascending local z, so higher z draws on top) and answers which element is
// under a screen point.
//
// Main thread only.

#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/ObjectDefines.h"

#include "Runtime/Core/Math/Vector3f.h"

class Camera;
class GUIElement;

class GUILayer : public Behaviour
{
    KELTO_DECLARE_OBJECT(GUILayer, Behaviour)
    KELTO_DECLARE_VIRTUAL_TRANSFER()

    GUILayer(MemLabel label, ObjectCreationMode mode);
    ~GUILayer() override;

    // Class hooks: the element registry lives from here to clean-up.
    static void InitializeClass();
    static void CleanupClass();

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // The layer is found through its camera, not through a registry.
    void AddToManager() override {}
    void RemoveFromManager() override {}

    // Applies the queued registry changes, then draws the elements.
    void RenderGUILayer();
    // The element with the highest local z under the point (pixels of the
    // window, y up), among those registered at the last render; elements on
    // layer 2 are never hit; equal z: the lowest instance ID. Null outside
    // the camera's viewport.
    GUIElement* HitTest(const Vector3f& screenPoint);

private:
    Camera* GetCamera();
};

// The rendering core's hook: the enabled GUI layer of the camera's game object draws.
void RenderCameraGUILayer(Camera& camera);
