#pragma once
// What the target and spawner scripts share: the battle controller look-up,
// the excluded-layer test and the release of a cluster's bodies.
// Main thread only.

#include "Game/Effects/Targets/TargetTexts.h"
#include "Game/Enemies/EnemiesLiterals.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/LayerMask.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Physics/Rigidbody.h"

namespace Game::TargetSupport
{
using namespace Aotrun;

// The first T in the player-tagged object or its active descendants, depth
// first; null when there is no player object or no T under it.
template<class T>
Ref<T> FindController()
{
    Ref<KeltoEngine::GameObject> player = KeltoEngine::GameObject::FindWithTag(EnemyLiterals::PlayerTag());
    if (!player)
        return nullptr;
    return As<T>(player->FindComponentInChildren(TypeObjectOf<T>()));
}

// Whether the object may be reported: it is not on the excluded layer.
inline bool IsReportable(const Ref<KeltoEngine::GameObject>& object)
{
    return object->get_layer() != KeltoEngine::LayerMask::NameToLayer(System::String::New(TargetTexts::kExcludedLayer));
}

// Every body of root's active hierarchy (root included) turns free and
// becomes a root object of its own, keeping its world pose.
inline void ReleaseBodies(const Ref<KeltoEngine::Transform>& root)
{
    Ref<Array<KeltoEngine::Component>> transforms = root->FindComponentsInChildren(TypeObjectOf<KeltoEngine::Transform>());
    for (int32_t i = 0; i < transforms->get_Length(); ++i)
    {
        Ref<KeltoEngine::Transform> piece = Cast<KeltoEngine::Transform>(transforms[i]);
        Ref<KeltoEngine::Rigidbody> body = piece->GetComponent<KeltoEngine::Rigidbody>();
        if (!body)
            continue;
        body->set_freezeRotation(false);
        body->set_constraints(KeltoEngine::RigidbodyConstraints::None);
        piece->set_parent(nullptr);
    }
}
} // namespace Game::TargetSupport
