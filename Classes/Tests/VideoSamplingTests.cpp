// Sample buffers into textures: one frame's texture and image at a time,
// and no texture without an image or a cache.
#include "Classes/VideoSampling.h"

#include "Classes/Tests/ShellTestFixture.h"
#include "Platform/Gles/GlesFunctions.h"
#include "Platform/Media/PixelBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>

// Follows shared ownership of the pixel buffers through one sampling object: each sample replaces
// the texture and image of the one before.
TEST_F(ShellTest, VideoSamplingHoldsOneFrameAndItsImage)
{
    // The texture cache is made on the main context, which exists once the game has started.
    StartGame();
    CMVideoSampling sampling;
    CMVideoSampling_Initialize(&sampling);
    ASSERT_TRUE(sampling.cvTextureCache) << "a GL ES cache on the main context";
    EXPECT_EQ(CMVideoSampling_LastSampledTexture(&sampling), 0);

    Media::SampleBuffer first{Media::PixelBuffer::Create(5, 3), Media::MakeMediaTime(0, 30)};
    Media::FillSyntheticFrame(*first.image, 0);
    size_t width = 0, height = 0;
    const intptr_t texture = CMVideoSampling_SampleBuffer(&sampling, &first, &width, &height);
    ASSERT_NE(texture, 0);
    EXPECT_EQ(width, 5u);
    EXPECT_EQ(height, 3u);
    EXPECT_EQ(CMVideoSampling_LastSampledTexture(&sampling), texture);
    EXPECT_TRUE(Gl().glIsTexture(GLuint(texture)));
    // The three owners are the local sample, sampling.cvImageBuffer and the texture made from the
    // image.
    EXPECT_EQ(first.image.use_count(), 3) << "held as the image and by its texture";

    Media::SampleBuffer second{Media::PixelBuffer::Create(5, 3), Media::MakeMediaTime(1, 30)};
    CMVideoSampling_SampleBuffer(&sampling, &second, &width, &height);
    // Sampling the second frame drops both references the sampling held, leaving the local one.
    EXPECT_EQ(first.image.use_count(), 1) << "the first frame is let go";
    EXPECT_EQ(sampling.cvImageBuffer, second.image);

    // A sample without an image still releases the previous frame, so the image held by sampling
    // is gone afterwards.
    Media::SampleBuffer empty;
    EXPECT_EQ(CMVideoSampling_SampleBuffer(&sampling, &empty, &width, &height), 0) << "no image buffer";
    EXPECT_FALSE(sampling.cvImageBuffer);

    CMVideoSampling_Uninitialize(&sampling);
    EXPECT_FALSE(sampling.cvTextureCacheTexture);
    EXPECT_FALSE(sampling.cvTextureCache);
    EXPECT_EQ(CMVideoSampling_LastSampledTexture(&sampling), 0);
}

TEST_F(ShellTest, VideoSamplingWithoutACacheGivesNoTextures)
{
    // Before the main context exists there is no cache to make.
    CMVideoSampling sampling;
    // The fixture has not launched the application here. The failed creation is logged through the
    // console hook and leaves the cache null.
    CMVideoSampling_Initialize(&sampling);
    EXPECT_FALSE(sampling.cvTextureCache);
    EXPECT_NE(std::find(Engine().log.begin(), Engine().log.end(), "Error at CVOpenGLESTextureCacheCreate: -6661\n"),
              Engine().log.end());
    // This frame has a valid image, so the 0 below comes from the missing cache.
    Media::SampleBuffer frame{Media::PixelBuffer::Create(4, 4), Media::MakeMediaTime(0, 30)};
    size_t width = 0, height = 0;
    EXPECT_EQ(CMVideoSampling_SampleBuffer(&sampling, &frame, &width, &height), 0);
    EXPECT_FALSE(sampling.cvTextureCacheTexture);
    // Uninitializing must also work when no cache was made.
    CMVideoSampling_Uninitialize(&sampling);
}
