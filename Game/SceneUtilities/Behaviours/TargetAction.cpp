/*
 * Counts down on each signal and, when the action is due, resolves the subject into a behaviour
 * view and a game-object view before running the action that kind selects. OnSignal only forwards
 * to Perform, so a direct call counts like a message.
 */
#include "Game/SceneUtilities/Behaviours/TargetAction.h"

#include "ScriptingApi/Animation/Animation.h"
#include "ScriptingApi/Core/Behaviour.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Transform.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using KeltoEngine::Behaviour;
using KeltoEngine::GameObject;

void TargetAction::ctor()
{
    kind = TargetActionKind::SetSubjectActive;
    usesLeft = 1;
}

void TargetAction::Perform()
{
    // Counted before the check. From 3 without everyTime, the calls leave 2, 1 and 0, and the
    // third one acts; later calls leave -1, -2 and return.
    --usesLeft;
    if (usesLeft != 0 && !everyTime)
        return;

    Ref<KeltoEngine::Object> target = subject;
    if (!target)
        target = get_gameObject();
    // As gives null on a mismatch, so a plain game object leaves behaviour null.
    Ref<Behaviour> behaviour = As<Behaviour>(target);
    Ref<GameObject> gameObject = As<GameObject>(target);
    if (behaviour)
        gameObject = behaviour->get_gameObject();

    switch (kind)
    {
    case TargetActionKind::BroadcastToSubject:
        gameObject->BroadcastMessage(System::String::New(ActionBroadcastMessage));
        break;
    case TargetActionKind::SwapForClone:
        if (cloneSource)
        {
            Ref<KeltoEngine::Transform> place = gameObject->get_transform();
            Instantiate(cloneSource, place->get_position(), place->get_rotation());
            // Comes last because the clone takes its place and rotation from this object.
            DestroyObject(gameObject);
        }
        break;
    case TargetActionKind::SetSubjectActive:
        gameObject->SetActive(true);
        break;
    case TargetActionKind::EnableSubjectBehaviour:
        // With no subject set, the target is a game object, so nothing is enabled.
        if (behaviour)
            behaviour->set_enabled(true);
        break;
    case TargetActionKind::PlaySubjectAnimation:
        gameObject->GetComponent<KeltoEngine::Animation>()->Play();
        break;
    case TargetActionKind::ClearSubjectActive:
        gameObject->set_active(false);
        break;
    default:
        break;
    }
}

void TargetAction::OnSignal(Ref<System::Object>) { Perform(); }
} // namespace Game

KELTO_REGISTER_VALUE_TYPE(Game::TargetActionKind, "Assembly-CSharp", "Game", "TargetActionKind") {}
KELTO_REGISTER_CLASS(Game::TargetAction, "Assembly-CSharp", "Game", "TargetAction") {}
