/*
 * Builds small WAV images in memory, loads them through AudioClip and checks the channels, rate,
 * frame count, length and samples that come out. Damaged input must give a null clip and a logged
 * error with a recognisable reason, while a few harmless defects still load. Many cases also run
 * with Keep::LengthOnly, which has to accept, refuse and measure files just as a full decode does,
 * but hold no samples. Later tests go through real files in a temporary folder, and the Ogg test
 * runs only when the Vorbis encoder is available at build time.
 */
#include "engine/audio/AudioClip.h"

#include "tests/engine/audio/AudioTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#ifdef STAMPEDE_HAVE_VORBISENC
#include "tests/engine/audio/OggTestSupport.h"
#endif

using engine::AudioClip;
using namespace audiotest;

namespace {

// Holds both 16-bit extremes, zero and small values of either sign, so a clamp, a sign slip or a
// swapped byte order shows up in the comparison. As mono it makes 6 frames, or 12 bytes.
const std::vector<std::int16_t> kMono = {0, 1000, -1000, 32767, -32768, 7};

// std::span has no operator==, so the samples are copied into a vector that gtest can compare and
// print.
std::vector<std::int16_t> ToVector(std::span<const std::int16_t> s) { return {s.begin(), s.end()}; }

TEST(AudioClipWav, DecodesMonoSamplesExactly) {
  auto clip = AudioClip::LoadFromMemory("beep", Wav({}, kMono));
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->Name(), "beep");
  EXPECT_EQ(clip->Channels(), 1);
  EXPECT_EQ(clip->SampleRate(), 8000);
  EXPECT_EQ(clip->FrameCount(), kMono.size());
  EXPECT_EQ(ToVector(clip->Samples()), kMono);
}

TEST(AudioClipWav, StereoCountsFramesNotSamples) {
  Format stereo;
  stereo.channels = 2;
  stereo.sampleRate = 4;
  // Eight interleaved samples over 2 channels are 4 frames, and 4 frames at 4 Hz last 1 s;
  // counting samples as frames would give 2 s. Samples()[1] is the second channel of the first
  // frame.
  auto clip = AudioClip::LoadFromMemory("pair", Wav(stereo, {1, -1, 2, -2, 3, -3, 4, -4}));
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->Channels(), 2);
  EXPECT_EQ(clip->FrameCount(), 4u);
  EXPECT_FLOAT_EQ(clip->Length(), 1.0f);
  EXPECT_EQ(clip->Samples()[1], -1);
}

TEST(AudioClipWav, SkipsOtherChunksHonouringTheirPadding) {
  // An odd-sized chunk before the format, a list chunk between format and data:
  // the reader must step over both, pad byte included, and find the samples.
  Bytes wav = Riff({Chunk("junk", Bytes{1, 2, 3}), Chunk("fmt ", FmtBody({})), Chunk("LIST", Bytes(9, 0xAB)),
                    Chunk("data", SampleBytes(kMono)), Chunk("cue ", Bytes(4, 0))});
  auto clip = AudioClip::LoadFromMemory("chunky", wav);
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(ToVector(clip->Samples()), kMono);
}

TEST(AudioClipWav, ReadsExtensiblePcm) {
  // The extensible tag leaves the real encoding to the sub-format, which stays at its default here
  // and must be read as PCM. BadHeaders sets it to 3 to get the same tag refused.
  Format f;
  f.tag = 0xFFFE;
  f.channels = 2;
  auto clip = AudioClip::LoadFromMemory("ext", Wav(f, {5, 6, 7, 8}));
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->Channels(), 2);
  EXPECT_EQ(ToVector(clip->Samples()), (std::vector<std::int16_t>{5, 6, 7, 8}));
}

TEST(AudioClipWav, DropsATrailingPartialFrameWithAWarning) {
  // Three 16-bit samples and one stray byte make 7 bytes; at 2 bytes per mono frame that is 3
  // whole frames with 1 byte left over.
  Bytes data = SampleBytes({10, 20, 30});
  data.push_back(0x55);  // half a sample
  LogCapture log;
  auto clip = AudioClip::LoadFromMemory("odd", Riff({Chunk("fmt ", FmtBody({})), Chunk("data", data)}));
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(ToVector(clip->Samples()), (std::vector<std::int16_t>{10, 20, 30}));
  EXPECT_TRUE(log.Has(spdlog::level::warn, "partial"));
}

