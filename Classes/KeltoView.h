#pragma once
// KeltoRenderingView: a view whose layer the selected rendering API draws
// into (a GL ES layer; the Metal layer comes with the Metal back end).
// KeltoView: the main view. It reports its pixel size and content
// orientation to the engine, rebuilds the main display's surface when the
// engine's rendering settings or its own size change, takes part in
// rotations ("kKeltoViewWillRotate" / "kKeltoViewDidRotate", the view as
// sender) and hands every touch to the engine.
//
// Threads: main thread only.

#include "Platform/ShellKit/View.h"

extern const char kKeltoViewWillRotate[];
extern const char kKeltoViewDidRotate[];

class KeltoRenderingView : public ShellKit::View
{
public:
    using View::View;

    // The layer kind of every rendering view made afterwards, chosen once at
    // launch: 2 and 3 a GL ES layer, anything else a plain layer.
    static void InitializeForAPI(int api);
    static int GetLayerApi();

protected:
    std::unique_ptr<ShellKit::Layer> MakeLayer() override;
};

class KeltoView : public KeltoRenderingView
{
public:
    // The main screen's bounds and scale.
    static std::shared_ptr<KeltoView> InitFromMainScreen();
    KeltoView(const ShellKit::Rect& frame, double scaleFactor = 1);

    void LayoutSubviews() override;
    // size in points: the engine hears the pixel size (truncated) and the
    // content orientation (portrait until one is set).
    void OnUpdateSurfaceSize(ShellKit::Size size);
    void WillRotateTo(int orientation);
    void DidRotate();
    int ContentOrientation() const { return m_CurOrientation; }
    // Rebuilds the main surface when the wanted state differs from it or
    // the view was resized.
    void RecreateGLESSurfaceIfNeeded();
    void RecreateGLESSurface();
    bool NeedsRecreate() const { return m_RecreateView; }

    void TouchesBegan(const ShellKit::TouchSet& touches, const ShellKit::Event& event) override;
    void TouchesMoved(const ShellKit::TouchSet& touches, const ShellKit::Event& event) override;
    void TouchesEnded(const ShellKit::TouchSet& touches, const ShellKit::Event& event) override;
    void TouchesCancelled(const ShellKit::TouchSet& touches, const ShellKit::Event& event) override;

private:
    ShellKit::Size m_SurfaceSize;
    int m_CurOrientation = 0;
    bool m_RecreateView = false;
};
