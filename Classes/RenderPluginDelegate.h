#pragma once
// A render plugin that the application controller tells about the main
// display once graphics are ready (a subclass of the controller sets it in
// ShouldAttachRenderDelegate).
//
// Threads: main thread only.

class MainDisplay;

class RenderPluginDelegate
{
public:
    virtual ~RenderPluginDelegate() = default;
    virtual void MainDisplayInited(MainDisplay& display) = 0;
};