TEST(AudioClipWav, ToleratesDamageAfterTheSamples) {
  // The last chunk claims 400 bytes but carries 4. The samples before it are complete, so the
  // overrun must not cost the clip, whereas the same overrun on the data chunk is refused in
  // BadHeaders.
  Bytes wav = Riff({Chunk("fmt ", FmtBody({})), Chunk("data", SampleBytes(kMono)), Chunk("LIST", Bytes(4, 0), 400)});
  auto clip = AudioClip::LoadFromMemory("tail", wav);
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->FrameCount(), kMono.size());
}

// Every cut of a good file short of its last sample is a logged error and no clip.
TEST(AudioClipWav, TruncatedFilesGiveNoClip) {
  const Bytes good = Wav({}, kMono);  // 44-byte header, then 12 bytes of samples
  // The cuts fall inside and on the edges of the header's parts: 12 ends the RIFF header, 20 the
  // format chunk's own header, 36 its body and 44 the data chunk's header. At 50 three whole
  // samples are present, yet the load must fail because the data chunk still declares 12 bytes.
  for (std::size_t cut : {0u, 3u, 11u, 12u, 19u, 20u, 30u, 36u, 43u, 44u, 45u, 50u, 55u}) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    // Declared inside the loop so that each cut has to log its own error.
    LogCapture log;
    Bytes damaged(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
    EXPECT_EQ(AudioClip::LoadFromMemory("cut", damaged, "Audio/cut.wav"), nullptr);
    EXPECT_TRUE(log.Has(spdlog::level::err, "Audio/cut.wav"));
  }
}

struct BadHeader {
  const char* what;
  Bytes bytes;
  const char* logged;  // a piece of the logged reason
};

// Pairs each broken file with a fragment of the reason it must log, so a file turned away by the
// wrong check still fails the test.
std::vector<BadHeader> BadHeaders() {
  // Starts from the default valid format and lets the caller spoil chosen fields, so the rest of
  // the file stays well formed.
  auto withFormat = [](auto change) {
    Format f;
    change(f);
    return Wav(f, kMono);
  };
  Bytes rifx = Wav({}, kMono);
  rifx[3] = 'X';
  Bytes notWave = Riff({Chunk("fmt ", FmtBody({})), Chunk("data", SampleBytes(kMono))}, "AVI ");
  Bytes shortFmt = FmtBody({});
  shortFmt.resize(14);
  // In the block align row, mono 16-bit frames take 2 bytes, so 4 contradicts the other fields.
  // The oversized chunk rows use sizes near the 32-bit limit, where adding an offset in 32 bits
  // would wrap to a small number and slip past a bounds check.
  return {
      {"RIFX byte order", rifx, "neither"},
      {"not a WAVE form", notWave, "RIFF/WAVE"},
      {"float samples", withFormat([](Format& f) {
         f.tag = 3;
         f.bits = 32;
       }),
       "not integer PCM"},
      {"extensible float", withFormat([](Format& f) {
         f.tag = 0xFFFE;
         f.subFormat = 3;
       }),
       "not integer PCM"},
      {"8-bit samples", withFormat([](Format& f) { f.bits = 8; }), "8-bit"},
      {"24-bit samples", withFormat([](Format& f) { f.bits = 24; }), "24-bit"},
      {"no channels", withFormat([](Format& f) { f.channels = 0; }), "0 channels"},
      {"six channels", withFormat([](Format& f) { f.channels = 6; }), "6 channels"},
      {"rate zero", withFormat([](Format& f) { f.sampleRate = 0; }), "sample rate"},
      {"absurd rate", withFormat([](Format& f) { f.sampleRate = 0xFFFFFFFF; }), "sample rate"},
      {"block align", withFormat([](Format& f) { f.blockAlign = 4; }), "block align"},
      {"short format chunk", Riff({Chunk("fmt ", shortFmt), Chunk("data", SampleBytes(kMono))}), "needs 16"},
      {"no format chunk", Riff({Chunk("data", SampleBytes(kMono))}), "no format chunk"},
      {"no data chunk", Riff({Chunk("fmt ", FmtBody({}))}), "no data chunk"},
      {"empty data", Riff({Chunk("fmt ", FmtBody({})), Chunk("data", {})}), "no samples"},
      {"data size past the end", Riff({Chunk("fmt ", FmtBody({})), Chunk("data", SampleBytes(kMono), 0xFFFFFFFF)}),
       "truncated"},
      {"format size past the end", Riff({Chunk("fmt ", FmtBody({}), 0xFFFFFFF0)}), "truncated"},
      {"Ogg page of garbage", Bytes{'O', 'g', 'g', 'S', 0, 2, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9}, "Ogg"},
      {"some other file", Bytes{0x89, 'P', 'N', 'G', 13, 10, 26, 10}, "neither"},
  };
}

