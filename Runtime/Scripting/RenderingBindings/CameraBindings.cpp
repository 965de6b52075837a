// Internal calls of KeltoEngine.Camera and KeltoEngine.Light. Receivers and
// the camera argument of the static conversions are unwrapped strictly.
#include "Runtime/Scripting/RenderingBindings/RenderingBindings_Local.h"

#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/Light.h"
#include "Runtime/Rendering/RenderLoops/CameraRender.h"
#include "Runtime/Rendering/RenderManager.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

#include "Runtime/Objects/GameObjectLookups.h"

namespace
{
// The strict unwrap's result is dereferenced at once, with no null test here. Each call below
// therefore relies on the unwrap not returning when the receiver has no live camera behind it, and
// can use the reference without a check of its own.
Camera& SelfCamera(ScriptingObjectPtr self) { return *ScriptingWrapperToStrict<Camera>(self); }
Light& SelfLight(ScriptingObjectPtr self) { return *ScriptingWrapperToStrict<Light>(self); }

float Camera_Get_FieldOfView(ScriptingObjectPtr self) { return SelfCamera(self).GetFov(); }
void Camera_Set_FieldOfView(ScriptingObjectPtr self, float value) { SelfCamera(self).SetFov(value); }
float Camera_Get_NearClipPlane(ScriptingObjectPtr self) { return SelfCamera(self).GetNear(); }
float Camera_Get_FarClipPlane(ScriptingObjectPtr self) { return SelfCamera(self).GetFar(); }
float Camera_Get_OrthographicSize(ScriptingObjectPtr self) { return SelfCamera(self).GetOrthographicSize(); }
void Camera_Set_OrthographicSize(ScriptingObjectPtr self, float value) { SelfCamera(self).SetOrthographicSize(value); }
bool Camera_Get_Orthographic(ScriptingObjectPtr self) { return SelfCamera(self).GetOrthographic(); }
void Camera_Set_Orthographic(ScriptingObjectPtr self, bool value) { SelfCamera(self).SetOrthographic(value); }
float Camera_Get_Depth(ScriptingObjectPtr self) { return SelfCamera(self).GetDepth(); }
// The mask is handed over as a signed 32-bit integer with its bits unchanged, so a mask with all
// 32 bits set reads as -1 in script. Test single bits there rather than comparing sizes.
int32_t Camera_Get_CullingMask(ScriptingObjectPtr self) { return int32_t(SelfCamera(self).GetCullingMask()); }
int32_t Camera_Get_EventMask(ScriptingObjectPtr self) { return int32_t(SelfCamera(self).GetEventMask()); }
int32_t Camera_Get_ClearFlags(ScriptingObjectPtr self) { return int32_t(SelfCamera(self).GetClearFlags()); }

// Structs such as colours and rectangles come in by address. The pointer is read during the call
// and is not checked for null, so the managed side must pass a real struct.
void Camera_Set_BackgroundColor(ScriptingObjectPtr self, const ColorRGBA* color)
{
    SelfCamera(self).SetBackgroundColor(*color);
}

void Camera_Get_PixelRect(ScriptingObjectPtr self, Rectf* rect) { *rect = SelfCamera(self).GetScreenViewportRect(); }
void Camera_Set_PixelRect(ScriptingObjectPtr self, const Rectf* rect) { SelfCamera(self).SetScreenViewportRect(*rect); }
// Taken from the same screen viewport rectangle that the pixelRect getter returns, so the two
// agree: a rectangle of 0, 0, 640, 480 gives 480.
float Camera_Get_PixelHeight(ScriptingObjectPtr self) { return SelfCamera(self).GetScreenViewportRect().height; }

ScriptingObjectPtr Camera_Get_TargetTexture(ScriptingObjectPtr self)
{
    // The camera's target is read as an instance ID, and ID 0 stands for no target texture. That
    // case returns null without a lookup; any other ID is turned into its managed object.
    const int32_t instanceID = SelfCamera(self).GetTargetTexture().instanceID;
    return instanceID != 0 ? InstanceIDToScriptingObject(instanceID) : nullptr;
}

// In this and the next three conversions the point comes in by address but the result goes back by
// value, unlike the property getters, which write through a pointer. The managed declarations have
// to match both halves.
Vector3f Camera_WorldToScreenPoint(ScriptingObjectPtr camera, const Vector3f* point)
{
    return SelfCamera(camera).WorldToScreenPoint(*point);
}

Vector3f Camera_WorldToViewportPoint(ScriptingObjectPtr camera, const Vector3f* point)
{
    return SelfCamera(camera).WorldToViewportPoint(*point);
}

Vector3f Camera_ScreenToWorldPoint(ScriptingObjectPtr camera, const Vector3f* point)
{
    return SelfCamera(camera).ScreenToWorldPoint(*point);
}

Vector3f Camera_ScreenToViewportPoint(ScriptingObjectPtr camera, const Vector3f* point)
{
    return SelfCamera(camera).ScreenToViewportPoint(*point);
}

Ray Camera_ScreenPointToRay(ScriptingObjectPtr camera, const Vector3f* point)
{
    // Only x and y take part, so z is dropped: the points (100, 50, 0) and (100, 50, 7) give the
    // same ray.
    return SelfCamera(camera).ScreenPointToRay(Vector2f(point->x, point->y));
}

ScriptingObjectPtr Camera_Get_Main() { return WrapperOrNull(Kelto::FindMainCamera()); }

// Adds the sizes of the texture and screen camera lists, so 1 texture camera and 2 screen cameras
// give 3; without a render manager the answer is 0. It counts list entries, not live cameras. The
// allCamerasCount property and GetAllCameras both use it, so an array sized from the property
// passes the length check as long as the lists have not grown in between.
int32_t CameraCount()
{
    const RenderManager* manager = GetRenderManagerPtr();
    return manager ? int32_t(manager->GetTextureCameras().size() + manager->GetScreenCameras().size()) : 0;
}

int32_t Camera_Get_AllCamerasCount() { return CameraCount(); }

// Fills the caller's array with the texture cameras, then the screen cameras, and sets the slots
// left over to null. With 1 texture camera, 2 screen cameras and an array of 5, slots 0 to 2 are
// filled, slots 3 and 4 become null, and 3 is returned.
int32_t Camera_GetAllCameras(ScriptingArrayPtr cameras)
{
    // Has to come first, because the length read below does no null check of its own.
    RaiseIfNull(cameras);
    const int32_t count = CameraCount();
    const int32_t length = GetScriptingArrayLengthNoNullCheck(cameras);
    // Checked before the first write, since the fill loop has no bound of its own. An array that
    // is too short is left untouched, and a longer one is accepted.
    if (length < count)
        RaiseArgumentException("Passed in array to fill with cameras is to small to hold the number of cameras. Use "
                               "Camera.allCamerasCount to get the needed size.");
    // One index runs through both lists, so the screen cameras continue where the texture cameras
    // stop. An entry that dereferences to null still takes a slot, which keeps the number of slots
    // written equal to the count.
    int32_t index = 0;
    if (const RenderManager* manager = GetRenderManagerPtr())
        for (const RenderManager::CameraList* list : {&manager->GetTextureCameras(), &manager->GetScreenCameras()})
            for (const PPtr<Camera>& camera : *list)
                SetScriptingArrayElement(cameras, index++, WrapperOrNull(camera.Dereference()));
    // Clears the tail so that an array reused from an earlier, longer fill does not keep showing
    // cameras from that fill.
    for (; index < length; ++index)
        SetScriptingArrayElement(cameras, index, nullptr);
    return count;
}

// Calls the camera's standalone render directly, inside the script's call, rather than going
// through the render manager's camera passes.
void Camera_Render(ScriptingObjectPtr self) { SelfCamera(self).StandaloneRender(kRenderFlagSetTargets, nullptr, ""); }

void Light_Get_Color(ScriptingObjectPtr self, ColorRGBA* color) { *color = SelfLight(self).GetColor(); }
void Light_Set_Color(ScriptingObjectPtr self, const ColorRGBA* color) { SelfLight(self).SetColor(*color); }
float Light_Get_Intensity(ScriptingObjectPtr self) { return SelfLight(self).GetIntensity(); }
void Light_Set_Intensity(ScriptingObjectPtr self, float value) { SelfLight(self).SetIntensity(value); }
} // namespace

