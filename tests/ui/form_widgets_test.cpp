// The control kinds drawn: colour-button states, picture decoding and
// stretching, the transparent label, the shape box and the XP-look style.
#include <gtest/gtest.h>

#include <functional>

#include <QBuffer>
#include <QPainter>
#include <QComboBox>
#include <QMovie>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include "assets/embedded_blobs.h"
#include "tests/ui/form_test_app.h"
#include "ui/qt/main_window.h"
#include "ui/qt/widgets/colour_button.h"
#include "ui/qt/widgets/picture_box.h"
#include "ui/qt/widgets/picture_decoder.h"
#include "ui/qt/widgets/push_button.h"
#include "ui/qt/widgets/shape_box.h"
#include "ui/qt/widgets/tab_control.h"
#include "ui/qt/widgets/transparent_label.h"
#include "ui/qt/widgets/wrapped_text.h"
#include "ui/qt/xp_style.h"

namespace sb {
namespace {

// Wraps the embedded bytes without copying them, so the blob's storage must outlive every array
// made here. A write through the array detaches it into its own copy first, so the damaged inputs
// built further down never alter the embedded asset.
QByteArray bytes_of(AssetBlob blob) {
  return QByteArray::fromRawData(reinterpret_cast<const char*>(blob.data()),
                                 static_cast<qsizetype>(blob.size()));
}

// Renders the whole widget, children included, on every call. The coordinates are the widget's own
// and match image pixels only at a device pixel ratio of 1; a test that reads many pixels keeps
// one grabbed image instead.
QColor pixel(QWidget* w, int x, int y) { return w->grab().toImage().pixelColor(x, y); }

// The host owns the button as its Qt parent, so the raw pointer stays valid for as long as the
// host does and must not be deleted separately.
class ColourButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must come before the host is built: Qt refuses to construct a widget when there is no
    // application object.
    test::test_app();
    host = std::make_unique<QWidget>();
    host->resize(200, 100);
    button = new ColourButton(host.get());
    button->setGeometry(10, 10, 72, 28);
    button->setText(QStringLiteral("停止播放F4"));
    // The pairs are for normal, pressed and focused, in that order, each with the text colour
    // before the fill. So the face is expected to read red, green and blue in turn, and the
    // focused caption is looked for in white.
    button->set_colours({kGreen, kRed}, {kRed, kGreen}, {kWhite, kBlue});
    host->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    button->clearFocus();  // the window gave its only focusable child the focus
  }
  const QColor kRed{255, 0, 0}, kGreen{0, 224, 128}, kWhite{255, 255, 255}, kBlue{0, 0, 200};
  std::unique_ptr<QWidget> host;
  ColourButton* button = nullptr;
};

TEST_F(ColourButtonTest, ThreeStatesDrawnWithTheirColours) {
  // Normal: raised edge, face in the normal fill, no black frame.
  EXPECT_EQ(button->state(), ColourButton::State::normal);
  // The point (4, 5) lies inside the edge and the focus rectangle but left of the area searched
  // for the caption, so it reads the plain fill in every state.
  EXPECT_EQ(pixel(button, 4, 5), kRed);
  EXPECT_NE(pixel(button, 0, 0), QColor(Qt::black));
  const QImage normal = button->grab().toImage();

  // Passing the mouse over it changes nothing.
  QTest::mouseMove(button, QPoint(30, 14));
  // Handles what the mouse move left pending, so that a repaint caused by hovering would show up
  // in the image compared next.
  QCoreApplication::processEvents();
  EXPECT_EQ(button->grab().toImage(), normal);

  // Pressed: the pressed fill while the left button is held on it.
  QTest::mousePress(button, Qt::LeftButton, {}, QPoint(30, 14));
  EXPECT_EQ(button->state(), ColourButton::State::pressed);
  EXPECT_EQ(pixel(button, 4, 5), kGreen);
  EXPECT_EQ(pixel(button, 2, 2), kGreen) << "a 1-pixel frame, not a 2-pixel edge";
  QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(30, 14));

  // Focused (the click gave it the focus): black frame, focused fill, dotted rectangle.
  ASSERT_TRUE(button->hasFocus());
  EXPECT_EQ(button->state(), ColourButton::State::focused);
  EXPECT_EQ(pixel(button, 0, 0), QColor(Qt::black));
  EXPECT_EQ(pixel(button, 4, 5), kBlue);
  const QImage focused = button->grab().toImage();
  int dots = 0;
  // Row 3 is walked over the 66 columns from 3 to 68, the inner width of a 72-pixel button with 3
  // pixels off each side. Each black pixel adds one, so alternating dots give about 33, well
  // between the two limits, while a solid line would give 66.
  for (int x = 3; x < 69; ++x) dots += focused.pixelColor(x, 3) == QColor(Qt::black);
  EXPECT_GT(dots, 10) << "dotted focus rectangle 3 pixels inside";
  EXPECT_LT(dots, 60) << "dotted, not solid";

  // Caption drawn in the state's text colour.
  bool has_text_colour = false;
  // Smoothed glyph edges blend with the fill, so one pixel of the exact text colour is enough. The
  // area stays inside the focus rectangle, and the outer loop stops after the first row with a
  // match.
  for (int y = 6; y < 22 && !has_text_colour; ++y) {
    for (int x = 6; x < 66; ++x) has_text_colour |= focused.pixelColor(x, y) == kWhite;
  }
  EXPECT_TRUE(has_text_colour);

  // Pressed again while focused: the pressed pair wins.
  QTest::mousePress(button, Qt::LeftButton, {}, QPoint(30, 14));
  EXPECT_EQ(pixel(button, 4, 5), kGreen);
  QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(30, 14));
}

