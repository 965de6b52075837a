#pragma once
// Opening a URL a script gives (KeltoEngine.Application.OpenURL) in the
// system's appropriate application. Only web addresses go to the platform:
// "http://" or "https://" (any case) followed by something, without control
// characters. Anything else - files, custom schemes, text with line breaks -
// is logged as the warning "OpenURL: not opened: <url>" and dropped, and so
// is every URL when there is no application. No result reaches the script.
//
// Thread: main thread only.

#include <string>

bool IsWebAddress(const std::string& url);
// True when the URL was handed to the platform.
bool OpenURL(const std::string& url);
