#pragma once
// Game.LevelMenuE: the profile editor of the record edition, with two
// pages: the name page (the name entry panel) and the emblem page (the
// record card on the player's own record, always editable). A new name
// goes to the record screen, which blocks the screen (busy) until its
// request ends and closes the name entry once the name is taken. Leaving
// (done or back) with changed emblems sends them, waits a second, stores
// them in the own record and saves section 11; unchanged, it leaves at
// once. Leaving always loads the title scene.
//
// Main thread only; the leaving sequence is a coroutine.

#include "Game/Effects/Audio/SoundPlayer.h"
#include "Game/Toolkit/TouchButton.h"

#include "ScriptingApi/Audio/AudioSource.h"
#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/Managed.h"

#include <cstdint>

namespace Game
{
using namespace Aotrun;

class LevelMenuD;
class RecordScreen;
class TextInputPanel;

class LevelMenuE : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(LevelMenuE, KeltoEngine::ScriptBehaviour)

public:
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, doneButtonTexture);
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, nameTabTexture);
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, emblemTabTexture);
    KELTO_FIELD(public, Ref<TouchButton>, doneButton);
    KELTO_FIELD(public, Ref<TouchButton>, nameTabButton);
    KELTO_FIELD(public, Ref<TouchButton>, emblemTabButton);
    // Optional: without it the name page is empty.
    KELTO_FIELD(public, Ref<TextInputPanel>, nameEntry);
    KELTO_FIELD(public, Ref<LevelMenuD>, card);
    KELTO_FIELD(public, Ref<RecordScreen>, recordBook);
    KELTO_FIELD(public, bool, busy);
    KELTO_FIELD(public, Ref<SoundPlayer>, soundPlayer);
    KELTO_FIELD(public, Ref<KeltoEngine::AudioSource>, soundSource);

    // Seconds between sending changed emblems and leaving.
    static constexpr float kSendPause = 1.0f;

    KELTO_METHOD(public_virtual, void, Start, ());
    KELTO_METHOD(public_virtual, void, Update, ());
    // Also locks the name entry. The record screen clears it.
    KELTO_METHOD(public_virtual, void, SetBusy, (bool value));
    // 0 tabs and accepted input, 1 refused input, 3 leaving.
    KELTO_METHOD(public_virtual, void, PlaySound, (int32_t clip));
    KELTO_METHOD(public_virtual, Enumerator, SaveAndLeave, ());
    KELTO_METHOD(public_virtual, void, ShowNameTab, ());
    KELTO_METHOD(public_virtual, void, ShowEmblemTab, ());
    KELTO_METHOD(public_virtual, void, ShowNameEntry, (bool show));
    KELTO_METHOD(public_virtual, void, ShowCard, (bool show));
    // A new name from the name entry, sent to the record screen.
    KELTO_METHOD(public_virtual, void, OnNameEntered, (Ref<System::String> name));
    // Opens or closes the name entry; the record screen closes it once the
    // name is registered.
    KELTO_METHOD(public_virtual, void, SetClaimButtonVisible, (bool show));

private:
    static bool NameRegistered();
    static void LoadTitleScene();
};
} // namespace Game
