/*
 * Turns stored bytes, a region of a companion file or a download into a sound of the audio kit and
 * hands out channels that play it. Load drops the earlier sounds, creates a new one from the
 * clip's fields and reads the detected format back into them. Plain samples share one sound, while
 * software streams keep a pool of instances, because a stream feeds one voice at a time. Download
 * sounds pull their bytes through the callbacks at the end, which look at the partial data under
 * the download's lock.
 */
#include "Runtime/Audio/AudioClip.h"

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/Audio_Local.h"

#include "Runtime/Serialization/WebStream/WWW.h"
#include "Runtime/Transfer/ResourceImage.h"
#include "Runtime/Transfer/TransferFunctions.h"

#include "Runtime/Core/Files/PathNameUtility.h"
#include "Runtime/Core/Log/Log.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace
{
bool IsOneOf(int32_t value, std::initializer_list<int32_t> values)
{
    return std::find(values.begin(), values.end(), value) != values.end();
}

bool IsTrackerType(int32_t type) { return IsOneOf(type, {10, 12, 17, 21}); }

// Changes only A to Z, so the result does not depend on the locale and other bytes pass through.
std::string ToLowerAscii(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return text;
}

// The state of one opened download, created by Open and deleted by Close. It does not retain the
// download, so the clip's own reference must outlast it.
struct DownloadHandle
{
    WWW* download;
    uint64_t position;
    // The size settled at opening, possibly an estimate; Seek uses it as an upper bound.
    uint64_t size;
};
} // namespace

KELTO_IMPLEMENT_OBJECT(AudioClip)

AudioClip::AudioClip(MemLabel label, ObjectCreationMode mode) : NamedObject(label, mode) {}

AudioClip::~AudioClip()
{
    // Sounds go before the download, since a download sound reads through that object.
    Release();
    if (m_Download)
        m_Download->Release();
    m_Download = nullptr;
}

template<class TransferFunction>
void AudioClip::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(4);
    if constexpr (TransferFunction::IsWriting())
    {
        const int32_t platform = transfer.GetTargetPlatform();
        // These two targets get a shorter layout with no format, type or load kind. The sample
        // count comes from the loaded sound and is 0 when there is none.
        if (platform == 18 || platform == 20)
        {
            int32_t samples = static_cast<int32_t>(GetSampleCount());
            transfer.Transfer(samples, "m_SampleCount");
            transfer.Transfer(m_3D, "m_3D");
            // Only this target pads after the flag; the other one writes the data directly behind
            // it.
            if (platform == 20)
                transfer.Align();
            transfer.Transfer(m_AudioData, "m_AudioData");
            transfer.Align();
            return;
        }
    }
    transfer.Transfer(m_Format, "m_Format", kMetaAudioImportSetting);
    transfer.Transfer(m_Type, "m_Type", kMetaAudioImportSetting);
    transfer.Transfer(m_3D, "m_3D", kMetaAudioImportSetting);
    transfer.Transfer(m_UseHardware, "m_UseHardware", kMetaAudioImportSetting);
    transfer.Align();
    // The load kind must come before the data, because reading uses it to tell a region from
    // embedded bytes.
    transfer.Transfer(m_Stream, "m_Stream", kMetaAudioImportSetting);
    if constexpr (TransferFunction::IsReading())
    {
        const ResourceImage* companion =
            transfer.GetCachedReader().GetResourceImages().images[static_cast<int>(ResourceImageSlot::Streamed)];
        // Both conditions are needed: a streamed clip without a companion file has its bytes
        // embedded and falls through to m_AudioData.
        if (m_Stream == kStreamed && companion)
        {
            uint32_t size = 0, offset = 0;
            transfer.Transfer(size, "m_Size");
            transfer.Transfer(offset, "m_Offset");
            // Bytes from an earlier read would otherwise stay beside the region.
            m_AudioData.clear();
            SetResourceRegion(companion->GetPath(), offset, size);
            return;
        }
    }
    if constexpr (TransferFunction::IsWriting())
    {
        // A clip that streams from a companion file is written as its region.
        if (m_Stream == kStreamed && m_AudioData.empty() && m_ResourceSize > 0)
        {
            uint32_t size = static_cast<uint32_t>(m_ResourceSize), offset = static_cast<uint32_t>(m_ResourceOffset);
            transfer.Transfer(size, "m_Size");
            transfer.Transfer(offset, "m_Offset");
            return;
        }
    }
    transfer.Transfer(m_AudioData, "m_AudioData");
    transfer.Align();
}
KELTO_IMPLEMENT_VIRTUAL_TRANSFER(AudioClip)

