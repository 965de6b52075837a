#pragma once
// Start-up shared by the texture fuzz targets: the object model with the
// texture classes, the capability record and a recording null device made
// current (returned; it lives until the process ends).

class RecordingNullGfxDevice;

RecordingNullGfxDevice* StartTextureFuzzing();
