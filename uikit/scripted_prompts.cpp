/*
 * Each prompt is recorded first and then answered from the front of its own queue, so a test fills
 * the queues before the code runs and reads the records afterwards. Instances that nest must be
 * destroyed in reverse order, as each puts back the one it replaced.
 */
#include "uikit/scripted_prompts.h"

namespace uikit {

ScriptedPrompts::ScriptedPrompts() : previous_(InstalledPrompts()) { SetPrompts(this); }

ScriptedPrompts::~ScriptedPrompts() { SetPrompts(previous_); }

Answer ScriptedPrompts::MessageBox(const std::string& text, Icon icon, Buttons buttons) {
  messages.push_back({text, icon, buttons});
  if (!answers.empty()) {
    Answer a = answers.front();
    answers.pop_front();
    return a;
  }
  return NoAnswer(buttons);
}

Answer ScriptedPrompts::MessageBoxDefaultNo(const std::string& text, Icon icon) {
  const Answer answer = MessageBox(text, icon, Buttons::YesNo);
  // The call above has just added this record, so back() is the right one.
  messages.back().defaultButton = DefaultButton::No;
  return answer;
}

bool ScriptedPrompts::ChooseFile(const FileRequest& request, std::string& path) {
  fileRequests.push_back(request);
  if (files.empty()) return false;
  std::string next = files.front();
  files.pop_front();
  // A cancelled chooser leaves path as the caller had it.
  if (next.empty()) return false;
  path = next;
  return true;
}

bool ScriptedPrompts::ChooseColor(uint32_t& color) {
  ++colorRequests;
  if (colors.empty()) return false;
  int64_t next = colors.front();
  colors.pop_front();
  if (next < 0) return false;
  color = static_cast<uint32_t>(next);
  return true;
}

}  // namespace uikit
