#pragma once
// The one body of the pause panels PanelTwinA and PanelTwinB, which differ
// only in their controller's type (looked up at awake, paused and ended by
// retire) and the options panel's owner mode. Included by the two panels'
// sources only. Main thread only.

#include "Game/Battle/Dialogs/OptionsPanel.h"
#include "Game/Battle/PanelNavigation.h"
#include "Game/Core/PlayTrace.h"
#include "Game/Battle/Player/PlayerController.h"
#include "Game/State/GameState.h"
#include "Game/Toolkit/GridNavigator.h"
#include "Game/Toolkit/GuiPalette.h"
#include "Game/Toolkit/KeyInputController.h"
#include "Game/Toolkit/TouchButton.h"

#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Text/GUIElement.h"

#include <string>

namespace Game::PauseTwinPanel
{
inline constexpr int32_t kButtonCount = 3;
inline constexpr int32_t kResumeRow = 0, kHudRow = 1, kRetireRow = 2;
inline constexpr int32_t kChoiceSound = 0, kRetireSound = 1;

template<class Panel, class Controller>
struct Operations
{
    static void Awake(Panel& panel)
    {
        panel.controller = panel.controllerObject->template GetComponent<Controller>();
        panel.hud = panel.hudObject->template GetComponent<OptionsPanel>();
        panel.buttons = Array<TouchButton>::New(kButtonCount);
        for (int32_t i = 0; i < kButtonCount; ++i)
            panel.buttons[i] = New<TouchButton>(panel.buttonTextures[i]);
        panel.keyInput = GameState::GetKeyInput();
        panel.navigator = GameState::GetNavigator();
    }

    static void Start(Panel& panel, const char* className)
    {
        const std::string missing = std::string(className) + ": no player controller";
        panel.player = PlayerController::FindTagged(missing.c_str());
    }

    static void PlaySound(Panel& panel, int32_t index)
    {
        if (panel.player)
            panel.player->AddWeaponSound(index);
    }

    static void Show(Panel& panel, bool visible)
    {
        panel.get_gameObject()->SetActiveRecursively(visible);
        panel.SetBanner(visible);
        if (!visible || !panel.navigator)
            return;
        const Ref<GridNavigator>& navigator = panel.navigator;
        navigator->Reset();
        const KeltoEngine::Color normal = GuiPalette::Statics().tint0;
        for (int32_t i = 0; i < kButtonCount; ++i)
            panel.buttonTextures[i]->set_color(normal);
        for (int32_t i = 0; i < kButtonCount; ++i)
            navigator->AddEntry(panel.buttonTextures[i]->get_gameObject(), 0, i);
        navigator->RecountColumns();
        navigator->RecountRows(0);
        navigator->Select(0, kResumeRow);
    }

    static void SetBanner(Panel& panel, bool show)
    {
        if (!panel.banner)
        {
            panel.banner = GameState::CreateBannerIfEnabled(4, 0, 1, 1, 2, 0.0f, 0.0f);
            return;
        }
        if (!show)
            KeltoEngine::Object::Destroy(panel.banner);
    }

    static void Run(Panel& panel, int32_t row)
    {
        switch (row)
        {
        case kResumeRow: panel.Resume(); break;
        case kHudRow: panel.OpenHudPanel(); break;
        case kRetireRow: panel.Retire(); break;
        default: break;
        }
    }

    static void Update(Panel& panel)
    {
        const bool navigationActive = !panel.keyInput || panel.keyInput->IsKeyNavigationActive();
        if (panel.navigator)
        {
            panel.navigator->UpdateBlink(navigationActive);
            if (GuiUtil::EditorKeyUpX())
                Run(panel, panel.navigator->GetRow());
            if (GuiUtil::EditorKeyUpArrowUp())
            {
                panel.PlaySound(kChoiceSound);
                panel.navigator->MoveRow(false);
            }
            else if (GuiUtil::EditorKeyUpArrowDown())
            {
                panel.PlaySound(kChoiceSound);
                panel.navigator->MoveRow(true);
            }
        }
        const GuiPalette::StaticFields& palette = GuiPalette::Statics();
        for (int32_t i = 0; i < kButtonCount; ++i)
        {
            if (!GuiUtil::IsButtonHeld(panel.buttons[i], palette.tint0, palette.tint3))
                continue;
            PanelNavigation::FollowHeldButton(panel.navigator, i);
            if (GuiUtil::IsButtonTapped(panel.buttons[i], palette.tint3, palette.tint1))
                Run(panel, i);
            return;
        }
    }

    static void Retire(Panel& panel)
    {
        panel.PlaySound(kRetireSound);
        if (panel.navigator)
            panel.navigator->Clear();
        panel.PlaySound(kRetireSound);
        // Through the controller's pause switch, which resumes and hides this
        // panel: left up, it would stay live over the result screen, where a
        // second tap would end (and pay) the stage again.
        TracePlay("retired"_s);
        panel.controller->ShowPausePanel(false);
        // The mode's stage end takes "failed": retiring ends the stage not cleared.
        panel.controller->EndBattle(true);
    }

    static void OpenHudPanel(Panel& panel, int32_t ownerMode)
    {
        panel.PlaySound(kChoiceSound);
        panel.Show(false);
        panel.hud->SetVisible(true);
        panel.hud->Open(panel.get_gameObject(), ownerMode);
    }

    static void Resume(Panel& panel)
    {
        panel.PlaySound(kChoiceSound);
        // The mode controllers' SetPaused leaves the panel alone; their pause
        // switch resumes and hides it.
        panel.controller->ShowPausePanel(false);
    }
};
} // namespace Game::PauseTwinPanel
