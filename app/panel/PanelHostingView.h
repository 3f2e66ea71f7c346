#pragma once

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace vd {

// The root item of the notch panel's view tree. A wheel turn that no item
// under the pointer takes arrives here and goes to the leftmost Flickable
// of the tree (the clip list), so the list scrolls wherever the pointer is
// over the panel. With no Flickable the turn is dropped.
//
// `modalLayer` is set by a view that lays a prompt over the panel: clicks
// then never close it.
class PanelHostingView : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool modalLayer READ modalLayer WRITE setModalLayer NOTIFY modalLayerChanged)
 public:
  explicit PanelHostingView(QQuickItem* parent = nullptr);

  bool modalLayer() const { return modal_; }
  void setModalLayer(bool on);

  // The Flickable a stray wheel turn goes to: the leftmost in the tree's
  // depth-first order, the first of equals; none without one.
  QQuickItem* wheelTarget() const;

 signals:
  void modalLayerChanged();

 protected:
  void wheelEvent(QWheelEvent* event) override;

 private:
  bool modal_ = false;
};

}  // namespace vd
