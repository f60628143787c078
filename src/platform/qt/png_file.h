// Writing an image as a PNG file: 8-bit RGB, rows unfiltered, compressed at
// zlib's fastest level. A page of text is mostly long runs of one colour,
// which the fastest level already packs well; the filters that a general
// PNG writer tries on every row cost more than all of the compression.
#pragma once

#include <QImage>
#include <string>

namespace platform::qt {

// The colours of the image, without alpha. False when the file cannot be
// written; a file left unfinished is removed.
bool writePngFile(const QImage& image, const std::string& path);

}  // namespace platform::qt
