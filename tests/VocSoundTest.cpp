// Sound entries split into WAV and text files: the WAV header byte for byte,
// files that sox reads back, block numbering, refused and malformed blocks.
#include <gtest/gtest.h>

#include "LbxWriter.h"
#include "TestSupport.h"
#include "VocWriter.h"
#include "format/ByteReader.h"
#include "format/Voc.h"
#include "platform/Streams.h"

using testkit::Bytes;
using testkit::MakeLbx;
using testkit::MakeVoc;
using testkit::WithEntryHeader;
using testkit::VocBlock;
using testkit::VocBlockWithLength;
using testkit::VocFormat;
using testkit::VocFormatSoundBlock;
using testkit::VocSoundBlock;
using testkit::VocTerminator;
using testkit::VocTextBlock;
using testsupport::FileExists;
using testsupport::ListFiles;
using testsupport::ReadBytes;
using testsupport::RunResult;
using testsupport::RunVelmark;
using testsupport::Shell;
using testsupport::TempDir;

namespace {

using Names = std::vector<std::string>;

// Writes DATA.LBX holding the entries and runs the program on it.
RunResult Extract(const TempDir& dir, const std::vector<Bytes>& entries) {
  // The program runs inside the temporary directory, so the bare name DATA.LBX resolves there and
  // the listings can show what it wrote.
  testkit::WriteBytes(dir / "DATA.LBX", MakeLbx(entries));
  return RunVelmark({"DATA.LBX"}, dir.Path());
}

// The blocks form one VOC in entry 0, which is why the expected names begin with DATA_000_ and
// then count the blocks.
RunResult ExtractVoc(const TempDir& dir, const std::vector<Bytes>& blocks) {
  return Extract(dir, {WithEntryHeader(MakeVoc(blocks))});
}

// The derived numbers, such as byteRate and blockAlign, are written out in each case instead of
// being computed here, so a wrong formula in the program can't be repeated by the test.
struct WavFields {
  unsigned channels;
  std::uint32_t sampleRate, byteRate;
  unsigned blockAlign, bits;
  std::uint32_t sampleCount, dataSize;
};

Bytes WavHeader(const WavFields& f) {
  Bytes out;
  testkit::PutText(out, "RIFF");
  // The header is 58 bytes long and the RIFF size leaves out its own first 8, hence 50 plus the
  // data: 1000 sample bytes give 1050.
  testkit::PutU32LE(out, f.dataSize + 50);
  testkit::PutText(out, "WAVEfmt ");
  testkit::PutU32LE(out, 18);
  testkit::PutU16LE(out, 1);
  testkit::PutU16LE(out, f.channels);
  testkit::PutU32LE(out, f.sampleRate);
  testkit::PutU32LE(out, f.byteRate);
  testkit::PutU16LE(out, f.blockAlign);
  testkit::PutU16LE(out, f.bits);
  // This empty extension length is what makes the format chunk 18 bytes instead of 16.
  testkit::PutU16LE(out, 0);
  testkit::PutText(out, "fact");
  testkit::PutU32LE(out, 4);
  testkit::PutU32LE(out, f.sampleCount);
  testkit::PutText(out, "data");
  testkit::PutU32LE(out, f.dataSize);
  return out;
}

// The first argument is taken by value, so the caller's bytes stay as they were.
Bytes Concat(Bytes a, const Bytes& b) {
  testkit::PutBytes(a, b);
  return a;
}

// Standard error is folded into the output so that a failing soxi explains itself in the test
// message. The line end is cut off because callers compare with bare numbers such as "8000".
std::string Soxi(const std::string& option, const std::string& path) {
  int status = -1;
  std::string out = Shell("soxi " + option + " '" + path + "' 2>&1", &status);
  EXPECT_EQ(status, 0) << out;
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

// The sample bytes as sox decodes them, in the file's own encoding.
Bytes SoxSamples(const std::string& path) {
  // No status is asked for and errors are discarded, so a failed sox run shows up as sample bytes
  // that don't match.
  const std::string raw = Shell("sox '" + path + "' -t raw - 2>/dev/null");
  return Bytes(raw.begin(), raw.end());
}

}  // namespace

TEST(VocToWav, SoundBlocksGetTheExactWavHeaderInFrontOfTheirSamples) {
  struct HeaderCase {
    const char* name;
    Bytes block;
    Bytes samples;
    WavFields fields;
  };
  const Bytes samples = testkit::SineSamples(1000, 0.01);
  const Bytes sixteenBit = testkit::SineSamples(400, 0.02);
  // Type 1 blocks carry a time constant: 156 gives 1000000 / (256 - 156) = 10000 Hz. For 22050 Hz
  // stereo at 8 bits a frame is 2 bytes, so the byte rate is 44100 and 1000 bytes hold 500
  // samples. With no channels or no bits the frame size is 0, and the sample count must come out
  // as 0 instead of dividing by it, while the data bytes are still written.
  const HeaderCase cases[] = {
      {"type 1, TC 156", VocSoundBlock(156, samples), samples, {1, 10000, 10000, 1, 8, 1000, 1000}},
      {"type 9, 22050 Hz stereo", VocFormatSoundBlock({22050, 8, 2, 0}, samples), samples,
       {2, 22050, 44100, 2, 8, 500, 1000}},
      {"type 9, 16-bit mono", VocFormatSoundBlock({8000, 16, 1, 0}, sixteenBit), sixteenBit,
       {1, 8000, 16000, 2, 16, 200, 400}},
      {"type 9, no channels", VocFormatSoundBlock({8000, 8, 0, 0}, {1, 2, 3}), {1, 2, 3}, {0, 8000, 0, 0, 8, 0, 3}},
      {"type 9, no bits", VocFormatSoundBlock({8000, 0, 2, 0}, {1, 2, 3}), {1, 2, 3}, {2, 8000, 0, 0, 0, 0, 3}},
      {"type 1, no samples", VocSoundBlock(156, {}), {}, {1, 10000, 10000, 1, 8, 0, 0}},
  };
  for (const HeaderCase& c : cases) {
    // A fresh directory for each case, since all of them write the same file name.
    TempDir dir;
    RunResult run = ExtractVoc(dir, {c.block, VocTerminator()});
    EXPECT_EQ(run.exitCode, 0) << c.name << run.err;
    EXPECT_EQ(ListFiles(dir.Path()), (Names{"DATA.LBX", "DATA_000_000.wav"})) << c.name;
    EXPECT_EQ(ReadBytes(dir / "DATA_000_000.wav"), Concat(WavHeader(c.fields), c.samples)) << c.name;
  }
}

TEST(VocToWav, SoxReadsTheFormatAndSamplesOfEverySoundBlock) {
  struct SoxCase {
    Bytes block, samples;
    const char *rate, *channels, *bits, *count;
  };
  const Bytes samples = testkit::SineSamples(1000, 0.01);
  // The same 1000 bytes serve every format, so the count depends only on the frame size: 500 for
  // 8-bit stereo and for 16-bit mono.
  const SoxCase cases[] = {
      {VocSoundBlock(156, samples), samples, "10000", "1", "8", "1000"},
      {VocSoundBlock(131, samples), samples, "8000", "1", "8", "1000"},
      {VocFormatSoundBlock({22050, 8, 2, 0}, samples), samples, "22050", "2", "8", "500"},
      {VocFormatSoundBlock({11025, 16, 1, 0}, samples), samples, "11025", "1", "16", "500"},
  };
  // All blocks go through a single run, so the index in cases is also the block number in the file
  // name. The name built below has room for one digit only, so the table must stay at ten cases or
  // fewer.
  TempDir dir;
  std::vector<Bytes> blocks;
  for (const SoxCase& c : cases) blocks.push_back(c.block);
  blocks.push_back(VocTerminator());
  RunResult run = ExtractVoc(dir, blocks);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const std::string wav = dir / ("DATA_000_00" + std::to_string(i) + ".wav");
    EXPECT_EQ(Soxi("-r", wav), cases[i].rate) << wav;
    EXPECT_EQ(Soxi("-c", wav), cases[i].channels) << wav;
    EXPECT_EQ(Soxi("-b", wav), cases[i].bits) << wav;
    EXPECT_EQ(Soxi("-s", wav), cases[i].count) << wav;
    EXPECT_EQ(SoxSamples(wav), cases[i].samples) << wav;
  }
}

