#pragma once
// The record screen in-process: the fake record service behind a real
// client and queue, a record screen with every panel element, and its
// owner as a recording stand-in. Owner calls, quits and scene changes are
// noted in one list ("title sound 1", "board busy 0", "quit").

#include "Game/Effects/Records/AdEventController.h"
#include "Game/Effects/Records/RecordLogic.h"
#include "Game/Effects/Records/RecordScreen.h"
#include "Game/Effects/Records/Tests/RecordsTestFixture.h"
#include "Game/Menus/LevelMenuA.h"
#include "Game/Menus/LevelMenuC.h"
#include "Game/Menus/LevelMenuE.h"
#include "Game/Menus/Title/TitleMenu.h"
#include "Game/State/Tests/GameStateTesting.h"

#include <memory>
#include <string>
#include <vector>

namespace RecordsTest
{
std::vector<std::string>& OwnerCalls();

class RecordingTitle : public Game::TitleMenu
{
    KELTO_MANAGED_CLASS(RecordingTitle, Game::TitleMenu)

public:
    void Awake() override {}
    void Start() override {}
    void Update() override {}
    void PlaySound(int32_t index) override;
    bool IsWaitingForRecords() override { return waitingForRecords; }
    void BeginRecordWait(bool waiting) override;
    void EndRecordWait(bool waiting, bool buttonsEnabled) override;
    void SetPanelOpen(bool open) override;
    void SetInboxBadgeVisible(bool visible) override;
    void LoadSceneA() override;
    void LoadSceneB() override;
};

class RecordingBonusPanel : public Game::LevelMenuE
{
    KELTO_MANAGED_CLASS(RecordingBonusPanel, Game::LevelMenuE)

public:
    void PlaySound(int32_t number) override;
    void SetBusy(bool busy) override;
    void SetClaimButtonVisible(bool visible) override;
};

class RecordingBoard : public Game::LevelMenuC
{
    KELTO_MANAGED_CLASS(RecordingBoard, Game::LevelMenuC)

public:
    void PlaySound(int32_t number) override;
    void SetBusy(bool busy) override;
    void RefreshRows() override;
};

class RecordingInbox : public Game::LevelMenuA
{
    KELTO_MANAGED_CLASS(RecordingInbox, Game::LevelMenuA)

public:
    void PlaySound(int32_t number) override;
    void SetBusy(bool busy) override;
    void ClearRewards() override;
};

enum class Owner
{
    Title,
    Bonus,
    Board,
    Inbox,
    Other,
};

// Centres of the panel's buttons, in screen pixels.
constexpr float kCloseX = 60, kCloseY = 40, kRetryX = 260, kRetryY = 40;

class RecordScreenTest : public RecordsTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The client, the queue and a started screen owned by owner (the
    // service must run first). With registered, the player has an id.
    void MakeScreen(Owner owner, const char* playerId = "p-1");
    // One frame (client, queue, screen) with the frame's touches.
    void Tick(const std::vector<::ToolkitTest::FingerEvent>& touches = {}, float dt = kFrame);
    // Ticks until the flow ends; false after 20 s of real time.
    bool RunFlow();
    void Tap(float x, float y);
    // Lets the client's downloads end (none is left half-done) and removes
    // the client, queue and screen.
    void RemoveScreen();
    // The owner calls noted since the last call, joined by "; ".
    static std::string TakeCalls();
    std::vector<int32_t> Status() const;
    static std::string Text(const Ref<System::String>& text) { return text ? text->ToUtf8() : "(null)"; }
    // The message picture's index among the pictures, -1 for another.
    int32_t ShownPicture() const;
    // "hidden", or "shown" and the elements live: busy, close, retry.
    std::string Panel() const;

public:
    // Open to the case tables' actions.
    Ref<Game::AdEventController> client;
    Ref<Game::RecordLogic> queue;
    Ref<Game::RecordScreen> screen;
    Ref<KeltoEngine::GameObject> clientObject, queueObject, screenObject;
    Ref<Array<KeltoEngine::Texture>> pictures;

private:
    std::unique_ptr<GameStateTesting::StateGuard> m_Guard;
};
} // namespace RecordsTest
