#include "PackTesting.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "Manifest.h"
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
  fs::copy_file(archive, folder + "/" + name, fs::copy_options::overwrite_existing);
  std::vector<std::string> args{name};
  if (raw) args.push_back("/raw");
  const auto run = testsupport::RunVelmark(args, folder);
  EXPECT_EQ(run.exitCode, 0) << run.err;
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
  ASSERT_EQ(names, outputs(second));
  for (const std::string& name : names)
    EXPECT_EQ(testsupport::ReadBytes(first + "/" + name), testsupport::ReadBytes(second + "/" + name)) << name;
}

}  // namespace packtesting