TEST(PictureDecoderTest, SniffsAndDecodesTheEmbeddedFormats) {
  struct Case {
    AssetBlob blob;
    PictureFormat format;
    QSize size;
  };
  // Each format is checked with real assets. The GIF entry has no size because it is only sniffed
  // here; the two decoders under test handle JPEG and PNG.
  const Case cases[] = {{blob_slide4_1(), PictureFormat::jpeg, {290, 200}},
                        {blob_gallery_12(), PictureFormat::jpeg, {1295, 584}},  // greyscale
                        {blob_title_art(), PictureFormat::png, {420, 90}},
                        {blob_contact_code(), PictureFormat::png, {375, 375}},
                        {blob_chat_badge(), PictureFormat::gif, {}}};
  for (const Case& c : cases) {
    EXPECT_EQ(sniff_picture_format(c.blob.data(), c.blob.size()), c.format);
    QImage image;
    if (c.format == PictureFormat::jpeg) image = decode_jpeg(c.blob.data(), c.blob.size());
    if (c.format == PictureFormat::png) image = decode_png(c.blob.data(), c.blob.size());
    // For a GIF neither decoder ran and the image is still null, so there is no size to compare.
    if (c.format != PictureFormat::gif) {
      EXPECT_EQ(image.size(), c.size);
    }
  }
}

TEST(PictureDecoderTest, JpegShrinksWhileDecodingButStaysAtLeastTheSizeAsked) {
  struct Case {
    AssetBlob blob;
    QSize at_least;
    QSize decoded;
  };
  // The decoded size goes in eighths of the original, rounded up: 1295 x 584 at 1/8 is 161.875 x
  // 73, hence 162 x 73, and at 2/8 it is 323.75 x 146, hence 324 x 146. Both sides must reach the
  // size asked, so a request for 290 x 10 keeps the 290-pixel-wide slide whole: 7/8 would give
  // only 254.
  const Case cases[] = {
      {blob_gallery_12(), {100, 50}, {162, 73}},      // 1/8, rounded up
      {blob_gallery_12(), {300, 100}, {324, 146}},    // 2/8: 1/8 is too narrow
      {blob_gallery_12(), {100, 140}, {324, 146}},    // 2/8: 1/8 is too low
      {blob_gallery_12(), {1295, 584}, {1295, 584}},  // its own size
      {blob_gallery_12(), {2000, 300}, {1295, 584}},  // never enlarged
      {blob_slide4_1(), {290, 10}, {290, 200}},
      {blob_slide4_1(), {}, {290, 200}},  // no size asked: whole
  };
  for (const Case& c : cases) {
    const QImage image = decode_jpeg(c.blob.data(), c.blob.size(), c.at_least);
    EXPECT_EQ(image.size(), c.decoded) << c.at_least.width() << "x" << c.at_least.height();
  }
}

