/*
 * Tests contexts, share groups and the path of a rendered frame from a layer's renderbuffer to the
 * screen's output. The sharing tests make objects in one context, switch or destroy contexts, and
 * ask GL which names still exist. The presenting tests put a GlesView in a window, take
 * renderbuffer storage from its layer, clear regions to known colours, present, and compare the
 * pixels that the output received. Screens are global state, so these tests reset them before and
 * after.
 */
#include "GlesTestFixture.h"

#include "Platform/Gles/GlesLayer.h"
#include "Platform/ShellKit/FrameOutput.h"
#include "Platform/ShellKit/Screen.h"
#include "Platform/ShellKit/Window.h"

#include <algorithm>
#include <cstdlib>
#include <unistd.h>
#include <vector>

using namespace ShellKit;

namespace
{
// A view backed by a GlesLayer. The cast in GetGlesLayer relies on MakeLayer below supplying that
// type.
class GlesView : public View
{
public:
    using View::View;
    GlesLayer& GetGlesLayer() { return static_cast<GlesLayer&>(GetLayer()); }

protected:
    std::unique_ptr<Layer> MakeLayer() override { return std::make_unique<GlesLayer>(*this); }
};

// Reads the 2x2 RGBA texture through a framebuffer of the current context.
std::vector<uint8_t> ReadTexture(GLuint texture)
{
    GlesFunctions& gl = Gl();
    GLuint framebuffer = 0;
    gl.glGenFramebuffers(1, &framebuffer);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    // 2 * 2 pixels of 4 bytes. They stay zero if the framebuffer is incomplete, so a comparison
    // with the expected texels fails instead of reading undefined data.
    std::vector<uint8_t> pixels(16, 0);
    if (gl.glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE)
        gl.glReadPixels(0, 0, 2, 2, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // Leaves framebuffer 0 bound, not the one that was bound before the call.
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.glDeleteFramebuffers(1, &framebuffer);
    return pixels;
}

class GlesContextTest : public GlesTest
{
};

TEST_F(GlesContextTest, SharedContextsSeeEachOthersTextures)
{
    for (int api : {2, 3})
    {
        std::unique_ptr<GlesContext> first = MakeCurrentContext(api);
        KELTO_REQUIRE_GLES_CONTEXT(first);
        // The second context joins the first one's group, while the stranger is given none and so
        // stands for an unrelated context.
        std::unique_ptr<GlesContext> second = GlesContext::Create(api, first->GetShareGroup());
        std::unique_ptr<GlesContext> stranger = GlesContext::Create(api);
        ASSERT_TRUE(second && stranger) << GetGlesContextError();

        // Red, green, blue and one pixel with four different values, so swapped channels, swapped
        // pixels or a lost alpha would show.
        const std::vector<uint8_t> texels = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 10, 20, 30, 40};
        GlesFunctions& gl = Gl();
        GLuint texture = 0;
        gl.glGenTextures(1, &texture);
        gl.glBindTexture(GL_TEXTURE_2D, texture);
        gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        // The default minifying filter expects mipmaps; with GL_NEAREST this single level makes a
        // complete texture.
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        // Finishes the upload before another context reads the texture.
        gl.glFinish();

        ASSERT_TRUE(GlesContext::SetCurrent(second.get()));
        EXPECT_TRUE(Gl().glIsTexture(texture)) << "api " << api;
        EXPECT_EQ(ReadTexture(texture), texels) << "api " << api;

        // A write from the second context shows in the first.
        const uint8_t white[4] = {255, 255, 255, 255};
        // Bindings belong to a context even when textures are shared, so the second context must
        // bind the texture itself before writing to it.
        Gl().glBindTexture(GL_TEXTURE_2D, texture);
        Gl().glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, white);
        Gl().glFinish();
        ASSERT_TRUE(GlesContext::SetCurrent(first.get()));
        EXPECT_EQ(ReadTexture(texture)[0], 255);
        // The pixel was red, so its first byte was 255 already; green going from 0 to 255 is what
        // proves that the write arrived.
        EXPECT_EQ(ReadTexture(texture)[1], 255) << "api " << api;

        ASSERT_TRUE(GlesContext::SetCurrent(stranger.get()));
        EXPECT_FALSE(Gl().glIsTexture(texture)) << "another share group sees nothing";
        // The delete must run in a context of the texture's own group; in the stranger the name
        // means nothing.
        ASSERT_TRUE(GlesContext::SetCurrent(first.get()));
        Gl().glDeleteTextures(1, &texture);
    }
}

