#pragma once
// Game.QuitMenuScreen: the start-up scene's script. Three stages, then the
// scene after the start-up screens:
// 1. pictures: the splash sequence on the object's own GUI texture over the
//    splashBackground camera colour;
// 2. logo: the picture hidden, logoElement shown, the camera logoBackground,
//    for holdTime seconds;
// 3. notice: the notice text (drawn in the GUI pass inside the pixel inset
//    of the hidden textAreaTexture, scrolled by a finger moving over it)
//    with an accept and a quit touch button. Accept records and saves the
//    acceptance (save section 12) and loads the next scene; quit ends the
//    application without saving. A notice accepted in an earlier run, or
//    showNotice false, loads the next scene instead (asked every frame
//    until the scene is replaced).
// Counts scaled time. Main thread only.

#include "ScriptingApi/Core/Behaviour.h"
#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/IMGUI/GUISkin.h"
#include "ScriptingApi/Math/Color.h"
#include "ScriptingApi/Math/Rect.h"
#include "ScriptingApi/Math/Vector2.h"
#include "ScriptingApi/Rendering/Texture.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Game/Toolkit/TouchButton.h"

#include "Platform/Aotrun/Managed.h"

#include <cstdint>

namespace Game
{
using namespace Aotrun;

class QuitMenuScreen : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(QuitMenuScreen, KeltoEngine::ScriptBehaviour)

public:
    KELTO_FIELD(public, KeltoEngine::Color, splashBackground);
    // The pictures in playing order (at least one).
    KELTO_FIELD(public, Ref<Array<KeltoEngine::Texture>>, frames);
    KELTO_FIELD(public, float, frameInterval);
    // The last picture's time; also the logo stage's length.
    KELTO_FIELD(public, float, holdTime);
    KELTO_FIELD(public, KeltoEngine::Color, logoBackground);
    KELTO_FIELD(public, Ref<KeltoEngine::Behaviour>, logoElement);
    KELTO_FIELD(public, Ref<KeltoEngine::Behaviour>, noticeFrame);
    KELTO_FIELD(public, bool, showNotice);
    // Its label, text field and button font sizes are set at Start (the skin
    // is shared: the sizes hold for its later users).
    KELTO_FIELD(public, Ref<KeltoEngine::GUISkin>, noticeSkin);
    KELTO_FIELD(public, Ref<KeltoEngine::Behaviour>, noticeElement);
    // Its pixel inset is the notice text area; kept hidden.
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, textAreaTexture);
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, acceptTexture);
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, quitTexture);
    KELTO_FIELD(public, Ref<TouchButton>, acceptButton);
    KELTO_FIELD(public, Ref<TouchButton>, quitButton);
    // (0, 0, width, height) of the text area, set when the notice opens.
    KELTO_FIELD(public, KeltoEngine::Rect, textRect);
    // Seconds since the last stage event.
    KELTO_FIELD(public, float, timer);
    KELTO_FIELD(public, int32_t, frameIndex);
    KELTO_FIELD(public, bool, noticeVisible);
    KELTO_FIELD(public, int32_t, stateFrames);
    KELTO_FIELD(public, int32_t, stateLogo);
    KELTO_FIELD(public, int32_t, stateNotice);
    // stateNotice + 1 once the notice is shown.
    KELTO_FIELD(public, int32_t, state);
    KELTO_FIELD(public, int32_t, labelFontSize);
    KELTO_FIELD(public, int32_t, buttonFontSize);
    KELTO_FIELD(public, int32_t, textFieldFontSize);
    KELTO_FIELD(public, KeltoEngine::Vector2, scrollPosition);
    KELTO_FIELD(public, Ref<System::String>, noticeText);

    void ctor();
    KELTO_METHOD(public_virtual, void, Awake, ());
    KELTO_METHOD(public_virtual, void, Start, ());
    KELTO_METHOD(public_virtual, void, Update, ());
    // The picture at frameIndex on the own GUI texture; frameIndex + 1.
    KELTO_METHOD(public_virtual, void, ShowNextFrame, ());
    KELTO_METHOD(public_virtual, void, LoadNextScene, ());
    KELTO_METHOD(public_virtual, void, OnGUI, ());

    // The custom style of noticeSkin the notice text is drawn in.
    static constexpr const char* kNoticeTextStyle = "noticetext";
    // A finger's travel scrolls the text four times as far.
    static constexpr float kScrollSpeed = 4;

private:
    void StepStage();
    void OpenNotice();
    void HandleNoticeInput();
};
} // namespace Game