void AudioClip::AwakeAfterLoad(AwakeMode mode)
{
    Super::AwakeAfterLoad(mode);
    // A mode with bit 2 set leaves the clip without a sound here; AwakeAfterThreadedLoad loads
    // regardless of any mode.
    if (!(mode & 2))
        Load();
}

void AudioClip::AwakeAfterThreadedLoad() { Load(); }

void AudioClip::SetData(std::vector<uint8_t> bytes, int32_t type, int32_t format, int32_t loadKind)
{
    // The old sounds are dropped before their bytes are replaced. Nothing is created here, so the
    // new data is heard only after a Load.
    Release();
    m_AudioData = std::move(bytes);
    m_Type = type;
    m_Format = format;
    m_Stream = loadKind;
    // A leftover path would win over the new bytes, since CalculateMode and CreateSound both test
    // it first.
    m_ResourcePath.clear();
    m_ResourceOffset = 0;
    m_ResourceSize = 0;
}

void AudioClip::SetResourceRegion(const std::string& path, uint64_t offset, uint64_t size)
{
    m_ResourcePath = path;
    m_ResourceOffset = offset;
    m_ResourceSize = size;
}

// Expects the extension without its dot, in any case: "MP3" gives 13. The 0 for an unknown one
// means undecided, which InitFromDownload rejects and ReadFormatBack fills in from the sound.
int32_t AudioClip::GetTypeFromExtension(const std::string& extension)
{
    const std::string lower = ToLowerAscii(extension);
    if (lower == "ogg")
        return 14;
    if (lower == "mp2" || lower == "mp3")
        return 13;
    if (lower == "wav")
        return 20;
    if (lower == "it")
        return 10;
    if (lower == "xm")
        return 21;
    if (lower == "s3m")
        return 17;
    if (lower == "mod")
        return 12;
    return 0;
}

FMOD_MODE AudioClip::CalculateMode() const
{
    FMOD_MODE mode = FMOD_LOOP_NORMAL | FMOD_SOFTWARE | FMOD_MPEGSEARCH | FMOD_3D_CUSTOMROLLOFF |
                     (m_3D ? FMOD_3D : FMOD_2D);
    // This choice must agree with CreateSound: FMOD_OPENMEMORY makes the kit take the name
    // argument as a pointer to the data, so it may not be set when a path is passed.
    if (m_FromDownload || !m_ResourcePath.empty())
        mode |= FMOD_CREATESTREAM;
    else
    {
        mode |= FMOD_OPENMEMORY;
        // In memory, the listed types stay compressed as samples and other types become streams.
        // That makes IsStreamMode depend on the type as well as on the load kind.
        if (m_Stream == kCompressedInMemory || m_Stream == kStreamed)
            mode |= IsOneOf(m_Type, {2, 10, 12, 13, 17, 20, 21, 22}) ? FMOD_CREATECOMPRESSEDSAMPLE : FMOD_CREATESTREAM;
    }
    // Of the types GetTypeFromExtension knows, these are MP2/MP3 and the tracker formats; their
    // exact length is not simply given, so the kit scans the file for it.
    if (IsOneOf(m_Type, {10, 12, 13, 17, 21}))
        mode |= FMOD_ACCURATETIME;
    return mode;
}

