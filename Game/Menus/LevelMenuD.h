#pragma once
// Game.LevelMenuD: the record card: one record's name, two emblem pictures
// with their pickers and five numbers. Declared here with its fields and
// what the profile editor calls; the card's own work completes it.

#include "Game/Effects/Audio/SoundPlayer.h"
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
class RecordEntry;

class LevelMenuD : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(LevelMenuD, KeltoEngine::ScriptBehaviour)

public:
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
    KELTO_FIELD(public, Ref<KeltoEngine::GUIText>, valueText2);
    KELTO_FIELD(public, Ref<KeltoEngine::GUIText>, valueText3);
    KELTO_FIELD(public, Ref<KeltoEngine::GUIText>, valueText4);
    KELTO_FIELD(public, Ref<KeltoEngine::GUIText>, valueText5);
    KELTO_FIELD(public, Ref<KeltoEngine::GUIText>, valueText6);
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, closeTexture);
    KELTO_FIELD(public, Ref<TouchButton>, closeButton);
    KELTO_FIELD(public, int32_t, firstIndex);
    KELTO_FIELD(public, int32_t, secondIndex);
    KELTO_FIELD(public, Ref<Array<KeltoEngine::Texture>>, firstTextures);
    KELTO_FIELD(public, Ref<Array<KeltoEngine::Texture>>, secondTextures);
    KELTO_FIELD(public, int32_t, savedFirstIndex);
    KELTO_FIELD(public, int32_t, savedSecondIndex);
    KELTO_FIELD(public, bool, editable);
    KELTO_FIELD(public, bool, busy);
    KELTO_FIELD(public, Ref<SoundPlayer>, soundPlayer);
    KELTO_FIELD(public, Ref<KeltoEngine::AudioSource>, soundSource);

    void ctor();

    // Either picker moved away from the indices SetRecord gave.
    KELTO_METHOD(public_virtual, bool, IsChanged, ());
    // Shows the record and remembers its two picture indices.
    KELTO_METHOD(public_virtual, void, SetRecord, (Ref<RecordEntry> record));
};
} // namespace Game
