// kelto-battle-bot: the test player (the game's image with the test kit's
// classes) with the battle bot inside. Its own options come first and are
// taken out; the rest is the player's command line:
//   --bot-hashes FILE   every presented frame's hash, one line each
//   --bot-captures DIR  the frames the bot asks for, as DIR/<name>.png
//   --bot-capture-names A,B,...  only these of them
//   --bot-stages N      the stages the bot plays, one after the other (1)
//   --bot-first-stage S the first chapter's stage the first battle plays (1)
//   --bot-fire-at-once  shoot each enemy once it shows, not after its first
//                       attack
// The bot's frame output replaces the main screen's after the first frame.
#include "Game/Battle/Tests/BattleBot.h"
#include "Game/Battle/Tests/BattleBotFrames.h"
#include "Game/Tests/TestKitClasses.h"

#include "Classes/PlayerMain.h"

#include "Runtime/Scripting/ScriptingStartup.h"

#include "Platform/ShellKit/Screen.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
std::string s_HashPath;
std::string s_CaptureFolder;
std::set<std::string> s_CaptureNames; // empty: every capture the bot asks for
std::unique_ptr<BattleBotTest::BattleBot> s_Bot;
BattleBotTest::BattleBotFrames* s_Frames = nullptr;

void StepBot(long long frames)
{
    if (frames == 1 && (!s_HashPath.empty() || !s_CaptureFolder.empty()))
    {
        auto output = std::make_unique<BattleBotTest::BattleBotFrames>(s_HashPath, s_CaptureFolder, frames + 1);
        s_Frames = output.get();
        ShellKit::Screen::Main()->SetOutput(std::move(output));
        s_Bot->SetCapture([](const std::string& name) {
            if (s_CaptureNames.empty() || s_CaptureNames.count(name))
                s_Frames->Capture(name);
        });
    }
    s_Bot->Step();
}
} // namespace

int main(int argc, char** argv)
{
    std::vector<char*> arguments{argv[0]};
    int stages = 1;
    int firstStage = 1;
    bool fireAtOnce = false;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--bot-fire-at-once") == 0)
        {
            fireAtOnce = true;
            continue;
        }
        if (std::strcmp(argv[i], "--bot-stages") == 0 && i + 1 < argc)
        {
            stages = std::max(1, std::atoi(argv[++i]));
            continue;
        }
        if (std::strcmp(argv[i], "--bot-first-stage") == 0 && i + 1 < argc)
        {
            firstStage = std::max(1, std::atoi(argv[++i]));
            continue;
        }
        if (std::strcmp(argv[i], "--bot-capture-names") == 0 && i + 1 < argc)
        {
            std::string names = argv[++i];
            for (size_t start = 0; start <= names.size();)
            {
                const size_t end = std::min(names.find(',', start), names.size());
                s_CaptureNames.insert(names.substr(start, end - start));
                start = end + 1;
            }
            continue;
        }
        const bool hashes = std::strcmp(argv[i], "--bot-hashes") == 0;
        const bool captures = std::strcmp(argv[i], "--bot-captures") == 0;
        if ((hashes || captures) && i + 1 < argc)
        {
            (hashes ? s_HashPath : s_CaptureFolder) = argv[++i];
            continue;
        }
        arguments.push_back(argv[i]);
    }
    arguments.push_back(nullptr);
    s_Bot = std::make_unique<BattleBotTest::BattleBot>(stages, fireAtOnce, firstStage - 1);
    SetGameImageRegistration(&Game::Tests::RegisterGameImageWithTestKit);
    SetPlayerFrameHook(&StepBot);
    return KeltoPlayerMain(static_cast<int>(arguments.size()) - 1, arguments.data());
}
