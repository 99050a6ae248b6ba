// What pack refuses, each with its message: the archive is then not written,
// an archive already under the target's name stays as it was, and no scratch
// file is left behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "PackTesting.h"

using namespace packtesting;
using testsupport::ReadBytes;
using testsupport::ReadText;
using testsupport::TempDir;

namespace fs = std::filesystem;

namespace {

// Runs lbxtool pack on folders it has to refuse, and checks that the refusal names its cause and
// leaves the target alone. Each row of the table pairs a sample archive with an edit; the
// parameterized test extracts the archive, applies the edit, packs over an older file and looks
// for the row's message. Manifest rows are built by two helpers, one for the version 2 text and
// one for the text extract writes. The tests after it cover the choice of target and the command
// line, including targets and folders that pack accepts.
struct TRefusal {
  // Becomes the last part of the test's name, so it must be unique in the table and hold only
  // characters that GoogleTest accepts in a parameter name.
  const char* name;
  // File name of one of the archives that MakeSamples writes; the edit has to use file names that
  // belong to this archive.
  const char* archive;
  // Runs between extract and pack. It gets the folder's path without a slash at the end, so each
  // edit adds its own.
  std::function<void(const std::string& folder)> edit;
  // Searched for inside the error output, not compared whole, so a row may leave out the path
  // before it or a tail that varies.
  std::string message;
};

// Returns void because ASSERT_NE needs that. A failed assertion leaves only this function: the
// file stays unchanged, and the test goes on to pack with the failure already recorded.
void ReplaceInFile(const std::string& path, const std::string& from, const std::string& to) {
  std::string text = ReadText(path);
  // Only the first match is replaced, so the pattern picks the entry: "index":1, reaches entry 1,
  // while "size":132, is expected to hit entry 0 first.
  const std::size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
  testkit::WriteBytes(path, testkit::FromText(text));
}

// A case that edits the text of the tables' manifest as version 2 wrote it:
// From becomes To (and From2 becomes To2 after it, where given).
TRefusal ManifestEdit(const char* name, std::string from, std::string to, std::string message,
                      std::string from2 = "", std::string to2 = "") {
  // The lambda runs long after this function has returned, so it must hold copies of the strings;
  // capturing by reference would leave them dangling.
  return {name, "TABLES.LBX",
          [=](const std::string& f) {
            // Has to come first: extract writes version 3, whose entries have no "size" field, and
            // the patterns are written for the version 2 text.
            RewriteAsVersion2(f, "TABLES.LBX");
            ReplaceInFile(f + "/TABLES.LBX.json", from, to);
            // The second pair is searched for in the text the first has already changed. It serves
            // edits that open a bracket in one place and must close it in another: with "fields"
            // turned into a list, the "]" keeps the JSON well formed, so that the check of the
            // field's type is reached instead of a syntax error.
            if (!from2.empty()) ReplaceInFile(f + "/TABLES.LBX.json", from2, to2);
          },
          std::move(message)};
}

// The same for the manifest of the current version, as extract writes it.
TRefusal ManifestEdit3(const char* name, std::string from, std::string to, std::string message,
                       std::string from2 = "", std::string to2 = "") {
  // The same pattern may exist in both versions with another result, so a row must use the helper
  // of the version whose rules its message states.
  return {name, "TABLES.LBX",
          [=](const std::string& f) {
            // No rewriting here: the patterns have to match the spacing of the manifest just as
            // extract wrote it.
            ReplaceInFile(f + "/TABLES.LBX.json", from, to);
            if (!from2.empty()) ReplaceInFile(f + "/TABLES.LBX.json", from2, to2);
          },
          std::move(message)};
}

// Overwrites one header field and keeps the file's length, so the rest of the WAV stays valid. The
// rows use offset 24, the 32-bit sample rate, and offset 22, the 16-bit channel count.
void PokeWav(const std::string& path, std::size_t at, std::uint32_t value, int width) {
  testkit::Bytes wav = ReadBytes(path);
  // Any width other than 4 writes two bytes. Four bytes at offset 22 would run on into the sample
  // rate.
  if (width == 4) testkit::PokeU32LE(wav, at, value);
  else testkit::PokeU16LE(wav, at, value);
  testkit::WriteBytes(path, wav);
}

const TRefusal Refusals[] = {
    {"ColourOutsideThePicturesPalette", "PICTURES.LBX",
     [](const std::string& f) { SetBmpPixel(f + "/PICTURES_001_000.bmp", 3, 4, 0x12, 0x34, 0x56); },
     "PICTURES_001_000.bmp: pixel (3, 4) has the colour #123456, which the palette of entry 1 of PICTURES.LBX "
     "does not hold"},
    {"ColourOfTheBuiltInPaletteThatTheOwnPaletteReplaced", "PICTURES.LBX",
     // Code 16 of the built-in palette; the ball's own palette replaces codes 16 to 21.
     [](const std::string& f) { SetBmpPixel(f + "/PICTURES_000_000.bmp", 0, 0, 0x38, 0x20, 0x1C); },
     "PICTURES_000_000.bmp: pixel (0, 0) has the colour #38201C, which the palette of entry 0 of PICTURES.LBX "
     "does not hold"},
    {"FrameOfAnotherSize", "PICTURES.LBX",
     [](const std::string& f) {
       // The copy is itself a valid picture file, so only its size can be wrong. Without
       // overwrite_existing, copy_file would fail because the frame's file is already there.
       fs::copy_file(f + "/PICTURES_000_000.bmp", f + "/PICTURES_001_000.bmp", fs::copy_options::overwrite_existing);
     },
     "PICTURES_001_000.bmp is 48 x 32 pixels; it must stay 40 x 30"},
    {"TileColourOutsideTheBuiltInPalette", "TERRAIN.LBX",
     [](const std::string& f) { SetBmpPixel(f + "/TERRAIN_000_0002.bmp", 19, 17, 1, 2, 3); },
     "TERRAIN_000_0002.bmp: pixel (19, 17) has the colour #010203, which the built-in palette does not hold"},
    {"ListingLineWithoutHexadecimalBytes", "TABLES.LBX",
     [](const std::string& f) { ReplaceInFile(f + "/TABLES_000.zundata", "Record 3: 52", "Record 3: R2"); },
     "TABLES_000.zundata line 5: expected two hexadecimal digits for each byte of the record"},
    {"ListingRecordWithAByteTooMany", "TABLES.LBX",
     [](const std::string& f) { ReplaceInFile(f + "/TABLES_001.zundata", "Record 1: 4D", "Record 1: 00,4D"); },
     "TABLES_001.zundata line 3: record 1 has more than 12 bytes"},
    {"ListingWithARecordLineMissing", "TABLES.LBX",
     [](const std::string& f) { ReplaceInFile(f + "/TABLES_001.zundata", "Record 2: ", "Record 3: "); },
     "TABLES_001.zundata line 4: record 3 where record 2 belongs"},
    {"ListingWithAMangledFirstLine", "TABLES.LBX",
     [](const std::string& f) { ReplaceInFile(f + "/TABLES_000.zundata", "records each", "records of"); },
     "TABLES_000.zundata line 1: expected \" records each \""},
    {"SoundAtARateNoTimeConstantGives", "SOUND.LBX",
     [](const std::string& f) { PokeWav(f + "/SOUND_000_001.wav", 24, 22050, 4); },
     "SOUND_000_001.wav: a sample rate of 22050 Hz cannot be stored in its sound block, whose rates are "
     "1000000 / (256 - n) Hz for n from 0 to 255, rounded; the nearest are 21739 Hz and 22222 Hz"},
    {"SoundInStereoForAMonoBlock", "SOUND.LBX",
     [](const std::string& f) { PokeWav(f + "/SOUND_000_001.wav", 22, 2, 2); },
     "SOUND_000_001.wav must hold 8-bit mono samples for its sound block, not 8-bit with 2 channels"},
    {"SoundThatIsNoWav", "SOUND.LBX",
     [](const std::string& f) { testkit::WriteBytes(f + "/SOUND_001_000.wav", testkit::FromText("not a sound")); },
     "SOUND_001_000.wav is not a WAV file: it lacks the RIFF and WAVE tags"},
    {"FrameFileMissing", "PICTURES.LBX", [](const std::string& f) { fs::remove(f + "/PICTURES_000_003.bmp"); },
     "PICTURES_000_003.bmp\". No such file or directory"},
    // A manifest edited by hand: every value checked as it is read.
    ManifestEdit("EntrySizeAHugeFloat", "\"size\":132,", "\"size\":2E095,",
                 "entry 0, field \"size\": 2e+95 is not a whole number from 0 to 2147483647"),
    ManifestEdit("EntrySizePastWhatTheParserHolds", "\"size\":132,", "\"size\":1e999,",
                 "TABLES.LBX.json: number overflow parsing '1e999'"),
    ManifestEdit("EntrySizeNegative", "\"size\":132,", "\"size\":-132,",
                 "entry 0, field \"size\": -132 is not a whole number from 0 to 2147483647"),
    ManifestEdit("EntrySizeAString", "\"size\":132,", "\"size\":\"132\",",
                 "entry 0, field \"size\": \"132\" is not a whole number from 0 to 2147483647"),
    ManifestEdit("EntrySizeWithAFraction", "\"size\":132,", "\"size\":132.5,",
                 "entry 0, field \"size\": 132.5 is not a whole number from 0 to 2147483647"),
    ManifestEdit("EntrySizePastAnyArchive", "\"size\":132,", "\"size\":18446744073709551615,",
                 "entry 0, field \"size\": 18446744073709551615 is not a whole number from 0 to 2147483647"),
    ManifestEdit("ReservedWordPastSixteenBits", "\"reserved\": 0", "\"reserved\": 65536",
                 "TABLES.LBX.json, field \"reserved\": 65536 is not a whole number from 0 to 65535"),
    ManifestEdit("FlagThatIsANumber", "\"raw\": false", "\"raw\": 0",
                 "TABLES.LBX.json, field \"raw\": 0 is neither true nor false"),
    ManifestEdit("EntryFieldMissing", "\"size\":132,", "", "entry 0: the field \"size\" is missing"),
    ManifestEdit("EntryFieldUnknown", "\"size\":132,", "\"size\":132,\"colour\":\"red\",",
                 "entry 0: unknown field \"colour\""),
    ManifestEdit("KindFieldUnknown", "\"fields\":{", "\"fields\":{\"width\":4,",
                 "entry 0: unknown field \"fields.width\""),
    ManifestEdit("EntryListedTwice", "{\"index\":1,", "{\"index\":0,",
                 "entry 1, field \"index\": 0 where entry 1 belongs: each entry once, in directory order"),
    ManifestEdit("FileListedTwice", "\"name\":\"TABLES_001.zundata\"", "\"name\":\"TABLES_000.zundata\"",
                 "entry 1, field \"files[0].name\": \"TABLES_000.zundata\" is listed twice"),
    ManifestEdit("FileNameWithASeparator", "\"name\":\"TABLES_000.zundata\"", "\"name\":\"../TABLES_000.zundata\"",
                 "entry 0, field \"files[0].name\": \"../TABLES_000.zundata\" is not a plain file name"),
    ManifestEdit("ArchiveNameWithASeparator", "\"archive\": \"TABLES.LBX\"", "\"archive\": \"sub/TABLES.LBX\"",
                 "TABLES.LBX.json, field \"archive\": \"sub/TABLES.LBX\" is not a plain file name"),
    ManifestEdit("ChecksumOfAnotherForm", "\"size\":132,\"fnv1a64\":\"", "\"size\":132,\"fnv1a64\":\"0x",
                 "entry 0, field \"fnv1a64\": \"0x"),
    ManifestEdit("HeaderOfAnotherLength", "\"fields\":{\"header\":\"", "\"fields\":{\"header\":\"00",
                 "entry 0, field \"fields.header\": holds 5 bytes, not 4"),
    ManifestEdit("FieldsThatAreNoObject", "\"fields\":{\"header\":", "\"fields\":[{\"header\":",
                 "entry 0, field \"fields\": ", "}}", "}]}"),
    ManifestEdit("EntriesThatAreNoList", "\"entries\": [", "\"entries\": {\"x\": [",
                 "TABLES.LBX.json, field \"entries\": {\"x\":", "\n ]\n}", "\n ]}\n}"),
    ManifestEdit3("VersionFromTheFuture", "\"version\": 3", "\"version\": 4",
                  "TABLES.LBX.json, field \"version\": a manifest of version 4, which this lbxtool cannot read "
                  "(it reads 1 to 3)"),
    // Version 3: each entry its kind tag (where it is not the archive's), the sum of
    // its files and its fields, all in one object.
    ManifestEdit3("SumOfAnotherForm", "{\"sum\":\"", "{\"sum\":\"0x", "entry 0, field \"sum\": \"0x"),
    ManifestEdit3("EntryFieldOfVersion2", "{\"sum\":", "{\"size\":132,\"sum\":", "entry 0: unknown field \"size\""),
    ManifestEdit3("EntryFieldUnknownInVersion3", "{\"sum\":", "{\"colour\":\"red\",\"sum\":",
                  "entry 0: unknown field \"colour\""),
    ManifestEdit3("KindUnknown", "{\"sum\":", "{\"kind\":\"sprite\",\"sum\":",
                  "entry 0, field \"kind\": an unknown kind \"sprite\""),
    ManifestEdit3("TagNamingAnotherFolder", "{\"sum\":", "{\"tag\":\"/../x\",\"sum\":",
                  "entry 0, field \"tag\": \"/../x\" would name a file in another folder"),
    ManifestEdit3("TagOfTheArchiveMissing", "\n \"tag\": \".zundata\",", "",
                  "TABLES.LBX.json: the field \"tag\" is missing"),
    ManifestEdit3("HeaderOfAnotherLengthInVersion3", "\"header\":\"", "\"header\":\"AAAA",
                  "entry 0, field \"header\": holds 7 bytes, not 4"),
    ManifestEdit3("HeaderInHexadecimalInVersion3", "\"header\":\"", "\"header\":\"0x",
                  "entry 0, field \"header\": not base64"),
    ManifestEdit3("SumOfAnEntryWithoutFiles", "{\"sum\":", "{\"kind\":\"empty\",\"sum\":",
                  "entry 0, field \"sum\": an empty entry has no files to sum"),
    ManifestEdit3("SourceChecksumOfVersion2", "\"sum\": \"", "\"fnv1a64\": \"",
                  "TABLES.LBX.json: the field \"source.sum\" is missing"),
    ManifestEdit("NotJson", "\"raw\": false", "\"raw\": false x",
                 "TABLES.LBX.json, line 11, column 15: syntax error while parsing object - invalid literal"),
    ManifestEdit("KeyGivenTwice", "\"raw\": false", "\"raw\": false, \"raw\": true",
                 "TABLES.LBX.json, line 11, column 16: the key \"raw\" is given twice in one object"),
};

class PackRefusal : public ::testing::TestWithParam<TRefusal> {};

}  // namespace

