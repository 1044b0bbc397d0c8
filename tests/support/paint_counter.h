// Counts the paint events a widget receives, installed as its event filter.
#pragma once

#include <QEvent>
#include <QObject>

namespace bio {

class PaintCounter : public QObject {
 public:
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    paints += event->type() == QEvent::Paint;
    return false;
  }
};

}  // namespace bio
