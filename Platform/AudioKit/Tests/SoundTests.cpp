// Sounds: Ogg Vorbis as samples, encoded samples and streams; streams from
// a file region and from the caller's callbacks (waiting where they answer
// "not ready"); readers bounded at every truncation; the types refused.
#include "Platform/AudioKit/Tests/AudioKitTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace AudioKit;
using namespace AudioKitTest;

namespace
{
// Fills in cbsize, since creation refuses a structure of the wrong size with InvalidParam. The
// length is a count of bytes for a clip in memory, a raw clip or a region of a file; it stays 0
// where the open callback reports the size.
FMOD_CREATESOUNDEXINFO ExInfo(uint64_t length = 0)
{
    FMOD_CREATESOUNDEXINFO exinfo;
    exinfo.cbsize = sizeof(exinfo);
    exinfo.length = length;
    return exinfo;
}

// The first frame where two mixes differ (their size when none).
size_t FirstDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    // The mixes are interleaved stereo, so the sample index is halved to give a frame: a
    // difference at sample 7 is in frame 3. When one mix is shorter, the scan ends with it, so
    // callers compare the result with size() / 2 of the mix they expect to match in full.
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    return i / 2;
}

// Plays sound once (2D, no loop) and mixes frames.
std::vector<float> Render(KitSystem& system, Sound* sound, unsigned frames)
{
    system.Play(sound);
    return system.Mix(frames);
}
} // namespace

TEST(Sound, OggPlaysWithinCodecToleranceAsSampleEncodedSampleAndStream)
{
    // One second of stereo at 44100 Hz, so the length must come back as 44100 frames and 1000 ms
    // whatever the size of the codec's last block.
    const std::vector<uint8_t> ogg = MakeOgg(Sine(440, 1.0, 44100, 2), 2, 44100);
    const FMOD_MODE kinds[] = {FMOD_CREATESAMPLE, FMOD_CREATECOMPRESSEDSAMPLE, FMOD_CREATESTREAM};
    std::vector<float> first;
    for (FMOD_MODE kind : kinds)
    {
        SCOPED_TRACE(kind);
        KitSystem system;
        Sound* sound = system.Load(ogg, kind | FMOD_LOOP_OFF);
        SoundType type = SoundType::Unknown;
        SoundFormat format = SoundFormat::None;
        int channels = 0, bits = 0;
        ASSERT_EQ(sound->getFormat(&type, &format, &channels, &bits), Result::Ok);
        EXPECT_EQ(type, SoundType::OggVorbis);
        EXPECT_EQ(channels, 2);
        unsigned length = 0;
        ASSERT_EQ(sound->getLength(&length, TimeUnit::Pcm), Result::Ok);
        EXPECT_EQ(length, 44100u) << "trimmed to the last granule";
        ASSERT_EQ(sound->getLength(&length, TimeUnit::Ms), Result::Ok);
        EXPECT_EQ(length, 1000u);
        float frequency = 0;
        ASSERT_EQ(sound->getDefaults(&frequency, nullptr, nullptr, nullptr), Result::Ok);
        EXPECT_EQ(frequency, 44100.0f);
        // The extra 2048 frames run past the end of the sound, so the last 1024 of them must be
        // silent.
        const std::vector<float> mix = Render(system, sound, 44100 + 2048);
        const std::vector<float> left = Side(mix, 0);
        // Leaves out 2048 frames at each end, where the tone starts and stops; the 40004 frames
        // between hold a steady tone to measure.
        const std::vector<float> steady(left.begin() + 2048, left.begin() + 44100 - 2048);
        EXPECT_NEAR(MeasureFrequency(steady), 440, 0.5);
        // 20 * log10(0.5) is -6.0206, the level these tests expect of the generated sine before
        // any gain.
        EXPECT_NEAR(LevelDb(steady), -6.0206, 0.2) << "Vorbis keeps a pure tone's level";
        EXPECT_LT(LevelDb(std::vector<float>(left.end() - 1024, left.end())), -200) << "it ended";
        // The first kind's mix becomes the reference and the other two must match it bit for bit.
        // FirstDifference answers the number of frames, 46148, when nothing differs.
        if (first.empty())
            first = mix;
        else
            EXPECT_EQ(FirstDifference(mix, first), mix.size() / 2) << "one decoder, one result";
    }
}