// Each row gets a temporary folder and samples of its own, so an edit cannot reach another row and
// the rows can run in any order or alone.
TEST_P(PackRefusal, SaysWhyAndWritesNothing) {
  const TRefusal& refusal = GetParam();
  TempDir dir;
  MakeSamples(dir / "samples");
  const std::string folder = dir / "edit";
  // Must be an ASSERT: after a failed extraction the edit would work on files that are not there,
  // and the failure would point at the wrong step.
  ASSERT_EQ(RunLbxtool({"extract", dir / ("samples/" + std::string(refusal.archive)), "-o", folder}, dir.Path()).exitCode, 0);
  refusal.edit(folder);
  // An archive already under the target's name stays as it was.
  testkit::WriteBytes(dir / "target.lbx", testkit::FromText("an older archive"));

  // The target already exists, so this also covers a refusal that would come only after the old
  // archive had been opened for writing.
  const auto run = RunLbxtool({"pack", folder, "-o", dir / "target.lbx"}, dir.Path());
  EXPECT_EQ(run.exitCode, 1);
  // On a mismatch the whole error output is printed, which shows what pack complained of instead.
  EXPECT_NE(run.err.find(refusal.message), std::string::npos) << run.err;
  EXPECT_EQ(ReadText(dir / "target.lbx"), "an older archive");
  // The scratch file would carry the target's name with .part added; a refusal must not leave one
  // beside the older archive.
  EXPECT_FALSE(fs::exists(dir / "target.lbx.part"));
}

