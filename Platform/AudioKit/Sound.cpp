// Sounds: creation from a path, a file region, memory, the caller's file
// callbacks or a PCM callback, as a decoded sample, an encoded sample or a
// stream; and the sound's own calls. Files are opened and read on the stream
// thread, so that file callbacks always come from it.
#include "Platform/AudioKit/Mixer_Local.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace AudioKit
{
namespace
{

// Counts single values over all channels, so a stereo sound may have at most 134217728 frames.
constexpr uint64_t kMaxSampleValues = uint64_t(1) << 28; // 1 GB of floats
constexpr unsigned kReadFrames = 4096;


// Checks only the type the caller suggests. The type that is finally reported comes from the
// opened decoder.
bool IsDecodedType(int type)
{
    return type == int(SoundType::Unknown) || type == int(SoundType::OggVorbis) || type == int(SoundType::Raw) ||
           type == int(SoundType::Wav) || type == int(SoundType::User);
}

// UTF-16 (char16_t, null-terminated) to UTF-8; false on a broken surrogate.
bool ToUtf8(const char16_t* text, KitVector<char>& out)
{
    out.clear();
    for (size_t i = 0; text[i]; ++i)
    {
        uint32_t code = text[i];
        if (code >= 0xD800 && code <= 0xDBFF)
        {
            const uint32_t low = text[i + 1];
            // If the text ends after a high surrogate, this reads the terminator, which fails the
            // range test. The loop thus never steps past the end.
            if (low < 0xDC00 || low > 0xDFFF)
                return false;
            // Each surrogate carries ten bits: 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 =
            // 0x1F600.
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            ++i;
        }
        else if (code >= 0xDC00 && code <= 0xDFFF)
            return false;
        if (code < 0x80)
            out.push_back(char(code));
        else if (code < 0x800)
            out.insert(out.end(), {char(0xC0 | code >> 6), char(0x80 | (code & 0x3F))});
        else if (code < 0x10000)
            out.insert(out.end(), {char(0xE0 | code >> 12), char(0x80 | (code >> 6 & 0x3F)), char(0x80 | (code & 0x3F))});
        else
            out.insert(out.end(), {char(0xF0 | code >> 18), char(0x80 | (code >> 12 & 0x3F)),
                                   char(0x80 | (code >> 6 & 0x3F)), char(0x80 | (code & 0x3F))});
        // Bounds the work on long or unterminated text. The limit counts UTF-8 bytes, so accented
        // or Asian text reaches it with fewer characters.
        if (out.size() > 8192)
            return false;
    }
    // The caller passes the vector's data on as a C string, so the terminator must be stored too.
    out.push_back(0);
    return true;
}

// PCM from an FMOD_OPENUSER sound's read callback.
class UserDecoder final : public Decoder
{
public:
    UserDecoder(Sound* sound, FMOD_SOUND_PCMREADCALLBACK callback, const RawFormat& raw, uint64_t frames)
        : m_Sound(sound), m_Callback(callback), m_Raw(raw)
    {
        // A length of zero means the sound has no end: Read then never reports the end of file by
        // itself.
        length = frames ? frames : kUnknownLength;
    }
    Result Open() override
    {
        type = SoundType::User;
        // A zero sample size would divide by zero in Read, so Open has to succeed before the first
        // Read.
        if (m_Raw.channels < 1 || m_Raw.channels > 8 || m_Raw.rate < 1000 || m_Raw.rate > 768000 ||
            BytesPerSample(m_Raw.format) == 0)
            return Result::InvalidParam;
        channels = m_Raw.channels;
        rate = m_Raw.rate;
        format = m_Raw.format;
        bits = BytesPerSample(format) * 8;
        return Result::Ok;
    }
    Result Read(float* out, unsigned frames, unsigned* got) override
    {
        *got = 0;
        // Bytes in one frame over all channels. For 16-bit stereo this is 4, so one callback fills
        // at most 4096 frames of the 16384-byte buffer.
        const unsigned block = unsigned(BytesPerSample(format) * channels);
        while (*got < frames)
        {
            // The end may come after part of the request was filled; `got` then holds the frames
            // that are still valid.
            if (length != kUnknownLength && m_Frame >= length)
                return Result::FileEof;
            uint64_t want = std::min<uint64_t>(frames - *got, sizeof(m_Bytes) / block);
            if (length != kUnknownLength)
                want = std::min(want, length - m_Frame);
            // Clearing first means that a missing callback, or one that fills only part of the
            // buffer, leaves zeros instead of the previous pass's data.
            std::memset(m_Bytes, 0, size_t(want) * block);
            if (m_Callback)
            {
                const Result result = m_Callback(m_Sound, m_Bytes, unsigned(want) * block);
                // Frames from earlier passes stay counted in `got`; those of the failed pass are
                // dropped and the position does not move.
                if (result != Result::Ok)
                    return result;
            }
            ConvertSamples(m_Bytes, format, size_t(want) * unsigned(channels), out + size_t(*got) * unsigned(channels));
            *got += unsigned(want);
            m_Frame += want;
        }
        return Result::Ok;
    }
    Result Seek(uint64_t frame) override
    {
        m_Frame = frame; // the callback makes what follows
        return Result::Ok;
    }

private:
    Sound* m_Sound;
    FMOD_SOUND_PCMREADCALLBACK m_Callback;
    RawFormat m_Raw;
    uint64_t m_Frame = 0;
    uint8_t m_Bytes[16384];
};

// One creation request, carried from createSound to the stream thread. It lives on createSound's
// stack and borrows the name or data, so the job must be finished when the stream thread's Run
// returns. Results come back in `result` and `decoder`, and in the sound itself; after a failure
// createSound cleans up whatever was left there.
struct CreateJob
{
    SystemImpl* system;
    SoundImpl* sound;
    const char* nameOrData;
    FMOD_MODE mode;
    FMOD_CREATESOUNDEXINFO info;
    Result result = Result::Ok;
    Decoder* decoder = nullptr;

    ByteSource* OpenSource()
    {
        if (mode & (FMOD_OPENMEMORY | FMOD_OPENMEMORY_POINT))
        {
            const uint8_t* bytes = reinterpret_cast<const uint8_t*>(nameOrData);
            if (!bytes || info.length == 0)
            {
                result = Result::InvalidParam;
                return nullptr;
            }
            // Kept sounds outlive the caller's bytes unless told to borrow them.
            if (sound->kind != SoundKind::Sample && !(mode & FMOD_OPENMEMORY_POINT))
            {
                // Copies are limited to 2 GB, the same bound that KeepBytes applies to files.
                if (info.length > (uint64_t(1) << 31))
                {
                    result = Result::Memory;
                    return nullptr;
                }
                // FreeSoundData picks the memory type from the sound's kind by the same rule; the
                // two must stay in step. A later change from Compressed to Sample is harmless, as
                // both use sample memory.
                const uint32_t type = sound->kind == SoundKind::Stream ? kMemoryStreamFile : kMemorySampleData;
                uint8_t* copy = static_cast<uint8_t*>(KitAlloc(size_t(info.length), type));
                if (!copy)
                {
                    result = Result::Memory;
                    return nullptr;
                }
                std::memcpy(copy, bytes, size_t(info.length));
                // Handing the copy to the sound at once means that any later failure releases it
                // through the sound's cleanup.
                sound->encoded = copy;
                sound->encodedOwned = true;
                bytes = copy;
            }
            else
                sound->encoded = bytes;
            sound->encodedSize = info.length;
            ByteSource* source = CreateMemorySource(bytes, info.length);
            result = source ? Result::Ok : Result::Memory;
            return source;
        }
        // With the caller's callbacks the name is passed through as given, without the UTF-16
        // conversion below, because only the callback knows what it means.
        if (info.useropen)
            return CreateCallbackSource(nameOrData ? nameOrData : "", info, &result);
        if (!nameOrData)
        {
            result = Result::InvalidParam;
            return nullptr;
        }
        const char* path = nameOrData;
        // Must stay in scope until the source has been created, since `path` may point into it.
        KitVector<char> converted;
        if (mode & FMOD_UNICODE)
        {
            if (!ToUtf8(reinterpret_cast<const char16_t*>(nameOrData), converted))
            {
                result = Result::InvalidParam;
                return nullptr;
            }
            path = converted.data();
        }
        return CreateFileSource(path, info.fileoffset, info.length, &result);
    }

    // The whole source's bytes in kit memory (encoded samples from files).
    bool KeepBytes(ByteSource* source)
    {
        // The sound already has bytes from memory, owned or borrowed, so nothing is read or
        // replaced.
        if (sound->encoded)
            return true;
        uint64_t size = source->Size();
        // The buffer is allocated in one piece, so the size must be known beforehand. The seek
        // returns to the start in case something has already been read.
        if (size == kUnknownLength || size == 0 || size > (uint64_t(1) << 31) || source->Seek(0) != Result::Ok)
        {
            result = size == kUnknownLength ? Result::Unsupported : Result::FileBad;
            return false;
        }
        uint8_t* bytes = static_cast<uint8_t*>(KitAlloc(size_t(size), kMemorySampleData));
        if (!bytes)
        {
            result = Result::Memory;
            return false;
        }
        unsigned got = 0;
        uint64_t done = 0;
        Result read = Result::Ok;
        while (done < size && read == Result::Ok)
        {
            // At most 1 MB is asked for at a time, which also keeps the count within `unsigned`.
            read = source->Read(bytes + done, unsigned(std::min<uint64_t>(size - done, 1u << 20)), &got);
            done += got;
        }
        // A source that ends before its stated size is reported as a bad file, whereas a real read
        // error is passed on unchanged. The sound takes the bytes only once they are complete.
        if (done < size)
        {
            KitFree(bytes, kMemorySampleData);
            result = read == Result::Ok || read == Result::FileEof ? Result::FileBad : read;
            return false;
        }
        sound->encoded = bytes;
        sound->encodedSize = size;
        sound->encodedOwned = true;
        return true;
    }

    Result DecodeAll()
    {
        const uint64_t channels = uint64_t(decoder->channels);
        // A known length gives the exact size. Otherwise the buffer starts at 65536 frames and
        // doubles to 131072, 262144 and so on, which keeps the total copying in proportion to the
        // sound's length.
        uint64_t capacity = decoder->length != kUnknownLength ? decoder->length : 65536;
        if (capacity * channels > kMaxSampleValues)
            return Result::Memory;
        // A sound of known length zero still gets one frame of memory, so that a null result can
        // only mean failure.
        float* pcm = static_cast<float*>(KitAlloc(size_t(std::max<uint64_t>(capacity, 1) * channels * 4), kMemorySampleData));
        if (!pcm)
            return Result::Memory;
        uint64_t frames = 0;
        for (;;)
        {
            if (frames == capacity)
            {
                // With a known length the buffer is full exactly at the end, so decoding stops
                // here without growing or waiting for an end-of-file result.
                if (decoder->length != kUnknownLength && frames >= decoder->length)
                    break;
                const uint64_t grown = capacity * 2;
                if (grown * channels > kMaxSampleValues)
                {
                    KitFree(pcm, kMemorySampleData);
                    return Result::Memory;
                }
                float* larger = static_cast<float*>(KitAlloc(size_t(grown * channels * 4), kMemorySampleData));
                if (!larger)
                {
                    KitFree(pcm, kMemorySampleData);
                    return Result::Memory;
                }
                // Only the decoded frames are copied, and the old buffer is freed afterwards. Both
                // exist at once, so growing briefly needs three times the old size.
                std::memcpy(larger, pcm, size_t(frames * channels * 4));
                KitFree(pcm, kMemorySampleData);
                pcm = larger;
                capacity = grown;
            }
            unsigned got = 0;
            const unsigned want = unsigned(std::min<uint64_t>(capacity - frames, kReadFrames));
            const Result read = decoder->Read(pcm + frames * channels, want, &got);
            // Counted before the result is looked at, because the last read can deliver frames
            // together with the end of file.
            frames += got;
            if (read == Result::FileEof)
                break;
            if (read != Result::Ok)
            {
                KitFree(pcm, kMemorySampleData);
                return read;
            }
        }
        sound->pcm = pcm;
        // The number of frames really decoded replaces the declared length, which may have been
        // unknown or too long.
        sound->length = frames;
        return Result::Ok;
    }

    void Run()
    {
        // Describes the samples for user and raw sounds, whose data has no header to read it from.
        RawFormat raw;
        raw.channels = info.numchannels;
        raw.rate = info.defaultfrequency;
        raw.format = SoundFormat(info.format);
        if (mode & FMOD_OPENUSER)
        {
            // A decoded sample is read to its end at creation, and a callback without a length
            // would never reach one.
            if (sound->kind == SoundKind::Sample && info.length == 0)
            {
                result = Result::InvalidParam;
                return;
            }
            decoder = KitNew<UserDecoder>(kMemoryNormal, sound, info.pcmreadcallback, raw, info.length);
            if (!decoder)
            {
                result = Result::Memory;
                return;
            }
        }
        else
        {
            ByteSource* source = OpenSource();
            if (!source)
                return;
            if (sound->kind == SoundKind::Compressed && !source->Memory())
            {
                // Encoded samples are decoded per voice on the mixing thread: from memory.
                const bool kept = KeepBytes(source);
                // The file source has served its purpose whether or not the copy succeeded. The
                // decoder below gets a new source over the kept bytes.
                DestroySource(source);
                if (!kept)
                    return;
                source = CreateMemorySource(sound->encoded, sound->encodedSize);
                if (!source)
                {
                    result = Result::Memory;
                    return;
                }
            }
            decoder = CreateDecoder(source, (mode & FMOD_OPENRAW) != 0, raw, &result);
            if (!decoder)
                return;
        }
        // After a failed open the decoder stays in the job, and createSound destroys it.
        result = decoder->Open();
        if (result != Result::Ok)
            return;
        // Only Ogg stays encoded: other encoded samples are PCM already.
        if (sound->kind == SoundKind::Compressed && decoder->type != SoundType::OggVorbis)
            sound->kind = SoundKind::Sample;
        // Format and bits describe the source data, even where the sound is stored as floats.
        sound->type = decoder->type;
        sound->format = decoder->format;
        sound->channels = decoder->channels;
        sound->bits = decoder->bits;
        sound->rate = decoder->rate;
        // The source's own rate is the default playback frequency until setDefaults changes it.
        sound->frequency = float(decoder->rate);
        sound->length = decoder->length;
        // Must follow the change of kind above, so that PCM data requested as an encoded sample is
        // decoded here too. Streams keep their decoder open and read nothing yet.
        if (sound->kind == SoundKind::Sample)
            result = DecodeAll();
        else if (sound->kind == SoundKind::Compressed && sound->length == kUnknownLength)
            result = Result::FileBad; // voices end and loop by the length
    }

    // Adapts Run to the plain function pointer and untyped argument that the stream thread takes.
    static void Entry(void* self) { static_cast<CreateJob*>(self)->Run(); }
};

uint64_t StreamFrames(const SystemImpl& system, unsigned decodeBufferSize)
{
    // A size given for this sound is taken in frames and overrides the system-wide setting.
    if (decodeBufferSize)
        return decodeBufferSize;
    switch (system.streamBufferUnit)
    {
    case TimeUnit::Pcm: return system.streamBufferSize;
    // Milliseconds are converted at the mixing rate, not at the sound's own rate.
    case TimeUnit::Ms: return uint64_t(system.streamBufferSize) * kMixRate / 1000;
    default: return system.streamBufferSize / 4;
    }
}

void FreeSoundData(SoundImpl* sound)
{
    KitFree(sound->pcm, kMemorySampleData);
    sound->pcm = nullptr;
    // Borrowed bytes belong to the caller and are only forgotten. Clearing the pointers and the
    // flag keeps a second call from freeing the same memory again.
    if (sound->encodedOwned)
        KitFree(const_cast<uint8_t*>(sound->encoded), sound->kind == SoundKind::Stream ? kMemoryStreamFile : kMemorySampleData);
    sound->encoded = nullptr;
    sound->encodedOwned = false;
}
} // namespace

// Destroys the decoder together with its stream. A stream that was added to the stream thread must
// be removed from it first, as Sound::release does.
void ReleaseStream(StreamState* stream)
{
    if (!stream)
        return;
    DestroyDecoder(stream->decoder);
    KitDelete(stream, kMemoryNormal);
}

Result System::createSound(const char* nameOrData, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* exinfo, Sound** created)
{
    if (!created)
        return Result::InvalidParam;
    *created = nullptr;
    SystemImpl* system = ImplOf(this);
    {
        // Held only for this check. Opening and decoding can take long and run without the lock,
        // so other calls are not held up.
        KitGuard guard(system->lock);
        if (!system->initialized)
            return Result::Uninitialized;
    }
    // The size serves as a layout check: a caller built against a different structure is refused
    // before any field is read.
    if (exinfo && exinfo->cbsize != int(sizeof(FMOD_CREATESOUNDEXINFO)))
        return Result::InvalidParam;
    // The caller's structure is copied, and a missing one is replaced by defaults, so the job
    // never has to test for null.
    CreateJob job{system, nullptr, nameOrData, mode, exinfo ? *exinfo : FMOD_CREATESOUNDEXINFO()};
    if (!IsDecodedType(job.info.suggestedsoundtype))
        return Result::Format;
    const int callbacks = (job.info.useropen ? 1 : 0) + (job.info.userclose ? 1 : 0) + (job.info.userread ? 1 : 0) +
                          (job.info.userseek ? 1 : 0);
    // The four file callbacks work as a set: none means ordinary files, and one to three are
    // refused.
    if (callbacks != 0 && callbacks != 4)
        return Result::InvalidParam;
    if ((mode & FMOD_LOOP_OFF) && (mode & FMOD_LOOP_NORMAL))
        return Result::InvalidParam;

    SoundImpl* sound = KitNew<SoundImpl>(kMemoryNormal);
    if (!sound)
        return Result::Memory;
    sound->system = system;
    sound->mode = mode;
    sound->userData = job.info.userdata;
    // If both flags are given, streaming wins over the encoded sample.
    sound->kind = (mode & FMOD_CREATESTREAM) ? SoundKind::Stream
                  : (mode & FMOD_CREATECOMPRESSEDSAMPLE) ? SoundKind::Compressed
                                                         : SoundKind::Sample;
    job.sound = sound;
    // The results are read straight afterwards, so this call has to return only when the job is
    // done.
    system->streams->Run(&CreateJob::Entry, &job);

    Result result = job.result;
    // The kind is tested after the job, since Run may have turned an encoded sample into a decoded
    // one. This branch also runs after a failure, and the cleared pointers then keep the cleanup
    // below from freeing twice.
    if (sound->kind == SoundKind::Sample)
    {
        // Decoded: the encoded bytes (and their reader) are no longer needed.
        DestroyDecoder(job.decoder);
        job.decoder = nullptr;
        // Freed after the decoder, which may still read from these bytes. Borrowed memory is just
        // dropped, so the caller may release it once a decoded sample has been created.
        if (sound->encodedOwned)
            KitFree(const_cast<uint8_t*>(sound->encoded), kMemorySampleData);
        sound->encoded = nullptr;
        sound->encodedOwned = false;
    }
    if (result == Result::Ok && sound->kind == SoundKind::Stream)
    {
        StreamState* stream = KitNew<StreamState>(kMemoryNormal);
        // The ring holds at least four mixing blocks however small the requested size: with a
        // block of 1024 frames, a request for 1000 becomes 4096.
        const uint64_t frames = std::max<uint64_t>(StreamFrames(*system, job.info.decodebuffersize), 4 * system->blockLength);
        if (!stream || frames * uint64_t(sound->channels) > kMaxSampleValues ||
            !stream->ring.Resize(size_t(frames) * size_t(sound->channels)))
        {
            KitDelete(stream, kMemoryNormal);
            result = Result::Memory;
        }
        else
        {
            stream->decoder = job.decoder;
            // The stream owns the decoder from here on. Clearing the job's pointer keeps the
            // DestroyDecoder call below from destroying it.
            job.decoder = nullptr;
            stream->channels = sound->channels;
            stream->capacity = frames;
            stream->loop.store((mode & FMOD_LOOP_NORMAL) != 0);
            sound->stream = stream;
        }
    }
    // Catches a decoder nobody took over: that of a failed creation, or that of an encoded sample,
    // where it served to read the format and length. It goes before the sound's data, which it may
    // be reading.
    DestroyDecoder(job.decoder);
    if (result != Result::Ok)
    {
        FreeSoundData(sound);
        KitDelete(sound, kMemoryNormal);
        return result;
    }
    {
        KitGuard guard(system->lock);
        // The sound joins the system's list only when it is complete, so no failure path has to
        // take it out again.
        system->sounds.push_back(sound);
    }
    // From this point the stream thread can work on the stream, so its decoder, ring and loop flag
    // must already be set.
    if (sound->stream)
        system->streams->Add(sound->stream);
    *created = sound;
    return Result::Ok;
}

Result Sound::release()
{
    SoundImpl* sound = ImplOf(this);
    SystemImpl* system = sound->system;
    // Held to the end, so that no voice can start on the sound while it is being taken apart. The
    // lock belongs to the system and therefore outlives the sound.
    KitGuard guard(system->lock);
    // Voices end first because they use the samples, encoded bytes or stream freed below.
    for (size_t i = 0; i < system->voices.size(); ++i)
        if (system->voices[i].inUse && system->voices[i].sound == sound)
            system->EndVoice(int(i));
    if (sound->stream)
    {
        // The stream leaves the stream thread before its decoder and ring are destroyed.
        if (system->streams)
            system->streams->Remove(sound->stream);
        ReleaseStream(sound->stream);
        sound->stream = nullptr;
    }
    // Comes after the stream's release, since the decoder of a memory stream reads from these
    // bytes.
    FreeSoundData(sound);
    system->sounds.erase(std::remove(system->sounds.begin(), system->sounds.end(), sound), system->sounds.end());
    // The object behind `this` is gone afterwards; the caller must not use the pointer again.
    KitDelete(sound, kMemoryNormal);
    return Result::Ok;
}

Result Sound::getFormat(SoundType* type, SoundFormat* format, int* channels, int* bits)
{
    // These fields are filled in during creation and are not changed by the setters here, so they
    // are read without the lock. Null outputs are skipped.
    SoundImpl* sound = ImplOf(this);
    if (type)
        *type = sound->type;
    if (format)
        *format = sound->format;
    if (channels)
        *channels = sound->channels;
    if (bits)
        *bits = sound->bits;
    return Result::Ok;
}

Result Sound::getDefaults(float* frequency, float* volume, float* pan, int* priority)
{
    SoundImpl* sound = ImplOf(this);
    // The lock makes the four values a consistent set even while setDefaults runs on another
    // thread.
    KitGuard guard(sound->system->lock);
    if (frequency)
        *frequency = sound->frequency;
    if (volume)
        *volume = sound->volume;
    if (pan)
        *pan = sound->pan;
    if (priority)
        *priority = sound->priority;
    return Result::Ok;
}

Result Sound::setDefaults(float frequency, float volume, float pan, int priority)
{
    // The finite tests are needed besides the ranges, because every comparison with NaN is false
    // and would let it through. Pan runs from -1 to 1 and priority from 0 to 256, ends included.
    // One bad value rejects the whole call, leaving the old defaults in place.
    if (!std::isfinite(frequency) || !std::isfinite(volume) || volume < 0 || !std::isfinite(pan) || pan < -1 ||
        pan > 1 || priority < 0 || priority > 256)
        return Result::InvalidParam;
    SoundImpl* sound = ImplOf(this);
    KitGuard guard(sound->system->lock);
    sound->frequency = frequency;
    sound->volume = volume;
    sound->pan = pan;
    sound->priority = priority;
    return Result::Ok;
}

Result Sound::setMode(FMOD_MODE mode)
{
    if ((mode & FMOD_LOOP_OFF) && (mode & FMOD_LOOP_NORMAL))
        return Result::InvalidParam;
    if ((mode & FMOD_2D) && (mode & FMOD_3D))
        return Result::InvalidParam;
    SoundImpl* sound = ImplOf(this);
    KitGuard guard(sound->system->lock);
    // Each pair of flags is replaced only if the call names one of the two. Setting FMOD_3D on a
    // looping sound thus changes 2D to 3D and keeps the loop, while flags outside both pairs are
    // ignored.
    if (mode & (FMOD_LOOP_OFF | FMOD_LOOP_NORMAL))
        sound->mode = (sound->mode & ~(FMOD_LOOP_OFF | FMOD_LOOP_NORMAL)) | (mode & (FMOD_LOOP_OFF | FMOD_LOOP_NORMAL));
    if (mode & (FMOD_2D | FMOD_3D))
        sound->mode = (sound->mode & ~(FMOD_2D | FMOD_3D)) | (mode & (FMOD_2D | FMOD_3D));
    return Result::Ok;
}

Result Sound::getMode(FMOD_MODE* mode)
{
    if (!mode)
        return Result::InvalidParam;
    SoundImpl* sound = ImplOf(this);
    KitGuard guard(sound->system->lock);
    *mode = sound->mode;
    return Result::Ok;
}

Result Sound::getLength(unsigned* length, TimeUnit unit)
{
    if (!length)
        return Result::InvalidParam;
    SoundImpl* sound = ImplOf(this);
    // An unknown length is answered with the largest value for any unit, before the unit is
    // checked.
    if (sound->length == kUnknownLength)
    {
        *length = 0xFFFFFFFFu;
        return Result::Ok;
    }
    uint64_t value = 0;
    switch (unit)
    {
    case TimeUnit::Pcm: value = sound->length; break;
    // 66150 frames at 44100 Hz give 1500 ms, with fractions dropped. The lower limit of 1 prevents
    // a division by zero.
    case TimeUnit::Ms: value = sound->length * 1000 / uint64_t(std::max(sound->rate, 1)); break;
    case TimeUnit::PcmBytes:
        // Counts bytes in the source's format, not in the floats kept in memory: 1000 frames of
        // 16-bit stereo give 4000.
        value = sound->length * uint64_t(sound->channels) * uint64_t(std::max(BytesPerSample(sound->format), 1));
        break;
    default: return Result::InvalidParam;
    }
    *length = unsigned(std::min<uint64_t>(value, 0xFFFFFFFEu));
    return Result::Ok;
}

Result Sound::setUserData(void* userdata)
{
    // The pointer is kept as given and is never followed or freed here; what it refers to stays
    // the caller's.
    ImplOf(this)->userData = userdata;
    return Result::Ok;
}

Result Sound::getUserData(void** userdata)
{
    if (!userdata)
        return Result::InvalidParam;
    *userdata = ImplOf(this)->userData;
    return Result::Ok;
}

Result Sound::getSystemObject(System** system)
{
    if (!system)
        return Result::InvalidParam;
    *system = ImplOf(this)->system;
    return Result::Ok;
}
} // namespace AudioKit
