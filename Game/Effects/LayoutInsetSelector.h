#pragma once
// Game.LayoutInsetSelector: at start gives its object's GUI texture the
// pixel inset of the screen layout (phone or tablet) from its list. Main
// thread only.

#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Math/Rect.h"

namespace Game
{
using namespace Aotrun;

class LayoutInsetSelector : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(LayoutInsetSelector, KeltoEngine::ScriptBehaviour)

    KELTO_FIELD(public, Ref<Array<KeltoEngine::Rect>>, insets);
    KELTO_FIELD(public, int32_t, phoneIndex);
    KELTO_FIELD(public, int32_t, tabletIndex);

    void ctor();

    KELTO_METHOD(public, void, Start, ());
};
} // namespace Game
