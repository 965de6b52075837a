/*
 * Opens the analytics session, adds the first level and makes one delayed call. Start does the
 * first two in a single step; Update then counts delay down and calls the target when it runs out.
 */
#include "Game/Effects/Services/StartupScript.h"

#include "Game/Battle/Dialogs/FadePanel.h"
#include "Game/Effects/Services/ServicesTexts.h"
#include "Game/Plugins/AnalyticsBinding.h"
#include "Game/State/GameState.h"

#include "ScriptingApi/Core/Application.h"
#include "ScriptingApi/Core/SystemInfo.h"
#include "ScriptingApi/Core/Time.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
// Does nothing by itself; a derived class overrides it to react to the call.
void StartupTarget::OnStartupDelay(bool) {}

void StartupScript::ctor() { delay = 0.5f; }

void StartupScript::Start()
{
    GameState::StaticFields& state = GameState::Statics();
    if (state.analyticsEnabled && !state.analyticsSessionStarted)
    {
        // Set first: a second start in this run only loads the level.
        state.analyticsSessionStarted = true;
        Ref<AnalyticsParameters> parameters = New<AnalyticsParameters>();
        parameters->Add(ServicesTexts::DeviceParameter(), KeltoEngine::SystemInfo::get_deviceModel() +
                                                                ServicesTexts::DeviceSeparator() +
                                                                KeltoEngine::SystemInfo::get_operatingSystem());
        // The session is started before the event is logged.
        AnalyticsBinding::StartSession(ServicesTexts::AnalyticsKey(), false);
        AnalyticsBinding::LogEvent(ServicesTexts::StartupEvent(), parameters, false);
        AnalyticsBinding::SetSessionReportOnClose(true);
        AnalyticsBinding::SetSessionReportOnPause(true);
    }
    // Outside the condition, so the level is added with analytics off as well.
    KeltoEngine::Application::LoadLevelAdditive(FadePanel::ResolveSceneName(ServicesTexts::FirstLevel()));
}

void StartupScript::Update()
{
    // Makes the call a single one: once delay has dropped to zero or below, later updates stop
    // here. A delay that starts at or below zero gets no call.
    if (delay <= 0.0f)
        return;
    delay -= KeltoEngine::Time::get_deltaTime();
    // With 0.5 and frames of 0.2 s, delay goes 0.3, 0.1, -0.1, so the third update calls. A
    // destroyed target tests false and is skipped.
    if (delay <= 0.0f && target)
        target->OnStartupDelay(false);
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::StartupTarget, "Assembly-CSharp", "Game", "StartupTarget") {}
KELTO_REGISTER_CLASS(Game::StartupScript, "Assembly-CSharp", "Game", "StartupScript") {}