TEST(AudioClipWav, MalformedHeadersGiveNoClip) {
  // Skipping the samples must not skip the validation, so both modes face the same files and the
  // same expected reasons.
  for (AudioClip::Keep keep : {AudioClip::Keep::Samples, AudioClip::Keep::LengthOnly}) {
    for (const BadHeader& bad : BadHeaders()) {
      SCOPED_TRACE(std::string(bad.what) + (keep == AudioClip::Keep::LengthOnly ? ", length only" : ""));
      LogCapture log;
      EXPECT_EQ(AudioClip::LoadFromMemory("bad", bad.bytes, {}, keep), nullptr);
      EXPECT_TRUE(log.Has(spdlog::level::err, bad.logged)) << (log.Lines().empty() ? "nothing logged" : log.Lines()[0]);
    }
  }
}

// Players without a device keep time by the clip's length: it is the decoded clip's,
// with no samples held.
TEST(AudioClipWav, KeepingTheLengthOnlyKeepsWhatTheSamplesAre) {
  Format stereo;
  stereo.channels = 2;
  stereo.sampleRate = 4;
  // Five samples and a stray byte are 11 bytes; a stereo frame takes 4, so both modes must round
  // down to 2 frames, which is 0.5 s at 4 Hz.
  Bytes partial = SampleBytes({10, 20, 30, 40, 50});
  partial.push_back(0x55);
  for (const Bytes& wav :
       {Wav(stereo, {1, -1, 2, -2, 3, -3, 4, -4}), Wav({}, kMono),
        Riff({Chunk("fmt ", FmtBody(stereo)), Chunk("LIST", Bytes(3, 0)), Chunk("data", partial)})}) {
    auto full = AudioClip::LoadFromMemory("full", wav);
    auto length = AudioClip::LoadFromMemory("length", wav, {}, AudioClip::Keep::LengthOnly);
    ASSERT_NE(full, nullptr);
    ASSERT_NE(length, nullptr);
    EXPECT_EQ(length->Channels(), full->Channels());
    EXPECT_EQ(length->SampleRate(), full->SampleRate());
    EXPECT_EQ(length->FrameCount(), full->FrameCount());
    EXPECT_FLOAT_EQ(length->Length(), full->Length());
    EXPECT_TRUE(length->Samples().empty());
    EXPECT_FALSE(full->Samples().empty());
  }
}

TEST(AudioClipFile, NamesTheClipAfterItsFileInACyrillicFolder) {
  TempFolder temp;
  // The literal is split because a hex escape takes every hex digit that follows: joined up, the
  // "ac" of "aching" would become part of \xA1.
  auto folder = temp.Path() / "Audio" / "Sounds" /
                "\xD0\xA1"
                "aching";  // U+0421, as the game's folder
  std::filesystem::create_directories(folder);
  Bytes wav = Wav({}, Sine(800, 8000, 440.0));
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before Load opens it.
  std::ofstream(folder / "run.wav", std::ios::binary)
      .write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));
  auto clip = AudioClip::Load(folder / "run.wav");
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->Name(), "run");
  EXPECT_FLOAT_EQ(clip->Length(), 0.1f);
}

TEST(AudioClipFile, MissingFileIsALoggedErrorNamingThePath) {
  TempFolder temp;
  LogCapture log;
  EXPECT_EQ(AudioClip::Load(temp.Path() / "nothing.wav"), nullptr);
  EXPECT_TRUE(log.Has(spdlog::level::err, "nothing.wav"));
}

