/*
 * Paints a JPEG, PNG or animated GIF stretched over a widget. set_picture sniffs the format and
 * fills either a still image or a movie, current_frame picks whichever is there, and paintEvent
 * draws a cached pixmap scaled to the box. A frame change drops that cache and asks for a repaint.
 * With no decodable picture the box shows its background colour.
 */
#include "ui/widgets/picture_box.h"

#include <QBuffer>
#include <QMouseEvent>
#include <QMovie>
#include <QPainter>
#include <QPixmap>

#include "ui/widgets/picture_decoder.h"

namespace sb {

struct PictureBox::Impl {
  QByteArray bytes;
  QColor background{240, 240, 240};
  QImage still;  // JPEG or PNG
  // GIF: the movie reads from the buffer, which reads from `bytes`.
  std::unique_ptr<QBuffer> buffer;
  std::unique_ptr<QMovie> movie;
  // The picture scaled to the box, made again when the box or frame changes.
  QPixmap scaled;
  qint64 scaled_key = 0;
};

PictureBox::PictureBox(QWidget* parent) : QWidget(parent), d_(std::make_unique<Impl>()) {
  // Tells Qt not to erase beneath the widget, so paintEvent must cover the whole rectangle itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

PictureBox::~PictureBox() {
  // The movie reads the buffer: stop it first.
  d_->movie.reset();
  d_->buffer.reset();
}

void PictureBox::set_picture(QByteArray bytes) {
  // Same order as in the destructor: the movie goes before its buffer, and both before the bytes
  // they read are replaced.
  d_->movie.reset();
  d_->buffer.reset();
  d_->still = QImage();
  d_->scaled = QPixmap();
  d_->bytes = std::move(bytes);

  const auto* raw = reinterpret_cast<const unsigned char*>(d_->bytes.constData());
  const auto size = static_cast<std::size_t>(d_->bytes.size());
  switch (sniff_picture_format(raw, size)) {
    case PictureFormat::jpeg:
      d_->still = decode_jpeg(raw, size);
      break;
    case PictureFormat::png:
      d_->still = decode_png(raw, size);
      break;
    case PictureFormat::gif: {
      d_->buffer = std::make_unique<QBuffer>(&d_->bytes);
      d_->buffer->open(QIODevice::ReadOnly);
      d_->movie = std::make_unique<QMovie>(d_->buffer.get(), QByteArray("gif"));
      if (!d_->movie->isValid()) {
        // A GIF that cannot be played leaves no frame, yet picture() still returns its bytes.
        d_->movie.reset();
        d_->buffer.reset();
        break;
      }
      d_->movie->setCacheMode(QMovie::CacheAll);
      connect(d_->movie.get(), &QMovie::frameChanged, this, [this] {
        d_->scaled = QPixmap();
        update();
      });
      d_->movie->start();
      break;
    }
    case PictureFormat::unknown:
      break;
  }
  update();
}

QByteArray PictureBox::picture() const { return d_->bytes; }

void PictureBox::set_background(const QColor& colour) {
  d_->background = colour;
  update();
}

QColor PictureBox::background() const { return d_->background; }

QImage PictureBox::current_frame() const {
  if (d_->movie) return d_->movie->currentImage();
  return d_->still;
}

bool PictureBox::animating() const {
  return d_->movie && d_->movie->state() == QMovie::Running;
}

void PictureBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), d_->background);
  const QImage frame = current_frame();
  if (frame.isNull() || width() <= 0 || height() <= 0) return;
  // Mixes the frame's identity with the box size, so a resize alone makes the pixmap stale: going
  // from 100 to 120 pixels wide changes the bits from 32 up.
  const qint64 key = frame.cacheKey() ^ (qint64(width()) << 32) ^ qint64(height()) << 48;
  if (d_->scaled.isNull() || d_->scaled_key != key) {
    // Stretched over the whole box, proportions not kept.
    d_->scaled = QPixmap::fromImage(
        frame.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    d_->scaled_key = key;
  }
  painter.drawPixmap(0, 0, d_->scaled);
}

void PictureBox::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) emit left_pressed();
  QWidget::mousePressEvent(event);
}

void PictureBox::mouseMoveEvent(QMouseEvent* event) {
  // With tracking on the move is consumed here; otherwise the base class ignores it and Qt offers
  // it to the parent.
  if (hasMouseTracking()) {
    emit mouse_moved();
    event->accept();
    return;
  }
  QWidget::mouseMoveEvent(event);
}

}  // namespace sb
