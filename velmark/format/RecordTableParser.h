// Record tables read back from their text listing (the listing is drawn in
// format/RecordTable.h). The hexadecimal column holds the bytes; the character
// column after it is not read. Lines may end in CR LF or LF alone; a character
// column that holds line breaks of its own is passed over whole when it still
// shows the record's bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The table's bytes: u16 record count, u16 record size, the records. Name is
// the file the messages name; a line that does not parse raises Exception with
// its line number ("NAME line 7: ...").
std::vector<std::uint8_t> ParseRecordListing(const std::string& Text, const std::string& Name);
