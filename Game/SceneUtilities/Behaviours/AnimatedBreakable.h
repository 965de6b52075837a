#pragma once
// Game.AnimatedBreakable: loops clipName on its object's animation and,
// when hit (event B, the collision-enter message), breaks while the loop
// runs: the animation stops, the object goes at the end of the frame and
// replacementPrefab (when set) is cloned in its place, named after the
// clone plus CloneNameSuffix. A stopped animation does not break, so a
// second hit in the frame of a break makes nothing. The four events each
// log their line (BreakableTexts): A trigger enter, B collision enter, C
// trigger exit, D collision exit. SetKinematic switches every rigid body of
// the object and its active descendants between kinematic (no collisions)
// and simulated. Without an animation, start and break raise
// NullReferenceException. Thread: main thread only.

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/ScriptBehaviour.h"

namespace KeltoEngine
{
class Collider;
class Collision;
} // namespace KeltoEngine

namespace Game
{
using namespace Aotrun;

class AnimatedBreakable : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(AnimatedBreakable, KeltoEngine::ScriptBehaviour)

    // Cloned in place of the object when it breaks; none when null.
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, replacementPrefab);
    // Looped from the start (default LoopClipName).
    KELTO_FIELD(public, Ref<System::String>, clipName);

    static constexpr const char* LoopClipName = "idle";
    static constexpr const char* CloneNameSuffix = "_broken";

    void ctor();

    KELTO_METHOD(public, void, HandleEventA, (Ref<System::Object> unused));
    KELTO_METHOD(public, void, HandleEventB, (Ref<System::Object> unused));
    KELTO_METHOD(public, void, HandleEventC, (Ref<System::Object> unused));
    KELTO_METHOD(public, void, HandleEventD, (Ref<System::Object> unused));
    KELTO_METHOD(public, void, Break, ());
    KELTO_METHOD(public, void, SetKinematic, (bool value));

private:
    void Start();
    void OnTriggerEnter(Ref<KeltoEngine::Collider> other);
    void OnCollisionEnter(Ref<KeltoEngine::Collision> collision);
    void OnTriggerExit(Ref<KeltoEngine::Collider> other);
    void OnCollisionExit(Ref<KeltoEngine::Collision> collision);
};
} // namespace Game