TEST_F(GlesContextTest, ShareGroupRefusesOtherApiAndOutlivesItsFirstContext)
{
    std::unique_ptr<GlesContext> first = MakeCurrentContext(2);
    KELTO_REQUIRE_GLES_CONTEXT(first);
    // The group was made for api 2, so a context of api 3 cannot join it.
    EXPECT_EQ(GlesContext::Create(3, first->GetShareGroup()), nullptr);
    EXPECT_NE(GetGlesContextError().find("share group"), std::string::npos);
    EXPECT_EQ(GlesContext::Create(1), nullptr);

    GLuint texture = 0;
    Gl().glGenTextures(1, &texture);
    // glGenTextures merely reserves a name. The first bind creates the texture, and glIsTexture is
    // false until then.
    Gl().glBindTexture(GL_TEXTURE_2D, texture);
    // This reference keeps the group alive once its one context is destroyed below.
    std::shared_ptr<GlesShareGroup> group = first->GetShareGroup();
    first.reset();
    // Destroying the current context leaves none current, rather than a dangling pointer.
    EXPECT_EQ(GlesContext::GetCurrent(), nullptr);
    std::unique_ptr<GlesContext> later = MakeCurrentContext(2, group);
    ASSERT_TRUE(later);
    EXPECT_TRUE(Gl().glIsTexture(texture));
}

// A group makes no context of its own while it has one; its objects pass
// from context to context however they come and go.
TEST_F(GlesContextTest, ShareGroupKeepsItsObjectsAcrossChangingContexts)
{
    for (int api : {2, 3})
    {
        std::unique_ptr<GlesContext> first = MakeCurrentContext(api);
        KELTO_REQUIRE_GLES_CONTEXT(first);
        std::shared_ptr<GlesShareGroup> group = first->GetShareGroup();
        std::unique_ptr<GlesContext> second = GlesContext::Create(api, group);
        ASSERT_TRUE(second) << GetGlesContextError();
        GLuint texture = 0;
        Gl().glGenTextures(1, &texture);
        Gl().glBindTexture(GL_TEXTURE_2D, texture);
        // Completes the texture's creation before its first context is destroyed.
        Gl().glFinish();

        first.reset(); // the second holds the objects now
        // Joins through the group held here, since the context that started it is gone.
        std::unique_ptr<GlesContext> third = MakeCurrentContext(api, group);
        ASSERT_TRUE(third);
        EXPECT_TRUE(Gl().glIsTexture(texture)) << "api " << api;

        // The second round repeats the loss and return of all contexts, so a group that survives
        // this just once would fail.
        for (int round = 0; round < 2; ++round)
        {
            second.reset();
            third.reset(); // none left: only the group's holder keeps them
            third = MakeCurrentContext(api, group);
            ASSERT_TRUE(third);
            EXPECT_TRUE(Gl().glIsTexture(texture)) << "api " << api << ", round " << round;
            // Brings the count back to two, so that the next round again starts by destroying
            // both.
            second = GlesContext::Create(api, group);
            ASSERT_TRUE(second) << GetGlesContextError();
        }
        Gl().glDeleteTextures(1, &texture);
    }
}

// Vertex arrays are not shared between contexts, even within a share group, so the same number can
// name a different array in each. A delete must therefore reach the context that made the array,
// which may not be current at that moment.
TEST_F(GlesContextTest, VertexArrayDroppedElsewhereIsDeletedOnItsOwnContext)
{
    std::unique_ptr<GlesContext> first = MakeCurrentContext(3);
    KELTO_REQUIRE_GLES_CONTEXT(first);
    std::unique_ptr<GlesContext> second = GlesContext::Create(3, first->GetShareGroup());
    ASSERT_TRUE(second) << GetGlesContextError();
    GLuint arrays[2] = {};
    Gl().glGenVertexArrays(2, arrays);
    // Binding is what creates each array; without it glIsVertexArray would be false from the start
    // and the checks below would prove nothing.
    Gl().glBindVertexArray(arrays[0]);
    Gl().glBindVertexArray(arrays[1]);
    Gl().glBindVertexArray(0);

    // The second context has a vertex array of the same name: only the
    // first's may go.
    ASSERT_TRUE(GlesContext::SetCurrent(second.get()));
    GLuint own = 0;
    Gl().glGenVertexArrays(1, &own);
    Gl().glBindVertexArray(own);
    Gl().glBindVertexArray(0);
    // The serial says whose array is meant. With the second context current the delete has to
    // wait, since running it here could remove the array called own.
    GlesContext::DeleteVertexArray(first->GetSerial(), arrays[0]);
    EXPECT_TRUE(Gl().glIsVertexArray(own));

    // Making the first context current again is what carries out the waiting delete; arrays[1] was
    // not asked for and must remain.
    ASSERT_TRUE(GlesContext::SetCurrent(first.get()));
    EXPECT_FALSE(Gl().glIsVertexArray(arrays[0])) << "deleted when its context came back";
    EXPECT_TRUE(Gl().glIsVertexArray(arrays[1]));
    // On the current context it goes at once.
    GlesContext::DeleteVertexArray(first->GetSerial(), arrays[1]);
    EXPECT_FALSE(Gl().glIsVertexArray(arrays[1]));

    // A context that is gone takes its objects with it; nothing is queued.
    const uint64_t gone = second->GetSerial();
    // The serial had to be read before this, as there is no context left to ask afterwards.
    second.reset();
    // No expectation follows: the test passes if a serial without a living context is accepted
    // quietly.
    GlesContext::DeleteVertexArray(gone, own);
}

