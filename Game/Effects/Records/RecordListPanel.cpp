/*
 * Draws a grid of test buttons and turns a press into one service request. OnGUI only notes the
 * chosen action; Update sends it, then polls the service in later frames and hands the reply to
 * OnActionFinished. The busy flag keeps a single request under way, and lastAction remembers which
 * request the reply belongs to. The service field must be set before an action is sent.
 */
#include "Game/Effects/Records/RecordListPanel.h"

#include "Game/Core/DevelopmentLog.h"
#include "Game/Effects/Records/AdEventController.h"

#include "ScriptingApi/IMGUI/GUI.h"
#include "ScriptingApi/Math/Rect.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/System/Collections/ArrayList.h"
#include "Platform/Aotrun/System/Collections/Hashtable.h"

namespace Game
{
using System::String;
using System::Collections::Hashtable;

namespace
{
// An entry's index in kButtons is the action number that PerformRequestedAction switches on, so
// reordering entries changes what a button sends. OnGUI reads ActionCount entries, so the table
// may not be shorter.
struct PanelButton
{
    float left, top;
    const char* caption;
};

// One per action, in action order; no button at the row of top 350.
constexpr PanelButton kButtons[] = {
    {10, 50, "Register"},   {10, 100, "Send profile"}, {220, 100, "Own record"},    {10, 150, "Bonus code"},
    {220, 150, "Rewards"},  {10, 200, "Report"},       {220, 200, "Ranking"},       {10, 250, "Claim rewards"},
    {220, 250, "Mark"},     {10, 300, "Reset record"}, {220, 300, "Delete record"}, {10, 400, "Notice"},
};
// Columns at 10 and 220 and rows 50 apart leave gaps of 10 between buttons of this size.
constexpr float kButtonWidth = 200;
constexpr float kButtonHeight = 40;

constexpr const char* kReportText = "5";
constexpr const char* kBonusText = "TESTCODE";
constexpr const char* kRewardText = "1";
} // namespace

void RecordListPanel::ctor()
{
    // Zero is a real action (register), so "none" has to be set explicitly as -1.
    requestedAction = NoAction;
    lastAction = NoAction;
}

void RecordListPanel::OnGUI()
{
    for (int32_t action = 0; action < ActionCount; ++action)
    {
        const PanelButton& button = kButtons[action];
        const KeltoEngine::Rect rect(button.left, button.top, kButtonWidth, kButtonHeight);
        // Button is called before busy is tested because the call also draws; with the operands
        // swapped, the buttons would vanish while a reply is awaited.
        if (KeltoEngine::GUI::Button(rect, String::New(button.caption)) && !busy)
            requestedAction = action;
    }
}

void RecordListPanel::Update()
{
    // Polling comes before sending, so a request sent below is first checked in the next Update.
    if (busy && (service->IsDone() || service->HasFailed()))
    {
        if (service->IsDone())
            OnActionFinished();
        busy = false;
    }
    if (requestedAction != NoAction)
        PerformRequestedAction();
}

void RecordListPanel::PerformRequestedAction()
{
    if (requestedAction == NoAction)
        return;
    busy = true;
    LogInDevelopment("RecordListPanel: sending action "_s + requestedAction);
    // Actions 0 and 1 map to Request1 and Request2; from action 2 on the number shifts by two, so
    // 2 calls Request4 and 11 calls Request13.
    switch (requestedAction)
    {
    case 0: service->Request1(); break;
    case 1: service->Request2(playerId); break;
    case 2: service->Request4(playerId); break;
    case 3: service->Request5(playerId, String::New(kBonusText)); break;
    case 4: service->Request6(playerId); break;
    case 5: service->Request7(playerId, String::New(kReportText)); break;
    case 6: service->Request8(); break;
    case 7: service->Request9(playerId, String::New(kRewardText)); break;
    case 8: service->Request10(playerId, String::New(kRewardText)); break;
    case 9: service->Request11(playerId); break;
    case 10: service->Request12(playerId); break;
    case 11: service->Request13(); break;
    default: break;
    }
    // Kept for OnActionFinished, since requestedAction is cleared to stop the next Update from
    // sending again.
    lastAction = requestedAction;
    requestedAction = NoAction;
}

void RecordListPanel::OnActionFinished()
{
    if (lastAction == NoAction)
        return;
    LogInDevelopment("RecordListPanel: finished action "_s + lastAction);
    lastResponse = service->GetText();
    // The whole reply text of a registration is the id used by later actions.
    if (lastAction == 0)
        playerId = service->GetText();
    else if (lastAction == 2 || lastAction == 6)
        LogRecords();
    // A second call for the same reply now returns at the top.
    lastAction = NoAction;
}

void RecordListPanel::LogRecords()
{
    Ref<System::Collections::ArrayList> list = service->DecodeRecords();
    if (!list)
        return;
    for (int32_t i = 0; i < list->get_Count(); ++i)
    {
        Ref<Hashtable> record = As<Hashtable>(list->get_Item(i));
        if (!record)
            continue;
        // The getters are called only for the log line each one writes; their results are dropped.
        service->GetField1(record);
        service->GetField3(record);
        service->GetField4(record);
        service->GetField5(record);
        service->GetField6(record);
        service->GetField7(record);
        // Lists the keys actually present, including those that no getter above reads.
        Ref<System::Collections::ArrayList> keys = record->get_Keys();
        for (int32_t k = 0; k < keys->get_Count(); ++k)
        {
            Ref<System::Object> key = keys->get_Item(k);
            LogInDevelopment("RecordListPanel: record "_s + key + " = "_s + record->get_Item(key));
        }
    }
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::RecordListPanel, "Assembly-CSharp", "Game", "RecordListPanel") {}
