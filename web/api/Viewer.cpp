// The viewer's module: velmark's archive model, entry model and exporters,
// and the songs' converter, behind a few plain C calls for the page's worker
// (web/page/worker.js) and the node test. Archives and the files written of
// them live in the module's memory (platform/MemoryFiles): an archive is opened as
// velmark opens a file, and an entry's files are written by velmark's own
// exporters, so that what the page shows and hands out is what velmark writes.
//
// Every call that can fail returns 0 and leaves the message in the result;
// nothing is thrown past this file. The result (vm_result, vm_result_size)
// holds the answer of the last call until the next one:
//   vm_open     the archive's number (the return value); the result is empty
//   vm_list     JSON: every entry with its kind, place, size and planned files
//   vm_export   a package: u32 length of a JSON part, the JSON part (the files
//               written, by name and size, and the error that stopped the
//               export, if any), then the files' bytes one after the other
//   vm_frames   a package: u32 length of a JSON part (width, height, frames,
//               the colours drawn), then every frame as RGBA, alpha 0 where no
//               frame has drawn since the last reset
#include <emscripten/emscripten.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "MemoryFiles.h"
#include "archive/EntryPlan.h"
#include "archive/LBXClasses.h"
#include "format/Palette.h"
#include "format/Picture.h"
#include "platform/Paths.h"
#include "seqconv.h"

