// The application of the uikit tests.
#pragma once

#include <QApplication>

#include "tests/support/app.h"

namespace uikit_test {
inline QApplication& App() { return kvtest::App("uikit test"); }
}  // namespace uikit_test
