#pragma once
// WebCamTexture (class 158): the live picture of one of the device's cameras
// as a texture. The shell runs one capture per texture and delivers every
// frame as a device texture, which becomes the device texture of this
// texture's ID (no copy); on request the newest frame is also copied into
// CPU memory. The camera is chosen by name, the first one when the name is
// empty. Nothing is serialized; no script interface makes one.
//
// No capture -> Play creates and starts one -> Pause halts it (controller
// kept) -> Play starts it again -> Stop releases everything. Destroying a
// texture stops its capture first (the shell holds the record as its frame
// callback's user data).
//
// Thread: main thread only; frames arrive on the main queue.

#include "Runtime/Audio/BaseVideoTexture.h"

#include <string>
#include <utility>
#include <vector>

// Shared with the shell's frame callback.
struct CaptureRecord
{
    void* controller = nullptr;
    intptr_t nativeTexture = 0;
    TextureID textureID;
    bool newFrame = false;
    bool frameRead = false;
};

class BaseWebCamTexture : public BaseVideoTexture
{
public:
    using Super = BaseVideoTexture;
    using BaseVideoTexture::BaseVideoTexture;

    const std::string& GetDevice() const { return m_DeviceName; }
    void SetDevice(const std::string& name) { m_DeviceName = name; }
    virtual bool IsCaptureCreated() const = 0;

protected:
    std::string m_DeviceName; // empty: the first camera
};

class WebCamTexture : public BaseWebCamTexture
{
    KELTO_DECLARE_OBJECT_WITH_ID(WebCamTexture, BaseWebCamTexture, ClassID::WebCamTexture, false)

    WebCamTexture(MemLabel label, ObjectCreationMode mode);
    // Stops a running capture before the record goes.
    ~WebCamTexture() override;

    uint32_t* GetImageBuffer() override;
    void UpdateVideoFrame() override;
    void Play() override;
    void Pause() override;
    void Stop() override;
    int GetVideoRotationAngle() override;
    bool IsVideoVerticallyMirrored() override;
    // 14: four bytes per pixel, blue first (the shell's frames).
    int GetPixelFormat() const override { return 14; }
    bool CanSetReadable(bool readable) override;
    bool IsCaptureCreated() const override { return m_CaptureRecord != nullptr; }

    void SetRequestedWidth(int32_t width) { m_RequestedWidth = width; }
    void SetRequestedHeight(int32_t height) { m_RequestedHeight = height; }
    void SetRequestedFPS(float fps) { m_RequestedFPS = fps; }
    const CaptureRecord* GetCaptureRecord() const { return m_CaptureRecord; }

    // The index of the named camera (empty: the first); -1 with an error.
    int FindDeviceIndex(const std::string& name) const;
    // The shell's cameras, a repeated name made unique with " 1", " 2"...
    static std::vector<std::pair<std::string, bool>> GetDevices();
    // A frame of the capture whose record this is.
    static void OnNewFrame(intptr_t nativeTexture, CaptureRecord& record);

private:
    void CreateCapture();

    int32_t m_RequestedWidth = 0;
    int32_t m_RequestedHeight = 0;
    float m_RequestedFPS = 0.0f;
    // Non-null exactly while a capture (a controller) exists.
    CaptureRecord* m_CaptureRecord = nullptr;
};
