#pragma once
// Test clean-up: every game object at the top of a hierarchy is destroyed at
// once, taking its children with it, so the next test starts on an empty scene.
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/InstanceIDMap.h"
#include "Runtime/Objects/Transform.h"

#include <cstdint>
#include <vector>

inline void DestroyRootGameObjects()
{
    std::vector<int32_t> roots;
    GetInstanceIDMap()->ForEach([&](int32_t instanceID, Object* object) {
        if (object->GetClassID() == ClassID::GameObject)
            roots.push_back(instanceID);
    });
    for (int32_t instanceID : roots)
        if (auto* gameObject = static_cast<Kelto::GameObject*>(Object::FindByInstanceID(instanceID)))
            if (!gameObject->GetTransform() || !gameObject->GetTransform()->GetParent())
                Kelto::DestroyObjectChecked(gameObject, false);
}