TEST(VocToWav, TimeConstantGivesTheNearestRateWithTiesToEven) {
  // The rate is 1000000 / (256 - constant). Constant 128 is the tie: 7812.5 goes to the even 7812,
  // where rounding half up would give 7813. Constant 0 gives 3906.25 and so 3906.
  const std::pair<unsigned, std::uint32_t> rates[] = {
      {0, 3906}, {128, 7812}, {131, 8000}, {156, 10000}, {200, 17857}, {255, 1000000}};
  for (auto [timeConstant, rate] : rates)
    EXPECT_EQ(SampleRateFromTimeConstant(static_cast<std::uint8_t>(timeConstant)), rate) << timeConstant;

  // The same rates through the program, read back from the WAV headers.
  TempDir dir;
  std::vector<Bytes> blocks;
  for (auto [timeConstant, rate] : rates) blocks.push_back(VocSoundBlock(timeConstant, {0x80}));
  blocks.push_back(VocTerminator());
  ASSERT_EQ(ExtractVoc(dir, blocks).exitCode, 0);
  for (std::size_t i = 0; i < std::size(rates); ++i) {
    Bytes wav = ReadBytes(dir / ("DATA_000_00" + std::to_string(i) + ".wav"));
    // The 58-byte header plus one sample byte. It is asserted so that the byte reads below stay
    // inside the file.
    ASSERT_EQ(wav.size(), 59u);
    // The sample rate sits at offset 24, low byte first. The top byte is widened to unsigned
    // before the shift, as shifting it as an int could run into the sign bit.
    const std::uint32_t rate = wav[24] | (wav[25] << 8) | (wav[26] << 16) | (static_cast<std::uint32_t>(wav[27]) << 24);
    EXPECT_EQ(rate, rates[i].second) << rates[i].first;
  }
}

