#pragma once
// A web page shown inside the application: a web view over the key window
// with a Close button below it. Showing a page pauses nothing; closing gives
// the engine back the pause state it had when the page was shown (the shell
// may have paused it meanwhile), where it was always set running before.
// A page that fails to load shows a red error page with the failure's
// description (HTML-escaped).
//
// Thread: main thread only.

#include "Platform/ShellKit/WebView.h"

#include <memory>
#include <string>

namespace ShellKit
{
class Button;
}

class WebViewController : public ShellKit::WebViewDelegate
{
public:
    // The web view at (0, 16, 320, 432) points, white, scaling pages to fit;
    // the "Close" button at (0, 448, 320, 32), clear.
    WebViewController();
    ~WebViewController() override;
    WebViewController(const WebViewController&) = delete;
    WebViewController& operator=(const WebViewController&) = delete;

    // Adds the web view and the button to the key window (nothing without
    // one), shows the status bar and starts loading url.
    void Load(const std::string& url);
    // The Close button: both views leave the window, the status bar hides
    // and the engine's pause state is given back. Nothing when not shown.
    void Close();
    bool IsShown() const { return m_Shown; }

    ShellKit::WebView& GetWebView() { return *m_WebView; }
    ShellKit::Button& GetCloseButton() { return *m_CloseButton; }

    void WebViewDidFailLoad(ShellKit::WebView& webView, const std::string& description) override;

private:
    std::shared_ptr<ShellKit::WebView> m_WebView;
    std::shared_ptr<ShellKit::Button> m_CloseButton;
    bool m_Shown = false;
};

// The page shown for a failed load: description escaped for HTML.
std::string MakeWebViewErrorPage(const std::string& description);
