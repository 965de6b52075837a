#pragma once
// Screenshot capture: a request (PNG path and super-size factor) is taken at
// the end of a frame, before the frame is presented. Factor 1 reads the
// window back as it is; a factor N >= 2 renders the screen cameras N x N
// more times with sub-pixel shifted projections (mip bias lowered, full
// anisotropy), each pass followed by the GUI repaint and the screen-space
// canvases, and interleaves the passes into an N-times larger image. A
// writer thread encodes and writes the PNG so that the main thread does not
// wait for it; at most one writer runs.
//
// Thread: requests, capture and the wait on the main thread.

#include <string>

// Records a request (replacing a pending one); factor below 2 captures as is.
void RequestScreenshot(const std::string& path, int superSize);
bool IsScreenshotRequested();
// Consumes the pending request: captures the frame (the device's readback of
// the render manager's window rectangle) and hands it to the writer. Logs
// "Failed to capture screen shot" when the readback fails; the writer logs
// "Failed to store screen shot" when the file cannot be written.
void CaptureRequestedScreenshot();
// Joins the writer (engine clean-up, tests).
void WaitForScreenshotWriter();
