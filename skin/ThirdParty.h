#pragma once

#include <QString>

namespace quarrow {

// The section of a widget whose class is exactly `className`, or an empty
// text when no list holds it.
QString ThirdPartySection(const char* className);

}  // namespace quarrow
