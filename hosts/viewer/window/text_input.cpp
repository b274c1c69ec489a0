// text_input.cpp - the resize callback that lets ImGui grow a std::string.
#include "text_input.h"

namespace fogviewer {
namespace {

int resize(ImGuiInputTextCallbackData *data) {
  if (data->EventFlag == ImGuiInputTextFlags_CallbackResize) {
    auto *text = static_cast<std::string *>(data->UserData);
    text->resize(static_cast<std::size_t>(data->BufTextLen));
    data->Buf = text->data();
  }
  return 0;
}

} // namespace

bool inputText(const char *id, std::string &text, ImGuiInputTextFlags flags) {
  // ImGui writes the terminator into the buffer: give it room for one.
  text.reserve(text.size() + 1);
  return ImGui::InputText(id, text.data(), text.capacity() + 1,
                          flags | ImGuiInputTextFlags_CallbackResize, resize, &text);
}

} // namespace fogviewer
