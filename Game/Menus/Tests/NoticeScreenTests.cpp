// The start-up notice screen traced on the virtual clock (pictures, logo,
// notice or the next scene), its accept and quit taps, the drag that
// scrolls its text and the skin's font sizes; the notice dialog's sizes.
#include "Game/Menus/OnGuiDialog.h"
#include "Game/Menus/QuitMenuScreen.h"
#include "Game/Menus/Tests/DeveloperMenusTestFixture.h"

#include "Game/DataIO/SaveStore.h"
#include "Game/State/GameState.h"
#include "Game/Toolkit/ScreenScale.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/ScriptableObject.h"
#include "ScriptingApi/IMGUI/GUISkin.h"
#include "ScriptingApi/IMGUI/GUIStyle.h"
#include "ScriptingApi/Rendering/Camera.h"
#include "ScriptingApi/Rendering/Texture2D.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Scripting/ScriptingRuntime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace DeveloperMenusTest;
using Game::GameState;
using Game::QuitMenuScreen;
using KeltoEngine::GUITexture;
using KeltoEngine::Rect;

namespace
{
// The frame step equals the picture interval, so each frame moves one picture on. A quarter is
// exact in binary, so the summed times do not drift and the frame numbers can be compared exactly.
constexpr float kStep = 0.25f;
// The three areas do not overlap, so a tap at the centre of one cannot hit another.
const Rect kTextArea(100, 100, 400, 300);
const Rect kAccept(600, 100, 100, 50);
const Rect kQuit(600, 200, 100, 50);

// The fixture gives each test its own save directory, a main camera and a screen built by
// MakeScreen. Tests then advance the screen frame by frame, with Trace for the stages and Tap and
// Step for touches.
class NoticeScreenTest : public DeveloperMenusTest::DeveloperMenusTest
{
protected:
    void SetUp() override
    {
        DeveloperMenusTest::DeveloperMenusTest::SetUp();
        SetScreen(1136, 640);
        // ScreenScale works out its values in cctor, so it has to run again after the screen size
        // changes.
        Game::ScreenScale::cctor();
        // The process id keeps test processes running at the same time out of each other's saves.
        // Leftovers under the same name are deleted first, because SaveFileText reads whatever it
        // finds there.
        m_Home = ::testing::TempDir() + "kelto-notice-" + std::to_string(getpid());
        std::filesystem::remove_all(m_Home);
        std::filesystem::create_directories(m_Home);
        SetPersistentDataPath(m_Home);
        // The accepted flag is a static that the tests change, so its old value is kept for
        // TearDown.
        m_Seen = GameState::Statics().firstNoticeSeen;
        m_Camera = NewMainCamera(KeltoEngine::Vector3(0, 1, -10), KeltoEngine::Vector3(0, 0, 0));
    }
    void TearDown() override
    {
        GameState::Statics().firstNoticeSeen = m_Seen;
        Game::ScreenScale::cctor();
        DeveloperMenusTest::DeveloperMenusTest::TearDown();
        // The error code form does not throw, so a directory that cannot be removed does not break
        // the teardown.
        std::error_code ignored;
        std::filesystem::remove_all(m_Home, ignored);
    }
    // The screen on its picture element, its elements beside it, three
    // pictures of a quarter second each.
    Ref<QuitMenuScreen> MakeScreen(bool showNotice)
    {
        Ref<GUITexture> picture = MakeTexture("Start-up", Rect(0, 0, 1136, 640));
        m_Object = picture->get_gameObject();
        // The object stays inactive while the fields are filled in. The screen shares it with the
        // start-up picture, and m_Object then points to the newest screen, so a test that builds
        // several destroys each one first.
        m_Object->SetActive(false);
        Ref<QuitMenuScreen> screen = m_Object->AddComponent<QuitMenuScreen>();
        screen->frames = Array<KeltoEngine::Texture>::New(3);
        for (int32_t i = 0; i < 3; ++i)
            screen->frames[i] = New<KeltoEngine::Texture2D>(2, 2);
        screen->frameInterval = kStep;
        screen->showNotice = showNotice;
        screen->logoElement = MakeTexture("Logo", Rect(400, 200, 300, 200));
        screen->noticeFrame = MakeTexture("Notice Frame", Rect(80, 80, 700, 400));
        screen->noticeElement = MakeTexture("Notice Title", Rect(100, 420, 300, 40));
        screen->textAreaTexture = MakeTexture("Text Area", kTextArea);
        screen->acceptTexture = MakeTexture("Accept", kAccept);
        screen->quitTexture = MakeTexture("Quit", kQuit);
        screen->noticeSkin = KeltoEngine::ScriptableObject::CreateInstance<KeltoEngine::GUISkin>();
        m_Object->SetActive(true); // Awake sees the fields
        return screen;
    }
    void Step() { Frame(kStep, {m_Object}); }
    // What a frame changed, as "<frame>: <event>" lines.
    std::vector<std::string> Trace(const Ref<QuitMenuScreen>& screen, int frames)
    {
        std::vector<std::string> events;
        // The state to compare with is taken from the screen, so a trace may begin part way
        // through. The picture count starts at 0, so the first traced frame reports the picture it
        // has reached.
        int32_t shown = 0, state = screen->state;
        size_t loads = Loads().size();
        for (int frame = 1; frame <= frames; ++frame)
        {
            Step();
            const std::string at = std::to_string(frame) + ": ";
            // The new value is stored in the same expression that reports it, so each change gives
            // one line. With three pictures frameIndex runs up to 3.
            if (screen->frameIndex != shown)
                events.push_back(at + "picture " + std::to_string(shown = screen->frameIndex));
            if (screen->state != state)
            {
                // The states 0 to 3 index these names in the order in which the screen passes
                // through them.
                const char* names[] = {"pictures", "logo", "notice stage", "notice shown"};
                events.push_back(at + names[state = screen->state]);
            }
            // More than one request in a single frame is marked "twice", so a plain "load Title"
            // line also says there was exactly one.
            if (Loads().size() != loads)
                events.push_back(at + "load " + Loads().back().name + (Loads().size() - loads > 1 ? " twice" : ""));
            loads = Loads().size();
        }
        return events;
    }
    // The save file's text (empty while there is none).
    std::string SaveFileText() const
    {
        std::string text;
        // All files below the directory are joined, so the tests need not know the save file's
        // name.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_Home))
        {
            std::ifstream in(entry.path());
            std::stringstream all;
            all << in.rdbuf();
            text += all.str();
        }
        return text;
    }
    void Tap(Rect on)
    {
        // The touch lands in the centre, for example (650, 125) for kAccept.
        const float x = on.get_x() + on.get_width() / 2, y = on.get_y() + on.get_height() / 2;
        TouchFrame({{1, 0, x, y}});
        Step();
        // The release is queued but no frame is run for it. The caller checks that the press alone
        // did nothing, then calls Step to let the release act.
        TouchFrame({{1, 3, x, y}});
    }

