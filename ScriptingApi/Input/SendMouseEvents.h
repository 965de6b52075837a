#pragma once
// KeltoEngine.SendMouseEvents: once a frame the engine calls
// DoSendMouseEvents by name; it finds, through every camera, the GUI
// element (slot 0), the 3D collider (slot 1) and the 2D collider (slot 2)
// under the mouse and sends the objects hit OnMouseEnter, OnMouseOver,
// OnMouseExit, OnMouseDown, OnMouseDrag, OnMouseUp and OnMouseClick by name.
// Each slot keeps its own last and pressed hit: press messages go to where
// the press began, enter/over/exit follow the pointer. The last camera in
// GetAllCameras order that hits wins a slot; a later camera that clears the
// screen and hits nothing empties it.
//
// A receiver may destroy the object it was sent to: the dispatch tests the
// target before every message and takes a destroyed one as no hit, so the
// rest of the frame's messages still go out.
//
// Thread: main thread only. Allocates nothing while the camera count holds.

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Physics/Physics2D.h"
#include "ScriptingApi/Rendering/Camera.h"

namespace KeltoEngine
{
// What is under the mouse in one slot, and through which camera.
struct MouseHit
{
    KELTO_VALUE_STRUCT(MouseHit)
    KELTO_FIELD(internal, Ref<GameObject>, target);
    KELTO_FIELD(internal, Ref<Camera>, camera);

public:
    MouseHit() = default;
    MouseHit(Ref<GameObject> t, Ref<Camera> c) : target(t), camera(c) {}
    // Both there and alive (a destroyed object counts as null).
    explicit operator bool() const { return target && camera; }
    bool operator==(const MouseHit& other) const { return target == other.target && camera == other.camera; }
};

class SendMouseEvents : public System::Object
{
    KELTO_MANAGED_CLASS(SendMouseEvents, System::Object)

    static constexpr int32_t kSlotCount = 3;

    // mouseUsed: the immediate-mode GUI took the mouse (every slot is then
    // empty); skipTextureCameras: cameras drawing into a texture take no
    // part (the engine passes 1).
    KELTO_METHOD(private_static, void, DoSendMouseEvents, (int32_t mouseUsed, int32_t skipTextureCameras));
    KELTO_METHOD(private_static, void, SendEvents, (int32_t slot, MouseHit hit));

    struct StaticFields
    {
        KELTO_STATIC_FIELDS
        KELTO_FIELD(internal, Ref<Aotrun::Array<MouseHit>>, lastHits);
        KELTO_FIELD(internal, Ref<Aotrun::Array<MouseHit>>, downHits);
        KELTO_FIELD(internal, Ref<Aotrun::Array<MouseHit>>, currentHits);
        KELTO_FIELD(internal, Ref<Aotrun::Array<RaycastHit2D>>, hits2D);
        KELTO_FIELD(internal, Ref<Aotrun::Array<Camera>>, cameraCache);
    };
    KELTO_STATICS(StaticFields)
    static void cctor();
};
} // namespace KeltoEngine
