/*
 * Checks reading movies frame by frame: order and times, seeking, output size and format,
 * rotation, colour, and the errors for files that cannot be read. The tests make their inputs in a
 * temporary folder, with the project's writer, the ffmpeg command line or raw bytes, and judge
 * decoded pictures by barcode index or pixel colour. Opening yields either a reader or an error
 * with a kind. After that, nextFrame() gives nothing both at the normal end and after a failure,
 * so error() must be asked to tell them apart. The frame grabber and the audio decoder are opened
 * on some of the same inputs and held to the same kinds of error.
 */
#include "Platform/Media/MovieReader.h"
#include "Platform/Media/FrameGrabber.h"
#include "Platform/Media/AudioDecoder.h"

#include "MediaTestSupport.h"

#include <chrono>
#include <fstream>
#include <functional>
#include <random>

using namespace vantrel;
using namespace vantrel::test;

TEST(MovieReader, ReadsEveryFrameInOrderAndSeeksToTheFrameShown) {
    TempDir dir;
    const std::string path = dir.file("barcode.mp4");
    MovieWriterOptions options;
    // Keyframes 10 frames apart in a movie of 40 make the seeks below land both on keyframes and
    // between them.
    options.keyframeInterval = 10;
    writeBarcodeMovie(path, 40, options);

    auto opened = MovieReader::open(path);
    ASSERT_TRUE(opened.ok()) << opened.error().message;
    MovieReader& reader = *opened.value();
    EXPECT_EQ(reader.videoInfo().codec, "h264");
    EXPECT_EQ(reader.videoInfo().frameCount, 40);
    EXPECT_FALSE(reader.videoInfo().hasAudio);
    for (int n = 0; n < 40; ++n) {
        auto frame = reader.nextFrame();
        ASSERT_TRUE(frame);
        EXPECT_EQ(barcodeIndex(frame->image), n);
        EXPECT_NEAR(frame->time, n / 30.0, 1e-9);
        EXPECT_NEAR(frame->duration, 1 / 30.0, 1e-9);
        EXPECT_EQ(frame->image.format(), QImage::Format_RGB32);
    }
    // No frame and no error together mean the normal end; the cut movie in
    // BrokenInputsGiveClearErrors ends with an error instead.
    EXPECT_FALSE(reader.nextFrame());
    EXPECT_FALSE(reader.error());

    // After a seek the frame shown at t comes first, then every later frame;
    // backwards across keyframes too.
    for (double t : {25.5 / 30, 3.0 / 30, 0.0, 39.9 / 30}) {
        // On the first pass the reader has already run to its end, so a seek must also bring it
        // back from there.
        ASSERT_TRUE(reader.seek(t));
        // The small addend guards the truncation: 3.0 / 30 * 30 could come out just below 3 and
        // become 2. A time inside a frame rounds down, 25.5 to frame 25 and 39.9 to frame 39.
        const int first = static_cast<int>(t * 30 + 1e-9);
        // Twelve frames are more than one keyframe interval, so the runs from 25, 3 and 0 each
        // read on across a keyframe. From 39 a single frame is left.
        for (int n = first; n < std::min(first + 12, 40); ++n)
            ASSERT_EQ(barcodeIndex(reader.nextFrame()->image), n) << t;
    }

    // Output size and format can change between frames.
    reader.setOutput({QSize(64, 16), true, FrameOutput::Format::premultiplied});
    // The loop above ended on frame 39, the last one, so without this seek no frame would be left
    // to read in the new format.
    ASSERT_TRUE(reader.seek(5.0 / 30));
    auto small = reader.nextFrame();
    ASSERT_TRUE(small);
    EXPECT_EQ(small->image.size(), QSize(64, 16));
    EXPECT_EQ(small->image.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(barcodeIndex(small->image), 5);
}

TEST(MovieReader, TurnsRotatedMoviesUpright) {
    TempDir dir;
    const std::string path = dir.file("rotated.mp4");
    MovieWriterOptions options;
    options.width = 64;
    options.height = 32;
    // The writer's width and height are those of the stored picture, 64 x 32; the rotation is
    // stated separately and the frames are drawn unturned.
    options.rotation = 90;
    {
        auto writer = MovieWriter::create(path, options);
        ASSERT_TRUE(writer.ok()) << writer.error().message;
        QImage image(64, 32, QImage::Format_RGB32);
        image.fill(Qt::blue);
        // The painter is a temporary that ends with the statement, so the drawing is complete
        // before the image goes to the writer.
        QPainter(&image).fillRect(0, 0, 32, 32, Qt::red);  // left half red
        for (int i = 0; i < 3; ++i) writer.value()->addFrame(image);
        ASSERT_FALSE(writer.value()->finish());
    }
    auto reader = MovieReader::open(path);
    ASSERT_TRUE(reader.ok());
    EXPECT_EQ(reader.value()->videoInfo().rotation, 90);
    // The reported size is the one after turning, so the stored 64 x 32 becomes 32 x 64.
    EXPECT_EQ(reader.value()->videoInfo().width, 32);
    EXPECT_EQ(reader.value()->videoInfo().height, 64);
    auto upright = reader.value()->nextFrame();
    ASSERT_TRUE(upright);
    ASSERT_EQ(upright->image.size(), QSize(32, 64));
    // A quarter turn clockwise brings the left edge to the top.
    EXPECT_GT(qRed(upright->image.pixel(16, 8)), 200);
    // After the turn the colours meet at row 32. Rows 8 and 56 are each 24 rows from that edge,
    // and the limit of 200 leaves room for lossy coding.
    EXPECT_GT(qBlue(upright->image.pixel(16, 56)), 200);

    // With turning switched off the next frame comes in its stored shape, from the same open
    // reader.
    reader.value()->setOutput({QSize(), false});
    auto coded = reader.value()->nextFrame();
    ASSERT_TRUE(coded);
    EXPECT_EQ(coded->image.size(), QSize(64, 32));
}

namespace {

// The matrix has two names because ffmpeg's scale filter and the stream tag use different words:
// "bt601" for the one goes with "smpte170m" for the other.
struct ColourCase {
    const char* name;
    const char* matrix;  // ffmpeg's name of the YCbCr matrix
    const char* space;   // the stream's colour tag
    const char* range;   // tv (limited) or pc (full)
    bool ffmpegTool;     // made by the ffmpeg tool, independent of our writer
};

void PrintTo(const ColourCase& c, std::ostream* os) { *os << c.name; }

class ColourTest : public ::testing::TestWithParam<ColourCase> {};

}  // namespace

// Red, green and blue blocks, each encoded with the stream's own matrix: a
// reader that ignores the tag (or the range) shifts them by 15 to 40 levels.
TEST_P(ColourTest, DecodesWithTheStreamsOwnMatrixAndRange) {
    const ColourCase c = GetParam();
    TempDir dir;
    const std::string path = dir.file("colour.mp4");
    const QRgb colours[3] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)};
    if (c.ffmpegTool) {
        // Three 16 x 16 sources are set side by side. The scale filter converts the pixels, while
        // -colorspace and -color_range only label the stream, so both must name the same matrix
        // and range. With -qp 0 the encoder adds no loss, which leaves the colour conversion as
        // the thing measured.
        run(std::string("ffmpeg -nostdin -v error -f lavfi -i color=c=red:s=16x16:r=10:d=0.3 "
                        "-f lavfi -i color=c=0x00FF00:s=16x16:r=10:d=0.3 -f lavfi -i color=c=blue:s=16x16:r=10:d=0.3 "
                        "-filter_complex \"[0][1][2]hstack=3,scale=out_color_matrix=") +
            c.matrix + ":out_range=" + c.range + ",format=yuv420p\" -colorspace " + c.space + " -color_range " +
            c.range + " -c:v libx264 -qp 0 '" + path + "'");
    } else {
        MovieWriterOptions options;
        options.width = 48;
        options.height = 16;
        options.matrix = std::string(c.matrix) == "bt709" ? ColorMatrix::bt709 : ColorMatrix::bt601;
        options.fullRange = std::string(c.range) == "pc";
        options.quality = 0;
        auto writer = MovieWriter::create(path, options);
        ASSERT_TRUE(writer.ok());
        QImage image(48, 16, QImage::Format_RGB32);
        // The three blocks cover all 48 columns, so no pixel of the uninitialised image is left
        // unset.
        for (int i = 0; i < 3; ++i) QPainter(&image).fillRect(i * 16, 0, 16, 16, QColor(colours[i]));
        for (int i = 0; i < 3; ++i) writer.value()->addFrame(image);
        ASSERT_FALSE(writer.value()->finish());
    }
    auto reader = MovieReader::open(path);
    ASSERT_TRUE(reader.ok()) << reader.error().message;
    EXPECT_EQ(reader.value()->videoInfo().fullRange, std::string(c.range) == "pc");
    auto frame = reader.value()->nextFrame();
    ASSERT_TRUE(frame);
    for (int i = 0; i < 3; ++i) {
        // Samples the middle of each block, at x = 8, 24 and 40, because 4:2:0 video shares colour
        // between neighbouring pixels and would mix it at the edges.
        const QRgb got = frame->image.pixel(i * 16 + 8, 8);
        EXPECT_NEAR(qRed(got), qRed(colours[i]), 4) << "block " << i;
        EXPECT_NEAR(qGreen(got), qGreen(colours[i]), 4) << "block " << i;
        EXPECT_NEAR(qBlue(got), qBlue(colours[i]), 4) << "block " << i;
    }
}

