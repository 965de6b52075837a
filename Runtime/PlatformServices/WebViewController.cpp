/*
 * Shows a web page over the key window and keeps the overlay pause in step with it. Load puts the
 * two views up and starts the request, and Close, run directly or by the button's action, takes
 * them down. m_Shown ties the halves together, so that each BeginOverlayPause is matched by one
 * EndOverlayPause, from Close or from the destructor. A failed load returns through the delegate
 * call and puts a generated error page into the same web view.
 */
#include "Runtime/PlatformServices/WebViewController.h"

#include "Runtime/PlatformServices/OverlayPause.h"

#include "Platform/ShellKit/Application.h"
#include "Platform/ShellKit/Button.h"
#include "Platform/ShellKit/Window.h"

namespace
{
constexpr uint32_t kWebViewWhite = 0xFFFFFFFFu;

// Works in one pass over the source, so the ampersand that starts a replacement is not escaped
// again. The result can outgrow the reserved size: a<b goes from 3 to 6 characters.
std::string EscapeHTML(const std::string& text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text)
    {
        switch (c)
        {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        case '\'': escaped += "&#39;"; break;
        default: escaped += c; break;
        }
    }
    return escaped;
}
} // namespace

std::string MakeWebViewErrorPage(const std::string& description)
{
    return "<html><center><font size=+5 color='red'>An error occurred:<br>" + EscapeHTML(description) +
           "</font></center></html>";
}

WebViewController::WebViewController()
    : m_WebView(std::make_shared<ShellKit::WebView>(ShellKit::Rect{{0, 16}, {320, 432}})),
      m_CloseButton(std::make_shared<ShellKit::Button>(ShellKit::Rect{{0, 448}, {320, 32}}))
{
    m_WebView->SetBackgroundColor(kWebViewWhite);
    m_WebView->SetScalesPageToFit(true);
    m_WebView->SetDelegate(this);
    m_CloseButton->SetTitle("Close");
    m_CloseButton->SetAction([this] { Close(); });
}

WebViewController::~WebViewController()
{
    // The web view and the button are shared and may outlive this object, while the delegate and
    // the action both hold a bare this; they are cut before anything else is torn down.
    m_WebView->SetDelegate(nullptr);
    m_CloseButton->SetAction(nullptr);
    if (m_Shown)
        EndOverlayPause(false);
    m_WebView->RemoveFromSuperview();
    m_CloseButton->RemoveFromSuperview();
}

void WebViewController::Load(const std::string& url)
{
    ShellKit::Application* application = ShellKit::Application::Shared();
    ShellKit::Window* window = application ? application->GetKeyWindow() : nullptr;
    // Leaves m_Shown false, so a later Close does nothing and no pause is left open.
    if (!window)
        return;
    window->AddSubview(m_WebView);
    window->AddSubview(m_CloseButton);
    application->SetStatusBarHidden(false);
    // A second Load while the page is up only changes the page; another begin would have no
    // matching end.
    if (!m_Shown)
    {
        m_Shown = true;
        BeginOverlayPause(false);
    }
    m_WebView->LoadRequest(url);
}

void WebViewController::Close()
{
    if (!m_Shown)
        return;
    // Cleared here so that neither a second Close nor the destructor ends the pause again.
    m_Shown = false;
    m_WebView->RemoveFromSuperview();
    m_CloseButton->RemoveFromSuperview();
    if (ShellKit::Application* application = ShellKit::Application::Shared())
        application->SetStatusBarHidden(true);
    EndOverlayPause(false);
}

void WebViewController::WebViewDidFailLoad(ShellKit::WebView& webView, const std::string& description)
{
    webView.LoadHTMLString(MakeWebViewErrorPage(description), std::string());
}
