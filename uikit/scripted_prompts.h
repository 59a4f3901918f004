// Scripted prompts for tests: records every message and chooser shown and answers from
// queues. No Qt, so tests of libraries without a window can use it too.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "uikit/prompts.h"

namespace uikit {

// A scripted implementation for tests: records everything shown and answers
// from queues. An empty answer queue gives Ok for OK boxes, No for Yes/No boxes and Cancel
// for Save/Discard/Cancel boxes, and cancels choosers.
class ScriptedPrompts : public Prompts {
 public:
  struct Shown {
    std::string text;
    Icon icon;
    Buttons buttons;
    DefaultButton defaultButton = DefaultButton::First;
  };

  ScriptedPrompts();   // installs itself
  ~ScriptedPrompts() override;  // restores what was installed before

  Answer MessageBox(const std::string& text, Icon icon, Buttons buttons) override;
  Answer MessageBoxDefaultNo(const std::string& text, Icon icon) override;
  bool ChooseFile(const FileRequest& request, std::string& path) override;
  bool ChooseColor(uint32_t& color) override;

  std::deque<Answer> answers;            // next message box answers
  std::deque<std::string> files;         // next chosen paths; "" cancels
  std::deque<int64_t> colors;            // next colours; -1 cancels

  std::vector<Shown> messages;           // every message box shown, in order
  std::vector<FileRequest> fileRequests; // every file chooser shown, in order
  int colorRequests = 0;

 private:
  Prompts* previous_;
};

}  // namespace uikit
