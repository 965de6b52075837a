#pragma once
// Game.InfoTextPanel: at start, while the game state's noticeEnabled is
// set, enables its screen element and its label and shows noticeText on the
// label (once: a later change of the text is not shown). Otherwise the
// scene's own enabled states stay. Either reference may be missing or
// destroyed; it is then skipped. Main thread only.

#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/Managed.h"

namespace KeltoEngine
{
class Behaviour;
} // namespace KeltoEngine

namespace Game
{
using namespace Aotrun;

class InfoTextPanel : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(InfoTextPanel, KeltoEngine::ScriptBehaviour)

public:
    KELTO_FIELD(public, Ref<KeltoEngine::Behaviour>, textElement);
    KELTO_FIELD(public, Ref<KeltoEngine::GUIText>, textLabel);

    KELTO_METHOD(public_virtual, void, Start, ());
};
} // namespace Game