// Each string names the managed class and method that the function beside it serves. Parameters
// and return type must match the managed declaration, so change both sides together. In this list
// the INTERNAL_ names mark the calls that pass a struct by address.
void RegisterCameraBindings()
{
    RegisterRenderingCall("KeltoEngine.Camera::get_fieldOfView", &Camera_Get_FieldOfView);
    RegisterRenderingCall("KeltoEngine.Camera::set_fieldOfView", &Camera_Set_FieldOfView);
    RegisterRenderingCall("KeltoEngine.Camera::get_nearClipPlane", &Camera_Get_NearClipPlane);
    RegisterRenderingCall("KeltoEngine.Camera::get_farClipPlane", &Camera_Get_FarClipPlane);
    RegisterRenderingCall("KeltoEngine.Camera::get_orthographicSize", &Camera_Get_OrthographicSize);
    RegisterRenderingCall("KeltoEngine.Camera::set_orthographicSize", &Camera_Set_OrthographicSize);
    RegisterRenderingCall("KeltoEngine.Camera::get_orthographic", &Camera_Get_Orthographic);
    RegisterRenderingCall("KeltoEngine.Camera::set_orthographic", &Camera_Set_Orthographic);
    RegisterRenderingCall("KeltoEngine.Camera::get_depth", &Camera_Get_Depth);
    RegisterRenderingCall("KeltoEngine.Camera::get_cullingMask", &Camera_Get_CullingMask);
    RegisterRenderingCall("KeltoEngine.Camera::get_eventMask", &Camera_Get_EventMask);
    RegisterRenderingCall("KeltoEngine.Camera::get_clearFlags", &Camera_Get_ClearFlags);
    RegisterRenderingCall("KeltoEngine.Camera::INTERNAL_set_backgroundColor", &Camera_Set_BackgroundColor);
    RegisterRenderingCall("KeltoEngine.Camera::INTERNAL_get_pixelRect", &Camera_Get_PixelRect);
    RegisterRenderingCall("KeltoEngine.Camera::INTERNAL_set_pixelRect", &Camera_Set_PixelRect);
    RegisterRenderingCall("KeltoEngine.Camera::get_pixelHeight", &Camera_Get_PixelHeight);
    RegisterRenderingCall("KeltoEngine.Camera::get_targetTexture", &Camera_Get_TargetTexture);
    RegisterRenderingCall("KeltoEngine.Camera::INTERNAL_CALL_WorldToScreenPoint", &Camera_WorldToScreenPoint);
    RegisterRenderingCall("KeltoEngine.Camera::INTERNAL_CALL_WorldToViewportPoint", &Camera_WorldToViewportPoint);
    RegisterRenderingCall("KeltoEngine.Camera::INTERNAL_CALL_ScreenToWorldPoint", &Camera_ScreenToWorldPoint);
    RegisterRenderingCall("KeltoEngine.Camera::INTERNAL_CALL_ScreenToViewportPoint", &Camera_ScreenToViewportPoint);
    RegisterRenderingCall("KeltoEngine.Camera::INTERNAL_CALL_ScreenPointToRay", &Camera_ScreenPointToRay);
    // This call and the next two are static on the managed side, so their functions take no
    // receiver.
    RegisterRenderingCall("KeltoEngine.Camera::get_main", &Camera_Get_Main);
    RegisterRenderingCall("KeltoEngine.Camera::get_allCamerasCount", &Camera_Get_AllCamerasCount);
    RegisterRenderingCall("KeltoEngine.Camera::GetAllCameras", &Camera_GetAllCameras);
    RegisterRenderingCall("KeltoEngine.Camera::Render", &Camera_Render);
    RegisterRenderingCall("KeltoEngine.Light::INTERNAL_get_color", &Light_Get_Color);
    RegisterRenderingCall("KeltoEngine.Light::INTERNAL_set_color", &Light_Set_Color);
    RegisterRenderingCall("KeltoEngine.Light::get_intensity", &Light_Get_Intensity);
    RegisterRenderingCall("KeltoEngine.Light::set_intensity", &Light_Set_Intensity);
}
