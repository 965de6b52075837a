#pragma once
// Game.OptionsMenu: a developer menu drawn in the GUI pass. A column of six
// buttons in one laid-out window: four open or close a section under
// themselves (level list, login form, skin choice, information text; at
// most one is open, the login form at start), one opens the developer web
// page and one quits. A second window shows messages, the supported
// resolutions first. Sizes follow the screen width (reference 800 pixels).
// Nothing is saved; no game screen opens it.
//
// Main thread only, in its frame and GUI passes.

#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/IMGUI/GUISkin.h"
#include "ScriptingApi/Math/Rect.h"
#include "ScriptingApi/Math/Vector2.h"

#include "Platform/Aotrun/Managed.h"

#include <cstdint>

namespace Game
{
using namespace Aotrun;

class OptionsMenu : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(OptionsMenu, KeltoEngine::ScriptBehaviour)

public:
    // Indices of the six buttons in buttonLabels.
    struct StaticFields
    {
        KELTO_STATIC_FIELDS
        KELTO_FIELD(public, int32_t, SectionLevels);
        KELTO_FIELD(public, int32_t, SectionLogin);
        KELTO_FIELD(public, int32_t, SectionSkins);
        KELTO_FIELD(public, int32_t, SectionInfo);
        KELTO_FIELD(public, int32_t, ActionLink);
        KELTO_FIELD(public, int32_t, ActionQuit);
    };
    KELTO_STATICS(StaticFields)
    static void cctor();

    // Slot 0 stands for the engine's default skin; set on the scene object.
    KELTO_FIELD(public, Ref<Array<KeltoEngine::GUISkin>>, skins);
    KELTO_FIELD(public, float, referenceWidth);
    // Start's layout, in screen pixels.
    KELTO_FIELD(public, float, scale);
    KELTO_FIELD(public, float, unit);
    KELTO_FIELD(public, float, unitWidth);
    KELTO_FIELD(public, float, unitHeight);
    KELTO_FIELD(public, float, buttonWidth);
    KELTO_FIELD(public, float, rowHeight);
    KELTO_FIELD(public, float, tallRowHeight);
    KELTO_FIELD(public, float, listHeight);
    KELTO_FIELD(public, float, messageViewHeight);
    KELTO_FIELD(public, float, windowWidth);
    KELTO_FIELD(public, float, windowHeight);
    KELTO_FIELD(public, float, messageWidth);
    KELTO_FIELD(public, float, messageHeight);
    // Each GUI pass stores back what the window call returns.
    KELTO_FIELD(public, KeltoEngine::Rect, mainWindowRect);
    KELTO_FIELD(public, KeltoEngine::Rect, messageWindowRect);
    KELTO_FIELD(public, bool, showMessageWindow);
    KELTO_FIELD(public, Ref<System::String>, messageText);
    KELTO_FIELD(public, KeltoEngine::Vector2, mainScroll);
    KELTO_FIELD(public, KeltoEngine::Vector2, levelScroll);
    KELTO_FIELD(public, KeltoEngine::Vector2, infoScroll);
    KELTO_FIELD(public, KeltoEngine::Vector2, messageScroll);
    KELTO_FIELD(public, Ref<Array<System::String>>, buttonLabels);
    KELTO_FIELD(public, Ref<Array<System::String>>, levelNames);
    KELTO_FIELD(public, Ref<System::String>, infoText);
    KELTO_FIELD(public, int32_t, selectedLevel);
    KELTO_FIELD(public, Ref<System::String>, userName);
    // Never logged.
    KELTO_FIELD(public, Ref<System::String>, password);
    // Drawn and kept; nothing reads it.
    KELTO_FIELD(public, bool, loginToggle);
    // openSection values of the four sections.
    KELTO_FIELD(public, int32_t, levelsMask);
    KELTO_FIELD(public, int32_t, loginMask);
    KELTO_FIELD(public, int32_t, skinsMask);
    KELTO_FIELD(public, int32_t, infoMask);
    KELTO_FIELD(public, int32_t, noSection);
    // noSection or exactly one mask.
    KELTO_FIELD(public, int32_t, openSection);
    // 0: no skin is set (the engine's default applies).
    KELTO_FIELD(public, int32_t, skinIndex);

    void ctor();
    KELTO_METHOD(public_virtual, void, Awake, ());
    // The layout, then the resolution report.
    KELTO_METHOD(public_virtual, void, Start, ());
    KELTO_METHOD(public_virtual, void, OnGUI, ());
    // Window 0's contents: the buttons, their sections, drag scrolling.
    KELTO_METHOD(public_virtual, void, DrawMainWindow, (int32_t windowId));
    // Shows the message window with text.
    KELTO_METHOD(public_virtual, void, ShowMessage, (Ref<System::String> text));
    // Window 1's contents; it takes the front and the focus and uses every
    // input event it is given (never a layout or repaint event).
    KELTO_METHOD(public_virtual, void, DrawMessageWindow, (int32_t windowId));

    // The fixed texts tests and scenes refer to.
    static constexpr const char* kHostComponent = "SessionHost";
    static constexpr const char* kEmptySkinCaption = "(no skin)";
    static constexpr char16_t kMaskChar = u'*';

private:
    void ComputeLayout();
    Ref<System::String> ResolutionReport();
    void DrawSection(int32_t index);
    void DrawLevelList();
    void DrawLogin();
    void DrawSkins();
    void DrawInfo();
    // The submit button's steps; nothing is sent without a host.
    void SubmitLogin();
};
} // namespace Game