TEST(Sound, FileRegionStreamEqualsTheWholeFile)
{
    const std::vector<uint8_t> wav = MakeWav(Sine(330, 0.5, 22050, 1), 1, 22050);
    const std::vector<uint8_t> ogg = MakeOgg(Sine(550, 0.5, 44100, 1), 1, 44100);
    for (const std::vector<uint8_t>* clip : {&wav, &ogg})
    {
        const std::string path = TempPath("region.bin");
        {
            std::ofstream file(path, std::ios::binary);
            // The clip lies between two runs of filler. A reader that ignored the offset would
            // start in the x bytes, and one that ignored the length could run on into the y bytes.
            const std::string before(777, 'x'), after(333, 'y');
            file << before;
            file.write(reinterpret_cast<const char*>(clip->data()), std::streamsize(clip->size()));
            file << after;
        }
        KitSystem whole;
        // Both clips last half a second, 22050 frames of the mix, so 30000 frames also compare how
        // the two readings end.
        const std::vector<float> expected = Render(whole, whole.Load(*clip, FMOD_LOOP_OFF), 30000);
        KitSystem region;
        FMOD_CREATESOUNDEXINFO exinfo = ExInfo(clip->size());
        // Offset and length together mark the clip inside the file: it starts after the 777 bytes
        // of filler and is clip->size() bytes long.
        exinfo.fileoffset = 777;
        Sound* stream = nullptr;
        ASSERT_EQ(region->createSound(path.c_str(), FMOD_CREATESTREAM | FMOD_LOOP_OFF, &exinfo, &stream), Result::Ok);
        const std::vector<float> streamed = Render(region, stream, 30000);
        EXPECT_EQ(FirstDifference(streamed, expected), expected.size() / 2);
        // The same path as UTF-16.
        std::u16string wide(path.begin(), path.end());
        Sound* sample = nullptr;
        // FMOD_UNICODE makes the kit read the name as UTF-16, although the parameter is a char
        // pointer. Widening the path character by character is enough for plain ASCII.
        ASSERT_EQ(region->createSound(reinterpret_cast<const char*>(wide.c_str()), FMOD_UNICODE | FMOD_LOOP_OFF,
                                      &exinfo, &sample),
                  Result::Ok);
        unsigned length = 0;
        EXPECT_EQ(sample->getLength(&length, TimeUnit::Pcm), Result::Ok);
        // The WAV clip has 0.5 * 22050 = 11025 frames and the Ogg clip 22050, so one bound serves
        // both.
        EXPECT_GT(length, 10000u);
        // The whole file is the clip's size plus 777 + 333 = 1110 bytes, so this offset lies 890
        // bytes past its end.
        exinfo.fileoffset = clip->size() + 2000;
        EXPECT_EQ(region->createSound(path.c_str(), FMOD_CREATESTREAM, &exinfo, &stream), Result::FileCouldNotSeek)
            << "a region outside the file";
        std::remove(path.c_str());
    }
}

