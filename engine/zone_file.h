#pragma once
// Zone files: the hot-spot shapes of one warp, as size / 16 records of four little-endian
// floats (yaw A, yaw B, pitch A, pitch B); bytes after the last whole record are ignored.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "script/script_records.h"

namespace zone_file {

constexpr size_t RecordSize = 16;

// The shapes of the records in bytes (size bytes), in file order, with their hit state clear.
std::vector<script::ZoneShape> parseShapes(const uint8_t* bytes, size_t size);

// The records of the shapes' four edges, in order: what parseShapes reads back.
std::vector<uint8_t> serialiseShapes(const std::vector<script::ZoneShape>& shapes);

}  // namespace zone_file
