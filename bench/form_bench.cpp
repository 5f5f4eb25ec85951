// The window's costs at start-up and while shown: building the whole form
// from its table (pictures are decoded later, when first painted), decoding
// the largest picture whole and shrunk for a box, and painting the window
// once.
//   QT_QPA_PLATFORM=offscreen <build>/bin/form_bench
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>

#include "assets/embedded_blobs.h"
#include "ui/qt/main_window.h"
#include "ui/qt/widgets/picture_decoder.h"

namespace {

QApplication& app() {
  static int argc = 1;
  static char name[] = "form_bench";
  static char* argv[] = {name, nullptr};
  static auto* instance = new QApplication(argc, argv);
  return *instance;
}

void BM_BuildWindow(benchmark::State& state) {
  app();
  for (auto _ : state) {
    sb::MainWindow window{sb::FormHandlers{}};
    benchmark::DoNotOptimize(&window);
  }
}
BENCHMARK(BM_BuildWindow)->Unit(benchmark::kMillisecond);

void BM_DecodeLargestJpeg(benchmark::State& state) {
  const sb::AssetBlob blob = sb::blob_gallery_12();
  for (auto _ : state) {
    QImage image = sb::decode_jpeg(blob.data(), blob.size());
    benchmark::DoNotOptimize(image.constBits());
  }
}
BENCHMARK(BM_DecodeLargestJpeg)->Unit(benchmark::kMicrosecond);

// As a picture box decodes it: shrunk while decoding to cover a box a
// quarter of its size.
void BM_DecodeLargestJpegForABox(benchmark::State& state) {
  const sb::AssetBlob blob = sb::blob_gallery_12();
  for (auto _ : state) {
    QImage image = sb::decode_jpeg(blob.data(), blob.size(), QSize(1295 / 4, 584 / 4));
    benchmark::DoNotOptimize(image.constBits());
  }
}
BENCHMARK(BM_DecodeLargestJpegForABox)->Unit(benchmark::kMicrosecond);

// Qt's own reader on the same bytes, for comparison.
void BM_DecodeLargestJpegQt(benchmark::State& state) {
  const sb::AssetBlob blob = sb::blob_gallery_12();
  for (auto _ : state) {
    QImage image = QImage::fromData(blob.data(), static_cast<int>(blob.size()), "JPEG");
    benchmark::DoNotOptimize(image.constBits());
  }
}
BENCHMARK(BM_DecodeLargestJpegQt)->Unit(benchmark::kMicrosecond);

void BM_PaintWindow(benchmark::State& state) {
  app();
  sb::MainWindow window{sb::FormHandlers{}};
  window.apply_visual_style();
  window.show();
  for (auto _ : state) {
    QPixmap picture = window.grab();
    benchmark::DoNotOptimize(&picture);
  }
}
BENCHMARK(BM_PaintWindow)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