// A mistake made alike in writer and reader would cancel out in the writer's cases; the movies
// from the ffmpeg tool would still show it.
INSTANTIATE_TEST_SUITE_P(Matrices, ColourTest,
                         ::testing::Values(ColourCase{"bt709", "bt709", "bt709", "tv", true},
                                           ColourCase{"bt601", "bt601", "smpte170m", "tv", true},
                                           ColourCase{"bt709_full", "bt709", "bt709", "pc", true},
                                           ColourCase{"writer_bt709", "bt709", "bt709", "tv", false},
                                           ColourCase{"writer_bt601_full", "bt601", "smpte170m", "pc", false}),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

// `make` runs inside the test loop with that case's own folder, so building the table creates no
// files. The path it returns must also turn up in the error message.
struct BadFile {
    const char* name;
    std::function<std::string(const TempDir&)> make;  // returns the path to open
    MediaError::Kind kind;
};

// The stream is a temporary, so the file is flushed and closed by the end of the statement, before
// its path is handed out. An existing file of that name is replaced.
std::string writeBytes(const TempDir& dir, const std::string& name, const std::string& bytes) {
    std::ofstream(dir.file(name), std::ios::binary) << bytes;
    return dir.file(name);
}

std::string goodMovie(const TempDir& dir) {
    const std::string path = dir.file("good.mp4");
    writeBarcodeMovie(path, 30);
    return path;
}

}  // namespace

