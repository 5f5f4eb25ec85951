#include "ui/qt/widgets/picture_box.h"

#include <QBuffer>
#include <QMouseEvent>
#include <QMovie>
#include <QPainter>
#include <QPixmap>

#include "ui/qt/widgets/picture_decoder.h"

namespace sb {

struct PictureBox::Impl {
  QByteArray bytes;
  QColor background{240, 240, 240};
  // JPEG or PNG: only the bytes are kept. They are decoded when the box is
  // painted, straight to about the box's size, so that a full-size picture
  // never stays in memory and a box on a page not shown costs nothing.
  PictureFormat still = PictureFormat::unknown;
  bool still_failed = false;  // the bytes were found not to decode
  // GIF: the movie reads from the buffer, which reads from `bytes`.
  std::unique_ptr<QBuffer> buffer;
  std::unique_ptr<QMovie> movie;
  // The picture scaled to the box. Two are kept because the gallery zooms a
  // box on hover and back, and each size would otherwise decode again.
  struct Scaled {
    QPixmap pixmap;
    qint64 key = 0;
  };
  Scaled scaled[2];

  void forget_scaled() {
    for (Scaled& s : scaled) s = Scaled{};
  }
  const QPixmap* find_scaled(qint64 key) const {
    for (const Scaled& s : scaled) {
      if (!s.pixmap.isNull() && s.key == key) return &s.pixmap;
    }
    return nullptr;
  }
  const QPixmap& keep_scaled(qint64 key, QPixmap pixmap) {
    scaled[1] = std::move(scaled[0]);
    scaled[0] = Scaled{std::move(pixmap), key};
    return scaled[0].pixmap;
  }
  QImage decode_still(QSize at_least) const {
    const auto* raw = reinterpret_cast<const unsigned char*>(bytes.constData());
    const auto n = static_cast<std::size_t>(bytes.size());
    if (still == PictureFormat::jpeg) return decode_jpeg(raw, n, at_least);
    if (still == PictureFormat::png) return decode_png(raw, n);
    return {};
  }
};

namespace {

qint64 size_key(QSize size) { return (qint64(size.width()) << 32) ^ (qint64(size.height()) << 48); }

// Stretched over the whole box, proportions not kept.
QPixmap stretched(const QImage& image, QSize size) {
  if (image.size() == size) return QPixmap::fromImage(image);
  return QPixmap::fromImage(image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

}  // namespace

PictureBox::PictureBox(QWidget* parent) : QWidget(parent), d_(std::make_unique<Impl>()) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

PictureBox::~PictureBox() {
  // The movie reads the buffer: stop it first.
  d_->movie.reset();
  d_->buffer.reset();
}

void PictureBox::set_picture(QByteArray bytes) {
  d_->movie.reset();
  d_->buffer.reset();
  d_->still = PictureFormat::unknown;
  d_->still_failed = false;
  d_->forget_scaled();
  d_->bytes = std::move(bytes);

  const auto* raw = reinterpret_cast<const unsigned char*>(d_->bytes.constData());
  const auto size = static_cast<std::size_t>(d_->bytes.size());
  const PictureFormat format = sniff_picture_format(raw, size);
  switch (format) {
    case PictureFormat::jpeg:
    case PictureFormat::png: d_->still = format; break;
    case PictureFormat::gif: {
      d_->buffer = std::make_unique<QBuffer>(&d_->bytes);
      d_->buffer->open(QIODevice::ReadOnly);
      d_->movie = std::make_unique<QMovie>(d_->buffer.get(), QByteArray("gif"));
      if (!d_->movie->isValid()) {
        d_->movie.reset();
        d_->buffer.reset();
        break;
      }
      d_->movie->setCacheMode(QMovie::CacheAll);
      connect(d_->movie.get(), &QMovie::frameChanged, this, [this] {
        d_->forget_scaled();
        update();
      });
      d_->movie->start();
      if (!isVisible()) d_->movie->setPaused(true);
      break;
    }
    case PictureFormat::unknown: break;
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
  if (d_->still_failed) return {};
  // Decoded afresh at full size: only callers who ask pay for it.
  return d_->decode_still(QSize());
}

bool PictureBox::animating() const { return d_->movie && d_->movie->state() == QMovie::Running; }

// Shown and hidden also when the window is minimised and restored, or its
// page is left and chosen again.
void PictureBox::showEvent(QShowEvent*) {
  if (d_->movie) d_->movie->setPaused(false);
}

void PictureBox::hideEvent(QHideEvent*) {
  if (d_->movie) d_->movie->setPaused(true);
}

void PictureBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), d_->background);
  if (width() <= 0 || height() <= 0) return;
  if (d_->movie) {
    const QImage frame = d_->movie->currentImage();
    if (frame.isNull()) return;
    const qint64 key = frame.cacheKey() ^ size_key(size());
    const QPixmap* shown = d_->find_scaled(key);
    if (shown == nullptr) shown = &d_->keep_scaled(key, stretched(frame, size()));
    painter.drawPixmap(0, 0, *shown);
    return;
  }
  if (d_->still == PictureFormat::unknown || d_->still_failed) return;
  const qint64 key = size_key(size());
  const QPixmap* shown = d_->find_scaled(key);
  if (shown == nullptr) {
    const QImage decoded = d_->decode_still(size());
    if (decoded.isNull()) {
      d_->still_failed = true;
      return;
    }
    shown = &d_->keep_scaled(key, stretched(decoded, size()));
  }
  painter.drawPixmap(0, 0, *shown);
}

void PictureBox::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) emit left_pressed();
  QWidget::mousePressEvent(event);
}

void PictureBox::mouseMoveEvent(QMouseEvent* event) {
  if (hasMouseTracking()) {
    emit mouse_moved();
    event->accept();
    return;
  }
  QWidget::mouseMoveEvent(event);
}

}  // namespace sb