TEST(VocToWav, TextAndSoundBlocksShareOneNumberSequence) {
  const Bytes samples = testkit::SineSamples(50, 0.1);
  TempDir dir;
  // The empty text block still takes number 2 and leaves an empty file, so the sound after it is
  // number 3. Control and high bytes in the text must reach the file unchanged.
  RunResult run = ExtractVoc(dir, {VocTextBlock("Hello\r\n\x01\xFF"), VocSoundBlock(156, samples),
                                   VocTextBlock(""), VocFormatSoundBlock({22050, 8, 1, 0}, samples),
                                   VocTerminator()});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(ListFiles(dir.Path()), (Names{"DATA.LBX", "DATA_000_000.txt", "DATA_000_001.wav", "DATA_000_002.txt",
                                          "DATA_000_003.wav"}));
  EXPECT_EQ(testsupport::ReadText(dir / "DATA_000_000.txt"), "Hello\r\n\x01\xFF");
  EXPECT_EQ(ReadBytes(dir / "DATA_000_002.txt"), Bytes{});
}

TEST(VocToWav, WalkStartsAtTheFirstBlockOffsetAndEndsAtTheTerminator) {
  TempDir dir;
  // A terminator first: nothing to write. An offset of 30 skips four bytes
  // that would otherwise read as a terminator.
  RunResult run = Extract(dir, {WithEntryHeader(MakeVoc({VocTerminator(), VocTextBlock("never")})),
                                WithEntryHeader(MakeVoc({VocTextBlock("moved"), VocTerminator()}, 30))});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(ListFiles(dir.Path()), (Names{"DATA.LBX", "DATA_001_000.txt"}));
  EXPECT_EQ(testsupport::ReadText(dir / "DATA_001_000.txt"), "moved");
}

TEST(VocToWav, VocWithoutTerminatorRunsOnIntoTheNextEntry) {
  // Entry 1 reads as a text block and a terminator; it is also copied itself.
  const Bytes next = Concat(VocTextBlock("next"), VocTerminator());
  TempDir dir;
  // With no terminator in entry 0 the walk goes on past the entry's end, and the block found there
  // continues entry 0's numbering as DATA_000_001. Entry 1 is then handled on its own terms and
  // copied to DATA_001.zun.
  RunResult run = Extract(dir, {WithEntryHeader(MakeVoc({VocTextBlock("first")})), next});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(ListFiles(dir.Path()), (Names{"DATA.LBX", "DATA_000_000.txt", "DATA_000_001.txt", "DATA_001.zun"}));
  EXPECT_EQ(testsupport::ReadText(dir / "DATA_000_001.txt"), "next");
}

