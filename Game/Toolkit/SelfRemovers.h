#pragma once
// Behaviours that remove their own game object (with its other components
// and children, at the end of the frame) when RemoveSelf is called by name:
// a message, an invocation by name or an animation event. They do not read
// their labels. RemoverBaseA, B and C are empty bases other behaviours of
// the game derive their own removers from.

#include "ScriptingApi/Core/ScriptBehaviour.h"

namespace Game
{
using namespace Aotrun;

class SelfRemover : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(SelfRemover, KeltoEngine::ScriptBehaviour)
    KELTO_METHOD(public, void, RemoveSelf, ());
};

class LabelledSelfRemover : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(LabelledSelfRemover, KeltoEngine::ScriptBehaviour)
    KELTO_FIELD(public, Ref<System::String>, label);
    void ctor();
    KELTO_METHOD(public, void, RemoveSelf, ());
};

class PairLabelledSelfRemover : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(PairLabelledSelfRemover, KeltoEngine::ScriptBehaviour)
    KELTO_FIELD(public, Ref<System::String>, label);
    KELTO_FIELD(public, Ref<System::String>, secondLabel);
    void ctor();
    KELTO_METHOD(public, void, RemoveSelf, ());
};

class PlainSelfRemover : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(PlainSelfRemover, KeltoEngine::ScriptBehaviour)
    KELTO_METHOD(public, void, RemoveSelf, ());
};

class RemoverBaseA : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(RemoverBaseA, KeltoEngine::ScriptBehaviour)
};

class RemoverBaseB : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(RemoverBaseB, KeltoEngine::ScriptBehaviour)
};

class RemoverBaseC : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(RemoverBaseC, KeltoEngine::ScriptBehaviour)
};
} // namespace Game
