#pragma once
// Game.AnalyticsBinding: the analytics SDK's managed binding. Every call
// returns at once and reports nothing back; each acts only on the device
// platform (PluginPlatform.h).
//
// Thread: main thread only.

#include "Platform/Aotrun/Managed.h"
#include "Platform/Aotrun/System/Collections/Generic/Dictionary.h"

namespace Game
{
using namespace Aotrun;

using AnalyticsParameters = System::Collections::Generic::Dictionary<System::String, System::String>;

class AnalyticsBinding : public System::Object
{
    KELTO_MANAGED_CLASS(AnalyticsBinding, System::Object)

    KELTO_METHOD(public_static, void, StartSession, (Ref<System::String> applicationKey, bool crashReporting));
    // parameters: text keys to text values, in the table's order; may be null.
    KELTO_METHOD(public_static, void, LogEvent,
                 (Ref<System::String> eventName, Ref<AnalyticsParameters> parameters, bool timed));
    KELTO_METHOD(public_static, void, SetSessionReportOnClose, (bool value));
    KELTO_METHOD(public_static, void, SetSessionReportOnPause, (bool value));
};
} // namespace Game
