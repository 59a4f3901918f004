// Readable GoogleTest output for curve points.
#pragma once

#include <ostream>

#include "lumetra/curve/curve.h"

inline void PrintTo(const CurvePoint& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }
