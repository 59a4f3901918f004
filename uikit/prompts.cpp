/*
 * Sends each prompt to the installed implementation or, without one, to a fallback that needs no
 * user interface. CurrentPrompts() chooses anew on each call, so SetPrompts takes effect from the
 * next prompt on.
 */
#include "uikit/prompts.h"

#include <cstdio>

namespace uikit {
namespace {

class FallbackPrompts : public Prompts {
 public:
  Answer MessageBox(const std::string& text, Icon, Buttons buttons) override {
    std::fprintf(stderr, "%s\n", text.c_str());
    return NoAnswer(buttons);
  }
  // False means cancelled, so the caller's path keeps its old value.
  bool ChooseFile(const FileRequest&, std::string&) override { return false; }
  bool ChooseColor(uint32_t&) override { return false; }
};

FallbackPrompts fallback;
Prompts* installed = nullptr;

}  // namespace

Prompts& CurrentPrompts() { return installed ? *installed : fallback; }

void SetPrompts(Prompts* prompts) { installed = prompts; }

Prompts* InstalledPrompts() { return installed; }

Answer NoAnswer(Buttons buttons) {
  switch (buttons) {
    case Buttons::YesNo: return Answer::No;
    case Buttons::SaveDiscardCancel: return Answer::Cancel;
    case Buttons::Ok: break;
  }
  return Answer::Ok;
}

Answer MessageBox(const std::string& text, Icon icon, Buttons buttons) {
  return CurrentPrompts().MessageBox(text, icon, buttons);
}

Answer MessageBox(const std::string& text, Icon icon, Buttons buttons, DefaultButton defaultButton) {
  // Only this pairing has its own virtual method; for other button sets the requested default is
  // dropped and the box opens with its usual one.
  if (buttons == Buttons::YesNo && defaultButton == DefaultButton::No) {
    return CurrentPrompts().MessageBoxDefaultNo(text, icon);
  }
  return CurrentPrompts().MessageBox(text, icon, buttons);
}

}  // namespace uikit
