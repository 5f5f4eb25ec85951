#include "ui/qt/click_sound.h"

#include <QDir>
#include <QEvent>
#include <QSoundEffect>
#include <QTemporaryFile>
#include <QUrl>

namespace sb {

ClickSound::ClickSound(AssetBlob wav, QObject* parent) : QObject(parent), wav_(wav) {}

ClickSound::~ClickSound() {
  delete effect_;  // stop reading the file before it goes
  effect_ = nullptr;
}

void ClickSound::load() {
  if (loaded_) return;
  loaded_ = true;
  if (wav_.empty() || wav_.size() == 0) return;
  file_ = std::make_unique<QTemporaryFile>(QDir::temp().filePath(QStringLiteral("qinglan-click-XXXXXX.wav")));
  if (!file_->open()) {
    file_.reset();
    return;
  }
  const auto size = static_cast<qint64>(wav_.size());
  if (file_->write(reinterpret_cast<const char*>(wav_.data()), size) != size || !file_->flush()) {
    file_.reset();
    return;
  }
  // Loaded ahead of the first click, so that it sounds at once.
  effect_ = new QSoundEffect(this);
  effect_->setSource(QUrl::fromLocalFile(file_->fileName()));
}

void ClickSound::prepare_when_shown(QObject* widget) {
  if (!loaded_) widget->installEventFilter(this);
}

bool ClickSound::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Show) {
    watched->removeEventFilter(this);
    load();
  }
  return QObject::eventFilter(watched, event);
}

void ClickSound::play() {
  ++plays_;
  load();  // normally done already, when the button was first shown
  if (effect_ == nullptr) return;
  effect_->stop();
  effect_->play();
}

}  // namespace sb
