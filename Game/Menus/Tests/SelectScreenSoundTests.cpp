// The chapter select screen's UI sounds through a real sound player and
// audio manager: the first sound's source is kept and reused.
#include "Game/Effects/Audio/Tests/GameAudioTestFixture.h"

#include "Game/Effects/Audio/SoundPlayer.h"
#include "Game/Menus/ItemScrollMenu.h"

#include <gtest/gtest.h>

using namespace GameAudioTest;
using Game::ItemScrollMenu;
using Game::SoundPlayer;

class SelectScreenSoundTest : public GameAudioTest::GameAudioTest
{
};

TEST_F(SelectScreenSoundTest, TheFirstSoundMakesTheKeptSourceAndEveryLaterOnePlaysOnIt)
{
    SoundManager::EnsureInstance();
    Manager().pooling = false;
    Ref<KeltoEngine::GameObject> screen = NewObject("Menu");
    Ref<SoundPlayer> player = AddScript<SoundPlayer>(screen);
    player->clips = Array<KeltoEngine::AudioClip>::New(
        {MakeClip(std::vector<float>(22050, 0.2f)), MakeClip(std::vector<float>(22050, 0.4f))});
    screen->SetActive(false); // the menu is not woken: only its sounds are wanted
    Ref<ItemScrollMenu> menu = Cast<ItemScrollMenu>(screen->AddComponent(TypeObjectOf<ItemScrollMenu>()));

    menu->PlaySound(ItemScrollMenu::kClickSound);
    menu->PlaySound(ItemScrollMenu::kClickSound); // silent: no sound player yet
    EXPECT_FALSE(menu->soundSource);

    menu->soundList = player;
    menu->PlaySound(ItemScrollMenu::kClickSound);
    Ref<KeltoEngine::AudioSource> kept = menu->soundSource;
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->get_clip(), player->clips[0]);
    for (int32_t index : {ItemScrollMenu::kBackSound, ItemScrollMenu::kClickSound, ItemScrollMenu::kBackSound})
    {
        menu->PlaySound(index);
        EXPECT_EQ(menu->soundSource, kept) << index;
    }
}
