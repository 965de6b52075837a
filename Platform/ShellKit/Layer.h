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
    const FrameImage& GetLastPresentedFrame() const { return m_LastFrame; }
    uint64_t GetPresentedFrameCount() const { return m_PresentedFrames; }

private:
    View& m_View;
    bool m_Opaque = false;
    FrameImage m_LastFrame;
    uint64_t m_PresentedFrames = 0;
};
} // namespace ShellKit
