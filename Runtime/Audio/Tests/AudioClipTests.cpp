// Clips: the extension and mode tables, the three load kinds heard, bytes
// given back and read again from disk on a kit restart, stream instances,
// and clips made from downloads (file callbacks and refusals).
#include "Runtime/Audio/Tests/AudioTestFixture.h"

#include "Runtime/Serialization/Tests/TestDataFolder.h"
#include "Runtime/Serialization/WebStream/WWW.h"
#include "Tools/DataBuilder/DataBuilder.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <cstring>
#include <mutex>

using namespace AudioKitTest;

namespace
{
// A download whose bytes, progress and completion the test sets.
class FakeDownload final : public WWW
{
public:
    // The object starts with a reference that belongs to the test, which gives it up with Release
    // instead of deleting it.
    explicit FakeDownload(const char* url) : WWW(url, false, 0, 0) {}
    const uint8_t* GetData() override { return bytes.data(); }
    // Null until bytes arrive, as for a download that has only just begun.
    const uint8_t* GetPartialData() override { return bytes.empty() ? nullptr : bytes.data(); }
    size_t GetSize() override { return bytes.size(); }
    size_t GetPartialSize() override { return bytes.size(); }
    double GetTimeLeft() override { return 0; }
    // The mutex is not recursive, so code under test must pair each lock with an unlock and must
    // not lock twice on one thread.
    void LockPartialData() override { m_Mutex.lock(); }
    void UnlockPartialData() override { m_Mutex.unlock(); }
    void Cancel() override {}
    float GetProgress() override { return progress; }
    float GetUploadProgress() override { return 1; }
    const char* GetUrl() override { return m_Url.c_str(); }
    bool IsTransferDone() override { return done; }
    void BlockUntilDone() override {}
    int GetType() override { return 1; }
    bool IsDownloadingDone() override { return done; }

    std::vector<uint8_t> bytes;
    float progress = 0;
    bool done = false;

private:
    std::mutex m_Mutex;
};

// The flags expected in every row of the mode table, whatever the load kind, type or origin.
constexpr FMOD_MODE kAlways = FMOD_LOOP_NORMAL | FMOD_SOFTWARE | FMOD_MPEGSEARCH | FMOD_3D_CUSTOMROLLOFF;
} // namespace

TEST(AudioClipTables, ExtensionsGiveTheKitsSoundTypes)
{
    // Matching ignores case and takes the whole extension without its dot: "Mod" gives 12, but
    // "wave" is not taken for "wav". Unknown and empty extensions give 0.
    const struct
    {
        const char* extension;
        int32_t type;
    } kCases[] = {{"ogg", 14}, {"OGG", 14}, {"mp3", 13}, {"MP3", 13}, {"mp2", 13}, {"wav", 20}, {"it", 10},
                  {"xm", 21},  {"s3m", 17}, {"mod", 12}, {"Mod", 12}, {"flac", 0}, {"", 0},     {"wave", 0}};
    for (const auto& c : kCases)
        EXPECT_EQ(AudioClip::GetTypeFromExtension(c.extension), c.type) << c.extension;
}

// No manager is started, because the mode follows from the clip's own fields. For clips in memory,
// kind 0 adds no creation flag, kinds 1 and 2 keep a wav (20) as a compressed sample, and kind 1
// streams an ogg (14). The two clips backed by a file are streamed. Types 10, 13 and 17 also ask
// for accurate time.
TEST_F(AudioTest, ClipModeFollowsLoadKindTypeAndOrigin)
{
    const struct
    {
        int32_t loadKind;
        int32_t type;
        bool is3D;
        bool fromFile;
        FMOD_MODE mode;
    } kCases[] = {
        {0, 20, false, false, kAlways | FMOD_2D | FMOD_OPENMEMORY},
        {0, 20, true, false, kAlways | FMOD_3D | FMOD_OPENMEMORY},
        {1, 20, false, false, kAlways | FMOD_2D | FMOD_OPENMEMORY | FMOD_CREATECOMPRESSEDSAMPLE},
        {2, 20, false, false, kAlways | FMOD_2D | FMOD_OPENMEMORY | FMOD_CREATECOMPRESSEDSAMPLE},
        {1, 14, false, false, kAlways | FMOD_2D | FMOD_OPENMEMORY | FMOD_CREATESTREAM},
        {1, 13, false, false, kAlways | FMOD_2D | FMOD_OPENMEMORY | FMOD_CREATECOMPRESSEDSAMPLE | FMOD_ACCURATETIME},
        {0, 10, false, false, kAlways | FMOD_2D | FMOD_OPENMEMORY | FMOD_ACCURATETIME},
        {2, 14, false, true, kAlways | FMOD_2D | FMOD_CREATESTREAM},
        {2, 17, true, true, kAlways | FMOD_3D | FMOD_CREATESTREAM | FMOD_ACCURATETIME},
    };
    for (const auto& c : kCases)
    {
        AudioClip* clip = MakeClip({1, 2, 3}, c.type, c.loadKind, c.is3D);
        // The region makes a file the clip's origin, so FMOD_OPENMEMORY is missing from the
        // expected mode.
        if (c.fromFile)
            clip->SetResourceRegion("clips.resS", 0, 3);
        EXPECT_EQ(clip->CalculateMode(), c.mode) << c.loadKind << " " << c.type;
    }
}

