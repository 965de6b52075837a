// Stored audio objects: every class written by the data builder, read back
// through the persistent manager and written again byte for byte (clips of
// the three load kinds, the streamed one in the companion file), the clips
// heard after loading, the phone platforms' writer layouts, and reads of
// every truncation of a clip.
#include "Runtime/Audio/Tests/AudioTestFixture.h"

#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioReverbZone.h"

#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/DataBuilderJson.h"
#include "Tools/DataBuilder/GeneratedSound.h"
#include "Tools/DataBuilder/InMemoryForm.h"

#include "Runtime/Serialization/Tests/TestDataFolder.h"
#include "Runtime/Transfer/BlockMemoryCacheWriter.h"
#include "Runtime/Transfer/TransferFunctions.h"

#include "Runtime/Objects/Transform.h"

#include <cstring>

using namespace AudioKitTest;

namespace
{
// Serialises the object through its own VirtualTransfer as the given platform number asks and
// returns the result as one contiguous vector, so a test can compare it byte for byte with an
// expected layout.
std::vector<uint8_t> WriteForPlatform(Object& object, int32_t platform)
{
    BlockMemoryCacheWriter writer(kMemTempAlloc);
    StreamWriteTransfer transfer(writer, kTransferNoFlags, platform);
    object.VirtualTransfer(transfer);
    // The length and the cache blocks are read only once the transfer has been completed; keep
    // this call ahead of GetFileLength.
    transfer.CompleteWriting();
    std::vector<uint8_t> bytes(writer.GetFileLength());
    // The writer holds its output in separate blocks of kBlockSize, so they are joined one by one.
    // The min cuts the last copy: with kBlockSize + 10 bytes the second pass copies only 10. Empty
    // output never enters the loop.
    for (size_t i = 0; i < bytes.size(); i += BlockMemoryCacheWriter::kBlockSize)
        std::memcpy(bytes.data() + i, writer.GetCacheBlocks()[i / BlockMemoryCacheWriter::kBlockSize],
                    std::min(BlockMemoryCacheWriter::kBlockSize, bytes.size() - i));
    return bytes;
}

// Least significant byte first, by shifting, so the result does not depend on the host's byte
// order: 441 (0x1B9) becomes B9 01 00 00.
void Append32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}
// Takes the float's bit pattern with memcpy, as reading it through a cast pointer would break the
// aliasing rules. 0.5f is 0x3F000000 and is appended as 00 00 00 3F.
void AppendFloat(std::vector<uint8_t>& out, float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    Append32(out, bits);
}

// The level of the file test: a speaker with every filter, the ears and a hall.
const char* const kLevel = R"({ "files": [
  { "name": "sharedassets0.assets", "objects": [
    { "id": 1, "class": "AudioClip", "fields": { "m_Name": "beep", "m_Stream": 0, "m_3D": false },
      "sound": { "encoding": "wav", "frequency": 440, "seconds": 0.25 } },
    { "id": 2, "class": "AudioClip", "fields": { "m_Name": "hum", "m_Stream": 1, "m_3D": false },
      "sound": { "encoding": "ogg", "frequency": 440, "seconds": 0.25 } },
    { "id": 3, "class": "AudioClip", "fields": { "m_Name": "drone", "m_Stream": 2, "m_3D": false },
      "sound": { "encoding": "ogg", "frequency": 440, "seconds": 0.5, "channels": 2 } } ] },
  { "name": "level0", "objects": [
    { "id": 1, "class": "GameObject", "fields": { "m_Name": "speaker", "m_IsActive": true,
        "m_Component": [ [4, { "id": 2 }], [82, { "id": 3 }], [169, { "id": 4 }],
                         [165, { "id": 5 }], [168, { "id": 6 }], [166, { "id": 7 }],
                         [170, { "id": 8 }], [164, { "id": 9 }] ] } },
    { "id": 2, "class": "Transform", "fields": { "m_GameObject": { "id": 1 } } },
    { "id": 3, "class": "AudioSource", "fields": { "m_GameObject": { "id": 1 },
        "m_audioClip": { "file": "sharedassets0.assets", "id": 3 }, "m_PlayOnAwake": false, "m_Volume": 0.75,
        "m_Pitch": 1.25, "Loop": true, "Priority": 17, "DopplerLevel": 2.5, "MinDistance": 3, "MaxDistance": 44,
        "Pan2D": -0.5, "rolloffMode": 2, "BypassListenerEffects": true,
        "rolloffCustomCurve": { "m_Curve": [ { "time": 0, "value": 1, "inSlope": 0, "outSlope": -1 },
                                             { "time": 1, "value": 0, "inSlope": -1, "outSlope": 0 } ],
                                "m_PreInfinity": 2, "m_PostInfinity": 2 } } },
    { "id": 4, "class": "AudioLowPassFilter", "fields": { "m_GameObject": { "id": 1 }, "m_CutoffFrequency": 1234,
        "m_LowpassResonanceQ": 2 } },
    { "id": 5, "class": "AudioHighPassFilter", "fields": { "m_GameObject": { "id": 1 }, "m_CutoffFrequency": 321 } },
    { "id": 6, "class": "AudioEchoFilter", "fields": { "m_GameObject": { "id": 1 }, "m_Delay": 250, "m_WetMix": 0.3 } },
    { "id": 7, "class": "AudioChorusFilter", "fields": { "m_GameObject": { "id": 1 }, "m_Depth": 0.5 } },
    { "id": 8, "class": "AudioDistortionFilter", "fields": { "m_GameObject": { "id": 1 }, "m_DistortionLevel": 0.8 } },
    { "id": 9, "class": "AudioReverbFilter", "fields": { "m_GameObject": { "id": 1 }, "m_ReverbPreset": 27,
        "m_DryLevel": -200, "m_ReflectionsDelay": 0.05 } },
    { "id": 10, "class": "GameObject", "fields": { "m_Name": "ears", "m_IsActive": true,
        "m_Component": [ [4, { "id": 11 }], [81, { "id": 12 }] ] } },
    { "id": 11, "class": "Transform", "fields": { "m_GameObject": { "id": 10 } } },
    { "id": 12, "class": "AudioListener", "fields": { "m_GameObject": { "id": 10 }, "m_Enabled": false } },
    { "id": 13, "class": "GameObject", "fields": { "m_Name": "hall", "m_IsActive": true,
        "m_Component": [ [4, { "id": 14 }], [167, { "id": 15 }] ] } },
    { "id": 14, "class": "Transform", "fields": { "m_GameObject": { "id": 13 } } },
    { "id": 15, "class": "AudioReverbZone", "fields": { "m_GameObject": { "id": 13 }, "m_MinDistance": 4,
        "m_MaxDistance": 9, "m_ReverbPreset": 27, "m_Room": -500, "m_Reverb": 300, "m_DecayTime": 2.5 } } ] },
  { "name": "mainData", "objects": [
    { "id": 1, "class": "AudioManager", "fields": { "m_Volume": 0.5, "Rolloff Scale": 2, "m_SpeedOfSound": 300,
        "Doppler Factor": 0.5, "Default Speaker Mode": 2, "m_DSPBufferSize": 512, "m_DisableAudio": false } } ] } ] })";

// Must equal the number of objects in level0 of kLevel, whose ids run from 1 without gaps: the
// round trip loads ids 1 to this count. An object added there needs this raised, or it is neither
// loaded nor rebuilt.
constexpr int32_t kLevelObjects = 15;

// Returns the outcome besides reporting it, because gtest's fatal assertions work only in
// functions returning void; callers wrap the call in ASSERT_TRUE to stop there.
bool BuildDescription(DataBuilder& builder)
{
    std::string error;
    const bool loaded = LoadJsonDescription(kLevel, builder, error);
    EXPECT_TRUE(loaded) << error;
    return loaded;
}

