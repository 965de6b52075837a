#pragma once
// Game.DisposableTagA to D: behaviours that carry one to three fixed texts
// (which nothing reads) and destroy their game object when they get the
// "DestroySelf" message. Thread: main thread only.

#include "ScriptingApi/Core/ScriptBehaviour.h"

namespace Game
{
using namespace Aotrun;

// The texts the tags carry unless a scene sets others.
struct DisposableTagTexts
{
    static constexpr const char* TextA = "disposable";
    static constexpr const char* TextB = "disposable, with extra";
    static constexpr const char* TextC = "disposable, detailed";
    static constexpr const char* TextD = "no detail";
};

class DisposableTagA : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(DisposableTagA, KeltoEngine::ScriptBehaviour)
    KELTO_FIELD(public, Ref<System::String>, note);
    void ctor();
    KELTO_METHOD(public, void, DestroySelf, ());
};

class DisposableTagB : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(DisposableTagB, KeltoEngine::ScriptBehaviour)
    KELTO_FIELD(public, Ref<System::String>, note);
    KELTO_FIELD(public, Ref<System::String>, extra);
    void ctor();
    KELTO_METHOD(public, void, DestroySelf, ());
};

class DisposableTagC : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(DisposableTagC, KeltoEngine::ScriptBehaviour)
    KELTO_FIELD(public, Ref<System::String>, note);
    void ctor();
    KELTO_METHOD(public, void, DestroySelf, ());
};

class DisposableTagD : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(DisposableTagD, KeltoEngine::ScriptBehaviour)
    KELTO_FIELD(public, Ref<System::String>, note);
    KELTO_FIELD(public, Ref<System::String>, extra);
    KELTO_FIELD(public, Ref<System::String>, detail);
    void ctor();
    KELTO_METHOD(public, void, DestroySelf, ());
};
} // namespace Game
