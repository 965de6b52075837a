// The stored form of a camera.
#include "Runtime/Rendering/Camera.h"

#include "Runtime/Rendering/RenderingTransfer_Local.h"

#include "Runtime/Objects/MathTransfer.h"
#include "Runtime/Objects/RectfTransfer.h"

#include "Runtime/Transfer/TransferFunctions.h"

namespace
{
const uint32_t kCameraMetaSimple = 0x800;
} // namespace

// The names are the stored keys and several differ from their members, such as "near clip plane"
// for m_NearClip, so renaming a member must leave its string alone. The order of the calls and the
// Align steps belong to the stored layout as well.
template<class TransferFunction>
void Camera::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_ClearFlags, "m_ClearFlags", kCameraMetaSimple);
    transfer.Transfer(m_BackGroundColor, "m_BackGroundColor", kCameraMetaSimple);
    // The view is given the member's address, so the transfer works on the camera's own rectangle.
    RectfTransferView rect{&m_NormalizedViewPortRect};
    transfer.Transfer(rect, "m_NormalizedViewPortRect");
    transfer.Transfer(m_NearClip, "near clip plane");
    transfer.Transfer(m_FarClip, "far clip plane");
    transfer.Transfer(m_FieldOfView, "field of view", kCameraMetaSimple);
    transfer.Transfer(m_Orthographic, "orthographic");
    // Pads after the lone switch so that the float after it starts on an aligned position.
    transfer.Align();
    transfer.Transfer(m_OrthographicSize, "orthographic size");
    transfer.Transfer(m_Depth, "m_Depth");
    LayerMaskTransfer mask{&m_CullingMask};
    transfer.Transfer(mask, "m_CullingMask");
    transfer.Transfer(m_RenderingPath, "m_RenderingPath");
    transfer.Transfer(m_TargetTexture, "m_TargetTexture");
    transfer.Transfer(m_TargetDisplay, "m_TargetDisplay");
    transfer.Transfer(m_HDR, "m_HDR");
    transfer.Transfer(m_OcclusionCulling, "m_OcclusionCulling");
    // One padding step serves both switches above, which are stored back to back.
    transfer.Align();
    transfer.Transfer(m_StereoConvergence, "m_StereoConvergence");
    transfer.Transfer(m_StereoSeparation, "m_StereoSeparation");
}

KELTO_IMPLEMENT_VIRTUAL_TRANSFER(Camera)