AudioKit::Sound* AudioClip::CreateSound()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (!manager || !manager->GetKitSystem())
        return nullptr;
    const FMOD_MODE mode = CalculateMode();
    FMOD_CREATESOUNDEXINFO exinfo;
    exinfo.cbsize = sizeof(FMOD_CREATESOUNDEXINFO);
    // Zero in the type or format leaves detection to the kit; after the first load both carry what
    // ReadFormatBack found.
    exinfo.suggestedsoundtype = m_Type;
    exinfo.format = m_Format;
    exinfo.length = m_AudioData.size();
    exinfo.defaultfrequency = m_Frequency;
    exinfo.numchannels = m_Channels;
    exinfo.userdata = this;
    // For a region the length and offset select the clip's part of the shared companion file, so
    // they replace the byte count set above.
    if (!m_ResourcePath.empty())
    {
        exinfo.length = m_ResourceSize;
        exinfo.fileoffset = m_ResourceOffset;
        return manager->CreateSound(m_ResourcePath.c_str(), exinfo, mode, m_UseHardware);
    }
    if (m_AudioData.empty())
        return nullptr;
    AudioKit::Sound* sound =
        manager->CreateSound(reinterpret_cast<const char*>(m_AudioData.data()), exinfo, mode, m_UseHardware);
    // The sound holds the samples now. Only a clip its file can give back
    // again lets go of its bytes: a restart of the kit reloads them.
    if (sound && !IsStreamMode(mode) && IsPersistent())
        std::vector<uint8_t>().swap(m_AudioData);
    return sound;
}

// Returns null while a download that is not a realtime stream is still running, so IsReady can
// simply try again later.
AudioKit::Sound* AudioClip::CreateDownloadSound()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (!manager || !manager->GetKitSystem() || !m_Download)
        return nullptr;
    if (!m_RealtimeStream && !m_Download->IsDone())
        return nullptr;
    FMOD_MODE mode = FMOD_LOOP_NORMAL | FMOD_SOFTWARE | FMOD_3D_CUSTOMROLLOFF | (m_3D ? FMOD_3D : FMOD_2D);
    mode |= m_Type == 13 ? FMOD_MPEGSEARCH : FMOD_IGNORETAGS;
    // Raw data has no header, so the kit relies on the format, frequency and channel count set
    // below.
    if (m_Type == 16)
        mode |= FMOD_OPENRAW;
    // A realtime stream may start on partial data. Otherwise the whole file is present and is
    // loaded as a sample, compressed or decoded.
    if (m_RealtimeStream)
        mode |= FMOD_CREATESTREAM;
    else
        mode |= (m_Compressed ? FMOD_CREATECOMPRESSEDSAMPLE : FMOD_CREATESAMPLE) | (m_Type == 13 ? FMOD_ACCURATETIME : 0);
    FMOD_CREATESOUNDEXINFO exinfo;
    exinfo.cbsize = sizeof(FMOD_CREATESOUNDEXINFO);
    exinfo.decodebuffersize = 16384;
    exinfo.suggestedsoundtype = m_Type;
    exinfo.format = m_Format;
    exinfo.defaultfrequency = m_Frequency;
    exinfo.numchannels = m_Channels;
    exinfo.useropen = &AudioDownloadFile::Open;
    exinfo.userclose = &AudioDownloadFile::Close;
    exinfo.userread = &AudioDownloadFile::Read;
    exinfo.userseek = &AudioDownloadFile::Seek;
    // Open receives this pointer as its userData and passes it on in the handle.
    exinfo.userdata = m_Download;
    return manager->CreateSoundFromStream(exinfo, mode, m_UseHardware);
}

