/*
 * Builds a row of digit clones from the decimal text of a number, then turns and lifts the parent
 * so that the row moves as one. SetNumber only stores the value; Start reads it once, so a later
 * change does not alter the digits shown. The two free functions hold the facing and rising steps
 * that FloatingCounter also uses.
 */
#include "Game/SceneUtilities/Behaviours/FloatingNumber.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/SendMessageOptions.h"
#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Rendering/Camera.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/System/Int32.h"

namespace Game
{
using KeltoEngine::GameObject;
using KeltoEngine::Transform;
using KeltoEngine::Vector3;

void FaceMainCamera(const Ref<Transform>& transform)
{
    transform->LookAt(KeltoEngine::Camera::get_main()->get_transform());
    // LookAt turns the local z axis to the camera; the digits face -z.
    transform->set_eulerAngles(transform->get_eulerAngles() - Vector3(0, 180, 0));
}

void RiseByGameTime(const Ref<Transform>& transform, float riseSpeed)
{
    // The step is added once per call: with riseSpeed 0.01 and a game time of 20 s, that call
    // lifts the object by 0.2.
    transform->set_position(transform->get_position() + Vector3(0, riseSpeed * KeltoEngine::Time::get_time(), 0));
}

void FloatingNumber::ctor()
{
    number = 777;
    lifetime = 5.0f;
    riseSpeed = 0.01f;
    digitSpacing = 0.08f;
}

void FloatingNumber::SetNumber(int32_t n) { number = n; }

void FloatingNumber::Start()
{
    // Scheduled before any digit is built, so an exception further down cannot leave the object
    // behind.
    Destroy(get_gameObject(), lifetime);
    Ref<System::String> text = System::Int32::ToString(number);
    for (int32_t i = 0; i < text->get_Length(); ++i)
    {
        Ref<GameObject> digitObject = Cast<GameObject>(Instantiate(Ref<KeltoEngine::Object>(digitPrefab)));
        digitObject->get_transform()->set_parent(get_transform());
        // Relative to the parent, so it is set after set_parent. For 472 at spacing 0.08 the
        // digits sit at x = 0, 0.08 and 0.16: the row starts at the parent's origin and is not
        // centred on it.
        digitObject->get_transform()->set_localPosition(Vector3(float(i) * digitSpacing, 0, 0));
        const int32_t digit = System::Int32::Parse(text->Substring(i, 1));
        digitObject->SendMessage(System::String::New(kSetDigitMessage), BoxValue(digit),
                                 KeltoEngine::SendMessageOptions::DontRequireReceiver);
        // The name carries the position, not the digit shown: the 2 in 472 is named "Digit02".
        digitObject->set_name(System::String::New(DigitNamePrefix) +
                              System::Int32::ToString(i, System::String::New(DigitIndexFormat)));
    }
    // Comes after the loop so that the clones, already children, turn together with the parent.
    FaceMainCamera(get_transform());
}

void FloatingNumber::Update() { RiseByGameTime(get_transform(), riseSpeed); }
} // namespace Game

KELTO_REGISTER_CLASS(Game::FloatingNumber, "Assembly-CSharp", "Game", "FloatingNumber") {}