// Names each test after its row, as in
// Refusals/PackRefusal.SaysWhyAndWritesNothing/SoundThatIsNoWav, so that a single row can be
// picked with a filter.
INSTANTIATE_TEST_SUITE_P(Refusals, PackRefusal, ::testing::ValuesIn(Refusals),
                         [](const auto& info) { return std::string(info.param.name); });

// Packing onto an input would destroy the edited data that the archive is made from, so pack has
// to compare the target with its inputs before it writes.
TEST(PackTarget, NeverOneOfTheFilesItReads) {
  TempDir dir;
  MakeSamples(dir / "samples");
  ASSERT_EQ(RunLbxtool({"extract", dir / "samples/TABLES.LBX", "-o", dir / "edit"}, dir.Path()).exitCode, 0);
  // Read before the first run, to be compared once both refused targets have been tried.
  const testkit::Bytes listing = ReadBytes(dir / "edit/TABLES_000.zundata");
  // One target is the file of an entry, the other the manifest itself. Both are relative to the
  // temporary folder, in which lbxtool is run.
  for (const std::string target : {"edit/TABLES_000.zundata", "edit/TABLES.LBX.json"}) {
    const auto run = RunLbxtool({"pack", "edit", "-o", target}, dir.Path());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("one of the files the archive is built from"), std::string::npos) << run.err;
  }
  EXPECT_EQ(ReadBytes(dir / "edit/TABLES_000.zundata"), listing);
  // An existing folder as the target is refused with status 1, as a failure of the work, not as a
  // usage error.
  const auto folder = RunLbxtool({"pack", "edit", "-o", "edit"}, dir.Path());
  EXPECT_EQ(folder.exitCode, 1);
  EXPECT_NE(folder.err.find("is a folder, not an archive"), std::string::npos) << folder.err;
}

