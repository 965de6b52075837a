#pragma once
// AudioClip (class 83): encoded audio bytes with their kit sound type and
// format, loaded into a kit sound that voices of audio sources play. Load
// kinds (m_Stream): 0 decompressed on load (the bytes are freed once the
// sound holds the samples), 1 kept compressed in memory, 2 streamed (from a
// region of the file's streamed-resource companion file when it has one,
// else from its bytes in memory). A clip can also be made from a download.
//
// A streamed sound feeds one voice at a time: each source playing a stream
// clip gets its own stream instance (sound and voice), reused once its voice
// has ended.
//
// Sound type codes: the kit's (AudioKit::SoundType); from a file extension
// (GetTypeFromExtension): ogg 14, mp2 and mp3 13, wav 20, it 10, xm 21, s3m
// 17, mod 12, else 0. Format codes: AudioKit::SoundFormat (2 is 16-bit PCM).
//
// Stored: "m_Name", "m_Format", "m_Type", "m_3D", "m_UseHardware", "m_Stream",
// "m_AudioData" (class version 4); targets of platform 18 and 20 get the
// sample count, "m_3D" and the data.
//
// Thread: main thread; AwakeAfterThreadedLoad on the loading thread; the
// download file callbacks on the kit's stream thread (under the download's lock).

#include "Runtime/Objects/NamedObject.h"

#include "Platform/AudioKit/AudioKit.h"

#include <cstdint>
#include <string>
#include <vector>

class AudioSource;
class WWW;

class AudioClip : public NamedObject
{
    KELTO_DECLARE_OBJECT(AudioClip, NamedObject)
    KELTO_DECLARE_VIRTUAL_TRANSFER()

    enum LoadKind : int32_t
    {
        kDecompressOnLoad = 0,
        kCompressedInMemory = 1,
        kStreamed = 2,
    };
    enum LoadState : int32_t
    {
        kLoaded = 0,
        kUnloaded = 3,
    };

    AudioClip(MemLabel label, ObjectCreationMode mode);
    // Releases the sounds and the download.
    ~AudioClip() override;

    // Load, unless the mode has bit 1 (threaded loads load in AwakeAfterThreadedLoad).
    void AwakeAfterLoad(AwakeMode mode) override;
    void AwakeAfterThreadedLoad() override;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Releases the sounds, creates the sound and reads its format back;
    // false when no sound was made (the reason is the manager's last error).
    bool Load();
    // Stops the stream instances' voices and releases every sound.
    void Release();
    // A new paused voice playing the clip for source (null handle: none).
    AudioKit::Channel CreateChannel(AudioSource* source);
    bool IsReady();
    // Seconds; 0 without a sound.
    float GetLength() const;
    void Set3D(bool is3D);
    bool Is3D() const { return m_3D; }

    // The clip made from a download: type 0 takes it from the URL's
    // extension. False with an error for an unknown type, a tracker streamed
    // in realtime, or Ogg Vorbis (not streamable here). Main thread.
    bool InitFromDownload(WWW* download, bool realtimeStream, bool compressed, int32_t type);
    static int32_t GetTypeFromExtension(const std::string& extension);
    // The kit mode the clip's sound is made with.
    FMOD_MODE CalculateMode() const;

    // The encoded data as a data builder or a test fills it; the sound is
    // made by the next Load.
    void SetData(std::vector<uint8_t> bytes, int32_t type, int32_t format, int32_t loadKind);
    const std::vector<uint8_t>& GetAudioData() const { return m_AudioData; }
    // Stream from a region of a file (what reading a streamed clip gives).
    void SetResourceRegion(const std::string& path, uint64_t offset, uint64_t size);
    const std::string& GetResourcePath() const { return m_ResourcePath; }
    uint64_t GetResourceOffset() const { return m_ResourceOffset; }
    uint64_t GetResourceSize() const { return m_ResourceSize; }

    int32_t GetType() const { return m_Type; }
    int32_t GetFormat() const { return m_Format; }
    int32_t GetLoadKind() const { return m_Stream; }
    void SetUseHardware(bool useHardware) { m_UseHardware = useHardware; }
    bool GetUseHardware() const { return m_UseHardware; }
    int32_t GetFrequency() const { return m_Frequency; }
    int32_t GetChannelCount() const { return m_Channels; }
    int32_t GetBitsPerSample() const { return m_BitsPerSample; }
    int32_t GetLoadState() const { return m_LoadState; }
    AudioKit::Sound* GetSound() const { return m_Sound; }
    size_t GetStreamInstanceCount() const { return m_StreamInstances.size(); }
    WWW* GetDownload() const { return m_Download; }
    // Length in sample frames (0 without a sound).
    uint32_t GetSampleCount() const;

private:
    struct StreamInstance
    {
        AudioKit::Sound* sound = nullptr;
        AudioKit::Channel channel;
        int32_t ownerID = 0; // the source that plays it
    };

    bool IsStreamMode(FMOD_MODE mode) const { return (mode & FMOD_CREATESTREAM) != 0; }
    AudioKit::Sound* CreateSound();
    AudioKit::Sound* CreateDownloadSound();
    AudioKit::Channel PlayFresh(AudioKit::Sound*& sound);
    void ReadFormatBack(AudioKit::Sound* sound);

    int32_t m_Frequency = 0;
    int32_t m_Type = 0;
    int32_t m_Format = 0;
    int32_t m_Channels = 0;
    bool m_3D = true;
    bool m_UseHardware = false;
    int32_t m_BitsPerSample = 0;
    std::vector<uint8_t> m_AudioData;
    int32_t m_Stream = kDecompressOnLoad;
    uint64_t m_ResourceOffset = 0;
    uint64_t m_ResourceSize = 0;
    std::string m_ResourcePath;
    WWW* m_Download = nullptr;
    bool m_FromDownload = false;
    AudioKit::Sound* m_Sound = nullptr;
    int32_t m_LoadState = kUnloaded;
    std::vector<StreamInstance> m_StreamInstances;
    bool m_RealtimeStream = false;
    bool m_Compressed = false;
};

// The download file callbacks (the kit's user file system over a download
// object; exinfo user data is the WWW).
namespace AudioDownloadFile
{
AudioKit::Result Open(const char* name, uint64_t* fileSize, void** handle, void* userData);
AudioKit::Result Close(void* handle, void* userData);
AudioKit::Result Read(void* handle, void* buffer, unsigned size, unsigned* bytesRead, void* userData);
AudioKit::Result Seek(void* handle, uint64_t position, void* userData);
} // namespace AudioDownloadFile