// Type and format are filled in only when still 0, so explicit settings survive, while channels,
// bits, frequency and the 3D flag follow the sound. A failed query leaves its fields unchanged.
void AudioClip::ReadFormatBack(AudioKit::Sound* sound)
{
    AudioKit::SoundType type = AudioKit::SoundType::Unknown;
    AudioKit::SoundFormat format = AudioKit::SoundFormat::None;
    int channels = 0, bits = 0;
    if (sound->getFormat(&type, &format, &channels, &bits) == AudioKit::Result::Ok)
    {
        if (m_Type == 0)
            m_Type = static_cast<int32_t>(type);
        if (m_Format == 0)
            m_Format = static_cast<int32_t>(format);
        m_Channels = channels;
        m_BitsPerSample = bits;
    }
    float frequency = 0;
    if (sound->getDefaults(&frequency, nullptr, nullptr, nullptr) == AudioKit::Result::Ok)
        m_Frequency = static_cast<int32_t>(frequency);
    FMOD_MODE mode = 0;
    if (sound->getMode(&mode) == AudioKit::Result::Ok)
        m_3D = (mode & FMOD_3D) != 0;
}

bool AudioClip::Load()
{
    Release();
    AudioKit::Sound* sound = m_FromDownload ? CreateDownloadSound() : CreateSound();
    if (!sound)
        return false;
    m_Sound = sound;
    m_LoadState = kLoaded;
    const bool stream = IsStreamMode(CalculateMode()) || (m_FromDownload && m_RealtimeStream);
    // The first pool entry shares m_Sound; Release relies on this to avoid releasing it twice. Its
    // owner 0 means that no source has it yet.
    if (stream && !m_UseHardware && !m_RealtimeStream)
        m_StreamInstances.push_back(StreamInstance{sound, AudioKit::Channel(), 0});
    ReadFormatBack(sound);
    // The sound was needed only to read the format, so ReadFormatBack has to run before this
    // release. m_Sound stays null until PlayFresh creates one.
    if (m_UseHardware && stream)
    {
        // Hardware streams are made for each play.
        sound->release();
        m_Sound = nullptr;
    }
    return true;
}

// Channels are stopped before their sounds go. Calling it again is harmless, since the pool is
// emptied and m_Sound nulled.
void AudioClip::Release()
{
    for (StreamInstance& instance : m_StreamInstances)
    {
        instance.channel.stop();
        // The pool entry made by Load holds m_Sound itself, which is released once, after the
        // loop.
        if (instance.sound && instance.sound != m_Sound)
            instance.sound->release();
    }
    m_StreamInstances.clear();
    if (m_Sound)
        m_Sound->release();
    m_Sound = nullptr;
}

// Replaces the sound behind the reference, which the callers pass as m_Sound, so a new play ends
// the previous one. If creation fails, the reference is left null and the channel is empty.
AudioKit::Channel AudioClip::PlayFresh(AudioKit::Sound*& sound)
{
    if (sound)
        sound->release();
    sound = m_FromDownload ? CreateDownloadSound() : CreateSound();
    AudioManager* manager = GetAudioManagerPtr();
    return manager && sound ? manager->PlaySound(sound) : AudioKit::Channel();
}

