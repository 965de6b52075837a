#pragma once
// Game.LevelMenuD: the record card: one record in full (id, icon and badge
// pictures, five numbers). Editable, two pickers step through the icon and
// badge picture lists, wrapping both ways; read-only, their arrows are
// disabled and ignored. The card keeps the indices its record gave, so its
// owner can tell a change (IsChanged). Its close button, when it has one,
// runs the owning board's close sequence. The record board opens it for a
// row; the profile editor uses it as its emblem page.
//
// Main thread only.

#include "Game/Effects/Audio/SoundPlayer.h"
#include "Game/Effects/Records/RecordEntry.h"
#include "Game/Toolkit/TouchButton.h"

#include "ScriptingApi/Audio/AudioSource.h"
#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Rendering/Texture.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/Managed.h"

#include <cstdint>

namespace Game
{
using namespace Aotrun;

class LevelMenuC;

class LevelMenuD : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(LevelMenuD, KeltoEngine::ScriptBehaviour)

public:
    // The board whose close sequence the close button runs; may be unset.
    KELTO_FIELD(public, Ref<LevelMenuC>, owner);
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, firstEmblemImage);
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, firstPrevTexture);
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, firstNextTexture);
    KELTO_FIELD(public, Ref<TouchButton>, firstPrevButton);
    KELTO_FIELD(public, Ref<TouchButton>, firstNextButton);
    KELTO_FIELD(public, Ref<KeltoEngine::GUIText>, nameText);
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, secondEmblemImage);
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, secondPrevTexture);
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, secondNextTexture);
    KELTO_FIELD(public, Ref<TouchButton>, secondPrevButton);
    KELTO_FIELD(public, Ref<TouchButton>, secondNextButton);
    // stat1 to stat5 in decimal.
    KELTO_FIELD(public, Ref<KeltoEngine::GUIText>, valueText2);
    KELTO_FIELD(public, Ref<KeltoEngine::GUIText>, valueText3);
    KELTO_FIELD(public, Ref<KeltoEngine::GUIText>, valueText4);
    KELTO_FIELD(public, Ref<KeltoEngine::GUIText>, valueText5);
    KELTO_FIELD(public, Ref<KeltoEngine::GUIText>, valueText6);
    // Optional: without it the card has no close button.
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, closeTexture);
    KELTO_FIELD(public, Ref<TouchButton>, closeButton);
    // The icon picker's index into firstTextures, the badge picker's into
    // secondTextures.
    KELTO_FIELD(public, int32_t, firstIndex);
    KELTO_FIELD(public, int32_t, secondIndex);
    KELTO_FIELD(public, Ref<Array<KeltoEngine::Texture>>, firstTextures);
    KELTO_FIELD(public, Ref<Array<KeltoEngine::Texture>>, secondTextures);
    // The indices as the last SetRecord left them.
    KELTO_FIELD(public, int32_t, savedFirstIndex);
    KELTO_FIELD(public, int32_t, savedSecondIndex);
    KELTO_FIELD(public, bool, editable);
    KELTO_FIELD(public, bool, busy);
    KELTO_FIELD(public, Ref<SoundPlayer>, soundPlayer);
    KELTO_FIELD(public, Ref<KeltoEngine::AudioSource>, soundSource);

    KELTO_CONSTANT(public, int32_t, StepSound, 0);
    KELTO_CONSTANT(public, int32_t, CloseSound, 3);

    void ctor();
    KELTO_METHOD(public_virtual, void, Start, ());
    KELTO_METHOD(public_virtual, void, Update, ());
    KELTO_METHOD(public_virtual, void, SetBusy, (bool value));
    // Silent without a sound player.
    KELTO_METHOD(public_virtual, void, PlaySound, (int32_t index));
    KELTO_METHOD(public_virtual, void, CycleFirstEmblem, (bool forward));
    KELTO_METHOD(public_virtual, void, CycleSecondEmblem, (bool forward));
    KELTO_METHOD(public_virtual, void, Close, ());
    KELTO_METHOD(public_virtual, bool, IsChanged, ());
    KELTO_METHOD(public_virtual, void, SetRecord, (Ref<RecordEntry> record));
    // The four arrows enabled with the pickers.
    KELTO_METHOD(public_virtual, void, SetEditable, (bool value));

private:
    // index stepped one way through a list of count entries, wrapping.
    static int32_t Step(int32_t index, int32_t count, bool forward);
    static void Show(const Ref<KeltoEngine::GUITexture>& image, const Ref<Array<KeltoEngine::Texture>>& pictures,
                     int32_t index);
};
} // namespace Game