// Every broken input gives a clear error, never a crash or a hang; the
// readers and the grabber agree.
TEST(MovieReader, BrokenInputsGiveClearErrors) {
    const std::vector<BadFile> cases = {
        {"missing", [](const TempDir& d) { return d.file("nothing-here.mp4"); }, MediaError::Kind::missingFile},
        {"folder", [](const TempDir& d) { return d.path().string(); }, MediaError::Kind::missingFile},
        {"empty", [](const TempDir& d) { return writeBytes(d, "empty.mp4", ""); }, MediaError::Kind::unreadable},
        {"garbage",
         [](const TempDir& d) {
             std::string bytes;
             // The fixed seed gives the same 20000 bytes on every run.
             std::mt19937 rng(3);
             for (int i = 0; i < 20000; ++i) bytes.push_back(static_cast<char>(rng()));
             return writeBytes(d, "garbage.mp4", bytes);
         },
         MediaError::Kind::unreadable},
        {"truncated",
         [](const TempDir& d) {
             std::ifstream in(goodMovie(d), std::ios::binary);
             // The empty braces make the end-of-stream iterator, and the parentheses around the
             // first argument keep the line from being read as a function declaration.
             std::string bytes((std::istreambuf_iterator<char>(in)), {});
             // Half of this movie must already fail at opening, unlike the cut file further down,
             // whose index comes first and which opens before it fails.
             return writeBytes(d, "truncated.mp4", bytes.substr(0, bytes.size() / 2));
         },
         MediaError::Kind::unreadable},
        {"sound only",
         [](const TempDir& d) {
             const std::string path = d.file("tone.m4a");
             // A sound file that is itself in order must be told apart from a damaged one:
             // noVideo, not unreadable.
             run("ffmpeg -nostdin -v error -f lavfi -i sine=frequency=440:duration=0.3 -c:a aac '" + path + "'");
             return path;
         },
         MediaError::Kind::noVideo},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = c.make(dir);
        auto reader = MovieReader::open(path);
        ASSERT_FALSE(reader.ok());
        EXPECT_EQ(reader.error().kind, c.kind) << reader.error().message;
        // The message must name the file, so that a user can tell which one failed.
        EXPECT_NE(reader.error().message.find(path), std::string::npos) << reader.error().message;
        auto grabber = FrameGrabber::open(path);
        ASSERT_FALSE(grabber.ok());
        EXPECT_EQ(grabber.error().kind, c.kind);
    }

    TempDir dir;
    // Cut short behind an intact index (written first): the frames before the
    // cut come out, then decoding stops with an error, in order and at a time.
    const std::string indexed = dir.file("indexed.mp4");
    // 2 s at 30 fps make 60 frames, and +faststart puts the index ahead of the media data, so a
    // cut at the end leaves the index whole.
    run("ffmpeg -nostdin -v error -f lavfi -i testsrc=s=64x48:r=30:d=2 -c:v libx264 -movflags +faststart '" + indexed +
        "'");
    {
        std::ifstream in(indexed, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        writeBytes(dir, "cut.mp4", bytes.substr(0, bytes.size() * 6 / 10));
    }
    auto cut = MovieReader::open(dir.file("cut.mp4"));
    ASSERT_TRUE(cut.ok()) << cut.error().message;
    int frames = 0;
    while (cut.value()->nextFrame()) ++frames;
    EXPECT_GT(frames, 0);
    // Fewer than the 60 frames the index still promises, since the data of the later ones is gone.
    EXPECT_LT(frames, 60);
    ASSERT_TRUE(cut.value()->error());
    auto grabber = FrameGrabber::open(dir.file("cut.mp4"));
    ASSERT_TRUE(grabber.ok());
    // 1.9 s would be frame 57 of the full movie, past the cut. The grabber falls back to an
    // earlier frame, and its error() is what tells the caller that this is not the frame asked
    // for.
    auto last = grabber.value()->frameAt(1.9);
    ASSERT_TRUE(last);  // the last frame that could be decoded
    EXPECT_LT(last->time, 1.9);
    EXPECT_TRUE(grabber.value()->error());

    // The barcode movie is written without sound, so a good movie gives noAudio here rather than
    // unreadable.
    auto silent = AudioDecoder::open(goodMovie(dir));
    ASSERT_FALSE(silent.ok());
    EXPECT_EQ(silent.error().kind, MediaError::Kind::noAudio);
}

// Only local files are read: URLs and FFmpeg protocol names are refused, also
// when they hide inside a local playlist.
TEST(MovieReader, RefusesEverythingButLocalFiles) {
    TempDir dir;
    const std::string movie = goodMovie(dir);
    // The concat, subfile and file entries wrap a movie that exists and can be read, so their
    // refusal cannot come from a missing or broken file. It has to come from the form of the name.
    for (const std::string& url :
         {std::string("http://127.0.0.1:9/movie.mp4"), std::string("https://example.invalid/a.mp4"),
          "concat:" + movie + "|" + movie, "subfile,,start,0,end,0,,:" + movie, "file:" + movie,
          std::string("rtmp://127.0.0.1/live")}) {
        SCOPED_TRACE(url);
        auto reader = MovieReader::open(url);
        ASSERT_FALSE(reader.ok());
        EXPECT_EQ(reader.error().kind, MediaError::Kind::notLocal);
        auto audio = AudioDecoder::open(url);
        ASSERT_FALSE(audio.ok());
        EXPECT_EQ(audio.error().kind, MediaError::Kind::notLocal);
    }

    // The playlist itself is a local file and passes as a path; only the segment it lists is a
    // URL.
    const std::string playlist = writeBytes(dir, "list.m3u8",
                                            "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1.0,\n"
                                            "http://127.0.0.1:9/segment.ts\n#EXT-X-ENDLIST\n");
    const auto start = std::chrono::steady_clock::now();
    auto reader = MovieReader::open(playlist);
    EXPECT_FALSE(reader.ok());
    // A reader that went after the segment might sit waiting on a connection, so the time is
    // limited as well as the result. The steady clock is not moved by changes to the system time.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}
