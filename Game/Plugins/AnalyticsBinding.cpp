/*
 * Hands analytics calls to the native SDK on the plugin platform, turning managed texts into C
 * strings and flags into 1 or 0. LogEvent also flattens its parameter table into two parallel
 * arrays.
 */
#include "Game/Plugins/AnalyticsBinding.h"

#include "Game/Plugins/PluginPlatform.h"

#include "Classes/Plugins/ServicePlugins.h"

#include "Platform/Aotrun/ClassBuilder.h"

#include <vector>

namespace Game
{
void AnalyticsBinding::StartSession(Ref<System::String> applicationKey, bool crashReporting)
{
    if (IsPluginPlatform())
        KeltoAnalyticsStartSession(PluginText(applicationKey).c_str(), crashReporting ? 1 : 0);
}

void AnalyticsBinding::LogEvent(Ref<System::String> eventName, Ref<AnalyticsParameters> parameters, bool timed)
{
    if (!IsPluginPlatform())
        return;
    std::vector<std::string> keys;
    std::vector<std::string> values;
    if (parameters)
    {
        for (auto entry : *parameters)
        {
            keys.push_back(PluginText(entry.key));
            values.push_back(PluginText(entry.value));
        }
    }
    // The pointers are taken only once both text vectors are complete. Taken during the filling,
    // they could dangle when a vector grows and moves its strings.
    std::vector<const char*> keyTexts;
    std::vector<const char*> valueTexts;
    for (size_t i = 0; i < keys.size(); ++i)
    {
        keyTexts.push_back(keys[i].c_str());
        valueTexts.push_back(values[i].c_str());
    }
    // Key i belongs to value i. Null or empty parameters give a count of 0, and the array pointers
    // may then be null.
    KeltoAnalyticsLogEvent(PluginText(eventName).c_str(), keyTexts.data(), valueTexts.data(),
                           static_cast<int>(keys.size()), timed ? 1 : 0);
}

void AnalyticsBinding::SetSessionReportOnClose(bool value)
{
    if (IsPluginPlatform())
        KeltoAnalyticsSessionReportsOnClose(value ? 1 : 0);
}

void AnalyticsBinding::SetSessionReportOnPause(bool value)
{
    if (IsPluginPlatform())
        KeltoAnalyticsSessionReportsOnPause(value ? 1 : 0);
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::AnalyticsBinding, "Assembly-CSharp-firstpass", "Game", "AnalyticsBinding") {}
