#pragma once
// WebView: a view that shows a web page. There is no web engine here: the
// view keeps what it was asked to show (the request's URL, or an HTML text)
// and reports the load's progress to its delegate when the platform answers
// (DidStartLoad / DidFinishLoad / DidFailLoad, called by whatever fetches
// the page - tests drive them directly).
//
// Threads: main thread only.

#include "Platform/ShellKit/View.h"

#include <string>

namespace ShellKit
{
class WebView;

class WebViewDelegate
{
public:
    virtual ~WebViewDelegate() = default;
    virtual void WebViewDidStartLoad(WebView&) {}
    virtual void WebViewDidFinishLoad(WebView&) {}
    // description: the failure's localized description.
    virtual void WebViewDidFailLoad(WebView&, const std::string& /*description*/) {}
};

class WebView : public View
{
public:
    explicit WebView(const Rect& frame = Rect()) : View(frame) {}

    // Borrowed; null for none.
    void SetDelegate(WebViewDelegate* delegate) { m_Delegate = delegate; }
    WebViewDelegate* GetDelegate() const { return m_Delegate; }
    bool ScalesPageToFit() const { return m_ScalesPageToFit; }
    void SetScalesPageToFit(bool value) { m_ScalesPageToFit = value; }
    // 0xRRGGBBAA.
    uint32_t GetBackgroundColor() const { return m_BackgroundColor; }
    void SetBackgroundColor(uint32_t rgba) { m_BackgroundColor = rgba; }

    // Starts loading the page at url (replacing what is shown).
    void LoadRequest(const std::string& url);
    // Shows html, resolved against baseURL ("" for none).
    void LoadHTMLString(const std::string& html, const std::string& baseURL);
    // What was asked last: the URL of a request, or "" after an HTML text.
    const std::string& GetRequestURL() const { return m_RequestURL; }
    const std::string& GetHTML() const { return m_HTML; }

    // The platform's answers about the current load.
    void DidStartLoad();
    void DidFinishLoad();
    void DidFailLoad(const std::string& description);

private:
    WebViewDelegate* m_Delegate = nullptr;
    bool m_ScalesPageToFit = false;
    uint32_t m_BackgroundColor = 0;
    std::string m_RequestURL;
    std::string m_HTML;
};
} // namespace ShellKit