TEST(PictureDecoderTest, BadBytesGiveNullImagesAndNeverEndTheProcess) {
  const QByteArray jpeg = bytes_of(blob_slide4_1());
  const QByteArray png = bytes_of(blob_title_art());
  // Keeps the start that identifies a JPEG and puts zeros where the next segments should be, so
  // the failure comes from inside the decoder and not from the signature check.
  QByteArray jpeg_bad_marker = jpeg.left(4) + QByteArray(64, '\x00');
  // The first 8 bytes are the PNG signature. The filler then reads as a chunk length of
  // 0x7f7f7f7f, over two thousand million bytes, with only 60 bytes left after it.
  QByteArray png_bad_chunks = png.left(8) + QByteArray(64, '\x7f');
  QByteArray png_bad_crc = png;
  // After the 8-byte signature, the 4-byte length and the 4-byte type, the IHDR data starts at
  // byte 16 with the width, so byte 20 is the top byte of the height. The XOR always changes it,
  // and this first write detaches the array from the embedded blob.
  png_bad_crc[20] = char(png_bad_crc[20] ^ 0x55);  // inside IHDR: its CRC no longer matches
  struct Case {
    const char* what;
    QByteArray bytes;
  };
  const Case cases[] = {{"empty", {}},
                        {"signature only", jpeg.left(3)},
                        {"jpeg, garbage after the signature", jpeg_bad_marker},
                        {"png, garbage after the signature", png_bad_chunks},
                        {"png, damaged header", png_bad_crc},
                        {"png, cut in half", png.left(png.size() / 2)}};
  for (const Case& c : cases) {
    const auto* data = reinterpret_cast<const unsigned char*>(c.bytes.constData());
    const auto size = static_cast<std::size_t>(c.bytes.size());
    // Every input goes to both decoders, so each one also meets data of the other's format. The
    // half PNG must give a null image too, not a partly filled one.
    EXPECT_TRUE(decode_jpeg(data, size).isNull()) << c.what;
    EXPECT_TRUE(decode_png(data, size).isNull()) << c.what;
  }
}

TEST(PictureBoxTest, StretchesThePictureAndKeepsItsBytes) {
  test::test_app();
  PictureBox box;
  box.resize(60, 20);
  box.set_background(QColor(0, 224, 128));
  const QByteArray bytes = bytes_of(blob_slide4_1());
  box.set_picture(bytes);
  // Reading through constData() does not detach a shared array, so equal pointers prove that the
  // box holds the caller's storage. Comparing contents alone would also pass for a deep copy.
  EXPECT_EQ(box.picture().constData(), bytes.constData()) << "the same bytes, not a copy";
  EXPECT_EQ(box.picture().size(), bytes.size());

  // A solid picture of another colour covers the whole box, corners included.
  QImage red(7, 3, QImage::Format_RGB32);
  red.fill(QColor(255, 0, 0));
  QByteArray png;
  {
    // The buffer writes straight into the array it points to. The inner scope ends it before the
    // array is handed to the box.
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    ASSERT_TRUE(red.save(&out, "PNG"));
  }
  box.set_picture(png);
  const QImage shown = box.grab().toImage();
  // Stretching 7 x 3 to 60 x 20 is not a whole factor in either direction, so a rounding gap would
  // leave the background showing at an edge. The four corners and a middle point catch that.
  for (QPoint p : {QPoint(0, 0), QPoint(59, 0), QPoint(0, 19), QPoint(59, 19), QPoint(30, 10)}) {
    EXPECT_EQ(shown.pixelColor(p), QColor(255, 0, 0)) << p.x() << "," << p.y();
  }
}

