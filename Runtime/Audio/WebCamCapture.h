#pragma once
// The shell's camera capture as the web-camera texture reaches it: the
// application shell installs its calls at start-up (absent: no camera) and
// hands every captured frame to WebCamFrameArrived, on the main thread.
// Controllers are opaque here.
//
// Thread: main thread only.

#include <cstdint>

using WebCamDeviceVisitor = void (*)(void* userData, const char* name, int frontFacing);

struct WebCamCaptureCalls
{
    // The video capture devices in the shell's order.
    void (*enumerateDevices)(void* userData, WebCamDeviceVisitor visit) = nullptr;
    // A controller for the device (null when it cannot be made); frames then
    // arrive with userData.
    void* (*create)(int deviceIndex, int width, int height, float frameRate, void* userData) = nullptr;
    void (*startRunning)(void* controller) = nullptr;
    void (*pause)(void* controller) = nullptr;
    // Stops the capture and frees the controller.
    void (*destroy)(void* controller) = nullptr;
    void (*frameSize)(const void* controller, unsigned* width, unsigned* height) = nullptr;
    // The latest frame, rows flipped, into width x height x 4 bytes; false
    // (untouched) when the size is not the frame's or there is none.
    bool (*readToMemory)(const void* controller, void* destination, int width, int height) = nullptr;
    int (*rotationDegrees)(const void* controller) = nullptr;
    bool (*frameIsFlipped)(const void* controller) = nullptr;
    // Whether frames can become textures without a CPU copy.
    bool (*textureCacheSupported)() = nullptr;
};

void SetWebCamCaptureCalls(const WebCamCaptureCalls& calls);

// The shell's frame callback: the frame's native texture for the capture
// whose user data is record.
void WebCamFrameArrived(intptr_t nativeTexture, void* record);
