#pragma once
// Layer: the backing of a view (every view has exactly one, made on first
// use by the view's MakeLayer). Its size is the view's bounds; its drawable
// is that size times ContentsScale in pixels. Frames presented to a layer go
// to the screen of the view's window, and the last one is kept for tests.
//
// Threads: main thread only.

#include "Platform/ShellKit/FrameOutput.h"
#include "Platform/ShellKit/Geometry.h"

namespace ShellKit
{
class Screen;
class View;

class Layer
{
public:
    explicit Layer(View& view) : m_View(view) {}
    virtual ~Layer() = default;
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    View& GetView() const { return m_View; }
    Rect GetBounds() const;
    double GetContentsScale() const;
    // Bounds size times the contents scale, truncated to whole pixels.
    int GetPixelWidth() const;
    int GetPixelHeight() const;
    bool IsOpaque() const { return m_Opaque; }
    void SetOpaque(bool opaque) { m_Opaque = opaque; }

    // An opaque layer shows every pixel with alpha 255. Frames of a view
    // that is not in a window on a screen are kept but shown nowhere.
    void PresentFrame(FrameImage frame);

    // For a producer that makes pixels only when they are used (a GL read
    // back): whether the screen showing this layer wants the next frame.
    // When it does, the producer fills GetFrameBuffer (top row first, alpha
    // 255 already set when the layer is opaque) and calls PresentFrameBuffer;
    // when it does not, it calls SkipFrame, which counts the frame.
    bool WantsNextFrame() const;
    // The layer's own frame, sized width x height; its memory is kept from
    // frame to frame (the pixels are whatever the last frame left).
    FrameImage& GetFrameBuffer(int width, int height);
    void PresentFrameBuffer();
    void SkipFrame();

    // The last frame whose pixels were made.
    const FrameImage& GetLastPresentedFrame() const { return m_LastFrame; }
    uint64_t GetPresentedFrameCount() const { return m_PresentedFrames; }

private:
    Screen* ShowingScreen() const;

    View& m_View;
    bool m_Opaque = false;
    FrameImage m_LastFrame;
    uint64_t m_PresentedFrames = 0;
};
} // namespace ShellKit