    Ref<KeltoEngine::GameObject> m_Object;
    Ref<KeltoEngine::Camera> m_Camera;
    std::string m_Home;
    bool m_Seen = false;
};

// The camera's background as the engine holds it.
KeltoEngine::Color BackgroundOf(const Ref<KeltoEngine::Camera>& camera)
{
    // The colour is read from the native camera, so the test sees what reached the engine and not
    // a value kept on the script side.
    const ColorRGBA& c = static_cast<::Camera*>(GetCachedPtrFromScriptingObject(camera.Get()))->GetBackgroundColor();
    return KeltoEngine::Color(c.r, c.g, c.b, c.a);
}

int32_t FontSizeOf(const Ref<KeltoEngine::GUIStyle>& style)
{
    // The size comes from the native style for the same reason as the camera's colour.
    return static_cast<const ::GUIStyle*>(style->NativePointer())->fontSize;
}
} // namespace

TEST_F(NoticeScreenTest, WithoutANoticeToShowThePicturesAndLogoLeadToTheNextScene)
{
    // There are two separate reasons to skip the notice: it was accepted before, or the screen is
    // set not to show one. Both must give the same timeline.
    const struct
    {
        const char* what;
        bool showNotice, acceptedBefore;
    } cases[] = {{"accepted in an earlier run", true, true}, {"no notice configured", false, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        GameState::Statics().firstNoticeSeen = c.acceptedBefore;
        Ref<QuitMenuScreen> screen = MakeScreen(c.showNotice);
        // The scene's own states of the notice elements.
        screen->noticeFrame->set_enabled(true);
        // Frame on and accept off is a mixed pattern that neither hiding nor showing all the
        // elements would leave behind. It lets the second case prove that they are not touched.
        screen->acceptTexture->set_enabled(false);
        // The list of loads keeps growing over both cases, so each case counts from its own start.
        const size_t before = Loads().size();
        // Pictures a quarter second each, 2 s on the last, 2 s of logo, then
        // the next scene a frame later and in every frame after it.
        const std::vector<std::string> expected = {"1: picture 2", "2: picture 3", "10: logo", "18: notice stage",
                                                   "19: load Title", "20: load Title"};
        EXPECT_EQ(Trace(screen, 20), expected);
        EXPECT_EQ(Loads().size() - before, 2u);
        EXPECT_FALSE(screen->noticeVisible);
        EXPECT_FALSE(m_Object->GetComponent<GUITexture>()->get_enabled()) << "the picture goes with the logo";
        EXPECT_TRUE(screen->logoElement->get_enabled());
        EXPECT_TRUE(BackgroundOf(m_Camera) == KeltoEngine::Color(0, 0, 0, 1));
        if (!c.showNotice)
        {
            EXPECT_TRUE(screen->noticeFrame->get_enabled()) << "left as the scene has it";
            EXPECT_FALSE(screen->acceptTexture->get_enabled());
            EXPECT_TRUE(screen->quitTexture->get_enabled());
        }
        // The screen is removed at once, so the next case starts with no old screen or start-up
        // picture object.
        KeltoEngine::Object::DestroyImmediate(m_Object);
    }
}

TEST_F(NoticeScreenTest, TheNoticeOpensAfterTheLogoAndAcceptSavesAndLeavesInOneFrame)
{
    GameState::Statics().firstNoticeSeen = false;
    Ref<QuitMenuScreen> screen = MakeScreen(true);
    Step();
    EXPECT_TRUE(BackgroundOf(m_Camera) == KeltoEngine::Color(1, 1, 1, 1)) << "white behind the pictures";
    // The elements were made visible by the fixture, so the first frame must have hidden all of
    // them, the buttons included.
    for (Ref<KeltoEngine::Behaviour> hidden : {Ref<KeltoEngine::Behaviour>(screen->logoElement), screen->noticeFrame,
                                               screen->noticeElement, Ref<KeltoEngine::Behaviour>(screen->textAreaTexture),
                                               Ref<KeltoEngine::Behaviour>(screen->acceptTexture),
                                               Ref<KeltoEngine::Behaviour>(screen->quitTexture)})
        EXPECT_FALSE(hidden->get_enabled()) << hidden->get_name()->ToUtf8();
    // One frame has already run, so each stage comes one frame earlier than in the test without a
    // notice: the logo in frame 9 and not 10. The step after the notice stage now shows the notice
    // where the other test loads a scene.
    const std::vector<std::string> expected = {"1: picture 3", "9: logo", "17: notice stage", "18: notice shown"};
    EXPECT_EQ(Trace(screen, 20), expected);
    EXPECT_TRUE(screen->noticeVisible);
    EXPECT_FALSE(screen->logoElement->get_enabled());
    for (Ref<KeltoEngine::Behaviour> shown : {screen->noticeFrame, screen->noticeElement,
                                              Ref<KeltoEngine::Behaviour>(screen->acceptTexture),
                                              Ref<KeltoEngine::Behaviour>(screen->quitTexture)})
        EXPECT_TRUE(shown->get_enabled()) << shown->get_name()->ToUtf8();
    EXPECT_FALSE(screen->textAreaTexture->get_enabled()) << "the text area stays hidden";
    // The hidden texture still serves as a measure: its 400 by 300 area becomes the rectangle in
    // which the text is drawn.
    EXPECT_EQ(std::make_pair(screen->textRect.get_width(), screen->textRect.get_height()), std::make_pair(400.0f, 300.0f));
    EXPECT_TRUE(Loads().empty());

    Tap(kAccept);
    EXPECT_FALSE(GameState::Statics().firstNoticeSeen) << "nothing before the release";
    // The file is checked before the release as well, so the key found later must come from the
    // accept itself.
    EXPECT_EQ(SaveFileText().find("firstNoticeSeen"), std::string::npos);
    Step();
    EXPECT_TRUE(GameState::Statics().firstNoticeSeen);
    // HasKey asks the store and SaveFileText reads the disk. Both are needed, because a value can
    // be in the store without having been written out.
    EXPECT_TRUE(Game::SaveStore::HasKey("firstNoticeSeen"_s)) << "section 12 written";
    EXPECT_NE(SaveFileText().find("firstNoticeSeen"), std::string::npos) << "and flushed to the file";
    ASSERT_EQ(Loads().size(), 1u) << "the next scene in the same frame";
    EXPECT_EQ(Loads()[0].name, "Title");
    EXPECT_EQ(Quits(), 0);
}

TEST_F(NoticeScreenTest, QuitEndsTheApplicationWithoutSaving)
{
    GameState::Statics().firstNoticeSeen = false;
    Ref<QuitMenuScreen> screen = MakeScreen(true);
    // The trace serves only to reach the notice, which opens in frame 19 when no frame has run
    // before it.
    Trace(screen, 20);
    ASSERT_TRUE(screen->noticeVisible);
    Tap(kQuit);
    Step();
    EXPECT_EQ(Quits(), 1);
    EXPECT_FALSE(GameState::Statics().firstNoticeSeen);
    // The whole text must be empty, so neither the start-up stages nor quitting may write any key.
    EXPECT_EQ(SaveFileText(), "") << "nothing saved";
    EXPECT_TRUE(Loads().empty());
}

TEST_F(NoticeScreenTest, OnlyAFingerMovingInsideTheTextAreaScrollsIt)
{
    GameState::Statics().firstNoticeSeen = false;
    Ref<QuitMenuScreen> screen = MakeScreen(true);
    Trace(screen, 20);
    ASSERT_TRUE(screen->noticeVisible);
    // (phase, position) of finger 1 per frame, and the offset after it.
    const struct
    {
        int32_t phase;
        float x, y;
        float scroll;
    } frames[] = {
        {0, 50, 50, 0},    // begins outside
        {1, 60, 70, 0},    // moves, still outside
        {1, 150, 150, 320}, // moves in: 80 up, four times as far
        {1, 150, 160, 360}, // inside: 10 more
        {2, 150, 160, 360}, // held still inside
        {1, 150, 140, 280}, // down again: the offset falls
        {1, 700, 140, 280}, // out of the area
        {3, 700, 140, 280},
    };
    for (const auto& f : frames)
    {
        TouchFrame({{1, f.phase, f.x, f.y}});
        Step();
        EXPECT_EQ(screen->scrollPosition.y, f.scroll) << "at " << f.x << ", " << f.y;
        // The finger also moves sideways, by 90 in the third row, and none of that may reach the
        // offset.
        EXPECT_EQ(screen->scrollPosition.x, 0);
    }
}

TEST_F(NoticeScreenTest, TheSkinsFontSizesFollowTheScreenHeight)
{
    const struct
    {
        int32_t width, height;
        int32_t label, textField, button;
    } cases[] = {{2048, 1536, 64, 72, 56}, {1136, 640, 32, 36, 28}};
    // All three sizes double between the two screens while the height grows 2.4 times, so they are
    // not simply proportional to it.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.width);
        SetScreen(c.width, c.height);
        // The scale must be worked out for the new size before the screen is made, or the fonts
        // would follow the previous case.
        Game::ScreenScale::cctor();
        Ref<QuitMenuScreen> screen = MakeScreen(true);
        Step();
        EXPECT_EQ(FontSizeOf(screen->noticeSkin->get_label()), c.label);
        EXPECT_EQ(FontSizeOf(screen->noticeSkin->get_textField()), c.textField);
        EXPECT_EQ(FontSizeOf(screen->noticeSkin->get_button()), c.button);
        KeltoEngine::Object::DestroyImmediate(m_Object);
    }
}

