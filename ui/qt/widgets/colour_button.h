// ColourButton: an owner-drawn button with three colour pairs (text, fill):
// normal, pressed (left button held down on it) and focused (has the keyboard
// focus and is not pressed). Passing the mouse over it changes nothing.
//
// Drawn in this order: when focused a 1-pixel black frame, the rest one pixel
// smaller; the face in the state's fill; when pressed a 1-pixel frame in the
// shadow colour, else a raised 2-pixel edge; the caption centred, wrapped at
// words and line breaks, moved one pixel right and down while pressed; when
// focused a dotted focus rectangle 3 pixels inside the edge.
// clicked() is QAbstractButton's: released over it after a press, or Space.
#pragma once

#include <QAbstractButton>
#include <QColor>

namespace sb {

struct ColourPair {
  QColor text;
  QColor fill;
};

class ColourButton : public QAbstractButton {
  Q_OBJECT

 public:
  enum class State { normal, pressed, focused };

  explicit ColourButton(QWidget* parent = nullptr);

  void set_colours(ColourPair normal, ColourPair pressed, ColourPair focused);
  ColourPair colours(State state) const;
  // The state the button is drawn in now.
  State state() const;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ColourPair normal_{Qt::black, QColor(240, 240, 240)};
  ColourPair pressed_{Qt::black, QColor(240, 240, 240)};
  ColourPair focused_{Qt::black, QColor(240, 240, 240)};
};

}  // namespace sb