// The files again from the loaded objects, in one build so that references
// between them stay what they were.
std::vector<std::vector<uint8_t>> RebuildFiles(const std::vector<std::pair<std::string, std::vector<Object*>>>& files)
{
    DataBuilder builder;
    // All objects of all files are added before the first file is built, so the builder already
    // knows both ends of a reference such as the one from the AudioSource in level0 to its clip in
    // sharedassets0.assets.
    for (const auto& [name, objects] : files)
    {
        builder.AddFile(name);
        // The position in the vector fixes the id: objects[2] asks for id 3 and must be given it.
        // Callers therefore pass the objects in id order, starting from 1, or the rebuilt bytes
        // could not match.
        for (size_t i = 0; i < objects.size(); ++i)
            EXPECT_EQ(builder.AddObject(name, *objects[i], int32_t(i + 1)), int32_t(i + 1)) << builder.GetError();
    }
    std::vector<std::vector<uint8_t>> built;
    for (const auto& file : files)
    {
        // Each file is built into a fresh vector at the end of the list, so the results keep the
        // order of the argument and rebuilt[0] belongs to files[0].
        built.emplace_back();
        EXPECT_TRUE(builder.BuildFile(file.first, built.back())) << builder.GetError();
    }
    return built;
}
} // namespace

// Bytes built from the JSON text serve as the reference. The same description goes to disk, is
// loaded into live objects and checked field by field, and those objects are then built into files
// again, which must equal the reference. A field that a class reads but does not write back, or
// the reverse, shows up in the final comparisons.
TEST_F(AudioTest, EveryAudioClassRoundTripsThroughTheBuilderAndThePersistentManager)
{
    DataBuilder builder;
    ASSERT_TRUE(BuildDescription(builder));
    std::vector<uint8_t> firstAssets, firstLevel, firstMain;
    ASSERT_TRUE(builder.BuildFile("sharedassets0.assets", firstAssets));
    ASSERT_TRUE(builder.BuildFile("level0", firstLevel));
    ASSERT_TRUE(builder.BuildFile("mainData", firstMain));
    TestDataFolder folder;
    ASSERT_TRUE(builder.WriteFiles(folder.Path())) << builder.GetError();

    // Read without a kit: the clips keep their bytes.
    std::vector<Object*> clips, level;
    // Ids start at 1 and the vectors at 0, so clip 3, the drone, is clips[2] below.
    for (int32_t id = 1; id <= 3; ++id)
        clips.push_back(folder.Load<AudioClip>("sharedassets0.assets", id));
    for (int32_t id = 1; id <= kLevelObjects; ++id)
        level.push_back(folder.Load<Object>("level0", id));
    // These checks must stop the test, as the code below dereferences the objects without looking
    // again.
    for (Object* object : clips)
        ASSERT_NE(object, nullptr);
    for (Object* object : level)
        ASSERT_NE(object, nullptr);

    // The drone has m_Stream 2: its sound stays in the .resS file beside the assets, and the clip
    // holds just the path and size. Any size above 1000 bytes is taken as proof that a sound was
    // stored there.
    auto* drone = static_cast<AudioClip*>(clips[2]);
    EXPECT_TRUE(drone->GetAudioData().empty());
    EXPECT_EQ(drone->GetResourcePath(), folder.Path() + "/sharedassets0.assets.resS");
    EXPECT_GT(drone->GetResourceSize(), 1000u);
    // The type follows the encoding in kLevel: the wav clip loads as 20 and the ogg clip as 14.
    // GetLoadKind gives back the stored m_Stream.
    EXPECT_EQ(static_cast<AudioClip*>(clips[0])->GetType(), 20);
    EXPECT_EQ(static_cast<AudioClip*>(clips[1])->GetType(), 14);
    EXPECT_EQ(static_cast<AudioClip*>(clips[1])->GetLoadKind(), 1);
    EXPECT_STREQ(clips[1]->GetName(), "hum");

    // Index is id minus one, so level[2] is object 3, the AudioSource. The casts here and below
    // are unchecked: reordering level0 in kLevel means changing these indices too.
    auto& source = static_cast<AudioSource&>(*level[2]);
    // Compares pointers: the reference across files has to resolve to the clip already loaded
    // above, not to a second copy of it.
    EXPECT_EQ(source.GetAudioClip(), drone);
    EXPECT_FLOAT_EQ(source.GetVolume(), 0.75f);
    EXPECT_FLOAT_EQ(source.GetPitch(), 1.25f);
    EXPECT_TRUE(source.GetLoop());
    EXPECT_EQ(source.GetPriority(), 17);
    EXPECT_EQ(source.GetRolloffMode(), 2);
    EXPECT_FALSE(source.GetPlayOnAwake());
    // 22 of MaxDistance 44 is curve time 0.5. The two keys run from 1 to 0 with slope -1 at both
    // ends, which makes a straight line, so the value is 1 - 0.5 = 0.5.
    EXPECT_FLOAT_EQ(source.CalculateRolloff(22), 0.5f); // the stored custom curve, at half the maximum
    EXPECT_FLOAT_EQ(static_cast<AudioLowPassFilter&>(*level[3]).m_CutoffFrequency, 1234);
    EXPECT_EQ(static_cast<AudioEchoFilter&>(*level[5]).m_Delay, 250u);
    EXPECT_FLOAT_EQ(static_cast<AudioReverbFilter&>(*level[8]).m_DryLevel, -200);
    EXPECT_FALSE(static_cast<AudioListener&>(*level[11]).GetEnabled());
    auto& zone = static_cast<AudioReverbZone&>(*level[14]);
    // The zone is stored with preset 27, which has no row in the preset table, so the stored Room
    // and Reverb come through instead of tabled ones.
    EXPECT_EQ(zone.GetProperties().Room, -500);
    EXPECT_EQ(zone.GetProperties().Reverb, 300);

    // Clips and level go in together because the source in level0 refers to a clip in the other
    // file.
    const auto rebuilt = RebuildFiles({{"sharedassets0.assets", clips}, {"level0", level}});
    EXPECT_EQ(rebuilt[0], firstAssets);
    EXPECT_EQ(rebuilt[1], firstLevel);

    // The manager last: waking it starts a kit.
    AudioKit::SetDefaultOutput(AudioKit::OutputType::Memory, nullptr);
    auto* manager = folder.Load<AudioManager>("mainData", 1);
    ASSERT_NE(manager, nullptr);
    EXPECT_FLOAT_EQ(manager->GetVolume(), 0.5f);
    EXPECT_FLOAT_EQ(manager->GetRolloffScale(), 2.0f);
    EXPECT_FLOAT_EQ(manager->GetSpeedOfSound(), 300.0f);
    EXPECT_EQ(manager->GetDSPBufferSize(), 512);
    // Asks the running kit itself, which shows that the stored buffer size was applied at start-up
    // and not merely kept in the field.
    unsigned blockLength = 0;
    manager->GetKitSystem()->getDSPBufferSize(&blockLength, nullptr);
    EXPECT_EQ(blockLength, 512u);
    // The manager is written back with its kit running, so starting up must leave the stored
    // fields as they were loaded.
    EXPECT_EQ(RebuildFiles({{"mainData", {manager}}})[0], firstMain);
}