TEST(VocToWav, RefusedBlocksStopTheRunAndLeaveNoFileOfTheirOwn) {
  struct RefusalCase {
    Bytes block;
    std::string message;
  };
  std::vector<RefusalCase> cases;
  // Types 0, 1, 5 and 9 are left out because they are the ones handled: terminator, sound, text
  // and sound with a full format.
  for (unsigned type : {2, 3, 4, 6, 7, 8, 10, 255})
    cases.push_back({VocBlock(type, Bytes(8, 0x80)), "VOC file includes unhandled block type"});
  // The number in brackets goes with the block type, not the packing value: packing 1 and 3 in a
  // type 1 block both report (1), and type 9 blocks report (2).
  cases.push_back({VocSoundBlock(156, Bytes(8, 0x80), 1), "VOC file uses unhandled data packing method (1)"});
  cases.push_back({VocSoundBlock(156, Bytes(8, 0x80), 3), "VOC file uses unhandled data packing method (1)"});
  cases.push_back({VocFormatSoundBlock({8000, 8, 1, 4}, Bytes(8, 0x80)), "VOC file uses unhandled data packing method (2)"});
  // The low byte of 0x100 is zero, so a check that looked at one byte only would take this block
  // for unpacked.
  cases.push_back({VocFormatSoundBlock({8000, 8, 1, 0x100}, Bytes(8, 0x80)), "VOC file uses unhandled data packing method (2)"});
  // Here the declared length itself is too small for the sub-header, which is 2 bytes for type 1
  // and 12 for type 9. That is a different error from data that ends early.
  cases.push_back({VocBlockWithLength(1, 1, {156}), "VOC sound block of 1 bytes is shorter than its 2-byte header"});
  cases.push_back({VocBlockWithLength(1, 0, {}), "VOC sound block of 0 bytes is shorter than its 2-byte header"});
  cases.push_back({VocBlockWithLength(9, 11, Bytes(11, 0)), "VOC sound block of 11 bytes is shorter than its 12-byte header"});

  for (const RefusalCase& c : cases) {
    TempDir dir;
    // The text block in front proves that earlier output survives the failure, and the one behind
    // proves that the walk doesn't resume after it.
    RunResult run = ExtractVoc(dir, {VocTextBlock("kept"), c.block, VocTextBlock("after"), VocTerminator()});
    EXPECT_EQ(run.exitCode, 1) << c.message;
    EXPECT_EQ(run.err, "Velmark: " + c.message + "\n");
    EXPECT_EQ(ListFiles(dir.Path()), (Names{"DATA.LBX", "DATA_000_000.txt"})) << c.message;
    EXPECT_EQ(testsupport::ReadText(dir / "DATA_000_000.txt"), "kept");
  }
}

TEST(VocToWav, VocCutShortFailsWithReadErrorKeepingWhatWasWritten) {
  struct TruncationCase {
    const char* name;
    Bytes tail;     // what follows a complete text block, up to the end of the archive
    Names written;  // files left behind
  };
  const Bytes sound = VocSoundBlock(156, Bytes(40, 0x80));
  // A file is left behind only when the cut comes after the block's headers. Five bytes of the
  // sound block are its type, three length bytes and one of two sub-header bytes, so no WAV is
  // begun, while a missing last sample leaves a partial one.
  const TruncationCase cases[] = {
      {"no block behind the last", {}, {"DATA.LBX", "DATA_000_000.txt"}},
      {"inside a block length", {1, 42}, {"DATA.LBX", "DATA_000_000.txt"}},
      {"inside a sound sub-header", Bytes(sound.begin(), sound.begin() + 5), {"DATA.LBX", "DATA_000_000.txt"}},
      {"inside the samples", Bytes(sound.begin(), sound.end() - 1), {"DATA.LBX", "DATA_000_000.txt", "DATA_000_001.wav"}},
      {"inside a text block", VocBlockWithLength(5, 100, {'a'}), {"DATA.LBX", "DATA_000_000.txt", "DATA_000_001.txt"}},
  };
  for (const TruncationCase& c : cases) {
    TempDir dir;
    RunResult run = ExtractVoc(dir, {VocTextBlock("a complete text block"), c.tail});
    EXPECT_EQ(run.exitCode, 1) << c.name;
    EXPECT_EQ(run.err, "Velmark: Stream read error\n") << c.name;
    EXPECT_EQ(ListFiles(dir.Path()), c.written) << c.name;
  }
}

// The block walk on bytes in memory, no file written.
std::vector<std::string> WalkVoc(const Bytes& voc) {
  // Each block becomes one string: "sound", the rate and the bytes, or "text" and the bytes. The
  // same block object is passed to every Next call, so its contents are copied into the string
  // before the next one.
  std::vector<std::string> blocks;
  TVocReader reader(voc);
  TVocBlock block;
  while (reader.Next(block))
    blocks.push_back((block.Kind == TVocBlockKind::Sound ? "sound " + std::to_string(block.Format.SampleRate) + " "
                                                         : std::string("text ")) +
                     std::string(block.Data.begin(), block.Data.end()));
  return blocks;
}

