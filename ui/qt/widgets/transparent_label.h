// TransparentLabel: text without a background. The parent shows through;
// the label draws only its text, left-aligned, ampersands as they are (no
// mnemonic). With word wrap it wraps at words from the top; without, it is
// one line centred vertically. UI thread only (workers hand moves over).
#pragma once

#include <QColor>
#include <QPainter>
#include <QPixmap>
#include <QRegion>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>

#include "ui/qt/widgets/wrapped_text.h"

namespace sb {

class TransparentLabel : public QWidget {
  Q_OBJECT

 public:
  explicit TransparentLabel(QWidget* parent = nullptr);

  QString text() const { return text_; }
  void setText(const QString& text);

  void set_word_wrap(bool on);
  bool word_wrap() const { return wrap_; }
  void set_text_colour(const QColor& colour);
  QColor text_colour() const { return colour_; }
  // Distance between wrapped lines in pixels; 0: the font's own.
  void set_line_pitch(int pitch);
  int line_pitch() const { return pitch_; }
  // What lies beneath the label, drawn by `backdrop` with the painter in the
  // parent's coordinates: the label then paints it itself and Qt takes the
  // label as opaque, so a move shifts the pixels already drawn and paints
  // only the strip it uncovers, instead of the parent and the label over
  // their whole area. For a label that moves often over a parent whose
  // drawing `backdrop` repeats and that has no other children beneath it.
  // `fixed` (parent's coordinates) is where the backdrop does not move with
  // the label (a frame's outline): repainted after every move, as the shifted
  // pixels carried it along, and painted at once, within the move. The text
  // of such a label is drawn once and kept while it stays the same. An empty
  // function: transparent again.
  using Backdrop = std::function<void(QPainter&)>;
  void set_backdrop(Backdrop backdrop, QRegion fixed = {});

 signals:
  // Left button pressed inside the label.
  void left_pressed();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void text_changed();
  void draw_text(QPainter& painter);

  QString text_;
  QColor colour_{Qt::black};
  bool wrap_ = false;
  int pitch_ = 0;
  Backdrop backdrop_;
  QRegion fixed_;
  WrappedTextCache wrapped_;
  QPixmap text_layer_;  // the text alone over transparency (with a backdrop)
  QSize text_layer_for_;
};

}  // namespace sb