AudioKit::Channel AudioClip::CreateChannel(AudioSource* source)
{
    AudioManager* manager = GetAudioManagerPtr();
    if (!manager || !manager->GetKitSystem())
        return AudioKit::Channel();
    const FMOD_MODE mode = CalculateMode();
    AudioKit::Channel channel;
    // Samples can sound many times at once from one m_Sound. Realtime downloads and hardware
    // streams are created anew for each play, and software streams use the pool.
    if (!IsStreamMode(mode))
        channel = manager->PlaySound(m_Sound);
    else if (m_FromDownload && m_RealtimeStream)
        channel = PlayFresh(m_Sound);
    else if (!m_UseHardware)
    {
        const int32_t ownerID = source ? source->GetInstanceID() : 0;
        bool found = false;
        for (StreamInstance& instance : m_StreamInstances)
        {
            // Starts as false, so an instance whose query reports nothing counts as free.
            bool playing = false;
            instance.channel.isPlaying(&playing);
            if (playing)
                continue;
            // The stream feeds one voice: whoever had it hears that it is gone.
            if (instance.ownerID != 0 && !instance.channel.isNull())
                if (auto* owner = static_cast<AudioSource*>(Object::FindByInstanceID(instance.ownerID)))
                    owner->VoiceGone(instance.channel);
            channel = manager->PlaySound(instance.sound);
            instance.channel = channel;
            instance.ownerID = ownerID;
            found = true;
            break;
        }
        // With every instance busy, the pool grows by one: three overlapping plays end with three
        // instances, which are kept for reuse until Release.
        if (!found)
        {
            AudioKit::Sound* sound = CreateSound();
            if (sound)
            {
                channel = manager->PlaySound(sound);
                m_StreamInstances.push_back(StreamInstance{sound, channel, ownerID});
            }
        }
    }
    else
        channel = PlayFresh(m_Sound);
    if (!channel.isNull())
        channel.setMode(m_3D ? FMOD_3D : FMOD_2D);
    return channel;
}

// Polling this drives a pending download: each call retries Load until it succeeds. Clips from
// other sources report true even if they have no sound.
bool AudioClip::IsReady()
{
    if (!m_FromDownload || m_LoadState == kLoaded)
        return true;
    if (Load())
        return true;
    m_LoadState = kUnloaded;
    return false;
}

// Without a sound, or if the query fails, the length is 0; 2500 milliseconds give 2.5 seconds.
float AudioClip::GetLength() const
{
    unsigned milliseconds = 0;
    if (!m_Sound || m_Sound->getLength(&milliseconds, AudioKit::TimeUnit::Ms) != AudioKit::Result::Ok)
        return 0.0f;
    return static_cast<float>(milliseconds) / 1000.0f;
}

uint32_t AudioClip::GetSampleCount() const
{
    unsigned frames = 0;
    if (!m_Sound || m_Sound->getLength(&frames, AudioKit::TimeUnit::Pcm) != AudioKit::Result::Ok)
        return 0;
    return frames;
}

// Changes the sound for later plays and the pool's channels for running ones. CreateChannel also
// applies m_3D to each channel it returns.
void AudioClip::Set3D(bool is3D)
{
    m_3D = is3D;
    const FMOD_MODE dimension = is3D ? FMOD_3D : FMOD_2D;
    if (m_Sound)
        m_Sound->setMode(dimension);
    for (StreamInstance& instance : m_StreamInstances)
        instance.channel.setMode(dimension);
}

bool AudioClip::InitFromDownload(WWW* download, bool realtimeStream, bool compressed, int32_t type)
{
    if (!download)
        return false;
    const std::string url = download->GetUrl() ? download->GetUrl() : "";
    // The extension is what follows the last '.' after the last '/'.
    const std::string extension = GetPathExtension(url);
    // An explicit type wins over the extension.
    if (type == 0)
        type = GetTypeFromExtension(extension);
    m_Type = type;
    if (type == 0)
    {
        ErrorStringObject("Unable to determine the audio type from the URL (" + url + ") . Please specify the type.",
                          GetInstanceID());
        return false;
    }
    // Realtime streaming is refused for the tracker types, whose files must be complete before
    // they can play.
    if (realtimeStream && IsTrackerType(type))
    {
        ErrorStringObject("Tracker files (XM/IT/MOD/S3M) cannot be streamed in realtime but must be fully downloaded "
                          "before they can play.",
                          GetInstanceID());
        return false;
    }
    if (type == 14)
    {
        ErrorStringObject("Streaming of '" + extension + "' on this platform is not supported", GetInstanceID());
        return false;
    }
    // Retained before the old one is released, so passing the same download again cannot drop its
    // last reference.
    download->Retain();
    if (m_Download)
        m_Download->Release();
    m_Download = download;
    m_FromDownload = true;
    m_RealtimeStream = realtimeStream;
    m_Compressed = compressed;
    // A failed Load is not an error here, since the data may not have arrived; the result is still
    // true and IsReady tries again.
    m_LoadState = Load() ? kLoaded : kUnloaded;
    return true;
}

