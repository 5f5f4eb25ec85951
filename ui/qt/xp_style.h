// XpStyle: the XP-look skin (silver) for push buttons and drop-down lists:
// gradient-filled faces, thin rounded frames, and a 1-pixel frame of
// RGB(198,197,215) on the list. Only the look changes; sizes and metrics
// are the base style's. Every other control is drawn by the base style.
#pragma once

#include <QColor>
#include <QProxyStyle>

namespace sb {

class XpStyle : public QProxyStyle {
  Q_OBJECT

 public:
  static inline const QColor kListFrame{198, 197, 215};

  XpStyle();

  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                          QPainter* painter, const QWidget* widget = nullptr) const override;
  void polish(QWidget* widget) override;
  void unpolish(QWidget* widget) override;
  using QProxyStyle::polish;
  using QProxyStyle::unpolish;
};

}  // namespace sb
