/*
 * Takes finished frames for a view, keeps the latest and hands it to the screen that shows the
 * view. PresentFrame takes a whole image; GetFrameBuffer with PresentFrameBuffer reuses the
 * layer's own memory. Skipped frames count as presented but leave the kept image alone.
 */
#include "Platform/ShellKit/Layer.h"

#include "Platform/ShellKit/Screen.h"
#include "Platform/ShellKit/View.h"
#include "Platform/ShellKit/Window.h"

namespace ShellKit
{
Rect Layer::GetBounds() const
{
    return m_View.GetBounds();
}

double Layer::GetContentsScale() const
{
    return m_View.GetContentScaleFactor();
}

int Layer::GetPixelWidth() const
{
    // A width of 10.3 points at scale 2 gives 20.6, so 20 pixels; a zero or negative size gives 0.
    const double pixels = GetBounds().size.width * GetContentsScale();
    return pixels > 0 ? int(pixels) : 0;
}

int Layer::GetPixelHeight() const
{
    const double pixels = GetBounds().size.height * GetContentsScale();
    return pixels > 0 ? int(pixels) : 0;
}

Screen* Layer::ShowingScreen() const
{
    Window* window = m_View.GetWindow();
    return window && !window->IsHidden() ? window->GetScreen() : nullptr;
}

void Layer::PresentFrame(FrameImage frame)
{
    if (m_Opaque)
        for (size_t i = 3; i < frame.rgba.size(); i += 4)
            frame.rgba[i] = 255;
    m_LastFrame = std::move(frame);
    PresentFrameBuffer();
}

bool Layer::WantsNextFrame() const
{
    Screen* screen = ShowingScreen();
    return screen && screen->WantsNextFrame();
}

FrameImage& Layer::GetFrameBuffer(int width, int height)
{
    m_LastFrame.width = width;
    m_LastFrame.height = height;
    // Four bytes a pixel, so 2 by 3 takes 24. Widening to size_t before multiplying avoids int
    // overflow.
    m_LastFrame.rgba.resize(size_t(width > 0 ? width : 0) * size_t(height > 0 ? height : 0) * 4);
    return m_LastFrame;
}

void Layer::PresentFrameBuffer()
{
    ++m_PresentedFrames;
    if (Screen* screen = ShowingScreen())
        screen->PresentFrame(m_LastFrame);
}

void Layer::SkipFrame()
{
    ++m_PresentedFrames;
    if (Screen* screen = ShowingScreen())
        screen->SkipFrame();
}
} // namespace ShellKit
