/*
 * Runs the sample maker, velmark, lbxtool and the Python scripts for the pack tests, and prepares
 * or compares the files they leave. A typical test makes the samples, extracts one with its
 * manifest, packs it and extracts the result, then compares the two folders. The helpers share no
 * state beyond the files on disk, so a folder must have been written before a later helper reads
 * it. Failures are reported through gtest inside the helpers: a failed ASSERT ends the helper, not
 * the test that called it.
 */
#include "PackTesting.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "manifest/Checksum.h"
#include "manifest/ManifestDescribe.h"
#include "manifest/TextCoding.h"
#include "archive/LBXClasses.h"

namespace fs = std::filesystem;

namespace packtesting {

void MakeSamples(const std::string& folder) {
  fs::create_directories(folder);
  const auto run = testsupport::Run(SAMPLES_EXE, {folder}, folder);
  ASSERT_EQ(run.exitCode, 0) << run.err;
}

std::string ExtractWithManifest(const std::string& archive, const std::string& folder, bool raw) {
  fs::create_directories(folder);
  const std::string name = fs::path(archive).filename().string();
  // velmark runs inside the folder on this copy, so its output lands there and the original
  // archive is left alone.
  fs::copy_file(archive, folder + "/" + name, fs::copy_options::overwrite_existing);
  std::vector<std::string> args{name};
  if (raw) args.push_back("/raw");
  const auto run = testsupport::RunVelmark(args, folder);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  // Searching for "rror" finds both "Error" and "error". These checks are EXPECTs because an
  // ASSERT cannot be used in a function that returns a value.
  EXPECT_EQ(run.err.find("rror"), std::string::npos) << run.err;
  TLBXFile lbx(folder + "/" + name);
  lbx.ReadDirectory(!raw);
  WriteArchiveManifest(lbx, folder + "/", raw, false);
  return folder;
}

void ExpectSameOutputs(const std::string& first, const std::string& second, const std::string& archive) {
  auto outputs = [&](const std::string& folder) {
    std::vector<std::string> names;
    for (const std::string& name : testsupport::ListFiles(folder))
      if (name != archive && name != archive + ".json") names.push_back(name);
    return names;
  };
  const std::vector<std::string> names = outputs(first);
  // A missing or extra file fails here and ends the helper before contents are read, so the loop
  // below can rely on both folders having each name.
  ASSERT_EQ(names, outputs(second));
  for (const std::string& name : names)
    EXPECT_EQ(testsupport::ReadBytes(first + "/" + name), testsupport::ReadBytes(second + "/" + name)) << name;
}

}  // namespace packtesting

namespace packtesting {

testsupport::RunResult RunLbxtool(const std::vector<std::string>& args, const std::string& workDir) {
  return testsupport::Run(LBXTOOL_EXE, args, workDir);
}

void SetBmpPixel(const std::string& path, int x, int y, unsigned red, unsigned green, unsigned blue) {
  testkit::Bytes bmp = testsupport::ReadBytes(path);
  // Only the low two bytes of width and height are read, so both must be below 65536, and the
  // height must be positive, meaning rows stored from the bottom up.
  const int width = static_cast<int>(bmp[18] | bmp[19] << 8), height = static_cast<int>(bmp[22] | bmp[23] << 8);
  // Rows are padded to a multiple of 4 bytes: a width of 5 gives 15, then 18 after adding 3, then
  // 16 after masking.
  const std::size_t rowSize = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
  // Pixel data starts at 54, after headers of 14 and 40 bytes, with the last row first. In a 5 by
  // 4 picture, x = 2 and y = 0 lie at 54 + 3 * 16 + 6 = 108. Neither coordinate is checked, so
  // both must lie inside the picture.
  const std::size_t at = 54 + static_cast<std::size_t>(height - 1 - y) * rowSize + 3 * static_cast<std::size_t>(x);
  bmp[at] = static_cast<std::uint8_t>(blue);
  bmp[at + 1] = static_cast<std::uint8_t>(green);
  bmp[at + 2] = static_cast<std::uint8_t>(red);
  testkit::WriteBytes(path, bmp);
}

std::string VelmarkOutputs(const std::string& archive, const std::string& folder) {
  return ExtractWithManifest(archive, folder);
}

void RewriteAsVersion2(const std::string& Folder, const std::string& Archive) {
  const std::string path = Folder + "/" + Archive + ".json";
  const TManifest manifest = ReadManifest(path);
  ASSERT_TRUE(manifest.Source);
  TLBXFile archive(Folder + "/" + manifest.Source->Relative);
  archive.ReadDirectory(false);
  const std::span<const std::uint8_t> whole = archive.View();
  // The raw and png flags are written as false whatever the old manifest said, so the folder must
  // come from an extraction without either mode.
  std::string text = "{\n \"format\": \"lbxtool manifest\",\n \"version\": 2,\n \"archive\": \"" + manifest.Archive +
                     "\",\n \"source\": {\n  \"path\": \"" + manifest.Source->Path + "\",\n  \"relative\": \"" +
                     manifest.Source->Relative + "\",\n  \"size\": " + std::to_string(manifest.Source->Size) +
                     ",\n  \"fnv1a64\": \"" + Checksum(whole) + "\"\n },\n \"raw\": false,\n \"png\": false,\n" +
                     " \"reserved\": " + std::to_string(manifest.Reserved) + ",\n \"gap\": \"\",\n \"tail\": \"\",\n \"entries\": [";
  for (const TManifestEntry& entry : manifest.Entries) {
    const std::span<const std::uint8_t> bytes = archive.Items(entry.Index)->Bytes();
    text += std::string(entry.Index == 0 ? "\n  " : ",\n  ") + "{\"index\":" + std::to_string(entry.Index) +
            ",\"kind\":\"" + EntryKindName(entry.Kind) + "\",\"tag\":\"" + entry.Tag + "\",\"size\":" +
            std::to_string(bytes.size()) + ",\"fnv1a64\":\"" + Checksum(bytes) + "\",\"files\":[";
    // File checksums are taken from the disk at this moment. A test that wants an edit noticed has
    // to edit after this call, or the edited file is recorded as the unchanged one.
    for (std::size_t i = 0; i < entry.Files.size(); ++i)
      text += std::string(i == 0 ? "" : ",") + "{\"name\":\"" + entry.Files[i].Name + "\",\"fnv1a64\":\"" +
              FileChecksum(Folder + "/" + entry.Files[i].Name) + "\"}";
    text += "],\"fields\":{";
    // The header changes from base64 to hexadecimal: AQADAA== becomes 01000300.
    if (entry.Fields.contains("header"))
      text += "\"header\":\"" + ToHex(FromBase64(entry.Fields["header"].get<std::string>(), "header")) + "\"";
    text += "}}";
  }
  text += "\n ]\n}\n";
  testkit::WriteBytes(path, testkit::FromText(text));
}

std::string RunTestScript(const std::string& name, const std::vector<std::string>& args, int& status) {
  // Two steps up from this source file's path lead to the tests folder, so the source tree must
  // still be where it was compiled.
  const std::filesystem::path scripts = std::filesystem::path(__FILE__).parent_path().parent_path();
  std::string command = "/usr/bin/python3 '" + (scripts / name).string() + "'";
  for (const std::string& arg : args) command += " '" + arg + "'";
  // Error output is merged into the returned text, so a failing script's message shows up in the
  // test's failure.
  return testsupport::Shell(command + " 2>&1", &status);
}

}  // namespace packtesting
