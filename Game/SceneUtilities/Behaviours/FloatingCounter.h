#pragma once
// Game.FloatingCounter: a number of at most three digits on three digit
// objects that already exist below it (hundreds, tens, ones: the first
// three active descendants in hierarchy order), each told its digit with
// "SetDigit"; it faces the main camera, rises and is destroyed after its
// lifetime, as FloatingNumber does. Set the number with SetNumber before the
// start message. With fewer than three descendants start raises
// IndexOutOfRangeException after sending what it could; the destruction
// still comes.
// Thread: main thread only.

#include "ScriptingApi/Core/ScriptBehaviour.h"

namespace Game
{
using namespace Aotrun;

class FloatingCounter : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(FloatingCounter, KeltoEngine::ScriptBehaviour)

    // Default 777; SetNumber keeps it at 999 or below.
    KELTO_FIELD(public, int32_t, number);
    KELTO_FIELD(public, float, lifetime);
    KELTO_FIELD(public, float, riseSpeed);

    void ctor();

    // number = 999 for n of 1000 or more, else n.
    KELTO_METHOD(public, void, SetNumber, (int32_t n));

private:
    void Start();
    void Update();
};
} // namespace Game
