/*
 * Keeps two prefab copies on display, one at each anchor, and toggles three separately assigned
 * objects. Show checks its references, corrects the choices and replaces each copy through Place,
 * storing the new one so that the next call can destroy it. The hide and show methods all go
 * through SetShown and do not touch those copies.
 */
#include "Game/Effects/ModelSwitcher.h"

#include "Game/Core/DevelopmentLog.h"
#include "Game/Effects/EffectTexts.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using KeltoEngine::GameObject;
using KeltoEngine::Transform;
using System::String;

void ModelSwitcher::ctor()
{
    firstChoice = 1;
    secondChoice = 1;
}

void ModelSwitcher::Show(int32_t first, int32_t second)
{
    // Tested before anything changes, so a rejected call leaves the stored choices and the copies
    // as they were.
    if (!firstAnchor || !secondAnchor || !prefabs || prefabs->Length() == 0)
    {
        LogErrorInDevelopment(String::New(EffectTexts::kSwitcherUnset));
        return;
    }
    firstChoice = first;
    secondChoice = second;
    // Zero would become index -1 in Place; other values pass through unchanged.
    if (firstChoice == 0)
    {
        LogErrorInDevelopment(String::New(EffectTexts::kFirstChoiceZero));
        firstChoice = 1;
    }
    if (secondChoice == 0)
    {
        LogErrorInDevelopment(String::New(EffectTexts::kSecondChoiceZero));
        secondChoice = 1;
    }
    // The first model is fully replaced before the second is touched, so an index error from the
    // second choice leaves the new first model in place.
    if (firstInstance)
        Destroy(firstInstance);
    firstInstance = Place(firstChoice, firstAnchor);
    if (secondInstance)
        Destroy(secondInstance);
    secondInstance = Place(secondChoice, secondAnchor);
}

Ref<GameObject> ModelSwitcher::Place(int32_t choice, Ref<Transform> anchor)
{
    // Choice 3 takes prefabs[2]. The copy is created in the anchor's pose and then parented, so it
    // follows the anchor from there on.
    Ref<GameObject> copy = Instantiate(prefabs[choice - 1], anchor->get_position(), anchor->get_rotation());
    copy->get_transform()->set_parent(anchor);
    return copy;
}

// The caller passes its own message, so the log tells which operation found its object unset.
void ModelSwitcher::SetShown(Ref<GameObject> target, bool shown, const char* unsetError)
{
    if (target)
        target->SetActiveRecursively(shown);
    else
        LogErrorInDevelopment(String::New(unsetError));
}

void ModelSwitcher::HideFirst() { SetShown(objectA, false, EffectTexts::kHideFirstUnset); }
void ModelSwitcher::HideSecond() { SetShown(objectB, false, EffectTexts::kHideSecondUnset); }
void ModelSwitcher::HideThird() { SetShown(objectC, false, EffectTexts::kHideThirdUnset); }
void ModelSwitcher::ShowFirst() { SetShown(objectA, true, EffectTexts::kShowFirstUnset); }
void ModelSwitcher::ShowSecond() { SetShown(objectB, true, EffectTexts::kShowSecondUnset); }
void ModelSwitcher::ShowThird() { SetShown(objectC, true, EffectTexts::kShowThirdUnset); }

// The copies hang under the anchors, so they go too only if the anchors are below this object.
void ModelSwitcher::DestroySelf() { Destroy(get_gameObject()); }
} // namespace Game

KELTO_REGISTER_CLASS(Game::ModelSwitcher, "Assembly-CSharp", "Game", "ModelSwitcher") {}
