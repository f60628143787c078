// The document file while it is loaded: opened for reading, measured, read
// strictly in order through one 2,048-byte read buffer, closed. Every
// failure is a run-time error; nothing here returns one.
#pragma once

#include <cstdint>
#include <string>

namespace yox {

// The longest name handed to the open service. A longer name is refused
// rather than cut, since a cut name may open a different file.
inline constexpr std::size_t DOCUMENT_NAME_MAX = 240;
inline constexpr std::uint16_t DOCUMENT_READ_CHUNK = 2048;
// The longest document: its length must fit in 16 bits.
inline constexpr std::uint32_t DOCUMENT_MAX_BYTES = 0xFFFF;

// Obtains the read buffer at the first call and keeps it for later ones
// (-12 when it cannot be obtained), then opens the named file for reading
// (-2 when that fails, the name is too long or it names no regular file).
void openDocumentFile(const std::string& name);
// The file's size; leaves the file pointer at the start.
std::int32_t measureDocumentFile();
// Copies `count` bytes of the file to `destination`: 77 before any byte is
// moved when the count does not fit in 16 bits, -13 when a read fails. A
// file that ends early ends the read quietly, the rest of the destination
// filled with zeros.
void readDocumentFile(std::uint8_t* destination, std::uint32_t count);
// Closes the file if one is open.
void closeDocumentFile();

}  // namespace yox
