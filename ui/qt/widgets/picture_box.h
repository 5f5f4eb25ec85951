// PictureBox: fills its rectangle with its background colour, then draws its
// picture stretched over the whole box (proportions not kept).
//
// Accepts JPEG and PNG (decoded from memory with libjpeg / libpng) and GIF
// (played through QMovie, so an animated GIF keeps running). Bytes that do
// not decode leave just the background; nothing is reported.
// UI thread only.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QWidget>
#include <memory>

namespace sb {

class PictureBox : public QWidget {
  Q_OBJECT

 public:
  explicit PictureBox(QWidget* parent = nullptr);
  ~PictureBox() override;

  // Shows the picture in `bytes`. The bytes may wrap embedded data without a
  // copy (QByteArray::fromRawData); the box keeps the QByteArray as given.
  void set_picture(QByteArray bytes);
  // The bytes last given to set_picture (empty when none).
  QByteArray picture() const;

  void set_background(const QColor& colour);
  QColor background() const;

  // The picture at its own size (a still is decoded afresh for each call),
  // or a null image when the bytes did not decode (or no picture was set).
  // For tests and for anyone who must know.
  QImage current_frame() const;
  // True while an animated picture is running: only while the box is shown
  // (an animation out of sight would wake the program for nothing).
  bool animating() const;

 signals:
  // Left button pressed inside the box.
  void left_pressed();
  // Pointer moved over the box (needs setMouseTracking(true) to fire
  // without a button held; the builder sets it where a handler is bound).
  void mouse_moved();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
};

}  // namespace sb
