// TABLES.LBX: two record tables whose fields start with readable names, so the
// listings show text beside the hex bytes.
#include <array>
#include <string_view>
#include <utility>

#include "LbxWriter.h"
#include "Samples.h"

using namespace testkit;

namespace {

// Table header: record count, record size; then the records back to back.
Bytes RecordTable(unsigned recordSize, const std::vector<Bytes>& records) {
  Bytes out;
  PutU16LE(out, static_cast<unsigned>(records.size()));
  PutU16LE(out, recordSize);
  for (const Bytes& record : records) PutBytes(out, record);
  return out;
}

// A name in a zero-padded field of the given width.
Bytes NameField(std::string_view name, std::size_t width) {
  Bytes field = FromText(name);
  field.resize(width, 0);
  return field;
}

struct Unit {
  std::string_view name;
  unsigned cost, attack, defence, moves;
};

// Unit records, 16 bytes: name[11], u16 cost, u8 attack, u8 defence, u8 moves.
Bytes UnitTable() {
  const Unit units[] = {
      {"Pikeman", 20, 2, 3, 1},  {"Archer", 30, 3, 1, 1},   {"Scout", 15, 1, 1, 3},
      {"Ranger", 40, 3, 2, 2},   {"Herald", 25, 0, 1, 2},   {"Ballista", 60, 5, 1, 1},
      {"Sentry", 35, 1, 4, 1},   {"Wagon", 50, 0, 2, 2},
  };
  std::vector<Bytes> records;
  for (const Unit& unit : units) {
    Bytes record = NameField(unit.name, 11);
    PutU16LE(record, unit.cost);
    PutU8(record, unit.attack);
    PutU8(record, unit.defence);
    PutU8(record, unit.moves);
    records.push_back(record);
  }
  return RecordTable(16, records);
}

// Ground records, 12 bytes: name[9], u8 movement cost, u8 food, u8 ore.
Bytes GroundTable() {
  const std::pair<std::string_view, std::array<unsigned, 3>> grounds[] = {
      {"Meadow", {1, 2, 0}}, {"Marsh", {3, 1, 0}}, {"Hills", {2, 0, 2}},
      {"Forest", {2, 1, 1}}, {"Desert", {1, 0, 1}}, {"Tundra", {2, 0, 0}},
  };
  std::vector<Bytes> records;
  for (const auto& [name, values] : grounds) {
    Bytes record = NameField(name, 9);
    for (unsigned value : values) PutU8(record, value);
    records.push_back(record);
  }
  return RecordTable(12, records);
}

}  // namespace

void MakeSampleTables(const std::string& folder) {
  WriteBytes(folder + "/TABLES.LBX", MakeLbx({UnitTable(), GroundTable()}));
}