TEST(VocReader, SignatureMismatchInAnyByteGivesNoBlocks) {
  const Bytes voc = MakeVoc({VocTextBlock("text"), VocTerminator()});
  EXPECT_TRUE(TVocReader(voc).HasSignature());
  EXPECT_EQ(WalkVoc(voc), std::vector<std::string>{"text text"});
  // The signature is the first 20 bytes. Flipping bit 0x20 changes any byte and swaps the case of
  // a letter, so a comparison that ignored case would fail here too. Next must give no block even
  // though WalkVoc never asks HasSignature.
  for (std::size_t at = 0; at < 20; ++at) {
    Bytes bent = voc;
    bent[at] ^= 0x20;
    EXPECT_FALSE(TVocReader(bent).HasSignature()) << at;
    EXPECT_TRUE(WalkVoc(bent).empty()) << at;
  }
}

TEST(VocReader, BlocksComeInOrderWithTheirRatesAndBytes) {
  EXPECT_TRUE(WalkVoc(MakeVoc({VocTerminator()})).empty());
  const Bytes voc = MakeVoc({VocSoundBlock(156, testkit::FromText("abc")), VocTextBlock("t"),
                             VocFormatSoundBlock({22050, 8, 1, 0}, testkit::FromText("xy")), VocTerminator()});
  EXPECT_EQ(WalkVoc(voc), (std::vector<std::string>{"sound 10000 abc", "text t", "sound 22050 xy"}));
}

TEST(VocReader, HeaderCutShortIsAReadError) {
  const Bytes voc = MakeVoc({VocTerminator()});
  // The header is 26 bytes, so 25 is one too few. The error comes from the constructor, before any
  // call to Next.
  EXPECT_THROW(TVocReader(Bytes(voc.begin(), voc.begin() + 25)), EReadError);
}

TEST(WavHeader, WrittenToMemoryWithTheFormatsNumbers) {
  TMemorySink sink;
  TWavFormat format;
  // The numbers fit together: 2 channels of 16 bits make 4-byte frames, 44100 * 4 = 176400 bytes a
  // second, and 3 samples take the 12 data bytes passed below.
  format.Channels = 2;
  format.SampleRate = 44100;
  format.ByteRate = 176400;
  format.BlockAlign = 4;
  format.BitsPerSample = 16;
  format.SampleCount = 3;
  WriteWavHeader(sink, format, 12);
  // Checked first because the fixed offsets below, the last field being at 54 to 57, need the
  // whole header in memory.
  ASSERT_EQ(sink.Data.size(), WavHeaderSize);
  EXPECT_EQ(std::string(sink.Data.begin(), sink.Data.begin() + 4), "RIFF");
  EXPECT_EQ(U32At(sink.Data, 4), 12u + 50u);
  EXPECT_EQ(U16At(sink.Data, 22), 2u);
  EXPECT_EQ(U32At(sink.Data, 24), 44100u);
  EXPECT_EQ(U32At(sink.Data, 28), 176400u);
  EXPECT_EQ(U16At(sink.Data, 32), 4u);
  EXPECT_EQ(U16At(sink.Data, 34), 16u);
  EXPECT_EQ(U32At(sink.Data, 46), 3u);
  EXPECT_EQ(U32At(sink.Data, 54), 12u);
}

TEST(VocToWav, VocMadeBySoxComesOutWithTheSourceSamples) {
  TempDir dir;
  int status = -1;
  // Joining with && makes the status cover both steps, making the tone and converting it to VOC.
  Shell("cd '" + dir.Path() + "' && sox -n -r 8000 -b 8 -c 1 tone.wav synth 0.1 sine 440 && sox tone.wav tone.voc",
        &status);
  ASSERT_EQ(status, 0) << "sox could not make the test sound";
  RunResult run = Extract(dir, {WithEntryHeader(ReadBytes(dir / "tone.voc"))});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  ASSERT_TRUE(FileExists(dir / "DATA_000_000.wav"));
  EXPECT_EQ(Soxi("-r", dir / "DATA_000_000.wav"), "8000");
  EXPECT_EQ(Soxi("-s", dir / "DATA_000_000.wav"), Soxi("-s", dir / "tone.wav"));
  // Decoded samples are compared, not whole files, because sox writes its own WAV header. A tenth
  // of a second at 8000 Hz, one byte a sample, gives the 800 bytes, and checking that also rules
  // out two empty results that match.
  const Bytes source = SoxSamples(dir / "tone.wav");
  EXPECT_EQ(source.size(), 800u);
  EXPECT_EQ(SoxSamples(dir / "DATA_000_000.wav"), source);
}