TEST(PictureBoxTest, CoversTheBoxAgainAfterEveryResize) {
  test::test_app();
  // Solid pictures: any part of the box left undrawn shows the background.
  QImage red(40, 16, QImage::Format_RGB32);
  red.fill(QColor(255, 0, 0));
  for (const char* format : {"PNG", "JPEG"}) {
    SCOPED_TRACE(format);
    QByteArray bytes;
    {
      QBuffer out(&bytes);
      out.open(QIODevice::WriteOnly);
      ASSERT_TRUE(red.save(&out, format));
    }
    PictureBox box;
    box.set_background(QColor(0, 224, 128));
    box.set_picture(bytes);
    // Larger, smaller than the picture, then back to a size seen before.
    for (QSize size : {QSize(60, 20), QSize(130, 70), QSize(9, 5), QSize(60, 20)}) {
      box.resize(size);
      const QImage shown = box.grab().toImage();
      const int r = size.width() - 1;
      const int b = size.height() - 1;
      for (QPoint p :
           {QPoint(0, 0), QPoint(r, 0), QPoint(0, b), QPoint(r, b), QPoint(r / 2, b / 2)}) {
        const QColor c = shown.pixelColor(p);
        // JPEG is lossy, so the red may come back slightly off and an exact comparison would fail.
        // The limits are still far from the background, whose green is 224 and red is 0.
        EXPECT_TRUE(c.red() > 230 && c.green() < 25 && c.blue() < 25)
            << size.width() << "x" << size.height() << " at " << p.x() << "," << p.y() << ": "
            << c.name().toStdString();
      }
    }
    // Whatever is prepared for drawing at the box's size must stay separate from the frame: after
    // being shown at 130 x 70 and 9 x 5 it still has to report 40 x 16.
    EXPECT_EQ(box.current_frame().size(), red.size()) << "still its own size";
    EXPECT_EQ(box.picture(), bytes);
  }
}

TEST(PictureBoxTest, UndecodableBytesLeaveTheBackground) {
  test::test_app();
  PictureBox box;
  box.resize(30, 30);
  // A good picture is loaded first, so the test also proves that a failed decode drops the earlier
  // frame instead of leaving it on screen.
  box.set_picture(bytes_of(blob_slide4_1()));
  box.set_background(QColor(0, 224, 128));
  // The bytes begin like a JPEG, so it is the decoding that has to fail. The length of 27 is the
  // 26 characters of the literal plus its terminating zero.
  const QByteArray junk("\xFF\xD8\xFF\xE0 definitely not a jpeg", 27);
  box.set_picture(junk);
  EXPECT_TRUE(box.current_frame().isNull());
  // The bytes are kept as given even when they give no frame, so a caller reads back what it set.
  EXPECT_EQ(box.picture(), junk);
  const QImage shown = box.grab().toImage();
  for (QPoint p : {QPoint(0, 0), QPoint(15, 15), QPoint(29, 29)}) {
    EXPECT_EQ(shown.pixelColor(p), QColor(0, 224, 128));
  }
}

TEST(PictureBoxTest, GifPlaysWhileShownOnly) {
  test::test_app();
  PictureBox box;
  box.resize(61, 16);
  box.set_picture(bytes_of(blob_chat_badge()));
  // The first frame is ready as soon as the picture is set, before the box has been shown or the
  // animation started.
  EXPECT_EQ(box.current_frame().size(), QSize(61, 16));
  QMovie probe;
  QByteArray gif = bytes_of(blob_chat_badge());
  QBuffer buffer(&gif);
  probe.setDevice(&buffer);
  // The badge is an animation: the test below must have frames to see.
  ASSERT_GT(probe.frameCount(), 1) << "the embedded badge has a single frame";
  EXPECT_FALSE(box.animating());  // not shown yet
  box.show();
  EXPECT_TRUE(box.animating());
  const QImage first = box.current_frame();
  // The wait runs the event loop, which the animation needs to advance, and ends as soon as the
  // frame's pixels differ from the first one's. Five seconds is the limit, not the usual duration.
  EXPECT_TRUE(QTest::qWaitFor([&] { return box.current_frame() != first; }, 5000));
  box.hide();
  EXPECT_FALSE(box.animating());
  box.show();
  EXPECT_TRUE(box.animating());
}

TEST(WrappedTextTest, KeptLayoutDrawsAsAFreshOneAfterEveryChange) {
  test::test_app();
  QFont small;
  small.setPixelSize(12);
  QFont large = small;
  large.setPixelSize(17);
  struct Step {
    const char* what;
    QString text;
    QRect rect;
    QFont font;
    int pitch;
  };
  const QString two_lines = QStringLiteral("first line of words\r\nsecond");
  // Each step differs from the one before in a single input. If the cache failed to notice a
  // change in that input, it would reuse the old layout and the images would differ.
  const Step steps[] = {
      {"first draw", two_lines, {0, 0, 120, 60}, small, 20},
      {"moved only", two_lines, {5, 7, 120, 60}, small, 20},
      {"narrower: wraps", two_lines, {5, 7, 50, 60}, small, 20},
      {"other pitch", two_lines, {5, 7, 50, 60}, small, 26},
      {"other font", two_lines, {5, 7, 50, 60}, large, 26},
      {"other text", QStringLiteral("x y z"), {5, 7, 50, 60}, large, 26},
  };
  // One cache serves all the steps, since a new one in each round would never have an old layout
  // to reuse.
  WrappedTextCache cache;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    QImage kept(140, 80, QImage::Format_RGB32);
    QImage fresh = kept;
    kept.fill(Qt::white);
    fresh.fill(Qt::white);
    {
      // The painter must be gone before the images are compared, hence the inner scope around each
      // drawing.
      QPainter p(&kept);
      cache.draw(p, s.rect, s.font, s.text, s.pitch);
    }
    {
      QPainter p(&fresh);
      draw_wrapped_text(p, s.rect, s.font, s.text, s.pitch);
    }
    EXPECT_EQ(kept, fresh);
  }
}

