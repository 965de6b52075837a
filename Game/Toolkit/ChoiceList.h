#pragma once
// Game.ChoiceList: a row of up to three choice buttons set up from an entry
// table of {name, kind} rows under a parent transform: each "Button" entry,
// in order, is a TouchButton over the GUI texture of the parent's child of
// that name (an empty slot when there is none). UpdateTouch records the
// first button tapped in the frame as selectedIndex (-1 until one is).
// CaptionedChoiceList adds a caption. Main thread only.

#include "Game/Toolkit/TouchButton.h"

#include "ScriptingApi/Core/Transform.h"

#include "Platform/Aotrun/Managed.h"

#include <cstdint>

namespace Game
{
using namespace Aotrun;

class ChoiceList : public System::Object
{
    KELTO_MANAGED_CLASS(ChoiceList, System::Object)

public:
    static constexpr int32_t kMaxButtons = 3;
    static constexpr const char* kButtonKind = "Button";

    KELTO_FIELD(public, Ref<Array<TouchButton>>, buttons);
    KELTO_FIELD(public, Ref<Array<Array<System::String>>>, entries);
    KELTO_FIELD(public, Ref<System::String>, prompt);
    KELTO_FIELD(public, int32_t, selectedIndex);

    void ctor();
    // A null table sets up no buttons.
    KELTO_METHOD(public_virtual, void, Setup,
                 (Ref<Array<Array<System::String>>> entryTable, Ref<KeltoEngine::Transform> parent));
    KELTO_METHOD(public_virtual, void, UpdateTouch, ());
    KELTO_METHOD(public_virtual, void, SetPrompt, (Ref<System::String> text));
};

class CaptionedChoiceList : public ChoiceList
{
    KELTO_MANAGED_CLASS(CaptionedChoiceList, ChoiceList)

public:
    KELTO_FIELD(public, Ref<System::String>, caption);

    KELTO_METHOD(public_virtual, void, SetCaption, (Ref<System::String> text));
};
} // namespace Game