namespace {

const std::string ArchiveFolder = "/archives/";
const std::string OutputFolder = "/out/";
const std::string ScratchXmi = "/scratch/Temp.xmi";
// velmark names the converter so in its messages; the page shows them as velmark does.
const std::string ConverterCommand = "SEQCONV.exe Temp.xmi";
// The most bytes one answer may hold: the module's memory ends at 2 GiB, and
// the page copies each answer once more.
constexpr std::uint64_t MaxAnswerBytes = std::uint64_t{512} << 20;

// An open archive, named as velmark is given it in the archive's folder, so
// that messages name it as velmark's do; Path is where the file lies.
struct TOpenArchive {
  std::string Path;
  std::unique_ptr<TLBXFile> Archive;
};
std::map<int, TOpenArchive> Archives;
int LastArchive = 0;
std::vector<std::uint8_t> Result;

void SetResult(const std::string& text) { Result.assign(text.begin(), text.end()); }

// A string as a JSON string, every byte below 0x20 escaped, the rest as it is.
std::string Json(const std::string& text) {
  std::string out = "\"";
  out.reserve(text.size() + 2);
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      char code[8];
      std::snprintf(code, sizeof code, "\\u%04x", byte);
      out += code;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// The package of a JSON part and the bytes behind it.
void SetPackage(const std::string& json, std::size_t tail) {
  Result.clear();
  Result.reserve(4 + json.size() + tail);
  const auto length = static_cast<std::uint32_t>(json.size());
  for (int shift = 0; shift < 32; shift += 8) Result.push_back(static_cast<std::uint8_t>(length >> shift));
  Result.insert(Result.end(), json.begin(), json.end());
}

const char* FormatWord(TFileFormat format) {
  switch (format) {
    case TFileFormat::Bytes: return "bytes";
    case TFileFormat::Xmi: return "xmi";
    case TFileFormat::Listing: return "listing";
    case TFileFormat::Bmp: return "bmp";
    case TFileFormat::Wav: return "wav";
    case TFileFormat::Text: return "text";
    case TFileFormat::Midi: return "midi";
    default: return "view";
  }
}

const char* RoleWord(TFileRole role) {
  switch (role) {
    case TFileRole::Frame: return "frame";
    case TFileRole::Tile: return "tile";
    case TFileRole::Sheet: return "sheet";
    case TFileRole::Block: return "block";
    default: return "whole";
  }
}

// Runs a call, turning whatever it throws into the message in the result.
template <typename TCall>
int Guarded(TCall call) {
  try {
    return call();
  } catch (const std::bad_alloc&) {
    SetResult("Not enough memory: the browser gives the viewer at most 2 GiB");
  } catch (const std::exception& failure) {
    SetResult(failure.what());
  }
  return 0;
}

TLBXFileContents& EntryOf(int number, int index) {
  const auto found = Archives.find(number);
  if (found == Archives.end()) throw Exception("No such archive is open");
  const TLBXFile& archive = *found->second.Archive;
  if (index < 0 || index >= archive.Count()) throw Exception("No such entry");
  return *archive.Items(index);
}

struct TConverterFailed {};

[[noreturn]] void ConverterFailed() { throw TConverterFailed{}; }

// A song as velmark converts it: the XMI behind the entry header in a scratch
// file, converted as one run of the program, its MIDI file under FileName.
void SongAsMidi(TLBXFileContents& entry, const std::string& fileName) {
  // A song that runs past the archive's end is cut short in the scratch file
  // and refused; the part written is not kept in the module's memory.
  try {
    entry.SaveBytesBehindHeader(ScratchXmi);
  } catch (...) {
    MemoryFiles::Remove(ScratchXmi);
    throw;
  }
  std::vector<std::uint8_t> xmi;
  MemoryFiles::Take(ScratchXmi, xmi);
  seqconv::quiet = 1;
  seqconv::loop = 0;
  seqconv::error_stream = nullptr;
  seqconv::failure_hook = ConverterFailed;
  seqconv::start_run();
  seqconv::dos_open_memory(seqconv::in, xmi.data(), xmi.size());
  seqconv::dos_create_memory(seqconv::out);
  try {
    seqconv::decode_xmi();
  } catch (const TConverterFailed&) {
    seqconv::dos_close(seqconv::in);
    seqconv::dos_close(seqconv::out);
    throw Exception("Error returned from '" + ConverterCommand + "', error code 1");
  }
  std::vector<std::uint8_t> midi = std::move(seqconv::out.memory);
  seqconv::dos_close(seqconv::in);
  seqconv::dos_close(seqconv::out);
  MemoryFiles::Put(ChangeFileExt(fileName, ".mid"), std::move(midi));
}

void RemoveOutputs(const TOutputPlan& plan) {
  for (const TPlannedFile& file : plan.Files) MemoryFiles::Remove(file.Name);
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE const std::uint8_t* vm_result() { return Result.data(); }
EMSCRIPTEN_KEEPALIVE std::uint32_t vm_result_size() { return static_cast<std::uint32_t>(Result.size()); }

// Opens the archive Name of Size bytes at Bytes (memory from malloc, which
// this call frees) and reads its directory as velmark does.
EMSCRIPTEN_KEEPALIVE int vm_open(const char* Name, std::uint8_t* Bytes, std::uint32_t Size) {
  std::unique_ptr<std::uint8_t, decltype(&std::free)> owned(Bytes, &std::free);
  return Guarded([&] {
    const int number = ++LastArchive;
    const std::string folder = ArchiveFolder + std::to_string(number) + "/";
    // A name as the system gives it, which holds no folder separator.
    std::string name = Name;
    for (char& c : name)
      if (c == '/') c = '_';
    if (name.empty() || name == "." || name == "..") name = "_" + name;
    const std::string path = folder + name;
    // Files are written in the output folder, under their bare names, as
    // velmark writes them beside an archive it is given by name.
    MemoryFiles::Put(path, MemoryFiles::TBytes(owned.get(), owned.get() + Size));
    owned.reset();
    auto archive = std::make_unique<TLBXFile>(name);
    try {
      MemoryFiles::SetFolder(folder);
      archive->ReadDirectory(true);
      MemoryFiles::SetFolder(OutputFolder);
    } catch (...) {
      MemoryFiles::SetFolder(OutputFolder);
      archive.reset();
      MemoryFiles::Remove(path);
      throw;
    }
    Archives[number] = {path, std::move(archive)};
    Result.clear();
    return number;
  });
}

// Closes the archive and lets its file go.
EMSCRIPTEN_KEEPALIVE void vm_close(int Archive) {
  const auto found = Archives.find(Archive);
  if (found == Archives.end()) return;
  const std::string path = found->second.Path;
  Archives.erase(found);
  MemoryFiles::Remove(path);
}

// Every entry: its kind as lbxtool list names it and as the entry model does,
// offset, size, and the files velmark writes of it, with what each shows.
EMSCRIPTEN_KEEPALIVE int vm_list(int Archive) {
  return Guarded([&] {
    const auto found = Archives.find(Archive);
    if (found == Archives.end()) throw Exception("No such archive is open");
    const TLBXFile& archive = *found->second.Archive;
    std::string json = "[";
    for (std::int32_t i = 0; i < archive.Count(); ++i) {
      const TLBXFileContents& entry = *archive.Items(i);
      const TOutputPlan plan = PlanOutputs(entry);
      if (i > 0) json += ",\n";
      json += "{\"offset\":" + std::to_string(entry.Offset) + ",\"size\":" + std::to_string(entry.Size) +
              ",\"listed\":" + Json(ListedKindName(plan.Kind)) + ",\"kind\":" + Json(EntryKindName(plan.Kind)) +
              ",\"name\":" + Json(ExtractFileName(entry.FileName)) + ",\"error\":" + Json(plan.Error) + ",\"files\":[";
      for (std::size_t f = 0; f < plan.Files.size(); ++f) {
        const TPlannedFile& file = plan.Files[f];
        if (f > 0) json += ",";
        json += "[" + Json(file.Name) + ",\"" + FormatWord(file.Format) + "\",\"" + RoleWord(file.Role) + "\"," +
                std::to_string(file.Piece) + "]";
      }
      json += "]}";
    }
    SetResult(json + "]");
    return 1;
  });
}

// Writes the entry's files as velmark does and hands them over; a failure
// keeps the files written before it, as velmark leaves them, and its message.
EMSCRIPTEN_KEEPALIVE int vm_export(int Archive, int Index) {
  return Guarded([&] {
    TLBXFileContents& entry = EntryOf(Archive, Index);
    const TOutputPlan plan = PlanOutputs(entry);
    TEntryWriters writers;
    writers.SongAsMidi = SongAsMidi;
    std::string error;
    try {
      entry.Export(plan, "", writers);
    } catch (const std::bad_alloc&) {
      error = "Not enough memory: the browser gives the viewer at most 2 GiB";
    } catch (const std::exception& failure) {
      error = failure.what();
    }
    std::vector<std::vector<std::uint8_t>> files;
    std::string json = "{\"files\":[";
    std::uint64_t total = 0;
    for (const TPlannedFile& file : plan.Files) {
      std::vector<std::uint8_t> bytes;
      if (!MemoryFiles::Take(file.Name, bytes)) continue;  // not written: the export stopped before
      total += bytes.size();
      if (total > MaxAnswerBytes) {
        RemoveOutputs(plan);
        throw Exception("The files of " + file.Name + " take more than " + std::to_string(MaxAnswerBytes >> 20) +
                        " MiB, more than the viewer holds at once");
      }
      if (files.size() > 0) json += ",";
      json += "[" + Json(file.Name) + "," + std::to_string(bytes.size()) + "]";
      files.push_back(std::move(bytes));
    }
    SetPackage(json + "],\"error\":" + Json(error) + "}", static_cast<std::size_t>(total));
    for (const auto& bytes : files) Result.insert(Result.end(), bytes.begin(), bytes.end());
    return 1;
  });
}

// A picture's frames as the page draws them, each as it stands after that
// frame, with the colours the picture draws in.
EMSCRIPTEN_KEEPALIVE int vm_frames(int Archive, int Index) {
  return Guarded([&] {
    const TLBXFileContents& entry = EntryOf(Archive, Index);
    const std::span<const std::uint8_t> bytes = entry.BytesOnward();
    const TPicture picture = DecodePicture(bytes);
    TPictureCanvas::CheckSize(picture.Width, picture.Height);
    const std::uint64_t frameBytes = std::uint64_t{4} * picture.Width * picture.Height;
    if (frameBytes * picture.FrameCount > MaxAnswerBytes)
      throw Exception("The " + std::to_string(picture.FrameCount) + " frames of " + std::to_string(picture.Width) +
                      " x " + std::to_string(picture.Height) + " pixels take more than " +
                      std::to_string(MaxAnswerBytes >> 20) + " MiB, more than the viewer shows at once");
    const TColorTable colors = picture.DrawnColors();
    std::string json = "{\"width\":" + std::to_string(picture.Width) + ",\"height\":" + std::to_string(picture.Height) +
                       ",\"frames\":" + std::to_string(picture.FrameCount) +
                       ",\"ownPalette\":" + (picture.HasOwnPalette() ? "true" : "false") +
                       ",\"firstColor\":" + std::to_string(picture.FirstColor) +
                       ",\"colorCount\":" + std::to_string(picture.ColorCount) + ",\"colors\":[";
    for (std::size_t c = 0; c < colors.size(); ++c) json += (c > 0 ? "," : "") + std::to_string(colors[c]);
    SetPackage(json + "]}", static_cast<std::size_t>(frameBytes * picture.FrameCount));
    // The frames follow the JSON part, each written in place.
    std::size_t at = Result.size();
    Result.resize(at + static_cast<std::size_t>(frameBytes * picture.FrameCount));
    TFrameLoop loop(picture, bytes, ExtractFileName(entry.FileName));
    loop.Add([&](unsigned, const TPictureCanvas& canvas) {
      std::uint8_t* out = Result.data() + at;
      for (unsigned y = 0; y < canvas.Height(); ++y) {
        const std::span<const std::uint8_t> codes = canvas.CodeRow(y), drawn = canvas.DrawnRow(y);
        for (std::size_t x = 0; x < codes.size(); ++x, out += 4) {
          const TColor c = colors[codes[x]];
          out[0] = static_cast<std::uint8_t>(RedOf(c));
          out[1] = static_cast<std::uint8_t>(GreenOf(c));
          out[2] = static_cast<std::uint8_t>(BlueOf(c));
          out[3] = drawn[x] ? 255 : 0;
        }
      }
      at += static_cast<std::size_t>(frameBytes);
    });
    loop.Finish();
    return 1;
  });
}

}  // extern "C"