// Both encodings hold the same half second of a 440 Hz tone, so one set of expectations serves all
// six combinations of kind and type.
TEST_F(AudioTest, EveryLoadKindPlaysItsWavAndOggClip)
{
    StartManager();
    const std::vector<uint8_t> wav = SineWav(440, 0.5);
    const std::vector<uint8_t> ogg = MakeOgg(Sine(440, 0.5), 1, 44100);
    for (int32_t kind : {0, 1, 2})
    {
        for (int32_t type : {20, 14})
        {
            SCOPED_TRACE(testing::Message() << "kind " << kind << " type " << type);
            AudioClip* clip = MakeClip(type == 20 ? wav : ogg, type, kind);
            ASSERT_NE(clip->GetSound(), nullptr) << Manager().GetLastErrorString();
            EXPECT_EQ(clip->GetFrequency(), 44100);
            EXPECT_EQ(clip->GetChannelCount(), 1);
            EXPECT_NEAR(clip->GetLength(), 0.5f, 0.01f);
            Kelto::GameObject& object = MakeObject("player");
            AudioSource& source = AddSource(object, clip);
            source.Play();
            // The manager's frame update comes between Play and mixing, as it would in a running
            // player.
            Manager().Update();
            const std::vector<float> left = MixLeft(8192);
            EXPECT_NEAR(MeasureFrequency(left), 440.0, 1.0);
            EXPECT_GT(LevelDb(left), -12.0);
            // The object goes away in each round, so its voice cannot add to the level or disturb
            // the frequency measured in the next one.
            Kelto::DestroyGameObjectHierarchy(object);
        }
    }
}

TEST_F(AudioTest, ClipWithoutSoundHasNoLengthAndMakesNoVoice)
{
    StartManager();
    // Four bytes without a wav header make the kit refuse the sound. The failure shows as a null
    // sound, a length of zero and a recorded error, and Play then leaves the source without a
    // voice.
    AudioClip* clip = MakeClip({'n', 'o', 'p', 'e'}, 20, 0);
    EXPECT_EQ(clip->GetSound(), nullptr);
    EXPECT_FLOAT_EQ(clip->GetLength(), 0.0f);
    EXPECT_FALSE(Manager().GetLastErrorString().empty());
    Kelto::GameObject& object = MakeObject("silent");
    AudioSource& source = AddSource(object, clip);
    source.Play();
    EXPECT_TRUE(source.GetMainVoice().isNull());
    EXPECT_FALSE(source.IsPlaying());
}

// A clip loaded from its file gives its bytes back once decoded; a clip made
// in code keeps them, since nothing could give them back after a restart.
TEST_F(AudioTest, DecompressedClipFreesItsBytesAndReloadsFromDiskOnRestart)
{
    StartManager();
    AudioClip* fromCode = MakeClip(SineWav(440, 0.25), 20, 0);
    EXPECT_FALSE(fromCode->GetAudioData().empty());

    TestDataFolder folder;
    {
        auto* clip = static_cast<AudioClip*>(Object::Produce(AudioClip::kClassID, 0, kMemBaseObject, kRegisterNow));
        clip->ResetToDefaults();
        clip->SetName("tone");
        clip->SetData(SineWav(440, 0.25), 20, 2, AudioClip::kDecompressOnLoad);
        DataBuilder builder;
        builder.AddFile("sharedassets0.assets");
        builder.AddObject("sharedassets0.assets", *clip, 1);
        ASSERT_TRUE(builder.WriteFiles(folder.Path())) << builder.GetError();
        // The clip that was written is destroyed, so the one loaded below has to come from the
        // file.
        DestroySingleObject(clip);
    }
    // The 1 is the identifier the object was given in AddObject.
    AudioClip* loaded = folder.Load<AudioClip>("sharedassets0.assets", 1);
    ASSERT_NE(loaded, nullptr);
    ASSERT_NE(loaded->GetSound(), nullptr);
    // The sound exists and its encoded bytes are already gone, so the restart below can only
    // succeed by reading the file again.
    EXPECT_TRUE(loaded->GetAudioData().empty());

    // A new speaker mode restarts the kit; the clip comes back from its file.
    Manager().SetSpeakerMode(7);
    Manager().AwakeAfterLoad(kAwakePlain);
    EXPECT_EQ(Manager().GetAppliedSpeakerMode(), 7);
    ASSERT_NE(loaded->GetSound(), nullptr) << Manager().GetLastErrorString();
    ASSERT_NE(fromCode->GetSound(), nullptr);
    // The two clips return by different routes, one from its file and one from the bytes it kept,
    // and both must sound the same afterwards.
    for (AudioClip* clip : {loaded, fromCode})
    {
        Kelto::GameObject& object = MakeObject("after restart");
        AddSource(object, clip).Play();
        Manager().Update();
        EXPECT_NEAR(MeasureFrequency(MixLeft(4096)), 440.0, 1.0);
        Kelto::DestroyGameObjectHierarchy(object);
    }
}

