/*
 * Polls a flag in Update and turns each raised flag into one clone with a starting velocity. The
 * object's own transform supplies the spawn pose and the smoothing start, while the main camera
 * supplies the target.
 */
#include "Game/SceneUtilities/Behaviours/CameraLauncher.h"

#include "Game/SceneUtilities/Behaviours/GameplayUtil.h"

#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Physics/Rigidbody.h"
#include "ScriptingApi/Rendering/Camera.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using KeltoEngine::GameObject;
using KeltoEngine::Vector3;

void CameraLauncher::ctor() { smoothTime = 0.3f; }

void CameraLauncher::Update()
{
    if (!launch)
        return;
    launch = false;
    Ref<KeltoEngine::Transform> own = get_transform();
    Ref<GameObject> clone = Cast<GameObject>(
        Instantiate(Ref<KeltoEngine::Object>(projectilePrefab), own->get_position(), own->get_rotation()));
    // The camera position is sampled once per launch, so later camera movement does not steer a
    // clone already launched.
    const Vector3 target = KeltoEngine::Camera::get_main()->get_transform()->get_position();
    const Vector3 velocity = Vector3::DampTowards(own->get_position(), target, dampVelocity, smoothTime);
    Ref<KeltoEngine::Rigidbody> body = clone->GetComponent<KeltoEngine::Rigidbody>();
    body->set_velocity(velocity);
    // DebugLog drops the message outside development builds, but the text is built before the call
    // in every build.
    GameplayUtil::DebugLog(System::String::New(LaunchLogPrefix) + body->get_velocity().ToString());
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::CameraLauncher, "Assembly-CSharp", "Game", "CameraLauncher") {}
