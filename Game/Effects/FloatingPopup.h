#pragma once
// Game.FloatingPopup: a floating label that starts at its target (or where
// it stands) plus an offset, rises by rise over duration seconds of game
// time while its material's alpha runs 3 x (1 - t) (opaque for two thirds,
// then fading), and is destroyed when the duration is reached. Main thread
// only.

#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Math/Color.h"
#include "ScriptingApi/Math/Vector3.h"
#include "ScriptingApi/Rendering/Material.h"

namespace Game
{
using namespace Aotrun;

class FloatingPopup : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(FloatingPopup, KeltoEngine::ScriptBehaviour)

    // Given to the material at awake.
    KELTO_FIELD(public, KeltoEngine::Color, color);
    KELTO_FIELD(public, Ref<KeltoEngine::Transform>, target);
    KELTO_FIELD(public, KeltoEngine::Vector3, offset);
    KELTO_FIELD(public, float, duration);
    KELTO_FIELD(public, KeltoEngine::Vector3, rise);
    KELTO_FIELD(public, bool, fadeOut);
    KELTO_FIELD(public, Ref<KeltoEngine::Transform>, ownTransform);
    KELTO_FIELD(public, float, elapsed);
    KELTO_FIELD(public, KeltoEngine::Vector3, startPosition);
    KELTO_FIELD(public, KeltoEngine::Vector3, endPosition);
    KELTO_FIELD(public, Ref<KeltoEngine::Material>, material);

    void ctor();

    KELTO_METHOD(public_virtual, void, Awake, ());
    KELTO_METHOD(public_virtual, void, Start, ());
    KELTO_METHOD(public_virtual, void, Update, ());
};
} // namespace Game