namespace
{
// A download: the file callbacks answer "not ready" beyond what has arrived.
struct Download
{
    // The complete file. Its size is reported from the start, however little of it has arrived.
    std::vector<uint8_t> bytes;
    size_t arrived = 0;
    // Raised in mid-test to let the rest through; atomic so that this can happen while a stream is
    // reading. ReadDownload goes by the larger of arrived and released.
    std::atomic<size_t> released{0};
    int opens = 0;
};

// One reader's place in a download. Each open makes its own, so two readers of the same download
// don't move each other. It points to the Download without owning it.
struct Handle
{
    Download* download;
    uint64_t position;
};

// Opens at position 0 and gives the full size at once, so the reader can tell bytes still to come
// from the end of the file. The Handle made here is freed by CloseDownload.
Result OpenDownload(const char*, uint64_t* size, void** handle, void* userdata)
{
    Download* download = static_cast<Download*>(userdata);
    ++download->opens;
    *size = download->bytes.size();
    *handle = new Handle{download, 0};
    return Result::Ok;
}

Result CloseDownload(void* handle, void*)
{
    delete static_cast<Handle*>(handle);
    return Result::Ok;
}

// Hands out what has arrived. With 44 bytes arrived, a read of 100 at position 0 gives 44 bytes
// and FileEof, and the next read, at 44, answers NotReady. At the true end a read gives 0 bytes
// and FileEof.
Result ReadDownload(void* opaque, void* buffer, unsigned size, unsigned* got, void*)
{
    Handle* handle = static_cast<Handle*>(opaque);
    const size_t arrived = std::max(handle->download->arrived, handle->download->released.load());
    if (handle->position >= arrived && handle->position < handle->download->bytes.size())
        return Result::NotReady;
    // The inner min keeps the unsigned subtraction from wrapping. After a seek to the end of a
    // file of which 44 bytes have arrived, it gives 44 - 44 = 0 rather than a huge count.
    const size_t count = std::min<size_t>(size, arrived - std::min<size_t>(arrived, handle->position));
    std::memcpy(buffer, handle->download->bytes.data() + handle->position, count);
    handle->position += count;
    *got = unsigned(count);
    return count < size ? Result::FileEof : Result::Ok;
}

// A position that has not arrived yet is accepted, and the read after it answers NotReady. The end
// itself is a valid position; anything beyond it is refused and leaves the position as it was.
Result SeekDownload(void* opaque, uint64_t position, void*)
{
    Handle* handle = static_cast<Handle*>(opaque);
    if (position > handle->download->bytes.size())
        return Result::FileCouldNotSeek;
    handle->position = position;
    return Result::Ok;
}

// Sets all four callbacks, which creation requires together. The userdata holds the download's
// address, so the download has to outlive the sounds opened with it.
FMOD_CREATESOUNDEXINFO DownloadInfo(Download& download)
{
    FMOD_CREATESOUNDEXINFO exinfo = ExInfo();
    exinfo.useropen = &OpenDownload;
    exinfo.userclose = &CloseDownload;
    exinfo.userread = &ReadDownload;
    exinfo.userseek = &SeekDownload;
    exinfo.userdata = &download;
    return exinfo;
}
} // namespace

TEST(Sound, StreamWaitsInSilenceWhileItsCallbacksAnswerNotReady)
{
    for (bool ogg : {false, true})
    {
        SCOPED_TRACE(ogg ? "ogg" : "wav");
        // Declared before the systems, so it is destroyed after them and the stream's callbacks
        // have a download to read until the end.
        Download download;
        download.bytes = ogg ? MakeOgg(Sine(440, 0.5), 1, 44100) : MakeWav(Sine(440, 0.5), 1, 44100);
        KitSystem reference;
        const std::vector<float> expected = Render(reference, reference.Load(download.bytes, FMOD_LOOP_OFF), 8192);

        // The headers have arrived, the sound has not.
        download.arrived = ogg ? 4096 + 200 : 44;
        KitSystem system;
        FMOD_CREATESOUNDEXINFO exinfo = DownloadInfo(download);
        Sound* stream = nullptr;
        // Creation succeeds although the file is incomplete, because the bytes needed to open the
        // stream are there. The wait begins when sound data is wanted.
        ASSERT_EQ(system->createSound("clip", FMOD_CREATESTREAM | FMOD_LOOP_OFF, &exinfo, &stream), Result::Ok);
        Channel voice = system.Play(stream);
        const std::vector<float> waiting = system.Mix(ogg ? 4096 : 3 * 1024);
        std::vector<float> silent(waiting.size(), 0.0f);
        if (!ogg)
        {
            EXPECT_EQ(waiting, silent) << "nothing but silence while not ready";
        }
        bool playing = false;
        EXPECT_EQ(voice.isPlaying(&playing), Result::Ok) << "a waiting stream keeps its voice";
        // Then the rest arrives: the sound follows from where it was waiting.
        download.released = download.bytes.size();
        std::vector<float> after = system.Mix(8192);
        if (!ogg)
        {
            // Waiting used up none of the sound, so the mix after the release equals the reference
            // from its very first frame.
            EXPECT_EQ(after, expected);
        }
        else
        {
            // Whatever came before the wait, nothing is lost or repeated.
            std::vector<float> joined = waiting;
            joined.insert(joined.end(), after.begin(), after.end());
            size_t start = 0;
            // How long the silence lasted is not known, so both mixes are lined up at their first
            // sample that isn't zero.
            while (start < joined.size() && joined[start] == 0.0f)
                ++start;
            // Rounds down to an even index, the left sample of a frame: 8193 becomes 8192.
            // Otherwise left could be compared with right.
            start &= ~size_t(1);
            ASSERT_LT(start, joined.size());
            size_t lead = 0;
            while (lead < expected.size() && expected[lead] == 0.0f)
                ++lead;
            lead &= ~size_t(1);
            // Compares 4096 samples, which is 2048 stereo frames. A gap, a lost frame or a
            // repeated one among them breaks the match.
            for (size_t i = 0; i < 4096; ++i)
                ASSERT_EQ(joined[start + i], expected[lead + i]) << i;
        }
    }
}

