/*
 * Lets the record board run in the player without a record service, by logging the loaded record
 * once and then searching each frame until a board turns up to take a screen that only logs; the
 * run's test compares the log lines whole, so their wording and spacing are fixed.
 */
#include "Game/Menus/Tests/RecordBoardProbe.h"

#include "Game/Menus/LevelMenuC.h"
#include "Game/State/GameState.h"

#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/GameObject.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game::Tests
{
void RecordBoardSendProbe::SubmitProfile(Ref<System::String> badgeText, Ref<System::String> iconText)
{
    KeltoEngine::Debug::Log("RecordBoardProbe: sent "_s + badgeText + " "_s + iconText);
}

void RecordBoardProbe::Awake() { Object::DontDestroyOnLoad(get_gameObject()); }

void RecordBoardProbe::Update()
{
    GameState::StaticFields& s = GameState::Statics();
    if (!logged)
    {
        logged = true;
        Ref<System::String> values = ""_s;
        for (int32_t i = 0; s.recordValues && i < s.recordValues->Length(); ++i)
            values = values + (i > 0 ? ","_s : ""_s) + s.recordValues[i];
        // Logged before the id is adopted, so a first run shows an empty name between two spaces.
        KeltoEngine::Debug::Log("RecordBoardProbe: loaded "_s + s.recordName + " "_s + values);
        if (!System::String::IsNullOrEmpty(playerId) && System::String::IsNullOrEmpty(s.recordName))
            s.recordName = playerId;
    }
    if (linked)
        return;
    Ref<LevelMenuC> board = As<LevelMenuC>(FindObjectOfType(TypeObjectOf<LevelMenuC>()));
    if (!board)
        return;
    // Not reset here, so only the first board found is given a screen.
    linked = true;
    // In place of the scene's status panel: the run has no record service.
    board->recordBook = New<KeltoEngine::GameObject>("Record Send Probe"_s)->AddComponent<RecordBoardSendProbe>();
}
} // namespace Game::Tests

KELTO_REGISTER_CLASS(Game::Tests::RecordBoardSendProbe, "Assembly-CSharp", "Game.Tests", "RecordBoardSendProbe") {}
KELTO_REGISTER_CLASS(Game::Tests::RecordBoardProbe, "Assembly-CSharp", "Game.Tests", "RecordBoardProbe") {}