TEST(PackTarget, DefaultIsTheArchivesOwnNameInTheFolderReplacedWhole) {
  TempDir dir;
  MakeSamples(dir / "samples");
  // Extracted next to the archive: packing the folder writes the archive in place.
  fs::create_directory(dir / "game");
  // A copy, so that the sample stays untouched as the reference for the comparisons below.
  fs::copy_file(dir / "samples/SOUND.LBX", dir / "game/SOUND.LBX");
  // Without -o the files and the manifest land beside the archive, which makes "game" a folder
  // that pack can take as it is.
  ASSERT_EQ(RunLbxtool({"extract", "game/SOUND.LBX"}, dir.Path()).exitCode, 0);
  // A link in the archive's place is replaced, never written through.
  fs::rename(dir / "game/SOUND.LBX", dir / "elsewhere.lbx");
  // The archive's name in the folder now leads to a file outside it, which a plain write to that
  // name would overwrite.
  fs::create_symlink(dir / "elsewhere.lbx", dir / "game/SOUND.LBX");
  const auto run = RunLbxtool({"pack", "game"}, dir.Path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // The check that tells the two ways apart: a write through the link would leave the link in
  // place. The contents alone could not show it, because the unedited folder packs to the same
  // bytes as the sample.
  EXPECT_FALSE(fs::is_symlink(dir / "game/SOUND.LBX"));
  EXPECT_EQ(ReadBytes(dir / "game/SOUND.LBX"), ReadBytes(dir / "samples/SOUND.LBX"));
  EXPECT_EQ(ReadBytes(dir / "elsewhere.lbx"), ReadBytes(dir / "samples/SOUND.LBX"));
  EXPECT_FALSE(fs::exists(dir / "game/SOUND.LBX.part"));
}

TEST(PackCommandLine, UsageErrorsAndAFolderWithoutManifest) {
  TempDir dir;
  // This folder exists but has no manifest, while "nowhere" is never created; the last two cases
  // rely on that difference.
  fs::create_directory(dir / "empty");
  // Status 2 stands for a command line that is wrong in itself, status 1 for a well-formed one
  // whose folder cannot be packed.
  struct {
    std::vector<std::string> args;
    int status;
    std::string message;
  } cases[] = {
      {{"pack"}, 2, "pack takes one folder"},
      {{"pack", "a", "b"}, 2, "pack takes one folder"},
      {{"pack", "empty", "--sideways"}, 2, "unknown option --sideways"},
      {{"pack", "empty", "-o"}, 2, "option -o needs a value"},
      {{"pack", "empty"}, 1, "No manifest in empty: 'lbxtool extract' writes one beside each archive's files"},
      {{"pack", "nowhere"}, 1, "Cannot find the folder nowhere"},
  };
  for (const auto& c : cases) {
    const auto run = RunLbxtool(c.args, dir.Path());
    EXPECT_EQ(run.exitCode, c.status) << c.message;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
  // Help is asked for, so it goes to the standard output with status 0; the errors above are
  // looked for in the error output.
  const auto help = RunLbxtool({"pack", "--help"}, dir.Path());
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("usage: lbxtool pack DIR"), std::string::npos);
}

TEST(PackCommandLine, SeveralManifestsPackEachArchiveButTakeNoSingleTarget) {
  TempDir dir;
  MakeSamples(dir / "samples");
  // Both archives go into one folder, where each has its own manifest, named after the archive.
  ASSERT_EQ(RunLbxtool({"extract", dir / "samples/TABLES.LBX", dir / "samples/SOUND.LBX", "-o", dir / "both"},
                       dir.Path()).exitCode, 0);
  // One target name cannot serve two archives, so this is a usage error with status 2.
  const auto refused = RunLbxtool({"pack", "both", "-o", "x.lbx"}, dir.Path());
  EXPECT_EQ(refused.exitCode, 2);
  EXPECT_NE(refused.err.find("holds the manifests of 2 archives; -o names one archive"), std::string::npos);
  // The same folder without -o: each archive is written into it under its own name, and being
  // unedited must equal its sample byte for byte.
  const auto run = RunLbxtool({"pack", "both"}, dir.Path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(ReadBytes(dir / "both/TABLES.LBX"), ReadBytes(dir / "samples/TABLES.LBX"));
  EXPECT_EQ(ReadBytes(dir / "both/SOUND.LBX"), ReadBytes(dir / "samples/SOUND.LBX"));
}
