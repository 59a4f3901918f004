// The Qt implementation of the prompts (prompts.h) and the start-up of a program's user interface.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "uikit/prompts.h"

class QApplication;
class QMessageBox;
class QWidget;

namespace uikit {

// Message boxes (QMessageBox, the program's name as title; Icon::Exclamation is the warning
// icon), file Open / Save As (QFileDialog, Qt's own dialog: the "desc|pattern|...||" filters,
// "*.*" meaning every file, patterns matched ignoring case, default extension added when the
// typed name has none, initial name or path, file-must-exist, overwrite prompt; there is no
// read-only box) and the colour chooser (QColorDialog, colours 0x00BBGGRR).
class QtPrompts : public Prompts {
 public:
  explicit QtPrompts(std::string programName);
  Answer MessageBox(const std::string& text, Icon icon, Buttons buttons) override;
  Answer MessageBoxDefaultNo(const std::string& text, Icon icon) override;
  bool ChooseFile(const FileRequest& request, std::string& path) override;
  bool ChooseColor(uint32_t& color) override;
  const std::string& ProgramName() const { return name_; }

 private:
  std::string name_;
};

// The message box QtPrompts shows, not yet shown: title, plain text, icon, buttons, default button.
std::unique_ptr<QMessageBox> MakeMessageBox(const std::string& title, const std::string& text, Icon icon,
                                            Buttons buttons, DefaultButton defaultButton,
                                            QWidget* parent = nullptr);

// Installs a QtPrompts for the program (kept until exit) and returns it.
QtPrompts& InstallQtPrompts(const std::string& programName);

// What a program calls first: the Fusion style (with 13-pixel check box and radio indicators),
// the dialog font as the application font, the
// application name, and InstallQtPrompts(programName).
void InitApplication(QApplication& app, const std::string& programName);

// The program name given to InitApplication / InstallQtPrompts ("" before).
const std::string& ProgramName();

// Translations of the prompt requests (exposed for tests).
// "Configuration files (*.cfg)|*.cfg|All Files (*.*)|*.*||" -> Qt name filters.
std::string QtNameFilters(const std::string& filter);
uint32_t ColorRefFromRgb(int r, int g, int b);   // 0x00BBGGRR
void RgbFromColorRef(uint32_t color, int& r, int& g, int& b);

}  // namespace uikit
