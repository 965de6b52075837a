/*
 * Holds the input tests and the common start of a GUI pass for the scene list screens. It keeps no
 * state: the callers decide from the returned count or flag whether to open the list or quit, and
 * call BeginPass before drawing their own buttons.
 */
#include "Game/Menus/SceneListInput.h"

#include "ScriptingApi/Core/Application.h"
#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Input/Input.h"
#include "ScriptingApi/IMGUI/GUI.h"
#include "ScriptingApi/IMGUI/GUISkin.h"
#include "ScriptingApi/Math/Rect.h"
#include "ScriptingApi/Math/Vector3.h"
#include "ScriptingApi/Rendering/Screen.h"
#include "ScriptingApi/Text/GUIElement.h"

namespace Game::SceneList
{
using KeltoEngine::Input;

namespace
{
constexpr int32_t kQuitPlatform = 11;
constexpr int32_t kEscapeKey = 27;
constexpr int32_t kMenuKey = 319;
} // namespace

int32_t TouchesBeganOn(Ref<KeltoEngine::GUITexture> element, bool announce)
{
    int32_t began = 0;
    for (int32_t i = 0; i < Input::get_touchCount(); ++i)
    {
        const KeltoEngine::Touch touch = Input::GetTouch(i);
        const KeltoEngine::Vector2 at = touch.get_position();
        // Only the Began phase counts, so a finger resting on the element is counted in one frame
        // and not again while it stays down.
        if (touch.get_phase() != KeltoEngine::TouchPhase::Began || !element->HitTest(KeltoEngine::Vector3(at.x, at.y, 0)))
            continue;
        ++began;
        if (announce)
        {
            KeltoEngine::ScriptBehaviour::LogMessage("Scene list opened by touch"_s);
            Input::ResetInputAxes();
        }
    }
    return began;
}

bool QuitKeyHeld()
{
    // The platform is tested first; elsewhere the keys are not read at all.
    return KeltoEngine::Application::get_platform() == kQuitPlatform &&
           (Input::GetKey(kEscapeKey) || Input::GetKey(kMenuKey));
}

void BeginPass(Ref<KeltoEngine::Font> font, bool loadingShown, Ref<KeltoEngine::Texture> loadingImage)
{
    using KeltoEngine::Screen;
    KeltoEngine::GUI::get_skin()->set_font(font);
    // The image comes before the caller's buttons, so these lie on top of it. It is stretched to
    // the screen without keeping its proportions, and drawn without alpha blending.
    if (loadingShown)
        KeltoEngine::GUI::DrawTexture(
            KeltoEngine::Rect(0, 0, static_cast<float>(Screen::get_width()), static_cast<float>(Screen::get_height())),
            loadingImage, KeltoEngine::ScaleMode::StretchToFill, false);
}
} // namespace Game::SceneList