// The counterpart of the round trip: here the manager runs before anything is loaded, so each clip
// has a kit sound by the time it is checked, whichever of the three load kinds it uses.
TEST_F(AudioTest, LoadedClipsOfEveryKindPlayTheirGeneratedSound)
{
    StartManager();
    DataBuilder builder;
    ASSERT_TRUE(BuildDescription(builder));
    TestDataFolder folder;
    ASSERT_TRUE(builder.WriteFiles(folder.Path())) << builder.GetError();
    for (int32_t id = 1; id <= 3; ++id)
    {
        SCOPED_TRACE(id);
        auto* clip = folder.Load<AudioClip>("sharedassets0.assets", id);
        ASSERT_NE(clip, nullptr);
        ASSERT_NE(clip->GetSound(), nullptr) << Manager().GetLastErrorString();
        Kelto::GameObject& object = MakeObject("player");
        AddSource(object, clip).Play();
        Manager().Update();
        // 8192 frames are about 0.19 s at 44100 Hz, less than the shortest clip's 0.25 s (11025
        // frames), so the measured window holds tone up to its end.
        const std::vector<float> left = MixLeft(8192);
        EXPECT_NEAR(MeasureFrequency(left), 440.0, 1.0);
        EXPECT_GT(LevelDb(left), -12.0);
        // The clip has not finished: 11025 - 8192 leaves 2833 frames of the first one. Without
        // this they would sound into the next clip's measurement.
        Kelto::DestroyGameObjectHierarchy(object);
    }
}

