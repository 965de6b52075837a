#pragma once
// Game.ChoicePopup: a screen-space popup with a message, a frame, a close
// button and a choice list over GameState's panel table; the list keeps the
// index of the choice tapped last. Each frame it runs the list's touch test
// and closes itself when the close button is released over. Closing
// deactivates the popup's object, so a closed popup reacts to nothing until
// Open. Main thread only.

#include "Game/Toolkit/ChoiceList.h"

#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Math/Rect.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/Managed.h"

namespace Game
{
using namespace Aotrun;

class ChoicePopup : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(ChoicePopup, KeltoEngine::ScriptBehaviour)

public:
    // Made by Awake.
    KELTO_FIELD(public, Ref<CaptionedChoiceList>, choiceList);
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, closeImage);
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, frameImage);
    KELTO_FIELD(public, Ref<KeltoEngine::GUIText>, messageText);
    // Made by Awake over closeImage.
    KELTO_FIELD(public, Ref<TouchButton>, closeButton);
    KELTO_FIELD(public, bool, closed);

    KELTO_METHOD(public_virtual, void, Awake, ());
    KELTO_METHOD(public_virtual, void, Start, ());
    KELTO_METHOD(public_virtual, void, Update, ());
    KELTO_METHOD(public_virtual, bool, IsClosed, ());
    KELTO_METHOD(public_virtual, void, Close, ());
    KELTO_METHOD(public_virtual, void, Open, ());
    // The caption of the list and the message shown; a value that is not a
    // string raises InvalidCastException and changes nothing; null shows
    // as the empty text.
    KELTO_METHOD(public_virtual, void, SetMessage, (Ref<System::Object> text));
    // The list's prompt: a string as it is, null as null; any other value
    // has no conversion to string and raises InvalidCastException.
    KELTO_METHOD(public_virtual, void, SetPrompt, (Ref<System::Object> value));
    KELTO_METHOD(public_virtual, KeltoEngine::Rect, GetFrameInset, ());
};
} // namespace Game
