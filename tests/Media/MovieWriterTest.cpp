/*
 * Checks that a movie stays out of its folder until finish succeeds, and that create tells
 * settings it refuses from a target it cannot write. Each test has its own TempDir and counts the
 * entries in it, so a leftover under another name is noticed too.
 */
#include "Platform/Media/MovieWriter.h"
#include "Platform/Media/MovieReader.h"

#include "MediaTestSupport.h"

using namespace vantrel;
using namespace vantrel::test;

// The movie appears only once it is finished; an abandoned one leaves nothing.
TEST(MovieWriter, AppearsOnlyWhenFinished) {
    TempDir dir;
    const std::string path = dir.file("out.mov");
    MovieWriterOptions options;
    options.width = 32;
    options.height = 16;
    options.codec = MovieWriterOptions::VideoCodec::mpeg4;
    {
        // The inner scope ends the writer's life without a call to finish; only after that is the
        // folder counted.
        auto writer = MovieWriter::create(path, options);
        ASSERT_TRUE(writer.ok());
        writer.value()->addFrame(barcodeFrame(1, 32, 16));
        EXPECT_FALSE(fs::exists(path));
    }
    EXPECT_EQ(dir.entryCount(), 0u);

    auto writer = MovieWriter::create(path, options);
    ASSERT_TRUE(writer.ok());
    // A picture of another size is scaled to the movie's.
    writer.value()->addFrame(barcodeFrame(5, 64, 32));
    // The result tests true on failure, so false means the movie is complete.
    ASSERT_FALSE(writer.value()->finish());
    EXPECT_EQ(dir.entryCount(), 1u);
    auto reader = MovieReader::open(path);
    ASSERT_TRUE(reader.ok());
    EXPECT_EQ(reader.value()->videoInfo().codec, "mpeg4");
    // Index 5 must survive both the halving from 64x32 to 32x16 and the encoding.
    EXPECT_EQ(barcodeIndex(reader.value()->nextFrame()->image), 5);
}

TEST(MovieWriter, RefusesUnusableSettings) {
    TempDir dir;
    MovieWriterOptions odd;
    odd.width = 31;
    odd.height = 16;
    MovieWriterOptions fine;
    fine.width = 32;
    fine.height = 16;
    MovieWriterOptions pcm = fine;
    pcm.audio = true;
    pcm.audioCodec = MovieWriterOptions::AudioCodec::pcm;
    // Each case has one fault: an odd width of 31, the avi extension, or pcm audio in an mp4.
    const std::pair<std::string, MovieWriterOptions> cases[] = {
        {dir.file("odd.mp4"), odd}, {dir.file("movie.avi"), fine}, {dir.file("pcm.mp4"), pcm}};
    for (const auto& [path, options] : cases) {
        auto writer = MovieWriter::create(path, options);
        ASSERT_FALSE(writer.ok()) << path;
        EXPECT_EQ(writer.error().kind, MediaError::Kind::invalidArgument);
    }
    auto nowhere = MovieWriter::create(dir.file("no/such/folder/a.mp4"), fine);
    ASSERT_FALSE(nowhere.ok());
    EXPECT_EQ(nowhere.error().kind, MediaError::Kind::writeFailed);
    EXPECT_EQ(dir.entryCount(), 0u);
}
