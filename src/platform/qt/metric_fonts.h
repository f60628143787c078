// The three faces that documents name and the metric-compatible faces that
// stand in for them, so that lines wrap where they wrapped on the original
// platform.
#pragma once

#include <QString>

namespace platform::qt {

// The family to ask for a face: the face itself when it is installed,
// otherwise its metric-compatible stand-in ("Arial" -> "Liberation Sans",
// "Times New Roman" -> "Liberation Serif", "Courier New" -> "Liberation
// Mono") when that is installed, otherwise the face as given.
QString familyForFace(const QString& face);

// Loads the installed Liberation font files into the application when
// fontconfig knows neither a face nor its stand-in. True when all three
// stand-ins (or the faces themselves) are available afterwards.
bool ensureMetricFonts();

}  // namespace platform::qt
