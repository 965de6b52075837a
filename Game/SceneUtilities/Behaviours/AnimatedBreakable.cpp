/*
 * Passes the physics messages on to four event handlers and replaces the object when a collision
 * begins. The handlers ignore their argument, and only HandleEventB goes on to Break. The
 * animation started in Start doubles as the "not broken yet" mark, so stopping it by other means
 * also prevents a break.
 */
#include "Game/SceneUtilities/Behaviours/AnimatedBreakable.h"

#include "Game/SceneUtilities/Behaviours/BreakableTexts.h"

#include "ScriptingApi/Animation/Animation.h"
#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Physics/Collider.h"
#include "ScriptingApi/Physics/Collision.h"
#include "ScriptingApi/Physics/Rigidbody.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using KeltoEngine::Debug;
using System::String;

void AnimatedBreakable::ctor() { clipName = String::New(LoopClipName); }

void AnimatedBreakable::Start()
{
    Ref<KeltoEngine::Animation> animation = GetComponent<KeltoEngine::Animation>();
    animation->Play(clipName);
    // Set on this clip's own state, so the object's other clips keep their wrap modes.
    animation->get_Item(clipName)->set_wrapMode(KeltoEngine::WrapMode::Loop);
}

void AnimatedBreakable::HandleEventA(Ref<System::Object>) { Debug::Log(String::New(BreakableTexts::EventA)); }

void AnimatedBreakable::HandleEventB(Ref<System::Object>)
{
    Debug::Log(String::New(BreakableTexts::EventB));
    Break();
}

void AnimatedBreakable::HandleEventC(Ref<System::Object>) { Debug::Log(String::New(BreakableTexts::EventC)); }

void AnimatedBreakable::HandleEventD(Ref<System::Object>) { Debug::Log(String::New(BreakableTexts::EventD)); }

void AnimatedBreakable::OnTriggerEnter(Ref<KeltoEngine::Collider> other) { HandleEventA(other); }
void AnimatedBreakable::OnCollisionEnter(Ref<KeltoEngine::Collision> collision) { HandleEventB(collision); }
void AnimatedBreakable::OnTriggerExit(Ref<KeltoEngine::Collider> other) { HandleEventC(other); }
void AnimatedBreakable::OnCollisionExit(Ref<KeltoEngine::Collision> collision) { HandleEventD(collision); }

void AnimatedBreakable::Break()
{
    Ref<KeltoEngine::Animation> animation = GetComponent<KeltoEngine::Animation>();
    // Only while the loop runs: a break stops it, so a second hit makes nothing.
    if (!animation->get_isPlaying())
        return;
    animation->Stop();
    // Takes effect at the end of the frame, so the transform can still be read below for the
    // clone's place.
    Destroy(get_gameObject());
    if (replacementPrefab)
    {
        Ref<KeltoEngine::Transform> own = get_transform();
        Ref<KeltoEngine::GameObject> clone = Cast<KeltoEngine::GameObject>(
            Instantiate(Ref<KeltoEngine::Object>(replacementPrefab), own->get_position(), own->get_rotation()));
        // A clone named "crate" would become "crate_broken".
        clone->set_name(clone->get_name() + String::New(CloneNameSuffix));
    }
}

// Writes both flags on each body found, without remembering earlier values: passing false also
// frees a body that was kinematic before the first call. With no bodies it does nothing.
void AnimatedBreakable::SetKinematic(bool value)
{
    Ref<Array<KeltoEngine::Component>> bodies =
        get_transform()->FindComponentsInChildren(TypeObjectOf<KeltoEngine::Rigidbody>());
    for (int32_t i = 0; i < bodies->get_Length(); ++i)
    {
        Ref<KeltoEngine::Rigidbody> body = Cast<KeltoEngine::Rigidbody>(bodies[i]);
        body->set_isKinematic(value);
        // Always the opposite of the kinematic flag, so a held body neither moves by physics nor
        // reports hits.
        body->set_detectCollisions(!value);
    }
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::AnimatedBreakable, "Assembly-CSharp", "Game", "AnimatedBreakable") {}
