#pragma once
// Game.FloatingNumber: shows a whole number as a short-lived object that
// faces the main camera, rises and is destroyed after its lifetime. At start
// it clones digitPrefab once per decimal digit, as children lined up along
// the local x axis, and tells each clone its digit with the message
// "SetDigit" (an int, no receiver required). Set the number with SetNumber
// before the start message.
//
// A negative number raises FormatException at its sign, after the first
// clone was made; the object is still destroyed after its lifetime. No main
// camera: the facing raises NullReferenceException.
// Thread: main thread only.

#include "ScriptingApi/Core/ScriptBehaviour.h"

namespace KeltoEngine
{
class GameObject;
class Transform;
} // namespace KeltoEngine

namespace Game
{
using namespace Aotrun;

class FloatingNumber : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(FloatingNumber, KeltoEngine::ScriptBehaviour)

    // Default 777.
    KELTO_FIELD(public, int32_t, number);
    // Seconds until the object is destroyed (default 5).
    KELTO_FIELD(public, float, lifetime);
    // Each frame the object rises by riseSpeed x the total game time
    // (default 0.01).
    KELTO_FIELD(public, float, riseSpeed);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, digitPrefab);
    // Distance between digit centres (default 0.08).
    KELTO_FIELD(public, float, digitSpacing);

    // The message each digit object gets, and the digit clones' names:
    // prefix and index ("Digit00", "Digit01"...).
    static constexpr const char* kSetDigitMessage = "SetDigit";
    static constexpr const char* DigitNamePrefix = "Digit";
    static constexpr const char* DigitIndexFormat = "00";

    void ctor();

    KELTO_METHOD(public, void, SetNumber, (int32_t n));

private:
    void Start();
    void Update();
};

// What both floating displays do: turn the transform's front to the main
// camera; rise by riseSpeed x the total game time.
void FaceMainCamera(const Ref<KeltoEngine::Transform>& transform);
void RiseByGameTime(const Ref<KeltoEngine::Transform>& transform, float riseSpeed);
} // namespace Game