TEST(TransparentLabelTest, DrawsOnlyItsTextOverTheParent) {
  test::test_app();
  QWidget parent;
  parent.resize(100, 40);
  parent.setAutoFillBackground(true);
  QPalette pal = parent.palette();
  pal.setColor(QPalette::Window, QColor(0, 224, 128));
  parent.setPalette(pal);
  auto* label = new TransparentLabel(&parent);
  label->setGeometry(0, 0, 100, 40);
  label->set_text_colour(QColor(0, 0, 255));
  label->setText(QStringLiteral("A&B"));
  parent.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
  const QImage shown = parent.grab().toImage();
  EXPECT_EQ(shown.pixelColor(99, 0), QColor(0, 224, 128)) << "no background of its own";
  EXPECT_EQ(shown.pixelColor(99, 39), QColor(0, 224, 128));
  // "A&B" draws three glyphs: wider than the same text as a mnemonic would be.
  auto ink_width = [](const QImage& img) {
    // Finds the rightmost column with text-coloured ink, or -1 if there is none. The background
    // has blue 128 and green 224, so it fails both limits, and strongly blended glyph edges are
    // left out too.
    int right = -1;
    for (int y = 0; y < img.height(); ++y) {
      for (int x = 0; x < img.width(); ++x) {
        if (img.pixelColor(x, y).blue() > 200 && img.pixelColor(x, y).green() < 100)
          right = std::max(right, x);
      }
    }
    return right;
  };
  const int with_ampersand = ink_width(shown);
  label->setText(QStringLiteral("AB"));
  const int without = ink_width(parent.grab().toImage());
  // Taken as a mnemonic, the ampersand would vanish and leave just "AB" with an underline, ending
  // at the same column. The margin of 3 pixels is more than smoothing could account for.
  EXPECT_GT(with_ampersand, without + 3) << "the ampersand is shown as it is";
}

// A label over a backdrop keeps its drawn text from one paint to the next:
// after every change it must still show what a label drawing its text
// straight over the same parent shows.
TEST(TransparentLabelTest, KeptTextOverABackdropLooksAsTextDrawnStraight) {
  test::test_app();
  const QColor fill(0, 224, 128);
  struct Side {
    QWidget parent;
    // The parent is declared first, so it exists when the label is created, and it deletes the
    // label when the side goes away.
    TransparentLabel* label = new TransparentLabel(&parent);
  };
  Side kept, straight;
  for (Side* side : {&kept, &straight}) {
    side->parent.resize(160, 60);
    side->parent.setAutoFillBackground(true);
    QPalette pal = side->parent.palette();
    pal.setColor(QPalette::Window, fill);
    side->parent.setPalette(pal);
    side->label->setGeometry(4, 2, 140, 50);
    side->label->setText(QStringLiteral(" 青岚调音QQ：800012345\r\n 专业声卡"));
    side->parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&side->parent));
  }
  // Only this side gets a backdrop. It paints the same colour as the parent's own background, so
  // any difference between the two images comes from how the text was kept. The lambda refers to
  // locals, which is fine because it is not called after the test ends.
  kept.label->set_backdrop([&](QPainter& painter) { painter.fillRect(kept.parent.rect(), fill); });

  QFont larger = kept.label->font();
  larger.setPixelSize(19);
  struct Step {
    const char* what;
    std::function<void(TransparentLabel&)> change;
  };
  // The changes add up: each step starts from the state the previous one left and alters one more
  // property on both labels. A kept text that missed a change would still show the earlier look.
  const Step steps[] = {
      {"first paint", [](TransparentLabel&) {}},
      {"moved", [](TransparentLabel& l) { l.move(4, -7); }},
      {"other text", [](TransparentLabel& l) { l.setText(QStringLiteral("A&B 另一行")); }},
      {"other colour", [](TransparentLabel& l) { l.set_text_colour(QColor(200, 0, 0)); }},
      {"wrapped", [](TransparentLabel& l) { l.set_word_wrap(true); }},
      {"other pitch", [](TransparentLabel& l) { l.set_line_pitch(25); }},
      {"narrower", [](TransparentLabel& l) { l.resize(60, 50); }},
      {"other font", [&](TransparentLabel& l) { l.setFont(larger); }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change(*kept.label);
    step.change(*straight.label);
    const QImage shown = kept.parent.grab().toImage();
    EXPECT_EQ(shown, straight.parent.grab().toImage());
    // Two labels that both drew nothing would also compare equal, so the result is checked against
    // a plain fill as well.
    QImage blank(shown.size(), shown.format());
    blank.fill(fill);
    EXPECT_NE(shown, blank) << "the text is there";
  }
}