// Resets the screens on both sides of a test, so an output set in it does not reach the next one.
// Declared first in a test, it is destroyed last, after the windows and contexts made later.
class ScreenReset
{
public:
    ScreenReset() { Screen::ResetScreens(); }
    ~ScreenReset() { Screen::ResetScreens(); }
};

TEST_F(GlesContextTest, PresentedClearColourReadsBackFromPng)
{
    ScreenReset screens;
    // A writable array, not a pointer to a literal, because mkdtemp replaces the X's in place.
    char pattern[] = "/tmp/kelto-gles-XXXXXX";
    const std::string folder = ::mkdtemp(pattern);
    Screen::Main()->SetOutput(std::make_unique<PngFrameCapture>(folder, 1));

    for (const auto format : {GlesDrawableColorFormat::RGBA8, GlesDrawableColorFormat::RGB565})
    {
        std::unique_ptr<GlesContext> context = MakeCurrentContext(3);
        KELTO_REQUIRE_GLES_CONTEXT(context);
        auto window = std::make_shared<Window>(MakeRect(0, 0, 40, 30));
        auto view = std::make_shared<GlesView>(MakeRect(0, 0, 40, 30));
        // 40 x 30 points at scale 2 make 80 x 60 pixels, the size used for the viewport, the
        // scissor and the PNG below. Scale, opacity and format are set before the storage is made
        // from the layer.
        view->SetContentScaleFactor(2);
        view->GetGlesLayer().SetOpaque(true);
        view->GetGlesLayer().colorFormat = format;
        window->AddSubview(view);

        GlesFunctions& gl = Gl();
        GLuint renderbuffer = 0, framebuffer = 0;
        gl.glGenRenderbuffers(1, &renderbuffer);
        // The storage call below works on the bound renderbuffer and fails when there is none, so
        // the bind comes first.
        gl.glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
        ASSERT_TRUE(context->RenderbufferStorageFromLayer(GL_RENDERBUFFER, &view->GetGlesLayer()));
        gl.glGenFramebuffers(1, &framebuffer);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
        ASSERT_EQ(gl.glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
        gl.glViewport(0, 0, 80, 60);
        // An alpha of 0.25 on an opaque layer: the PNG must show 255 instead.
        gl.glClearColor(1.0f, 0.5f, 0.0f, 0.25f);
        gl.glClear(GL_COLOR_BUFFER_BIT);
        // The top-left quarter in another colour shows the rows are not flipped.
        gl.glEnable(GL_SCISSOR_TEST);
        // GL counts rows from the bottom, so y from 30 to 59 is the upper half of the 60 rows and
        // x from 0 to 39 the left half.
        gl.glScissor(0, 30, 40, 30);
        gl.glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
        gl.glClear(GL_COLOR_BUFFER_BIT);
        gl.glDisable(GL_SCISSOR_TEST);
        ASSERT_TRUE(context->PresentRenderbuffer(GL_RENDERBUFFER));

        GLint bound = 0;
        gl.glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        EXPECT_EQ(GLuint(bound), framebuffer) << "present restores the binding";

        auto* capture = static_cast<PngFrameCapture*>(Screen::Main()->GetOutput());
        // The file is read back right away, so the capture must finish writing it first.
        capture->Flush();
        FrameImage png;
        std::string error;
        ASSERT_TRUE(ReadPngFile(capture->GetLastWrittenPath(), png, error)) << error;
        ASSERT_EQ(png.width, 80);
        ASSERT_EQ(png.height, 60);
        // Four bytes per pixel, 80 pixels per row: pixel(79, 59) is pixel 4799 and starts at byte
        // 19196, the last four bytes of the image.
        const auto pixel = [&](int x, int y) {
            const uint8_t* p = &png.rgba[(size_t(y) * 80 + size_t(x)) * 4];
            return std::vector<int>{p[0], p[1], p[2], p[3]};
        };
        // RGB565 keeps 5 bits of red and 6 of green: 0.5 lands within 4.
        const int tolerance = format == GlesDrawableColorFormat::RGB565 ? 4 : 1;
        // The bottom right corner lies outside the blue quarter, so it shows the first clear.
        // Green 0.5 is 127.5 of 255; in six bits it becomes 31 or 32 of 63, about 125 or 130, both
        // within 4 of 128.
        const std::vector<int> orange = pixel(79, 59);
        EXPECT_EQ(orange[0], 255);
        EXPECT_NEAR(orange[1], 128, tolerance);
        EXPECT_EQ(orange[2], 0);
        EXPECT_EQ(orange[3], 255) << "an opaque layer shows full alpha";
        EXPECT_EQ(pixel(0, 0), (std::vector<int>{0, 0, 255, 255})) << "top-left comes from GL's top rows";

        // A null layer takes the renderbuffer away from its layer, after which there is nothing to
        // present.
        ASSERT_TRUE(context->RenderbufferStorageFromLayer(GL_RENDERBUFFER, nullptr));
        EXPECT_FALSE(context->PresentRenderbuffer(GL_RENDERBUFFER)) << "released from the layer";
        gl.glDeleteFramebuffers(1, &framebuffer);
        gl.glDeleteRenderbuffers(1, &renderbuffer);
    }
    // One successful present for each of the two formats; the refused presents after release do
    // not count.
    EXPECT_EQ(Screen::Main()->GetPresentedFrameCount(), 2u);
    std::system(("rm -rf '" + folder + "'").c_str());
}

// Takes every second frame, as a capture of every second frame does.
class EverySecondFrame : public FrameOutput
{
public:
    void PresentFrame(const FrameImage& frame) override
    {
        ++presented;
        frames.push_back(frame);
    }
    // presented + 1 is the number of the coming frame: 0 gives frame 1 and false, 1 gives frame 2
    // and true, 2 gives frame 3 and false.
    bool WantsNextFrame() const override { return (presented + 1) % 2 == 0; }
    // Skipped frames must count as well; otherwise the number would stay at 0 and no frame would
    // ever be wanted.
    void SkipFrame() override { ++presented; }

    int presented = 0;
    std::vector<FrameImage> frames;
};

// Frames nobody takes are not read back; those taken arrive top row first
// (an odd row count leaves a middle row in place), with alpha as drawn or
// forced to 255 on an opaque layer, up to the row's last pixel (21 pixels:
// rows that do not split into whole blocks of four pixels).
TEST_F(GlesContextTest, OnlyFramesTheOutputTakesAreReadBack)
{
    for (const bool opaque : {false, true})
    {
        SCOPED_TRACE(opaque ? "opaque" : "translucent");
        ScreenReset screens;
        auto output = std::make_unique<EverySecondFrame>();
        // Taken before the pointer is moved away. The move hands over ownership and leaves the
        // object where it is, so the reference stays good while the screen keeps the output.
        EverySecondFrame& taken = *output;
        Screen::Main()->SetOutput(std::move(output));
        std::unique_ptr<GlesContext> context = MakeCurrentContext(2);
        KELTO_REQUIRE_GLES_CONTEXT(context);
        auto window = std::make_shared<Window>(MakeRect(0, 0, 21, 15));
        auto view = std::make_shared<GlesView>(MakeRect(0, 0, 21, 15));
        GlesLayer& layer = view->GetGlesLayer();
        layer.SetOpaque(opaque);
        window->AddSubview(view);

        GlesFunctions& gl = Gl();
        GLuint renderbuffer = 0, framebuffer = 0;
        gl.glGenRenderbuffers(1, &renderbuffer);
        gl.glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
        ASSERT_TRUE(context->RenderbufferStorageFromLayer(GL_RENDERBUFFER, &layer));
        gl.glGenFramebuffers(1, &framebuffer);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
        ASSERT_EQ(gl.glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
        gl.glViewport(0, 0, 21, 15);
        for (int i = 1; i <= 3; ++i)
        {
            // Green in frame i; the top 7 rows red, the middle row blue.
            gl.glClearColor(0.0f, float(i) / 4.0f, 0.0f, 0.25f);
            gl.glClear(GL_COLOR_BUFFER_BIT);
            gl.glEnable(GL_SCISSOR_TEST);
            // Counted from the bottom, y from 8 to 14 is the top 7 of 15 rows, which are rows 0 to
            // 6 of the image.
            gl.glScissor(0, 8, 21, 7);
            gl.glClearColor(1.0f, 0.0f, 0.0f, 0.25f);
            gl.glClear(GL_COLOR_BUFFER_BIT);
            // Row 7 has seven rows on either side, so turning the image over leaves it in place.
            gl.glScissor(0, 7, 21, 1);
            gl.glClearColor(0.0f, 0.0f, 1.0f, 0.25f);
            gl.glClear(GL_COLOR_BUFFER_BIT);
            gl.glDisable(GL_SCISSOR_TEST);
            ASSERT_TRUE(context->PresentRenderbuffer(GL_RENDERBUFFER));
            if (i == 1)
            {
                EXPECT_TRUE(layer.GetLastPresentedFrame().rgba.empty()) << "frame 1 was not read back";
            }
        }
        // Layer, screen and output each count three frames, although one alone was read back.
        EXPECT_EQ(layer.GetPresentedFrameCount(), 3u);
        EXPECT_EQ(Screen::Main()->GetPresentedFrameCount(), 3u);
        EXPECT_EQ(taken.presented, 3);
        ASSERT_EQ(taken.frames.size(), 1u);
        const FrameImage& frame = taken.frames[0];
        ASSERT_EQ(frame.width, 21);
        ASSERT_EQ(frame.height, 15);
        // 0.25 * 255 is 63.75, which rounds to 64.
        const int alpha = opaque ? 255 : 64;
        // A row's colour at x = 5 and at its last pixel, which must agree.
        const auto row = [&](int y) {
            // A row is 21 * 4 = 84 bytes. Pixel 5 starts at byte 20 of it, and pixel 20 at byte
            // 80, the one left over after five blocks of four.
            const uint8_t* p = &frame.rgba[size_t(y) * 21 * 4 + 4 * 5];
            const uint8_t* last = &frame.rgba[size_t(y) * 21 * 4 + 4 * 20];
            EXPECT_TRUE(std::equal(p, p + 4, last)) << "row " << y << "'s last pixel";
            return std::vector<int>{p[0], p[1], p[2], p[3]};
        };
        // Rows 0 and 6 are the edges of the red band, and 8 and 14 those of the green one, so a
        // shift by one row would be noticed.
        EXPECT_EQ(row(0), (std::vector<int>{255, 0, 0, alpha}));
        EXPECT_EQ(row(6), (std::vector<int>{255, 0, 0, alpha}));
        EXPECT_EQ(row(7), (std::vector<int>{0, 0, 255, alpha})) << "the middle row";
        // 0.5 from frame 2 is 128; frame 1 would have given 64 and frame 3 would have given 191.
        EXPECT_EQ(row(8), (std::vector<int>{0, 128, 0, alpha})) << "frame 2's own green";
        EXPECT_EQ(row(14), (std::vector<int>{0, 128, 0, alpha}));
        gl.glDeleteFramebuffers(1, &framebuffer);
        gl.glDeleteRenderbuffers(1, &renderbuffer);
    }
}

TEST_F(GlesContextTest, LayerWithoutPixelsGetsNoStorage)
{
    std::unique_ptr<GlesContext> context = MakeCurrentContext(2);
    KELTO_REQUIRE_GLES_CONTEXT(context);
    // Zero width with a height that is not zero: one empty side is enough to leave the layer
    // without pixels.
    GlesView view(MakeRect(0, 0, 0, 10));
    GLuint renderbuffer = 0;
    Gl().glGenRenderbuffers(1, &renderbuffer);
    EXPECT_FALSE(context->RenderbufferStorageFromLayer(GL_RENDERBUFFER, &view.GetGlesLayer())) << "nothing bound";
    // With a renderbuffer bound, the missing width is the remaining reason for the next call to
    // fail.
    Gl().glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    EXPECT_FALSE(context->RenderbufferStorageFromLayer(GL_RENDERBUFFER, &view.GetGlesLayer())) << "zero width";
    // The renderbuffer never got storage from a layer, so it has nowhere to be presented.
    EXPECT_FALSE(context->PresentRenderbuffer(GL_RENDERBUFFER));
    Gl().glDeleteRenderbuffers(1, &renderbuffer);
}
} // namespace
