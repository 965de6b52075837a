/*
 * Stores what was last requested, each load call clearing the other kind so that URL and HTML are
 * never both set, and relays load results to the delegate if there is one.
 */
#include "Platform/ShellKit/WebView.h"

namespace ShellKit
{
void WebView::LoadRequest(const std::string& url)
{
    m_RequestURL = url;
    m_HTML.clear();
}

void WebView::LoadHTMLString(const std::string& html, const std::string&)
{
    m_RequestURL.clear();
    m_HTML = html;
}

void WebView::DidStartLoad()
{
    if (m_Delegate)
        m_Delegate->WebViewDidStartLoad(*this);
}

void WebView::DidFinishLoad()
{
    if (m_Delegate)
        m_Delegate->WebViewDidFinishLoad(*this);
}

void WebView::DidFailLoad(const std::string& description)
{
    if (m_Delegate)
        m_Delegate->WebViewDidFailLoad(*this, description);
}
} // namespace ShellKit
