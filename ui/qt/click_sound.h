// ClickSound: plays the built-in click of 超级按钮2 through the desktop's
// sound player (QSoundEffect), independent of the board's audio engine.
//
// QSoundEffect plays from a URL, so the WAV bytes are written once to a
// private temporary file, removed again with the object. Without an audio
// device, or if the file cannot be written, play() stays silent; it never
// fails the window. UI thread only.
#pragma once

#include <QObject>
#include <memory>

#include "assets/asset_blob.h"

class QSoundEffect;
class QTemporaryFile;

namespace sb {

class ClickSound : public QObject {
  Q_OBJECT

 public:
  explicit ClickSound(AssetBlob wav, QObject* parent = nullptr);
  ~ClickSound() override;

  // Loads the sound player if not done yet. Loading costs memory and a
  // sound-server connection, so it waits until a button that clicks can be
  // seen (see prepare_when_shown), but comes before any click.
  void prepare() { load(); }
  // Calls prepare() the first time `widget` is shown.
  void prepare_when_shown(QObject* widget);

  // Starts the click from its beginning; returns at once.
  void play();
  // How many times play() was asked to sound (tests).
  int plays() const { return plays_; }

 private:
  void load();
  bool eventFilter(QObject* watched, QEvent* event) override;

  AssetBlob wav_;
  std::unique_ptr<QTemporaryFile> file_;
  QSoundEffect* effect_ = nullptr;
  bool loaded_ = false;
  int plays_ = 0;
};

}  // namespace sb
