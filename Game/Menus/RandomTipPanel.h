#pragma once
// Game.RandomTipPanel: shows a fresh random tip each time it is enabled, as
// wrapped text in language 0 and as a picture in every other language;
// exactly one of the two elements is enabled. PlaceholderBehaviour is an
// empty behaviour scenes may carry.

#include "ScriptingApi/Core/ScriptBehaviour.h"

#include "Platform/Aotrun/Managed.h"

#include <cstdint>

namespace KeltoEngine
{
class GUIText;
class GUITexture;
} // namespace KeltoEngine

namespace Game
{
using namespace Aotrun;

class RandomTipPanel : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(RandomTipPanel, KeltoEngine::ScriptBehaviour)

public:
    KELTO_FIELD(public, Ref<KeltoEngine::GUIText>, tipText);
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, tipPicture);
    // Line length of the wrapped text (36); longer words are broken too.
    KELTO_FIELD(public, int32_t, wrapLength);

    void ctor();
    KELTO_METHOD(public_virtual, void, ShowTip, ());
    KELTO_METHOD(public_virtual, void, OnEnable, ());
};

class PlaceholderBehaviour : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(PlaceholderBehaviour, KeltoEngine::ScriptBehaviour)
};
} // namespace Game