TEST(ShapeBoxTest, FillOutlineAndClippedChild) {
  test::test_app();
  ShapeBox box;
  box.resize(212, 24);
  box.set_fill(QColor(0, 224, 128));
  box.set_outline(QColor(255, 255, 255), 1);
  auto* child = new TransparentLabel(&box);
  child->setGeometry(1, 1, 212, 48);
  child->set_word_wrap(true);
  box.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
  const QImage shown = box.grab().toImage();
  EXPECT_EQ(shown.pixelColor(0, 0), QColor(255, 255, 255));
  // This corner also lies under the child, which starts at (1, 1) and is as wide as the box. The
  // outline stays visible there because the label has no text and paints no background.
  EXPECT_EQ(shown.pixelColor(211, 23), QColor(255, 255, 255));
  EXPECT_EQ(shown.pixelColor(100, 12), QColor(0, 224, 128));
  // The child is 212 x 48 but starts one pixel in, so the box cuts it to 212 - 1 = 211 by 24 - 1 =
  // 23. The region is in the child's own coordinates and therefore starts at 0, 0.
  EXPECT_EQ(child->visibleRegion().boundingRect(), QRect(0, 0, 211, 23));
}

TEST(ShapeBoxTest, OutlineHasThePixelsOfAPenDrawnRectangle) {
  test::test_app();
  struct Case {
    QSize size;
    int outline;
  };
  // The sizes include boxes with nothing left to fill: a 3-pixel outline takes the whole width of
  // 6, and a 2-pixel outline takes all of 4 x 4. A 9 x 7 box with outline 2 keeps a 5 x 3 middle.
  const Case cases[] = {{{212, 24}, 1}, {{9, 7}, 2}, {{6, 40}, 3}, {{4, 4}, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.size.width() << "x" << c.size.height() << " outline " << c.outline);
    ShapeBox box;
    box.resize(c.size);
    box.set_fill(QColor(0, 224, 128));
    box.set_outline(QColor(255, 255, 255), c.outline);
    QImage drawn(c.size, QImage::Format_RGB32);
    box.render(&drawn);

    QImage expected(c.size, QImage::Format_RGB32);
    QPainter painter(&expected);
    painter.fillRect(expected.rect(), QColor(0, 224, 128));
    painter.setPen(QColor(255, 255, 255));
    // A one-pixel pen covers one column and one row more than the rectangle's size, hence the
    // extra -1. For 4 x 4, ring 0 is a 3 x 3 rectangle covering pixels 0 to 3, and ring 1 is 1 x 1
    // covering pixels 1 and 2.
    for (int i = 0; i < c.outline; ++i)
      painter.drawRect(expected.rect().adjusted(i, i, -1 - i, -1 - i));
    painter.end();
    EXPECT_EQ(drawn, expected);
  }
}

