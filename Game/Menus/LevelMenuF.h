#pragma once
// Game.LevelMenuF: a panel of pictures shown one at a time with a "page of
// pages" label. The next and previous buttons and a horizontal flick on the
// picture turn the page (wrapping at both ends; a flick turns at most one
// page per touch begun on the picture, without a sound); the exit button
// plays the exit sound and loads the title scene. Key navigation (editor
// keys) over a grid of the next (column 0) and exit (column 1) buttons;
// left brings the next picture and right the previous one in column 0.
//
// Main thread only.

#include "Game/Effects/Audio/SoundPlayer.h"
#include "Game/Toolkit/GridNavigator.h"
#include "Game/Toolkit/KeyInputController.h"
#include "Game/Toolkit/TouchButton.h"

#include "ScriptingApi/Audio/AudioSource.h"
#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Math/Rect.h"
#include "ScriptingApi/Rendering/Texture.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/Managed.h"

#include <cstdint>

namespace Game
{
using namespace Aotrun;

class LevelMenuF : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(LevelMenuF, KeltoEngine::ScriptBehaviour)

public:
    // Shows the current picture; its pixel inset is the flick area.
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, pageTexture);
    KELTO_FIELD(public, Ref<KeltoEngine::GUIText>, pageLabel);
    // At least one picture, in page order.
    KELTO_FIELD(public, Ref<Array<KeltoEngine::Texture>>, pages);
    // [0] exit, [1] next, [2] previous.
    KELTO_FIELD(public, Ref<Array<KeltoEngine::GUITexture>>, buttonTextures);
    KELTO_FIELD(public, Ref<Array<TouchButton>>, buttons);
    // Pixels of horizontal movement in one frame that make a flick (24,
    // times the layout scale from Awake).
    KELTO_FIELD(public, float, swipeThreshold);
    KELTO_FIELD(public, bool, swiping);
    KELTO_FIELD(public, int32_t, swipeFingerId);
    KELTO_FIELD(public, KeltoEngine::Rect, pageRect);
    KELTO_FIELD(public, int32_t, pageCount);
    KELTO_FIELD(public, int32_t, pageIndex);
    KELTO_FIELD(public, Ref<KeyInputController>, keyInput);
    KELTO_FIELD(public, Ref<GridNavigator>, navigator);
    // (row, column) per button: the cell a held button moves the selection to.
    KELTO_FIELD(public, Ref<Array<Array<int32_t>>>, buttonCells);
    KELTO_FIELD(public, Ref<SoundPlayer>, soundPlayer);
    KELTO_FIELD(public, Ref<KeltoEngine::AudioSource>, soundSource);

    void ctor();
    KELTO_METHOD(public_virtual, void, Awake, ());
    KELTO_METHOD(public_virtual, void, Start, ());
    KELTO_METHOD(public_virtual, void, SetVisible, (bool show));
    KELTO_METHOD(public_virtual, void, ResetSwipe, ());
    KELTO_METHOD(public_virtual, void, Update, ());
    KELTO_METHOD(public_virtual, void, PreviousPage, ());
    KELTO_METHOD(public_virtual, void, NextPage, ());
    KELTO_METHOD(public_virtual, void, RefreshPageLabel, ());
    KELTO_METHOD(public_virtual, void, Close, ());
    KELTO_METHOD(public_virtual, void, ExitToTitleScene, ());
    KELTO_METHOD(public_virtual, void, OnPreviousButton, ());
    KELTO_METHOD(public_virtual, void, OnNextButton, ());
    // 0: page turn and move; 1: exit. Silent without a sound player.
    KELTO_METHOD(public_virtual, void, PlaySound, (int32_t index));

private:
    void BuildNavigatorGrid();
    void HandleKeys();
    // True when a held button ended the frame.
    bool HandleButtons();
    void HandleFlick();
    void ShowPage();
};
} // namespace Game
