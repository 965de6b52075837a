// The player controller's weapon sounds on the game's audio: shot sounds on
// a child object's source of their own, the others on the player object's
// source, both made on first use from the weapon sound set.
#include "Game/Effects/Audio/Tests/GameAudioTestFixture.h"

#include "Game/Battle/Player/PlayerController.h"
#include "Game/Effects/Audio/GameDataSoundPlayer.h"

#include "ScriptingApi/Core/Transform.h"

#include "Platform/AudioKit/Tests/AudioKitTestSupport.h"

namespace GameAudioTest
{
namespace
{
using Game::GameDataSoundPlayer;
using Game::PlayerController;

class PlayerSoundTest : public GameAudioTest
{
protected:
    void SetUp() override
    {
        GameAudioTest::SetUp();
        SoundManager::ResetForScene(8);
        m_Object = NewObject("Player");
        m_Sounds = AddScript<GameDataSoundPlayer>(m_Object);
        m_Sounds->loadFromGameData = false;
        m_Sounds->priority = 64;
        m_Sounds->volume = 0.8f;
        // Shot and reload sounds of slots 0 and 1.
        m_Sounds->clips = Clips({MakeTone(440, 0.5), MakeTone(550, 0.5), MakeTone(660, 0.5), MakeTone(770, 0.5)});
        m_Sounds->altClips = Clips({MakeTone(300, 0.2), MakeTone(320, 0.2), MakeTone(340, 0.2), MakeTone(360, 0.2)});
        // The sound operations alone, without the rig: this program has no
        // screen, so the controller's awake stops at its layout step (logged,
        // and cleared here); its start message never runs.
        m_Player = AddScript<PlayerController>(m_Object);
        m_Player->weaponSounds = m_Sounds;
        Log().Clear();
    }
    static Ref<Array<AudioClip>> Clips(std::initializer_list<Ref<AudioClip>> clips)
    {
        Ref<Array<AudioClip>> list = Array<AudioClip>::New(static_cast<int32_t>(clips.size()));
        int32_t i = 0;
        for (const Ref<AudioClip>& clip : clips)
            list[i++] = clip;
        return list;
    }
    int32_t Children() const { return m_Object->get_transform()->get_childCount(); }

    Ref<GameObject> m_Object;
    Ref<GameDataSoundPlayer> m_Sounds;
    Ref<PlayerController> m_Player;
};

TEST_F(PlayerSoundTest, ShotsPlayOnOneChildSourceThatOtherSoundsNeverCut)
{
    using AudioKitTest::ToneDb;
    m_Player->StopWeaponSound();
    EXPECT_FALSE(m_Object->GetComponent<AudioSource>()) << "stopping makes no source";

    m_Player->CreateWeaponSound(0);
    Ref<AudioSource> shots = m_Player->childAudio;
    ASSERT_TRUE(shots);
    EXPECT_EQ(Children(), 1);
    EXPECT_TRUE(shots->get_transform()->get_parent() == m_Object->get_transform());
    EXPECT_EQ(shots->get_gameObject()->get_name()->ToUtf8(), PlayerController::kShotSoundObjectName);
    EXPECT_EQ(shots->get_priority(), 64);
    EXPECT_TRUE(shots->get_clip() == m_Sounds->clips[0]) << "its first clip";
    EXPECT_FALSE(m_Object->GetComponent<AudioSource>()) << "shots leave the player's own source alone";

    // A reload sound goes to the player's own source; the shot sounds on.
    m_Player->CreateWeaponSound(1);
    Ref<AudioSource> own = m_Object->GetComponent<AudioSource>();
    ASSERT_TRUE(own);
    EXPECT_FALSE(own == shots);
    EXPECT_TRUE(own->get_clip() == m_Sounds->clips[1]);
    std::vector<float> mixed = Mix(4096);
    EXPECT_GT(ToneDb(mixed, 440), -30.0) << "the shot";
    EXPECT_GT(ToneDb(mixed, 550), -30.0) << "the reload";
    m_Player->StopWeaponSound();
    mixed = Mix(4096);
    EXPECT_GT(ToneDb(mixed, 440), -30.0) << "stopping leaves the shot";
    EXPECT_LT(ToneDb(mixed, 550), -60.0);

    m_Player->CreateWeaponSound(2);
    EXPECT_TRUE(m_Player->childAudio == shots) << "later shots reuse it";
    EXPECT_EQ(Children(), 1);
    EXPECT_GT(ToneDb(Mix(4096), 660), -30.0);
    m_Player->CreateWeaponSound(4);
    EXPECT_EQ(Children(), 1) << "beyond the list: nothing";
    EXPECT_FALSE(Log().Contains("Exception")) << Log().Text();
}

TEST_F(PlayerSoundTest, WithoutASoundSetNothingIsMade)
{
    m_Player->weaponSounds = nullptr;
    m_Player->CreateWeaponSound(0);
    m_Player->CreateWeaponSound(1);
    m_Player->AddWeaponSound(3);
    EXPECT_FALSE(m_Player->childAudio);
    EXPECT_FALSE(m_Object->GetComponent<AudioSource>());
    EXPECT_EQ(Children(), 0);
}

} // namespace
} // namespace GameAudioTest