TEST(Sound, CallbacksNotReadyAtOpenFailCreationUntilTheyAre)
{
    Download download;
    download.bytes = MakeWav(Sine(440, 0.1), 1, 44100);
    // Four bytes are too few to recognise and open the clip, so here the creation itself has to
    // answer NotReady.
    download.arrived = 4;
    KitSystem system;
    FMOD_CREATESOUNDEXINFO exinfo = DownloadInfo(download);
    Sound* sound = nullptr;
    EXPECT_EQ(system->createSound("clip", FMOD_CREATESAMPLE, &exinfo, &sound), Result::NotReady);
    EXPECT_EQ(sound, nullptr);
    download.arrived = download.bytes.size();
    EXPECT_EQ(system->createSound("clip", FMOD_CREATESAMPLE, &exinfo, &sound), Result::Ok);
    // One open for each of the two attempts: a creation that failed keeps nothing to resume, and
    // the caller simply tries again.
    EXPECT_EQ(download.opens, 2);
    exinfo.userseek = nullptr;
    EXPECT_EQ(system->createSound("clip", FMOD_CREATESAMPLE, &exinfo, &sound), Result::InvalidParam)
        << "all four callbacks or none";
}

TEST(Sound, ReadersRefuseEveryTruncationSafely)
{
    const std::vector<uint8_t> wav = MakeWav(Sine(440, 0.02, 44100, 2), 2, 44100);
    const std::vector<uint8_t> ogg = MakeOgg(Sine(440, 0.05), 1, 44100);
    KitSystem system;
    for (const std::vector<uint8_t>* clip : {&wav, &ogg})
    {
        for (FMOD_MODE kind : {FMOD_CREATESAMPLE, FMOD_CREATECOMPRESSEDSAMPLE, FMOD_CREATESTREAM})
        {
            // Starts at 1 and stops short of the whole clip. Ogg as an encoded sample or a stream
            // is tried at lengths 1, 8, 15 and so on; the other combinations at each length.
            for (size_t length = 1; length < clip->size(); length += (clip == &ogg && kind != FMOD_CREATESAMPLE) ? 7 : 1)
            {
                // Each prefix in its own allocation, so that any overrun shows.
                std::vector<uint8_t> prefix(clip->begin(), clip->begin() + std::ptrdiff_t(length));
                FMOD_CREATESOUNDEXINFO exinfo = ExInfo(length);
                Sound* sound = nullptr;
                // With FMOD_OPENMEMORY_POINT the sound uses the caller's bytes in place, so prefix
                // has to live until the sound is released at the end of the pass.
                const Result result = system->createSound(reinterpret_cast<const char*>(prefix.data()),
                                                          kind | FMOD_OPENMEMORY_POINT, &exinfo, &sound);
                if (result != Result::Ok)
                {
                    // A cut clip may be refused as damaged or as unrecognised, depending on how
                    // much of it is left. Any other error fails the test.
                    EXPECT_TRUE(result == Result::FileBad || result == Result::Format) << length << ": " << int(result);
                    continue;
                }
                // A prefix that was accepted must also survive being played, since a stream or an
                // encoded sample may meet the cut only while decoding.
                system.Play(sound);
                system.Mix(1024);
                ASSERT_EQ(sound->release(), Result::Ok);
            }
        }
    }
}

