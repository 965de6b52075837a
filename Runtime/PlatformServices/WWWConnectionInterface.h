#pragma once
// The flat interface between the engine's web requests (iPhoneWWW) and the
// shell's HTTP bridge, both ways. The shell defines the KeltoWWWConnection...
// entry points; the engine defines the KeltoWWW callbacks, each of which gets
// the request object handed to the start call as udata.
//
// Threads: the main thread only; every callback arrives from the main run
// loop's pump of the transfers.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The shell's per-request object; owned by the engine from the start call
// until KeltoWWWConnectionDestroy.
class KeltoWWWConnectionDelegate;

// Request headers, name and value, in the order they are sent.
using KeltoWWWHeaderList = std::vector<std::pair<std::string, std::string>>;

// Start a GET, or a POST with a copy of length bytes of body; never null.
KeltoWWWConnectionDelegate* KeltoWWWConnectionStartGet(void* udata, const KeltoWWWHeaderList& headers, const char* url);
KeltoWWWConnectionDelegate* KeltoWWWConnectionStartPost(void* udata, const KeltoWWWHeaderList& headers, const char* url,
                                                        const void* body, uint64_t length);
// Cancels the transfer (no callback follows) and frees the delegate.
void KeltoWWWConnectionDestroy(KeltoWWWConnectionDelegate* delegate);
// The body received so far (null and 0 before the first bytes).
const void* KeltoWWWConnectionDataBytes(KeltoWWWConnectionDelegate* delegate);
uint64_t KeltoWWWConnectionDataLength(KeltoWWWConnectionDelegate* delegate);
// The request URL without its user information; valid while the delegate lives.
const char* KeltoWWWConnectionURL(KeltoWWWConnectionDelegate* delegate);
// Asks for the transfer to stop at its next data callback.
void KeltoWWWConnectionAbort(KeltoWWWConnectionDelegate* delegate);

namespace KeltoWWW
{
// A status outside 200-299: statusText is the status's reason phrase. The
// transfer is cancelled right after; OnResponse still follows.
void OnResponseError(void* udata, int status, const char* statusText);
// Every response; headerText is the "Name: value\n" block, null for a
// response that is no HTTP response (a file). expectedLength 0: unknown.
void OnResponse(void* udata, int status, int64_t expectedLength, const char* headerText);
void OnData(void* udata, int64_t receivedTotal, int64_t expectedLength);
void OnFailed(void* udata, const char* message);
void OnFinished(void* udata);
void OnUploadProgress(void* udata, int64_t bytesWritten, int64_t bytesExpected);
} // namespace KeltoWWW
