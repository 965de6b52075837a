#pragma once
// Game.Tests.WalkProbe: the walk scene's observer for the test player runs.
// Logs "WalkProbe: ..." lines when the touch walker starts or ends a walk,
// when its label shows another clip, when the rate a moving clip plays at
// (from its time's advance) changes, beside the speed the driver read for
// it (the walker's two frames before: the driver runs before the walker, and
// the animation advances after both), and after each
// pinch the dolly's request, allowed and applied offsets with the camera's
// distance in front of the wall.

#include "Game/SceneControls/CameraDollyZoom.h"
#include "Game/SceneControls/TouchWalkController.h"
#include "Game/SceneControls/WalkAnimationDriver.h"
#include "Game/SceneControls/WorldAnchoredLabel.h"

#include "ScriptingApi/Core/ScriptBehaviour.h"

namespace Game::Tests
{
using namespace Aotrun;

class WalkProbe : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(WalkProbe, KeltoEngine::ScriptBehaviour)
    KELTO_FIELD(public, Ref<Game::TouchWalkController>, walker);
    KELTO_FIELD(public, Ref<Game::WalkAnimationDriver>, driver);
    KELTO_FIELD(public, Ref<Game::WorldAnchoredLabel>, label);
    KELTO_FIELD(public, Ref<Game::CameraDollyZoom>, dolly);
    KELTO_FIELD(public, Ref<KeltoEngine::Transform>, wall);
    KELTO_FIELD(private, bool, wasWalking);
    KELTO_FIELD(private, bool, wasPinching);
    KELTO_FIELD(private, Ref<System::String>, shown);
    // The moving clip shown, its time last frame (-1: not yet running), the
    // rate last logged, and the walker's speed one and two frames ago.
    KELTO_FIELD(private, Ref<System::String>, measuredClip);
    KELTO_FIELD(private, float, measuredTime);
    KELTO_FIELD(private, float, loggedRate);
    KELTO_FIELD(private, float, lastSpeed);
    KELTO_FIELD(private, float, speedBefore);
    void Update();

private:
    void LogDolly(const char* when);
};
} // namespace Game::Tests
