#pragma once
// The ads and the plugin kit in-process: the scene behaviours' engine with
// the real plugin entries over fresh service fakes (Classes/Plugins), the
// platform reporting the device (8) on a 1136 x 640 screen, and the ads
// switch off. Plugin results go to their named objects when the test
// delivers them, as the player loop's native-message step does.

#include "Game/SceneUtilities/Behaviours/Tests/SceneBehavioursTestFixture.h"

#include "Classes/Plugins/PluginServices.h"

namespace AdsTest
{
using namespace Aotrun;

class AdsFixture : public SceneBehavioursTest::SceneBehavioursTest
{
public:
    // One usual frame that updates no object.
    void Step() { Frame(kFrame, {}); }

protected:
    void SetUp() override;
    void TearDown() override;

    // Fresh services of that configuration.
    static void Configure(const Plugins::PluginConfig& config);
    // The plugin messages posted so far, each to its object (by name) with
    // its text. Returns how many were delivered.
    static int Deliver();
};
} // namespace AdsTest
