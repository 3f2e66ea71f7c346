#pragma once

namespace vd {

// The text item that has the panel's keyboard focus, for the key map's
// editing commands. Read-only text still has a selection to copy.
class FocusedText {
 public:
  virtual ~FocusedText() = default;

  virtual bool editable() const = 0;
  virtual bool hasSelection() const = 0;
  virtual void selectAll() = 0;
  virtual void cut() = 0;
  virtual void copy() = 0;
  virtual void paste() = 0;
  virtual void undo() = 0;
  virtual void redo() = 0;
};

}  // namespace vd
