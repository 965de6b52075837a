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
    const double pixels = GetBounds().size.width * GetContentsScale();
    return pixels > 0 ? int(pixels) : 0;
}

int Layer::GetPixelHeight() const
{
    const double pixels = GetBounds().size.height * GetContentsScale();
    return pixels > 0 ? int(pixels) : 0;
}

void Layer::PresentFrame(FrameImage frame)
{
    if (m_Opaque)
        for (size_t i = 3; i < frame.rgba.size(); i += 4)
            frame.rgba[i] = 255;
    ++m_PresentedFrames;
    m_LastFrame = std::move(frame);
    Window* window = m_View.GetWindow();
    if (window && window->GetScreen() && !window->IsHidden())
        window->GetScreen()->PresentFrame(m_LastFrame);
}
} // namespace ShellKit