TEST(AudioClipLength, IsFramesOverRate) {
  struct Case {
    int channels, rate, frames;
    float seconds;
  };
  // The stereo case tells frames from samples: 12000 frames at 48000 Hz last 0.25 s, while its
  // 24000 samples would give 0.5 s.
  for (Case c : {Case{1, 44100, 44100, 1.0f}, Case{1, 22050, 705600, 32.0f}, Case{2, 48000, 12000, 0.25f},
                 Case{1, 8000, 1, 0.000125f}}) {
    SCOPED_TRACE(std::to_string(c.channels) + " ch, " + std::to_string(c.rate) + " Hz");
    auto clip = AudioClip::FromSamples("c", c.channels, c.rate,
                                       std::vector<std::int16_t>(static_cast<std::size_t>(c.frames * c.channels)));
    EXPECT_EQ(clip->FrameCount(), static_cast<std::size_t>(c.frames));
    EXPECT_FLOAT_EQ(clip->Length(), c.seconds);
  }
}

TEST(AudioClipFile, RecognisesAudioExtensions) {
  // Case is ignored and only the final extension counts, so a .wav.meta file is no audio file, nor
  // is a bare name "wav" without a dot.
  EXPECT_TRUE(AudioClip::IsAudioFile("Audio/Music/Background.wav"));
  EXPECT_TRUE(AudioClip::IsAudioFile("a/b.OGG"));
  EXPECT_FALSE(AudioClip::IsAudioFile("a/b.wav.meta"));
  EXPECT_FALSE(AudioClip::IsAudioFile("a/wav"));
}

TEST(AudioClipOgg, DecodesWhatARealEncoderWrites) {
#ifndef STAMPEDE_HAVE_VORBISENC
  GTEST_SKIP() << "libvorbis-dev is not installed (scripts/deps.sh installs it)";
#else
  // 0.5 s of stereo at 22.05 kHz: 440 Hz on the left, silence on the right.
  const int rate = 22050, frames = rate / 2;
  std::vector<float> interleaved;
  for (int i = 0; i < frames; ++i) {
    interleaved.push_back(0.5f * static_cast<float>(std::sin(2.0 * std::numbers::pi * 440.0 * i / rate)));
    interleaved.push_back(0.0f);
  }
  Bytes ogg = EncodeOggVorbis(interleaved, 2, rate);
  ASSERT_FALSE(ogg.empty());
  auto clip = AudioClip::LoadFromMemory("cue", ogg);
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->Channels(), 2);
  EXPECT_EQ(clip->SampleRate(), rate);
  EXPECT_EQ(clip->FrameCount(), static_cast<std::size_t>(frames)) << "the stream's end position gives the exact length";
  EXPECT_FLOAT_EQ(clip->Length(), 0.5f);
  int leftPeak = 0, rightPeak = 0;
  auto samples = clip->Samples();
  for (std::size_t i = 0; i + 1 < samples.size(); i += 2) {
    leftPeak = std::max(leftPeak, std::abs(static_cast<int>(samples[i])));
    rightPeak = std::max(rightPeak, std::abs(static_cast<int>(samples[i + 1])));
  }
  // Vorbis is lossy, so the peaks are checked within bounds: the left near 16383 give or take
  // 3277, the right below about 655. Swapped or mixed channels would break these limits.
  EXPECT_NEAR(leftPeak, 0.5 * 32767, 0.1 * 32767);
  EXPECT_LT(rightPeak, 0.02 * 32767);

  // The format comes from the bytes, whatever the file is called.
  TempFolder temp;
  std::ofstream(temp.Path() / "cue.wav", std::ios::binary)
      .write(reinterpret_cast<const char*>(ogg.data()), static_cast<std::streamsize>(ogg.size()));
  auto fromFile = AudioClip::Load(temp.Path() / "cue.wav");
  ASSERT_NE(fromFile, nullptr);
  EXPECT_EQ(fromFile->Name(), "cue");
  EXPECT_EQ(fromFile->FrameCount(), clip->FrameCount());
  auto lengthOnly = AudioClip::Load(temp.Path() / "cue.wav", AudioClip::Keep::LengthOnly);
  ASSERT_NE(lengthOnly, nullptr);
  EXPECT_EQ(lengthOnly->FrameCount(), clip->FrameCount());
  EXPECT_TRUE(lengthOnly->Samples().empty());
#endif
}

}  // namespace