TEST_F(NoticeScreenTest, TheDialogsWidthsAreThreeQuartersOfTheScreen)
{
    const struct
    {
        int32_t width, height;
        float wide, text, high;
    } cases[] = {{1022, 640, 766, 742, 465}, {1136, 640, 852, 828, 465}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.width);
        SetScreen(c.width, c.height);
        Ref<KeltoEngine::GameObject> holder = New<KeltoEngine::GameObject>("Dialog"_s);
        Ref<Game::OnGuiDialog> dialog = holder->AddComponent<Game::OnGuiDialog>();
        Frame(kStep, {holder});
        // Whatever the first frame drew is thrown away, so the lists read below hold the draws of
        // this one Repaint.
        TakeLabels();
        TakeStyleDraws();
        TakeButtons();
        Repaint();
        // The layout event hands the labels placeholders; the repaint's two
        // come last.
        std::vector<::SceneBehavioursTest::DrawnLabel> labels = TakeLabels();
        // The check must stop the test here, because the erase below steps back two places from
        // the end and needs at least two labels.
        ASSERT_GE(labels.size(), 2u) << "the title and the notice";
        labels.erase(labels.begin(), labels.end() - 2);
        EXPECT_EQ(labels[0].text, dialog->titleText->ToUtf8());
        EXPECT_EQ(labels[0].width, c.wide);
        EXPECT_EQ(labels[1].width, c.text);
        const std::vector<StyleDraw> styles = TakeStyleDraws();
        // Other styled draws may be in the list, so one with the expected width and height is
        // enough.
        EXPECT_TRUE(std::any_of(styles.begin(), styles.end(), [&](const StyleDraw& d) {
            return d.width == c.wide && d.height == c.high;
        })) << "the scroll view";
        const std::vector<DrawnControl> buttons = TakeButtons();
        ASSERT_EQ(buttons.size(), 2u);
        EXPECT_EQ(buttons[0].caption, dialog->firstButtonText->ToUtf8());
        EXPECT_EQ(buttons[1].caption, dialog->secondButtonText->ToUtf8());
        EXPECT_TRUE(dialog->textStyle && dialog->textStyle->get_wordWrap());
        // The screen's notice with one more piece closing its second-to-last
        // paragraph.
        Ref<KeltoEngine::GameObject> idle = New<KeltoEngine::GameObject>("Idle"_s);
        // The object is never activated, so this screen does not wake or draw. It is made just to
        // read the notice text that a new component carries.
        idle->SetActive(false);
        const std::string screenText = idle->AddComponent<QuitMenuScreen>()->noticeText->ToUtf8();
        const std::string dialogText = dialog->noticeText->ToUtf8();
        // The last line break splits off the final paragraph. If the screen has "A\nB" and the
        // dialog "A+\nB", the first check compares "A", the second "\nB", and the greater length
        // shows that something stands between them.
        const size_t lastBreak = screenText.rfind('\n');
        ASSERT_NE(lastBreak, std::string::npos);
        EXPECT_GT(dialogText.size(), screenText.size());
        EXPECT_EQ(dialogText.substr(0, lastBreak), screenText.substr(0, lastBreak));
        EXPECT_EQ(dialogText.substr(dialogText.size() - (screenText.size() - lastBreak)), screenText.substr(lastBreak));
        KeltoEngine::Object::DestroyImmediate(idle);
        // The dialog has to go before the next case, or it could draw again there and add its
        // labels and buttons to those being counted.
        KeltoEngine::Object::DestroyImmediate(holder);
    }
}