namespace AudioDownloadFile
{
AudioKit::Result Open(const char*, uint64_t* fileSize, void** handle, void* userData)
{
    auto* download = static_cast<WWW*>(userData);
    if (!download || !fileSize || !handle)
        return AudioKit::Result::InvalidParam;
    // The lock keeps the size and the data pointer consistent with each other while they are
    // examined.
    download->LockPartialData();
    AudioKit::Result result = AudioKit::Result::NotReady;
    const size_t bytes = download->GetPartialSize();
    if (download->GetPartialData() && bytes > 0)
    {
        // The size is estimated from the progress while the download runs;
        // before any progress there is no estimate yet.
        uint64_t size = 0;
        // With 1000 bytes at progress 0.25 the estimate is 4000. Progress is capped at 1, so the
        // estimate never falls below the bytes present; at 0 the result stays NotReady.
        const float progress = download->GetProgress();
        if (download->IsDownloadingDone())
            size = bytes;
        else if (progress > 0.0f)
            size = static_cast<uint64_t>(static_cast<double>(bytes) / std::min(progress, 1.0f));
        if (size > 0)
        {
            auto* opened = new (std::nothrow) DownloadHandle{download, 0, size};
            if (opened)
            {
                *fileSize = size;
                *handle = opened;
                result = AudioKit::Result::Ok;
            }
            else
                result = AudioKit::Result::Memory;
        }
    }
    download->UnlockPartialData();
    return result;
}

// Ends the handle's life; the download itself belongs to the clip and is left alone.
AudioKit::Result Close(void* handle, void*)
{
    if (!handle)
        return AudioKit::Result::InvalidParam;
    delete static_cast<DownloadHandle*>(handle);
    return AudioKit::Result::Ok;
}

AudioKit::Result Read(void* handle, void* buffer, unsigned size, unsigned* bytesRead, void*)
{
    auto* opened = static_cast<DownloadHandle*>(handle);
    if (!opened || !bytesRead || (!buffer && size))
        return AudioKit::Result::InvalidParam;
    *bytesRead = 0;
    opened->download->LockPartialData();
    const uint64_t downloaded = opened->download->GetPartialSize();
    AudioKit::Result result = AudioKit::Result::NotReady;
    // Also keeps the unsigned subtraction below from wrapping when the position lies beyond the
    // data.
    if (downloaded >= opened->position)
    {
        const uint64_t copied = std::min<uint64_t>(downloaded - opened->position, size);
        if (copied > 0)
            std::memcpy(buffer, opened->download->GetPartialData() + opened->position, size_t(copied));
        opened->position += copied;
        *bytesRead = static_cast<unsigned>(copied);
        // With 150 bytes present, position 100 and a request for 80, 50 bytes are copied and the
        // short read reports FileEof. A request of 0 gives Ok.
        result = copied < size ? AudioKit::Result::FileEof : AudioKit::Result::Ok;
    }
    opened->download->UnlockPartialData();
    return result;
}

AudioKit::Result Seek(void* handle, uint64_t position, void*)
{
    auto* opened = static_cast<DownloadHandle*>(handle);
    if (!opened)
        return AudioKit::Result::InvalidParam;
    opened->download->LockPartialData();
    const uint64_t downloaded = opened->download->GetPartialSize();
    AudioKit::Result result = AudioKit::Result::Ok;
    // The target must lie within both the bytes present and the size given at opening; a refused
    // seek leaves the position unchanged. Seeking exactly to the end is allowed.
    if (downloaded < position || opened->size < position)
        result = AudioKit::Result::FileCouldNotSeek;
    else
        opened->position = position;
    opened->download->UnlockPartialData();
    return result;
}
} // namespace AudioDownloadFile