TEST(Sound, UnsupportedTypesAndDataAnswerFormat)
{
    KitSystem system;
    // The data is a valid WAV, so a refusal in the loop can come only from the suggested type.
    const std::vector<uint8_t> wav = MakeWav(Sine(440, 0.1), 1, 44100);
    for (int type : {2, 10, 12, 13, 17, 21, 22, 24, 99})
    {
        FMOD_CREATESOUNDEXINFO exinfo = ExInfo(wav.size());
        exinfo.suggestedsoundtype = type;
        Sound* sound = nullptr;
        EXPECT_EQ(system->createSound(reinterpret_cast<const char*>(wav.data()), FMOD_OPENMEMORY, &exinfo, &sound),
                  Result::Format)
            << type;
    }
    // No type is suggested for this one; the refusal has to come from the data itself.
    const std::string mp3 = "ID3\x03 pretend MPEG frames";
    FMOD_CREATESOUNDEXINFO exinfo = ExInfo(mp3.size());
    Sound* sound = nullptr;
    EXPECT_EQ(system->createSound(mp3.data(), FMOD_OPENMEMORY, &exinfo, &sound), Result::Format);
    // The same data now answers InvalidParam instead of Format: the structure's size is checked
    // ahead of the content.
    exinfo.cbsize = 100;
    EXPECT_EQ(system->createSound(mp3.data(), FMOD_OPENMEMORY, &exinfo, &sound), Result::InvalidParam);
    EXPECT_EQ(system->createSound("/nonexistent/clip.wav", FMOD_DEFAULT, nullptr, &sound), Result::FileNotFound);
}

TEST(Sound, RawAndUserSoundsTakeTheirFormatFromExinfo)
{
    KitSystem system;
    // 16-bit stereo raw PCM: left at +0.5, right at -0.25.
    std::vector<uint8_t> raw;
    // Writes 2000 frames of 4 bytes, 8000 in all, low byte first. -8192 is 0xE000 and becomes 00
    // E0; as a fraction of 32768 the two values are 0.5 and -0.25.
    for (int i = 0; i < 2000; ++i)
        for (int16_t value : {int16_t(16384), int16_t(-8192)})
            raw.insert(raw.end(), {uint8_t(value), uint8_t(uint16_t(value) >> 8)});
    FMOD_CREATESOUNDEXINFO exinfo = ExInfo(raw.size());
    // Raw data has no header, so the channels, the rate and the sample format must all be given
    // here.
    exinfo.numchannels = 2;
    exinfo.defaultfrequency = 22050;
    exinfo.format = int(SoundFormat::Pcm16);
    Sound* sound = nullptr;
    ASSERT_EQ(system->createSound(reinterpret_cast<const char*>(raw.data()), FMOD_OPENMEMORY | FMOD_OPENRAW, &exinfo,
                                  &sound),
              Result::Ok);
    unsigned length = 0;
    sound->getLength(&length, TimeUnit::PcmBytes);
    EXPECT_EQ(length, raw.size());
    const std::vector<float> mix = Render(system, sound, 1024);
    // Samples 200 and 201 are the left and right of frame 100. The signal is constant, so
    // resampling from 22050 Hz doesn't change its values.
    EXPECT_FLOAT_EQ(mix[200], 0.5f);
    EXPECT_FLOAT_EQ(mix[201], -0.25f);
    ASSERT_EQ(sound->release(), Result::Ok);

    // A user sound: the read callback makes the PCM.
    exinfo = ExInfo(1000);
    // The length of 1000 counts frames for a user sound: frame 500 still has to sound and frame
    // 1000 has to be silent. Were it bytes, 1000 would hold just 250 mono floats.
    exinfo.numchannels = 1;
    exinfo.defaultfrequency = 44100;
    exinfo.format = int(SoundFormat::PcmFloat);
    exinfo.pcmreadcallback = [](Sound*, void* data, unsigned bytes) {
        // The size comes in bytes, and each mono float frame takes 4 of them.
        for (unsigned i = 0; i < bytes / 4; ++i)
            static_cast<float*>(data)[i] = 0.125f;
        return Result::Ok;
    };
    ASSERT_EQ(system->createSound(nullptr, FMOD_OPENUSER | FMOD_LOOP_OFF, &exinfo, &sound), Result::Ok);
    const std::vector<float> user = Render(system, sound, 1024);
    EXPECT_FLOAT_EQ(user[2 * 500], 0.125f);
    EXPECT_EQ(user[2 * 1000], 0.0f) << "1000 frames long";
}
