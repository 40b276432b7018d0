/*
 * Hashes the file's base name into a segment and packs line and column into the offset.
 */
#include "runtime/errors/error_location.h"

#include <string_view>

namespace velko {

ErrorLocation location_of(const CallSite& call) {
  std::string_view file = call.file;
  // Without a slash, npos + 1 wraps to 0 and the whole name stays.
  file.remove_prefix(file.find_last_of('/') + 1);
  std::uint32_t hash = 2166136261u;  // FNV-1a over the file's own name
  for (char c : file)
    hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  auto segment = static_cast<std::uint16_t>(0x1000 + (hash & 0x0FFF) * 0x10);
  auto offset = static_cast<std::uint16_t>((call.line << 7) + (call.column & 0x7F));
  return {segment, offset};
}

}  // namespace velko