// A kit stream has a single play position, so two sources cannot share one at the same time.
// Loading makes the first instance, the first Play takes it and the second Play adds another,
// giving 2. Once both have ended, a third Play takes a finished instance and the count stays at 2.
TEST_F(AudioTest, StreamClipGivesEachSourceAnInstanceAndReusesFinishedOnes)
{
    StartManager();
    AudioClip* clip = MakeClip(MakeOgg(Sine(440, 0.1), 1, 44100), 14, AudioClip::kStreamed);
    ASSERT_NE(clip->GetSound(), nullptr) << Manager().GetLastErrorString();
    EXPECT_EQ(clip->GetStreamInstanceCount(), 1u);
    Kelto::GameObject& a = MakeObject("a");
    Kelto::GameObject& b = MakeObject("b");
    AudioSource& first = AddSource(a, clip);
    AudioSource& second = AddSource(b, clip);
    first.Play();
    second.Play();
    EXPECT_EQ(clip->GetStreamInstanceCount(), 2u);
    Manager().Update();
    // Both voices are heard: twice the level of one.
    const std::vector<float> both = MixLeft(2048);
    // The clip is 0.1 s long, 4410 samples at 44100 Hz, so after 2048 of them both voices are
    // still playing. The next 8192 run past the end.
    EXPECT_TRUE(first.IsPlaying());
    EXPECT_TRUE(second.IsPlaying());
    MixLeft(8192); // both end
    // The update lets the manager notice the ended voices before the sources are asked about them.
    Manager().Update();
    EXPECT_FALSE(first.IsPlaying());
    Kelto::GameObject& c = MakeObject("c");
    AudioSource& third = AddSource(c, clip);
    third.Play();
    EXPECT_EQ(clip->GetStreamInstanceCount(), 2u);
    Manager().Update();
    const std::vector<float> one = MixLeft(2048);
    // Both voices started before the same mix and are in phase, so their amplitudes add: twice the
    // amplitude is 20 * log10(2), about 6.02 dB.
    EXPECT_NEAR(LevelDb(both) - LevelDb(one), 6.0, 0.5);
    // The window is only 2048 samples, about 20 periods of the tone, so the tolerance is wider
    // than in the tests that mix more.
    EXPECT_NEAR(MeasureFrequency(one), 440.0, 2.0);
}