// The expected bytes are put together by hand from the field order, so a change in what platforms
// 18 and 20 write, or in their padding, fails here even if reading and writing still agree with
// each other.
TEST_F(AudioTest, PhonePlatformWritersLeaveOutTheDesktopFields)
{
    StartManager();
    AudioManager& manager = Manager();
    manager.SetStoredVolume(0.5f);
    manager.SetRolloffScale(2.0f);
    manager.SetDisableAudio(true);
    // Nine bytes: two floats and one flag, with no padding after the flag.
    std::vector<uint8_t> expectedManager;
    AppendFloat(expectedManager, 0.5f);
    AppendFloat(expectedManager, 2.0f);
    expectedManager.push_back(1);
    EXPECT_EQ(WriteForPlatform(manager, 18), expectedManager);
    EXPECT_EQ(WriteForPlatform(manager, 20), expectedManager);
    // Six four-byte fields (volume, rolloff scale, speed of sound, Doppler factor, speaker mode,
    // buffer size) and the one-byte flag: 6 * 4 + 1 = 25.
    EXPECT_EQ(WriteForPlatform(manager, 9).size(), 25u); // every field elsewhere
    // Puts the flag back before the clip half of the test, which is not about disabled audio.
    manager.SetDisableAudio(false);

    const std::vector<uint8_t> wav = SineWav(440, 0.01); // 441 frames
    AudioClip* clip = MakeClip(wav, 20, AudioClip::kCompressedInMemory, true);
    clip->SetName("ab");
    // The expected bytes below contain 441 as a literal, so a clip of another length has to stop
    // the test here.
    ASSERT_EQ(clip->GetSampleCount(), 441u);
    for (const int32_t platform : {18, 20})
    {
        // The name as stored: its length as 32 bits, the two characters, then two zeros up to the
        // next multiple of four.
        std::vector<uint8_t> expected = {2, 0, 0, 0, 'a', 'b', 0, 0};
        Append32(expected, 441);
        expected.push_back(1); // m_3D
        // The flag ends at offset 13. Platform 20 pads to 16 before the data size, whereas
        // platform 18 writes the size straight at 13.
        if (platform == 20)
            expected.insert(expected.end(), {0, 0, 0});
        Append32(expected, uint32_t(wav.size()));
        expected.insert(expected.end(), wav.begin(), wav.end());
        // Padding counts from the start of the object, not of the sound data. The data begins at
        // offset 17 on platform 18 and at 20 on platform 20, so the same WAV can need a different
        // number of zeros.
        while (expected.size() % 4 != 0)
            expected.push_back(0);
        EXPECT_EQ(WriteForPlatform(*clip, platform), expected) << platform;
    }
}

// Every cut of a stored clip reads within its bounds and is refused (run
// under the sanitizers).
TEST_F(AudioTest, TruncatedClipStreamsAreRefusedWithinBounds)
{
    AudioClip* clip = MakeClip(SineWav(440, 0.01), 20, AudioClip::kCompressedInMemory);
    clip->SetName("cut");
    const std::vector<uint8_t> bytes = WriteInMemoryForm(*clip);
    // One reader takes every cut in turn, so a refused read must also leave it fit for the next.
    AudioClip* reader = MakeClip({}, 0, 0);
    // Runs from no bytes at all to one byte short of the whole, which is the hardest cut to
    // notice.
    for (size_t length = 0; length < bytes.size(); ++length)
    {
        // A copy of just this length, not a view into bytes: a read past the cut then leaves the
        // allocation, where the address sanitizer can see it, instead of landing on the rest of
        // the clip.
        const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + std::ptrdiff_t(length));
        EXPECT_FALSE(ReadInMemoryForm(*reader, cut)) << length;
    }
    // The whole stream is accepted by the same reader, which proves that the refusals above came
    // from the missing bytes and not from the data or the reader.
    ASSERT_TRUE(ReadInMemoryForm(*reader, bytes));
    EXPECT_EQ(reader->GetAudioData(), clip->GetAudioData());
}
