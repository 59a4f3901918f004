// The one QApplication of a test program.
#pragma once

#include <QApplication>

namespace kvtest {

// Makes the test program's application on the first call, set up for the named program as its
// main sets it up (the Qt prompts installed); later calls return the same one. The platform is
// offscreen unless QT_QPA_PLATFORM says otherwise.
QApplication& App(const char* program);

}  // namespace kvtest
