#pragma once

#include <ostream>

#include "plugin/parameterindexes.h"

// Pot and control indexes printed as their numbers in a failing check's message.
inline std::ostream& operator<< (std::ostream& out, potindex k) { return out << (int) k; }
inline std::ostream& operator<< (std::ostream& out, controlindex c) { return out << (int) c; }
