/*
 * Runs a card that shows one record and lets the player swap its two emblem pictures. SetRecord
 * fills the texts, sets both indices and remembers them; each arrow then steps an index and
 * redraws its picture, and IsChanged compares the current pair with the remembered one. Update
 * polls the buttons that Start creates, so Start has to come first, and SetBusy(true) stops the
 * polling altogether.
 */
#include "Game/Menus/LevelMenuD.h"

#include "Game/Effects/Audio/KeptSourceSound.h"
#include "Game/Menus/LevelMenuC.h"
#include "Game/Menus/RecordMenuParts.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using KeltoEngine::GUITexture;
using KeltoEngine::Texture;

void LevelMenuD::ctor() { editable = true; }

void LevelMenuD::Start()
{
    soundPlayer = As<SoundPlayer>(GetComponent(System::String::New(kSoundPlayerClassName)));
    firstPrevButton = New<TouchButton>(firstPrevTexture);
    firstNextButton = New<TouchButton>(firstNextTexture);
    secondPrevButton = New<TouchButton>(secondPrevTexture);
    secondNextButton = New<TouchButton>(secondNextTexture);
    // Other code may have written the editable field directly before this point. Passing it
    // through SetEditable brings the four arrow textures into line with it.
    SetEditable(editable);
    if (closeTexture)
        closeButton = New<TouchButton>(closeTexture);
}

void LevelMenuD::Update()
{
    if (busy)
        return;
    if (editable)
    {
        // Every arrow is asked every frame, so each keeps its tint current.
        if (ButtonFires(firstPrevButton))
            CycleFirstEmblem(false);
        if (ButtonFires(firstNextButton))
            CycleFirstEmblem(true);
        if (ButtonFires(secondPrevButton))
            CycleSecondEmblem(false);
        if (ButtonFires(secondNextButton))
            CycleSecondEmblem(true);
    }
    if (closeButton && ButtonFires(closeButton))
        Close();
}

void LevelMenuD::SetBusy(bool value) { busy = value; }

void LevelMenuD::PlaySound(int32_t index) { soundSource = PlayOnKeptSource(soundPlayer, soundSource, index); }

int32_t LevelMenuD::Step(int32_t index, int32_t count, bool forward)
{
    // With five entries, forward from 4 gives 0 and backward from 0 gives 4. With none, forward
    // gives 0 as well, because 1 >= 0.
    if (forward)
        return index + 1 >= count ? 0 : index + 1;
    // An empty list keeps index 0.
    return index - 1 < 0 ? (count > 0 ? count - 1 : 0) : index - 1;
}

void LevelMenuD::Show(const Ref<GUITexture>& image, const Ref<Array<Texture>>& pictures, int32_t index)
{
    // An index the list lacks (a record from elsewhere) shows no picture
    // rather than failing the card.
    image->set_texture(index >= 0 && index < pictures->Length() ? pictures[index] : Ref<Texture>());
}

void LevelMenuD::CycleFirstEmblem(bool forward)
{
    PlaySound(StepSound);
    firstIndex = Step(firstIndex, firstTextures->Length(), forward);
    Show(firstEmblemImage, firstTextures, firstIndex);
}

void LevelMenuD::CycleSecondEmblem(bool forward)
{
    PlaySound(StepSound);
    secondIndex = Step(secondIndex, secondTextures->Length(), forward);
    Show(secondEmblemImage, secondTextures, secondIndex);
}

void LevelMenuD::Close()
{
    // The sound comes first and does not depend on an owner. The closing sequence belongs to the
    // board, but the coroutine is started on this card.
    PlaySound(CloseSound);
    if (owner)
        StartCoroutine(owner->CloseCard());
}

// Positions are compared, not presses: a step forward and back again, or a full round of the list,
// counts as unchanged.
bool LevelMenuD::IsChanged() { return firstIndex != savedFirstIndex || secondIndex != savedSecondIndex; }

void LevelMenuD::SetRecord(Ref<RecordEntry> record)
{
    nameText->set_text(record->playerId);
    // The index is taken as the record gives it, even when the list has no such entry, and saved
    // unaltered below. Loading a record therefore never counts as a change by itself.
    firstIndex = record->iconIndex;
    Show(firstEmblemImage, firstTextures, firstIndex);
    secondIndex = record->badgeIndex;
    Show(secondEmblemImage, secondTextures, secondIndex);
    valueText2->set_text(""_s + record->stat1);
    valueText3->set_text(""_s + record->stat2);
    valueText4->set_text(""_s + record->stat3);
    valueText5->set_text(""_s + record->stat4);
    valueText6->set_text(""_s + record->stat5);
    savedFirstIndex = firstIndex;
    savedSecondIndex = secondIndex;
}

void LevelMenuD::SetEditable(bool value)
{
    editable = value;
    firstPrevTexture->set_enabled(value);
    firstNextTexture->set_enabled(value);
    secondPrevTexture->set_enabled(value);
    secondNextTexture->set_enabled(value);
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::LevelMenuD, "Assembly-CSharp", "Game", "LevelMenuD") {}
