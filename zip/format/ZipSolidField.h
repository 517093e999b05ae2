// The solid-group extra field of compact packages' entries: finding it and writing it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace zipsolid {

// Where an entry's data lies in its group's Zstandard frame.
struct SolidPosition {
    std::uint32_t group = 0;
    std::uint32_t position = 0;  // 0: the entry's data starts the frame
};

// The position an extra field holds; none when the field is missing, its length is not the
// field's, or the extra field's records run past its end.
std::optional<SolidPosition> FindSolidPosition(const unsigned char* extra, std::size_t extraBytes);

// The field's record (header id, length, data) appended to an extra field.
void AppendSolidField(std::string& extra, const SolidPosition& where);

}  // namespace zipsolid
