#pragma once
// The content a run of the main battle scene builds: the game's settings,
// scenes and resources the battle needs, kind B's paths, the battle scene,
// and a run's own first scene (a description in this folder's Data).

#include <string>
#include <vector>

namespace MainBattleContent
{
inline std::vector<std::string> Descriptions(const std::string& run)
{
    const std::string content = std::string(KELTO_CONTENT_FOLDER);
    return {content + "/Builtin/DefaultResources.json", content + "/Game/Settings.json",
            content + "/Game/Scenes.json",              content + "/Game/Resources.json",
            content + "/Game/ResourcesBattle.json",     content + "/Game/Impacts.json",
            content + "/Game/Items.json",               content + "/Game/UpgradePanel.json",
            content + "/Game/EnemyPaths.json",          content + "/Game/WaveBattleScene.json",
            std::string(KELTO_BATTLE_TESTS_FOLDER) + "/Data/" + run};
}
} // namespace MainBattleContent