TEST(TransparentLabelTest, BannerShowsOneWholeLineAtEachRest) {
  test::test_app();
  MainWindow window{FormHandlers{}};
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  auto* frame = window.control<ShapeBox>("外形框1");
  auto* banner = window.control<TransparentLabel>("透明标签3");
  banner->setText(QStringLiteral(" 青岚调音QQ：800012345\r\n 专业声卡调试，内置外置均可"));
  // Grabs the frame with the banner inside it and marks each row that holds a dark pixel. The
  // outermost pixel on every side is skipped, so the frame's outline never counts as text.
  auto ink_rows = [&] {
    const QImage img = frame->grab().toImage();
    std::vector<bool> rows(std::size_t(img.height()), false);
    for (int y = 1; y < img.height() - 1; ++y) {
      for (int x = 1; x < img.width() - 1; ++x) {
        if (img.pixelColor(x, y).lightness() < 60) rows[std::size_t(y)] = true;
      }
    }
    return rows;
  };
  // The two rests of the banner: the frame shows line 1, then line 2, and
  // never a sliver of the other line along its edges.
  for (int top : {1, -19}) {
    // The two positions are 20 pixels apart, one line of the banner. At -19 the second line starts
    // at -19 + 20 = 1, exactly where the first one starts when the banner is at 1.
    banner->move(1, top);
    const auto rows = ink_rows();
    // Rows 4 to 17 must hold the line, with ink in at least 7 of the 14. The rows just inside the
    // frame's top and bottom must be empty, as a neighbouring line showing through would mark
    // them.
    EXPECT_TRUE(std::count(rows.begin() + 4, rows.begin() + 18, true) > 6) << "top " << top;
    EXPECT_FALSE(rows[1] || rows[2] || rows[21] || rows[22]) << "top " << top;
  }
}

TEST(PushButtonTest, LongCaptionWrapsOntoTwoLines) {
  test::test_app();
  PushButton button(QStringLiteral("一个非常非常长的按钮标题"));
  button.resize(72, 32);
  QFont font = button.font();
  font.setPixelSize(12);
  button.setFont(font);
  const QImage shown = button.grab().toImage();
  // Counts dark pixels in rows y0 up to but not including y1, leaving out 4 columns at each side.
  // Twelve full-width characters at 12 pixels need about 144 pixels, twice the button's width. One
  // centred line would lie around rows 10 to 21, between the two bands read below.
  auto dark_in_rows = [&](int y0, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y) {
      for (int x = 4; x < 68; ++x) n += shown.pixelColor(x, y).lightness() < 80;
    }
    return n;
  };
  // A single centred line would leave both bands empty.
  EXPECT_GT(dark_in_rows(2, 8), 5) << "first line";
  EXPECT_GT(dark_in_rows(24, 30), 5) << "second line";
}

TEST(VisualStyleTest, SkinsPushButtonsAndTheListOnly) {
  test::test_app();
  MainWindow window{FormHandlers{}};
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  auto* list = window.control<QComboBox>("组合框1");
  auto* button = window.control<QPushButton>("按钮1");
  EXPECT_FALSE(window.visual_style_applied());
  // The cast gives null for any other style, so this shows that the button does not start out with
  // the skin and the later checks prove a real change.
  EXPECT_EQ(qobject_cast<XpStyle*>(button->style()), nullptr);

  window.apply_visual_style();
  window.apply_visual_style();  // idempotent
  EXPECT_TRUE(window.visual_style_applied());
  // The search goes through all descendants and includes subclasses of QPushButton. The controls
  // named in the next loop must therefore not derive from it, or the two checks would contradict
  // each other.
  for (QPushButton* b : window.findChildren<QPushButton*>()) {
    EXPECT_NE(qobject_cast<XpStyle*>(b->style()), nullptr) << b->objectName().toStdString();
  }
  EXPECT_NE(qobject_cast<XpStyle*>(list->style()), nullptr);
  for (const char* own : {"选择夹1", "滑块条1", "超级按钮1", "超级按钮2", "超级按钮3"}) {
    EXPECT_EQ(qobject_cast<XpStyle*>(window.control<QWidget>(own)->style()), nullptr) << own;
  }
  // The list's 1-pixel frame, and a gradient face on the buttons.
  EXPECT_EQ(pixel(list, 0, 10), XpStyle::kListFrame);
  EXPECT_EQ(pixel(list, 100, 0), XpStyle::kListFrame);
  const QImage face = button->grab().toImage();
  // The face must be lighter near the top than near the bottom of the 32-pixel-high button; a flat
  // fill would give equal values and fail.
  EXPECT_GT(face.pixelColor(3, 3).lightness(), face.pixelColor(3, 28).lightness());
  // Only the look changes.
  EXPECT_EQ(button->geometry(), QRect(6, 32, 72, 32));
  EXPECT_EQ(list->geometry(), QRect(184, 354, 208, 20));
}

}  // namespace
}  // namespace sb
