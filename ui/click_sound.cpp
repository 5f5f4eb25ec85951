/*
 * Plays a WAV held in memory by copying it to a temporary file, since QSoundEffect takes its
 * source as a URL.
 */
#include "ui/click_sound.h"

#include <QDir>
#include <QSoundEffect>
#include <QTemporaryFile>
#include <QUrl>

namespace sb {

ClickSound::ClickSound(AssetBlob wav, QObject* parent) : QObject(parent), wav_(wav) { load(); }

ClickSound::~ClickSound() {
  // Left to ~QObject, this child would outlive file_, a member destroyed before the base class.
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
  // Flushed because the effect reads the file by name, not through this buffer.
  if (file_->write(reinterpret_cast<const char*>(wav_.data()), size) != size || !file_->flush()) {
    file_.reset();
    return;
  }
  // Loaded ahead, so that the first click sounds at once.
  effect_ = new QSoundEffect(this);
  effect_->setSource(QUrl::fromLocalFile(file_->fileName()));
}

// Counts the call even when loading failed and nothing sounds.
void ClickSound::play() {
  ++plays_;
  if (effect_ == nullptr) return;
  effect_->stop();
  effect_->play();
}

}  // namespace sb
