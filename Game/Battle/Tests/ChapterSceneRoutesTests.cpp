// The main battle's chapter scene against the first chapter's stage lists:
// the wave spawner takes each enemy's route from the spawn points that
// accept its spawn type, and an enemy code no route accepts stops the
// stage's first wave with a null route list (the eighth stage brought the
// first such codes).
#include "Game/Data/Tests/GameDataTesting.h"

#include "Platform/Aotrun/System/Convert.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

// Named: the program builds in jumbo batches.
namespace ChapterSceneRoutes
{
using namespace Aotrun;
using GameDataTesting::RecordOf;

struct RoutePoint
{
    int32_t group = 0, minStage = 0;
    std::set<int32_t> types;
};

// The spawn points of the chapter scene's description.
std::vector<RoutePoint> ChapterScenePoints()
{
    std::ifstream in(std::string(KELTO_GAME_CONTENT_FOLDER) + "/WaveBattleScene.json");
    const nlohmann::json scene =
        nlohmann::json::parse(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), nullptr,
                              false);
    std::vector<RoutePoint> points;
    if (scene.is_discarded())
        return points;
    for (const nlohmann::json& file : scene["fileTemplates"][0]["files"])
        for (const nlohmann::json& object : file["objects"])
        {
            if (object.value("script", "") != "Game.SpawnPoint")
                continue;
            const nlohmann::json& fields = object["fields"];
            RoutePoint point;
            point.group = fields.value("group", 0);
            point.minStage = fields.value("minStage", 0);
            for (const nlohmann::json& type : fields.value("enemyTypes", nlohmann::json::array()))
                point.types.insert(type.get<int32_t>());
            points.push_back(point);
        }
    return points;
}
} // namespace ChapterSceneRoutes

using namespace ChapterSceneRoutes;

TEST(ChapterSceneRoutesTest, EveryEnemyOfTheFirstChaptersStagesHasARoute)
{
    const std::vector<RoutePoint> points = ChapterScenePoints();
    ASSERT_FALSE(points.empty()) << "no spawn points read from the chapter scene";
    const Game::GameData::StaticFields& data = Game::GameData::Statics();
    constexpr int32_t kSpawnTypeColumn = 5, kEntryCount = 4, kFirstEntry = 5, kEntryLength = 7;
    for (int32_t stage = 0; stage < 10; ++stage)
    {
        Ref<Array<System::Object>> list = data.stageLists[0][stage];
        const int32_t entries = System::Convert::ToInt32(list[kEntryCount].Get());
        for (int32_t entry = 0; entry < entries; ++entry)
        {
            const int32_t code = System::Convert::ToInt32(list[kFirstEntry + kEntryLength * entry].Get());
            const int32_t type = RecordOf(code)[kSpawnTypeColumn];
            bool routed = false;
            for (const RoutePoint& point : points)
                routed = routed || (point.types.count(type) && point.minStage <= stage);
            EXPECT_TRUE(routed) << "stage " << stage << ": enemy " << code << " (spawn type " << type
                                << ") has no route";
        }
    }
}
