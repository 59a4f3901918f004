// The one QApplication of the uikit tests, and small helpers.
#pragma once

#include <QApplication>

namespace uikit_test {
QApplication& App();
}  // namespace uikit_test