// Follows one download through the file callbacks. Without the download as user data Open answers
// InvalidParam, and while no size can be worked out it answers NotReady, which tells the kit to
// try again later.
TEST(AudioDownloadFile, OpenWaitsForProgressAndSizesFinishedDownloadsByTheirBytes)
{
    using AudioKit::Result;
    uint64_t size = 0;
    void* handle = nullptr;
    EXPECT_EQ(AudioDownloadFile::Open("x", &size, &handle, nullptr), Result::InvalidParam);
    auto* download = new FakeDownload("http://host/a.wav");
    EXPECT_EQ(AudioDownloadFile::Open("x", &size, &handle, download), Result::NotReady); // no bytes yet
    download->bytes.assign(1000, 7);
    download->progress = 0; // bytes but no progress: no size to divide by
    EXPECT_EQ(AudioDownloadFile::Open("x", &size, &handle, download), Result::NotReady);
    download->progress = 0.25f;
    ASSERT_EQ(AudioDownloadFile::Open("x", &size, &handle, download), Result::Ok);
    // The full size is estimated from what has arrived: 1000 bytes at a progress of 0.25 give 1000
    // / 0.25 = 4000.
    EXPECT_EQ(size, 4000u);
    EXPECT_EQ(AudioDownloadFile::Close(handle, download), Result::Ok);
    download->done = true;
    download->progress = 0.5f; // a finished download is as big as what arrived
    ASSERT_EQ(AudioDownloadFile::Open("x", &size, &handle, download), Result::Ok);
    // Progress still says 0.5, which would give 2000, but once the transfer is done the byte count
    // decides.
    EXPECT_EQ(size, 1000u);

    uint8_t buffer[600];
    unsigned got = 0;
    EXPECT_EQ(AudioDownloadFile::Read(handle, buffer, 600, &got, download), Result::Ok);
    EXPECT_EQ(got, 600u);
    // 600 of the 1000 bytes are already read, so the second request gets the remaining 400. The
    // end of the file is reported together with the count, and those bytes are valid.
    EXPECT_EQ(AudioDownloadFile::Read(handle, buffer, 600, &got, download), Result::FileEof);
    EXPECT_EQ(got, 400u);
    // Position 1001 lies beyond the 1000 bytes and is refused.
    EXPECT_EQ(AudioDownloadFile::Seek(handle, 1001, download), Result::FileCouldNotSeek);
    EXPECT_EQ(AudioDownloadFile::Seek(handle, 10, download), Result::Ok);
    download->bytes.resize(5); // fewer bytes than the read position
    // The read position is 10 and only 5 bytes are left, which is answered as data that has not
    // arrived, not as the end of the file.
    EXPECT_EQ(AudioDownloadFile::Read(handle, buffer, 1, &got, download), Result::NotReady);
    EXPECT_EQ(AudioDownloadFile::Close(handle, download), Result::Ok);
    EXPECT_EQ(AudioDownloadFile::Close(nullptr, download), Result::InvalidParam);
    download->Release();
}

// Type 0 leaves the type to the URL's extension. The first URL has none, the second names a
// tracker format with realtime asked for, and the third shows that the ogg check ignores case.
TEST_F(AudioTest, DownloadClipsRefuseUnknownTypesRealtimeTrackersAndOgg)
{
    StartManager();
    const struct
    {
        const char* url;
        bool realtime;
        int32_t type;
        const char* error;
    } kCases[] = {
        {"http://host/sound", false, 0,
         "Unable to determine the audio type from the URL (http://host/sound) . Please specify the type."},
        {"http://host/song.xm", true, 0,
         "Tracker files (XM/IT/MOD/S3M) cannot be streamed in realtime but must be fully downloaded before they can "
         "play."},
        {"http://host/song.OGG", false, 0, "Streaming of 'OGG' on this platform is not supported"},
    };
    for (const auto& c : kCases)
    {
        // A fresh capture for each case keeps the messages apart, so the count of 1 also catches
        // an error that is logged twice.
        ConsoleCapture capture;
        auto* download = new FakeDownload(c.url);
        AudioClip* clip = MakeClip({}, 0, 0);
        EXPECT_FALSE(clip->InitFromDownload(download, c.realtime, false, c.type));
        EXPECT_EQ(capture.Count(c.error), 1) << capture.Text();
        // A refusal leaves the test's own reference untouched, so it is still released here.
        download->Release();
    }
}

TEST_F(AudioTest, FinishedWavDownloadPlaysThroughTheFileCallbacks)
{
    StartManager();
    auto* download = new FakeDownload("http://host/Tone.WAV");
    AudioClip* clip = MakeClip({}, 0, 0);
    // The clip accepts the download before any byte has arrived; the type comes from the URL,
    // whose upper-case extension still gives 20.
    ASSERT_TRUE(clip->InitFromDownload(download, false, false, 0));
    EXPECT_EQ(clip->GetType(), 20);
    EXPECT_FALSE(clip->IsReady()); // nothing arrived yet
    // Bytes, progress and completion are set together before the clip is asked again, so it sees a
    // finished download whose size is its byte count.
    download->bytes = SineWav(660, 0.5);
    download->progress = 1;
    download->done = true;
    EXPECT_TRUE(clip->IsReady());
    Kelto::GameObject& object = MakeObject("downloaded");
    AddSource(object, clip).Play();
    Manager().Update();
    EXPECT_NEAR(MeasureFrequency(MixLeft(4096)), 660.0, 1.0);
    download->Release(); // the clip keeps its own reference
    // The comparison needs the clip's reference: the test has just given up its own.
    EXPECT_EQ(clip->GetDownload(), download);
}
