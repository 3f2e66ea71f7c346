#include "app/snippets/SnippetTyping.h"

#include <string>

#include "core/text/Graphemes.h"
#include "core/text/UnicodeText.h"

namespace vd::SnippetTyping {

std::vector<KeyStroke> strokes(std::size_t deleting, std::string_view text, std::string_view then,
                               std::int64_t caretFromEnd) {
  std::vector<KeyStroke> out;
  if (deleting > 0) out.push_back(KeyStroke::press(KeyStroke::Key::backSpace, int(deleting)));

  const std::string body = UnicodeText::isValidUtf8(text) ? std::string(text) : UnicodeText::repaired(text);
  std::string buffer;
  int units = 0;
  auto send = [&] {
    if (buffer.empty()) return;
    out.push_back(KeyStroke::chars(std::move(buffer)));
    buffer.clear();
    units = 0;
  };
  Graphemes g(body);
  for (std::size_t pos = 0; pos < body.size();) {
    const std::size_t next = g.after(pos);
    const std::string_view ch(body.data() + pos, next - pos);
    pos = next;
    if (ch == "\n" || ch == "\r") {
      send();
      out.push_back(KeyStroke::press(KeyStroke::Key::returnKey));
      continue;
    }
    buffer.append(ch);
    for (std::size_t p = 0; p < ch.size();) units += UnicodeText::decode(ch, p) > 0xFFFF ? 2 : 1;
    if (units >= kChunkUnits) send();
  }
  send();

  if (caretFromEnd >= 1) {
    out.push_back(KeyStroke::press(KeyStroke::Key::left, int(caretFromEnd)));
  } else if (then == "\t") {
    out.push_back(KeyStroke::press(KeyStroke::Key::tab));
  } else if (!then.empty()) {
    out.push_back(KeyStroke::chars(std::string(then)));
  }
  return out;
}

}  // namespace vd::SnippetTyping
