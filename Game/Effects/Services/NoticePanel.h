#pragma once
// Game.NoticePanel: three text lines over three touch buttons, hidden at
// start. Show splits a message at the notice separator and shows fields 1
// to 3 (field 0 is not shown); the first and third buttons hide the panel,
// the middle one does nothing. A stack of pending notice texts of at most
// pendingCapacity entries: a push onto a full stack drops the oldest.
// Main thread only.

#include "Game/Toolkit/TouchButton.h"

#include "ScriptingApi/Core/Behaviour.h"
#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/Managed.h"

namespace Game
{
using namespace Aotrun;

class NoticePanel : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(NoticePanel, KeltoEngine::ScriptBehaviour)

public:
    KELTO_FIELD(public, Ref<Array<KeltoEngine::GUITexture>>, buttonTextures);
    KELTO_FIELD(public, Ref<KeltoEngine::Behaviour>, backgroundElement);
    KELTO_FIELD(public, Ref<KeltoEngine::GUIText>, line1Text);
    KELTO_FIELD(public, Ref<KeltoEngine::GUIText>, line2Text);
    KELTO_FIELD(public, Ref<KeltoEngine::GUIText>, line3Text);
    KELTO_FIELD(public, Ref<Array<TouchButton>>, buttons);
    KELTO_FIELD(public, int32_t, firstButtonIndex);
    KELTO_FIELD(public, int32_t, secondButtonIndex);
    KELTO_FIELD(public, int32_t, thirdButtonIndex);
    KELTO_FIELD(public, bool, hasPending);
    KELTO_FIELD(public, Ref<Array<System::String>>, pending);
    KELTO_FIELD(public, int32_t, pendingCount);
    KELTO_FIELD(public, int32_t, pendingIndex);

    struct StaticFields
    {
        KELTO_STATIC_FIELDS
        KELTO_FIELD(public, int32_t, pendingCapacity);
    };
    KELTO_STATICS(StaticFields)

    KELTO_METHOD(public_virtual, void, Start, ());
    // A message with fewer than four fields raises IndexOutOfRangeException
    // after the lines it has; the panel's visibility stays as it was.
    KELTO_METHOD(public_virtual, void, Show, (Ref<System::String> message));
    KELTO_METHOD(public_virtual, void, Update, ());
    KELTO_METHOD(public_virtual, void, OnFirstButton, ());
    KELTO_METHOD(public_virtual, void, OnSecondButton, ());
    KELTO_METHOD(public_virtual, void, OnThirdButton, ());
    KELTO_METHOD(public_virtual, void, SetVisible, (bool visible));
    KELTO_METHOD(public_virtual, void, PushPending, (Ref<System::String> text));
    // Removes the most recent entry; nothing on an empty stack.
    KELTO_METHOD(public_virtual, void, PopPending, ());
    KELTO_METHOD(public_virtual, Ref<Array<System::String>>, SplitMessage, (Ref<System::String> text));
    KELTO_METHOD(public_virtual, void, SetLines, (Ref<System::String> message));
    void ctor();
    static void cctor();
};
} // namespace Game
