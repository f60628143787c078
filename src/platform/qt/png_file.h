// Writing an image as a PNG file: 8-bit RGB, rows unfiltered, compressed at
// zlib's fastest level. A page of text is mostly long runs of one colour,
// which the fastest level already packs well; the filters that a general
// PNG writer tries on every row cost more than all of the compression.
#pragma once

#include <QImage>

#include "platform/byte_sink.h"

namespace platform::qt {

// The colours of the image, without alpha. False when the image is null or
// cannot be converted, or when the sink fails (it keeps the reason); what
// becomes of bytes already written is the sink owner's matter.
bool writePng(const QImage& image, ByteSink& sink);

}  // namespace platform::qt
