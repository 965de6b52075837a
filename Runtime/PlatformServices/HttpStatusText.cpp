/*
 * Maps an HTTP status number to a fixed English phrase in two steps: a switch answers the codes it
 * lists, and range checks then name the class of the rest. The result is a string literal and
 * never null, so callers may keep the pointer and must not free it. No state is involved.
 */
#include "Runtime/PlatformServices/WWWConnection.h"

// The platform's phrases: lower case, one per known status, else the class's.
const char* KeltoLocalizedStringForStatusCode(int status)
{
    switch (status)
    {
    case 100: return "continue";
    case 101: return "switching protocols";
    case 200: return "no error";
    case 201: return "created";
    case 202: return "accepted";
    case 203: return "non-authoritative information";
    case 204: return "no content";
    case 205: return "reset content";
    case 206: return "partial content";
    case 300: return "multiple choices";
    case 301: return "moved permanently";
    case 302: return "found";
    case 303: return "see other";
    case 304: return "not modified";
    case 305: return "needs proxy";
    // The same phrase as the 3xx class below, so a phrase cannot be turned back into one status.
    case 307: return "redirected";
    case 400: return "bad request";
    case 401: return "unauthorized";
    case 402: return "payment required";
    case 403: return "forbidden";
    case 404: return "not found";
    case 405: return "method not allowed";
    case 406: return "unacceptable";
    case 407: return "proxy authentication required";
    case 408: return "request timed out";
    case 409: return "conflict";
    case 410: return "no longer exists";
    case 411: return "length required";
    case 412: return "precondition failed";
    case 413: return "request too large";
    case 414: return "requested URL too long";
    case 415: return "unsupported media type";
    case 416: return "requested range not satisfiable";
    case 417: return "expectation failed";
    case 500: return "internal server error";
    case 501: return "unimplemented";
    case 502: return "bad gateway";
    case 503: return "service unavailable";
    case 504: return "gateway timed out";
    case 505: return "unsupported version";
    default: break;
    }
    // From here on only codes absent from the switch arrive: 299 gives "success", 306 "redirected"
    // and 418 "client error".
    if (status >= 100 && status < 200)
        return "informational";
    if (status >= 200 && status < 300)
        return "success";
    if (status >= 300 && status < 400)
        return "redirected";
    if (status >= 400 && status < 500)
        return "client error";
    // Everything left ends here without a range check: an unlisted 5xx such as 599, but also
    // numbers outside the classes, such as 0 or 700.
    return "server error";
}
