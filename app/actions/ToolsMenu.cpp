#include "app/actions/ToolsMenu.h"

#include <cctype>

#include "core/text/Transforms.h"

namespace vd::ToolsMenu {

namespace {

ToolsEntry run(std::string title, std::string key, AIAction action, RewriteStyle style = RewriteStyle::shorter,
               std::string language = "English") {
  ToolsEntry e;
  e.kind = ToolsEntry::Kind::aiAction;
  e.title = std::move(title);
  e.key = std::move(key);
  e.action = action;
  e.style = style;
  e.language = std::move(language);
  return e;
}

ToolsEntry submenu(std::string title, std::vector<ToolsEntry> entries) {
  ToolsEntry e;
  e.kind = ToolsEntry::Kind::submenu;
  e.title = std::move(title);
  e.entries = std::move(entries);
  return e;
}

ToolsEntry plain(ToolsEntry::Kind kind, std::string title = {}, std::string key = {}) {
  ToolsEntry e;
  e.kind = kind;
  e.title = std::move(title);
  e.key = std::move(key);
  return e;
}

std::string capitalised(std::string_view word) {
  std::string s(word);
  if (!s.empty()) s[0] = char(std::toupper(static_cast<unsigned char>(s[0])));
  return s;
}

// The actions as the submenu lists them; built once.
const std::vector<ToolsEntry>& aiActions() {
  static const std::vector<ToolsEntry> list = [] {
    std::vector<ToolsEntry> out;
    out.push_back(run("Summarize", "summarise", AIAction::summarise));
    out.push_back(run("Fix spelling and grammar", "fix", AIAction::fix));
    std::vector<ToolsEntry> styles;
    for (RewriteStyle s : allRewriteStyles)
      styles.push_back(run(capitalised(rawValue(s)), "rewrite:" + std::string(rawValue(s)), AIAction::rewrite, s));
    out.push_back(submenu("Rewrite", std::move(styles)));
    std::vector<ToolsEntry> targets;
    for (const auto& l : languages())
      targets.push_back(run(l, "translate:" + l, AIAction::translate, RewriteStyle::shorter, l));
    out.push_back(submenu("Translate", std::move(targets)));
    out.push_back(plain(ToolsEntry::Kind::customInstruction, "Custom instruction\u2026", "custom"));
    out.push_back(plain(ToolsEntry::Kind::divider));
    out.push_back(plain(ToolsEntry::Kind::suggestLabel, "Suggest title and tags", "suggest"));
    return out;
  }();
  return list;
}

const ToolsEntry* findIn(const std::vector<ToolsEntry>& list, const std::string& key) {
  for (const auto& e : list) {
    if (!e.key.empty() && e.key == key) return &e;
    if (const ToolsEntry* inner = findIn(e.entries, key)) return inner;
  }
  return nullptr;
}

}  // namespace

const std::vector<std::string>& languages() {
  static const std::vector<std::string> list = {"English", "German", "Spanish", "French", "Italian"};
  return list;
}

std::vector<ToolsEntry> content(bool aiEnabled, const std::optional<std::string>& blockReason) {
  std::vector<ToolsEntry> out;
  for (const auto& group : Transforms::groups()) {
    std::vector<ToolsEntry> entries;
    for (const auto& t : Transforms::all())
      if (t.group == group) entries.push_back(plain(ToolsEntry::Kind::transform, t.title, t.id));
    out.push_back(submenu(group, std::move(entries)));
  }
  if (!aiEnabled) return out;
  out.push_back(plain(ToolsEntry::Kind::divider));
  if (blockReason)
    out.push_back(submenu("AI actions", {plain(ToolsEntry::Kind::reason, *blockReason)}));
  else
    out.push_back(submenu("AI actions", aiActions()));
  return out;
}

std::optional<ToolsEntry> aiEntry(const std::string& key) {
  if (const ToolsEntry* e = findIn(aiActions(), key)) return *e;
  return std::nullopt;
}

}  // namespace vd::ToolsMenu
