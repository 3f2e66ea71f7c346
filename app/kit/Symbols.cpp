#include "app/kit/Symbols.h"

namespace vd::Symbols {

const std::map<std::string, Glyph, std::less<>>& table() {
  static const std::map<std::string, Glyph, std::less<>> names{
      {"accessibility", {"human", 0xF2E6}},
      {"arrow.down", {"arrow-down", 0xF045}},
      {"arrow.triangle.merge", {"call-merge", 0xF0F8}},
      {"arrow.up", {"arrow-up", 0xF05D}},
      {"arrow.up.forward.app", {"open-in-new", 0xF3CC}},
      {"checkmark", {"check", 0xF12C}},
      {"checkmark.circle.fill", {"check-circle", 0xF5E0}},
      {"chevron.down", {"chevron-down", 0xF140}},
      {"chevron.left.forwardslash.chevron.right", {"code-tags", 0xF174}},
      {"chevron.right", {"chevron-right", 0xF142}},
      {"circle", {"radiobox-blank", 0xF43D}},
      {"clock", {"clock", 0xF150}},
      {"clock.arrow.circlepath", {"history", 0xF2DA}},
      {"command", {"apple-keyboard-command", 0xF633}},
      {"curlybraces", {"code-braces", 0xF169}},
      {"doc", {"file-outline", 0xF224}},
      {"doc.on.clipboard", {"clipboard-text", 0xF14E}},
      {"doc.on.clipboard.fill", {"clipboard-text", 0xF14E}},
      {"doc.on.doc", {"content-copy", 0xF18F}},
      {"dot.case", {"alphabetical", 0xF02C}},
      {"exclamationmark.circle", {"alert-circle-outline", 0xF5D6}},
      {"exclamationmark.circle.fill", {"alert-circle", 0xF028}},
      {"exclamationmark.triangle.fill", {"alert", 0xF026}},
      {"eye", {"eye", 0xF208}},
      {"eye.slash", {"eye-off", 0xF209}},
      {"eyedropper.halffull", {"eyedropper-variant", 0xF20B}},
      {"gearshape", {"settings", 0xF493}},
      {"hand.point.up.left", {"cursor-pointer", 0xF1B7}},
      {"hand.raised", {"hand-pointing-right", 0xF2C7}},
      {"hand.tap.fill", {"cursor-pointer", 0xF1B7}},
      {"internaldrive", {"harddisk", 0xF2CA}},
      {"keyboard", {"keyboard", 0xF30C}},
      {"largecircle.fill.circle", {"radiobox-marked", 0xF43E}},
      {"line.3.horizontal.decrease", {"filter-variant", 0xF236}},
      {"link", {"link-variant", 0xF339}},
      {"list.number", {"format-list-numbers", 0xF27B}},
      {"lock.circle.fill", {"lock", 0xF33E}},
      {"lock.fill", {"lock", 0xF33E}},
      {"lock.shield", {"security", 0xF483}},
      {"magnifyingglass", {"magnify", 0xF349}},
      {"minus.circle", {"minus-circle-outline", 0xF377}},
      {"number", {"pound", 0xF423}},
      {"number.circle.fill", {"numeric", 0xF3A0}},
      {"pause.circle", {"pause-circle-outline", 0xF3E6}},
      {"pause.circle.fill", {"pause-circle", 0xF3E5}},
      {"photo", {"image", 0xF2E9}},
      {"pin", {"pin", 0xF403}},
      {"pin.fill", {"pin", 0xF403}},
      {"plus", {"plus", 0xF415}},
      {"plus.forwardslash.minus", {"calculator", 0xF0EC}},
      {"qrcode", {"qrcode", 0xF432}},
      {"qrcode.viewfinder", {"qrcode-scan", 0xF433}},
      {"rectangle.dashed.and.paperclip", {"selection", 0xF489}},
      {"rectangle.stack", {"layers", 0xF328}},
      {"return", {"keyboard-return", 0xF311}},
      {"safari", {"web", 0xF59F}},
      {"sparkles", {"auto-fix", 0xF068}},
      {"square.on.square", {"content-duplicate", 0xF191}},
      {"square.stack", {"layers", 0xF328}},
      {"tag", {"tag", 0xF4F9}},
      {"text.alignleft", {"format-align-left", 0xF262}},
      {"text.append", {"note-text", 0xF39E}},
      {"text.badge.plus", {"note-plus", 0xF39C}},
      {"text.line.first.and.arrowtriangle.forward", {"playlist-play", 0xF411}},
      {"textformat", {"format-text", 0xF284}},
      {"timer", {"timer", 0xF51B}},
      {"trash", {"delete", 0xF1C0}},
      {"viewfinder", {"crop-free", 0xF19F}},
      {"wand.and.stars", {"auto-fix", 0xF068}},
      {"xmark.circle", {"close-circle-outline", 0xF15A}},
  };
  return names;
}

std::optional<Glyph> glyph(std::string_view name) {
  const auto& t = table();
  if (auto it = t.find(name); it != t.end()) return it->second;
  return std::nullopt;
}

}  // namespace vd::Symbols
