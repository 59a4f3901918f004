// The prompts a program shows the user: message boxes, the file Open and Save As
// choosers and the colour chooser. Everything goes through one replaceable
// interface so that tests can script the answers and see what was shown.
//
// This header and prompts.cpp use no Qt, so code without a user interface of its
// own (the printer tests, for example) can show messages through it. The Qt
// implementation lives in the uikit library and is installed by the programs.
//
// Texts are UTF-8. Callers convert configuration texts (Windows-1252) first.
#pragma once

#include <cstdint>
#include <string>

namespace uikit {

enum class Icon { None, Information, Exclamation, Error };  // Exclamation is the warning icon
// SaveDiscardCancel: the question before changed work is closed ("Save", "Discard", "Cancel";
// Esc and the close box answer Cancel).
enum class Buttons { Ok, YesNo, SaveDiscardCancel };
enum class Answer { Ok, Yes, No, Cancel, Save, Discard };
// The button that Enter presses and that has the focus when a box opens: its first one (OK, Yes,
// Save), or No, for questions whose Yes does something that cannot be undone.
enum class DefaultButton { First, No };

// A file chooser request. Filters use the "description|pattern|description|pattern||" form.
struct FileRequest {
  bool open = true;              // Open (true) or Save As (false)
  std::string filter;
  std::string defaultExtension;  // without the dot; added when the chosen name has none
  std::string initialName;       // proposed file name or full path
  std::string title;             // empty: the chooser's own title
  bool fileMustExist = false;
  bool overwritePrompt = false;
};

class Prompts {
 public:
  virtual ~Prompts() = default;
  // Shows a message box with the program's name as its title.
  virtual Answer MessageBox(const std::string& text, Icon icon, Buttons buttons) = 0;
  // A Yes/No box whose default button is No. Without an override it is the plain Yes/No box.
  virtual Answer MessageBoxDefaultNo(const std::string& text, Icon icon) {
    return MessageBox(text, icon, Buttons::YesNo);
  }
  // Returns true and the chosen full path, or false when the user cancelled.
  virtual bool ChooseFile(const FileRequest& request, std::string& path) = 0;
  // Colours are 0x00BBGGRR. Returns true and the chosen colour, or false when cancelled.
  virtual bool ChooseColor(uint32_t& color) = 0;
};

// The prompts in force. Without an installed implementation, messages go to
// standard error and every question is answered No / Cancel (SaveDiscardCancel: Cancel).
Prompts& CurrentPrompts();
// Installs an implementation (not owned); nullptr restores the fallback.
void SetPrompts(Prompts* prompts);
// The installed implementation; nullptr when the fallback is in force.
Prompts* InstalledPrompts();

// What a question gets when nobody answers it: Ok, No for Yes/No, Cancel for SaveDiscardCancel.
Answer NoAnswer(Buttons buttons);

// Shortcuts through CurrentPrompts().
Answer MessageBox(const std::string& text, Icon icon = Icon::None, Buttons buttons = Buttons::Ok);
// With the default button chosen (DefaultButton::No counts for Yes/No boxes only).
Answer MessageBox(const std::string& text, Icon icon, Buttons buttons, DefaultButton defaultButton);

}  // namespace uikit
