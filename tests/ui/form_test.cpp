// The main window against its form: every control's place, size, parent,
// page, visibility, text, colours and font; the drawing order where
// rectangles overlap; page switching; the window's frame.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QRegularExpression>
#include <QSlider>
#include <QTest>
#include <map>

#include "assets/clip_catalogue.h"
#include "assets/links_config.h"
#include "hotkeys/bindings.h"
#include "tests/ui/form_test_app.h"
#include "ui/qt/main_window.h"
#include "ui/qt/widgets/colour_button.h"
#include "ui/qt/widgets/device_list.h"
#include "ui/qt/widgets/form_timer.h"
#include "ui/qt/widgets/picture_box.h"
#include "ui/qt/widgets/push_button.h"
#include "ui/qt/widgets/shape_box.h"
#include "ui/qt/widgets/tab_control.h"
#include "ui/qt/widgets/transparent_label.h"
#include "ui/qt/widgets/volume_slider.h"

namespace sb {
namespace {

using test::test_app;

// Turns the UTF-8 literals of the tables into QStrings, which the widgets' texts and object names
// are compared with.
QString u(const char* s) { return QString::fromUtf8(s); }

// Builds and shows a new window for each test, so a geometry or page changed by one cannot leak
// into the next. The handlers are left empty because these tests read the window's state, not its
// events.
class FormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test_app();
    window = std::make_unique<MainWindow>(FormHandlers{});
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }
  // Finds a control of whatever kind as a plain QWidget, enough for geometry, parent, font and
  // visibility. Tests that need a kind's own members ask for that type instead.
  QWidget* w(const char* name) const { return window->control<QWidget>(name); }
  TabControl* tabs() const { return window->control<TabControl>("选择夹1"); }

  std::unique_ptr<MainWindow> window;
};

TEST_F(FormTest, WindowFrameTitleAndSize) {
  EXPECT_EQ(window->windowTitle(), u("YY主持 主播 直播 快手直播录段子必备音效软件"));
  EXPECT_EQ(window->size(), QSize(400, 490));
  // Equal limits leave the user no size to drag to, without relying on a window flag.
  EXPECT_EQ(window->minimumSize(), window->maximumSize()) << "the user cannot resize it";
  const Qt::WindowFlags flags = window->windowFlags();
  EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowStaysOnTopHint);
  // The type has to be masked and compared as a whole: Qt::Dialog and Qt::Tool contain the bit of
  // Qt::Window, so a plain `&` would accept them too.
  EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Window) << "a plain window, shown in the taskbar";
  // The base size of the form. Rows of the table with font 0 are expected to show the same 12
  // pixels.
  EXPECT_EQ(window->font().pixelSize(), 12);

  // Every control fits in the client area (标签4 runs 4 pixels past, as in the form).
  for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    // Only direct children are walked, because the controls inside the tab control have their
    // geometry in its coordinates, not in the window's.
    if (child->objectName() == u("标签4")) continue;
    EXPECT_TRUE(window->rect().contains(child->geometry())) << child->objectName().toStdString();
  }

  QTest::keyClick(window.get(), Qt::Key_Escape);
  EXPECT_TRUE(window->isVisible()) << "Esc does not close the window";
}

TEST_F(FormTest, WindowIsCentredOnThePrimaryScreen) {
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  // geometry() leaves out the title bar and frame, so it is the client area that has to be central
  // on the part of the screen free for windows.
  const QPoint centre = window->geometry().center();
  // QRect::center() works in whole pixels, so a 400-pixel width starting at 0 has its centre at
  // 199. The 2 pixels allow for such rounding on both sides.
  EXPECT_LE(std::abs(centre.x() - screen.center().x()), 2);
  EXPECT_LE(std::abs(centre.y() - screen.center().y()), 2);
}

// One row of the form as the window must show it. Colours as 0xRRGGBB, -1
// for "not checked"; font 0 for the default GUI font (12 pixels).
struct Expected {
  const char* name;
  const char* parent;  // nullptr: the window
  // Page of the tab control that lists the control, counted from 0; -1 for a control that belongs
  // to no page.
  int page;
  // In the parent's coordinates: 透明标签3 at (1, 1) lies one pixel inside 外形框1, not at the window's
  // corner.
  QRect rect;
  bool visible;  // with page 0 selected
  // nullptr skips the check, whereas "" demands that the control shows no text.
  const char* text;
  // Every real colour is 0 or more, so black (0x000000) is still checked and only -1 is skipped.
  int text_colour = -1;
  int background = -1;
  int font_px = 0;
  bool bold = false;
};

// The controls outside the sound grid, whose 90 buttons are checked against the catalogue instead.
// Rows on pages 3 and 4 are expected hidden because page 0 is selected at the start; 按钮91 and
// 透明标签4 are hidden though they belong to no page.
const Expected kRows[] = {
    {"透明标签5", nullptr, -1, {328, 410, 64, 28}, true, ""},
    {"图片框8", nullptr, -1, {328, 415, 61, 16}, true, nullptr},
    {"标签10",
     nullptr,
     -1,
     {120, 432, 240, 24},
     true,
     "标有快捷键的音效，可以按快捷键实现",
     0xFF5080,
     -1,
     12,
     true},
    {"标签9",
     nullptr,
     -1,
     {120, 404, 208, 24},
     true,
     "按键盘上的F10键隐藏\\显示本软件",
     0xFF5080,
     -1,
     12,
     true},
    {"组合框1", nullptr, -1, {184, 354, 208, 20}, true, "", 0x0000FF, 0xFFFFFF},
    {"标签8",
     nullptr,
     -1,
     {4, 352, 180, 24},
     true,
     "如果没有声音,请选择通道：",
     0x0000FF,
     -1,
     14,
     false},
    {"按钮91", nullptr, -1, {288, 416, 40, 24}, false, nullptr},
    {"超级按钮3", nullptr, -1, {326, 462, 70, 24}, true, "进入官网", 0x00E080, 0xFF0000, 12, true},
    {"标签4", nullptr, -1, {6, 2, 398, 2}, true, "", -1, 0xFF0000},
    {"超级按钮1",
     nullptr,
     -1,
     {317, 237, 72, 28},
     true,
     "停止播放F4",
     0x00E080,
     0xFF0000,
     12,
     false},
    {"透明标签4", nullptr, -1, {256, 416, 24, 24}, false, "tencent://Message/?Uin=800012345"},
    {"外形框1", nullptr, -1, {114, 462, 212, 24}, true, nullptr, -1, 0x00E080},
    {"标签7", nullptr, -1, {314, 4, 4, 23}, true, "", -1, 0x808080},
    {"标签6", nullptr, -1, {232, 4, 4, 23}, true, "", -1, 0x808080},
    {"标签5", nullptr, -1, {157, 4, 4, 23}, true, "", -1, 0x808080},
    {"标签3", nullptr, -1, {75, 4, 4, 23}, true, "", -1, 0x808080},
    {"滑块条1", nullptr, -1, {84, 238, 228, 26}, true, nullptr},
    {"图片框3", nullptr, -1, {83, 237, 229, 28}, true, nullptr, -1, 0x808080},
    {"图片框2", nullptr, -1, {2, 375, 110, 110}, true, nullptr},
    {"标签1",
     nullptr,
     -1,
     {120, 383, 272, 24},
     true,
     "青岚工作室独家不卡麦选择声卡通道播放",
     0xFF5080,
     -1,
     14,
     true},
    {"图片框1", nullptr, -1, {0, 268, 400, 80}, true, nullptr},
    {"透明标签1", nullptr, -1, {8, 238, 72, 24}, true, "音量调节：", 0x0000FF, -1, 16, false},
    {"选择夹1", nullptr, -1, {0, 5, 400, 230}, true, nullptr, -1, -1, 14, false},
    {"标签2", "选择夹1", 3, {0, 27, 384, 95}, false, nullptr, 0x0088FF, -1, 14, false},
    {"图片框6", "选择夹1", 3, {265, 123, 130, 100}, false, nullptr, -1, 0x00E080},
    {"图片框5", "选择夹1", 3, {133, 123, 130, 100}, false, nullptr, -1, 0x00E080},
    {"图片框4", "选择夹1", 3, {1, 123, 130, 100}, false, nullptr, -1, 0x00E080},
    {"图片框12", "选择夹1", 4, {106, 136, 230, 90}, false, nullptr, -1, 0x00E080},
    {"图片框11", "选择夹1", 4, {210, 32, 180, 100}, false, nullptr, -1, 0x00E080},
    {"图片框10", "选择夹1", 4, {106, 32, 100, 100}, false, nullptr, -1, 0x00E080},
    {"图片框9", "选择夹1", 4, {2, 136, 100, 90}, false, nullptr, -1, 0x00E080},
    {"图片框7", "选择夹1", 4, {2, 32, 100, 100}, false, nullptr, -1, 0x00E080},
    {"超级按钮2",
     "选择夹1",
     4,
     {340, 171, 50, 50},
     false,
     "进入\r\n官网",
     0x00FF00,
     0xFF0000,
     19,
     true},
    {"透明标签3", "外形框1", -1, {1, 1, 212, 48}, true, "", 0x000000, -1, 14, false},
};

// Packs a colour in the form used by the table and drops its alpha: QColor(0, 224, 128) becomes
// 0x00E080.
int rgb_of(const QColor& c) { return (c.red() << 16) | (c.green() << 8) | c.blue(); }

// Text, text colour and background as each kind keeps them.
struct Shown {
  // A kind without one of these properties leaves its default. For a colour that is -1, which
  // equals no expected colour, so asking for a colour the control lacks fails rather than passes.
  QString text;
  int text_colour = -1;
  int background = -1;
};

// Tries one kind after another, as each keeps its text and colours elsewhere. The first cast that
// succeeds wins, so a class derived from another listed here must be tested before its base. A
// control of no listed kind returns the defaults, and the table leaves its text and colours
// unchecked.
Shown shown_by(QWidget* control) {
  Shown s;
  if (auto* label = qobject_cast<QLabel*>(control)) {
    s.text = label->text();
    s.text_colour = rgb_of(label->palette().color(QPalette::WindowText));
    s.background = rgb_of(label->palette().color(QPalette::Window));
  } else if (auto* clabel = qobject_cast<TransparentLabel*>(control)) {
    s.text = clabel->text();
    s.text_colour = rgb_of(clabel->text_colour());
  } else if (auto* colour = qobject_cast<ColourButton*>(control)) {
    s.text = colour->text();
    // Only the colours at rest are compared with the table; those for pressed and focused have a
    // test of their own.
    s.text_colour = rgb_of(colour->colours(ColourButton::State::normal).text);
    s.background = rgb_of(colour->colours(ColourButton::State::normal).fill);
  } else if (auto* box = qobject_cast<PictureBox*>(control)) {
    s.background = rgb_of(box->background());
  } else if (auto* shape = qobject_cast<ShapeBox*>(control)) {
    s.background = rgb_of(shape->fill());
  } else if (auto* list = qobject_cast<QComboBox*>(control)) {
    s.text = list->currentText();
    // A combo box is read by its button roles, while the labels above use the window roles.
    // Setting the other pair would not be noticed here.
    s.text_colour = rgb_of(list->palette().color(QPalette::ButtonText));
    s.background = rgb_of(list->palette().color(QPalette::Button));
  }
  return s;
}

TEST_F(FormTest, EveryControlMatchesItsRow) {
  for (const Expected& e : kRows) {
    SCOPED_TRACE(e.name);
    QWidget* control = w(e.name);
    // Stops the whole test, since the checks below would dereference a null pointer.
    ASSERT_NE(control, nullptr);
    QWidget* parent = e.parent ? w(e.parent) : window.get();
    EXPECT_EQ(control->parentWidget(), parent);
    EXPECT_EQ(control->geometry(), e.rect);
    // isVisible() also depends on the parents, so it tells what is really on screen and not just
    // whether the control itself was hidden.
    EXPECT_EQ(control->isVisible(), e.visible);
    // The parent alone does not tell the page, because controls of different pages share the tab
    // control as parent. The page's own list has to be searched.
    if (e.page >= 0) {
      const auto& members = tabs()->page_controls(e.page);
      EXPECT_NE(std::find(members.begin(), members.end(), control), members.end());
    }
    const Shown s = shown_by(control);
    if (e.text != nullptr) {
      // Line breaks are compared without the carriage return.
      EXPECT_EQ(QString(s.text).remove(QChar('\r')), u(e.text).remove(QChar('\r')));
    }
    if (e.text_colour >= 0) {
      EXPECT_EQ(s.text_colour, e.text_colour);
    }
    if (e.background >= 0) {
      EXPECT_EQ(s.background, e.background);
    }
    // A row with 0 stands for the window's 12 pixels, so such a control must not have picked up
    // another size, such as the tab control's 14.
    EXPECT_EQ(control->font().pixelSize(), e.font_px == 0 ? 12 : e.font_px);
    EXPECT_EQ(control->font().bold(), e.bold);
  }
}

TEST_F(FormTest, ColourPairsOfTheColourButtons) {
  struct Case {
    const char* name;
    ColourButton::State state;
    QColor text, fill;
  };
  // 超级按钮1 and 超级按钮3 swap their two normal colours when pressed or focused. 超级按钮2 differs: focused,
  // it keeps its red face and turns its text white.
  const Case cases[] = {
      {"超级按钮1", ColourButton::State::pressed, QColor(255, 0, 0), QColor(0, 224, 128)},
      {"超级按钮1", ColourButton::State::focused, QColor(255, 0, 0), QColor(0, 224, 128)},
      {"超级按钮3", ColourButton::State::pressed, QColor(255, 0, 0), QColor(0, 224, 128)},
      {"超级按钮3", ColourButton::State::focused, QColor(255, 0, 0), QColor(0, 224, 128)},
      {"超级按钮2", ColourButton::State::pressed, QColor(255, 0, 0), QColor(0, 224, 128)},
      {"超级按钮2", ColourButton::State::focused, QColor(255, 255, 255), QColor(255, 0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ColourPair pair = window->control<ColourButton>(c.name)->colours(c.state);
    EXPECT_EQ(pair.text, c.text);
    EXPECT_EQ(pair.fill, c.fill);
  }
}

TEST_F(FormTest, PlainControlsHaveTheirSettings) {
  auto* slider = window->control<VolumeSlider>("滑块条1");
  ASSERT_NE(slider, nullptr);
  EXPECT_EQ(slider->orientation(), Qt::Horizontal);
  // The range starts at 1, so the slider cannot give a position of 0. The key steps tried in the
  // event tests rest on these settings: PageUp takes 10 to 15 through the page step of 5.
  EXPECT_EQ(slider->minimum(), 1);
  EXPECT_EQ(slider->maximum(), 50);
  EXPECT_EQ(slider->singleStep(), 1);
  EXPECT_EQ(slider->pageStep(), 5);
  EXPECT_EQ(slider->tickPosition(), QSlider::TicksAbove);
  EXPECT_EQ(slider->tickInterval(), 1);
  EXPECT_EQ(slider->position(), 1) << "position 1 when created";
  EXPECT_EQ(slider->cursor().shape(), Qt::PointingHandCursor);
  EXPECT_EQ(w("图片框8")->cursor().shape(), Qt::PointingHandCursor);

  auto* list = window->control<DeviceList>("组合框1");
  ASSERT_NE(list, nullptr);
  EXPECT_FALSE(list->isEditable());
  // The list starts empty; the form itself supplies no items, which is why its row in the table
  // expects an empty text.
  EXPECT_EQ(list->count(), 0);

  auto* timer = window->control<FormTimer>("时钟1");
  ASSERT_NE(timer, nullptr);
  // A period of 0 means stopped, so no slideshow tick can come until some code sets a period.
  EXPECT_EQ(timer->period(), 0);
  EXPECT_FALSE(timer->running());

  auto* wrapped = window->control<TransparentLabel>("透明标签3");
  EXPECT_TRUE(wrapped->word_wrap());
  EXPECT_FALSE(window->control<TransparentLabel>("透明标签1")->word_wrap());
  EXPECT_TRUE(window->control<QLabel>("标签2")->wordWrap());
  // alignment() combines horizontal and vertical flags; the mask tests the vertical part and
  // leaves the horizontal one open.
  EXPECT_TRUE(window->control<QLabel>("标签2")->alignment() & Qt::AlignTop);

  // The studio's paragraph: two indented lines.
  const QStringList lines = window->control<QLabel>("标签2")->text().split(QChar('\n'));
  // Fatal, because a text without the line break would leave one long line that could still pass
  // the indent check.
  ASSERT_EQ(lines.size(), 2);
  // The indent is two full-width spaces, so ordinary spaces would not match.
  for (const QString& line : lines) EXPECT_TRUE(line.startsWith(u("　　"))) << line.toStdString();

  auto* shape = window->control<ShapeBox>("外形框1");
  EXPECT_EQ(shape->outline(), QColor(255, 255, 255));
  EXPECT_EQ(shape->outline_width(), 1);
}

TEST_F(FormTest, PicturesStoredWithTheControls) {
  struct Case {
    const char* name;
    QSize picture;
  };
  // Sizes of the pictures themselves, not of their boxes: 图片框1 is 400 x 80 on the form but holds a
  // picture of 420 x 90. Fitting it to the box must therefore leave the stored frame as it is.
  const Case cases[] = {{"图片框1", {420, 90}},   {"图片框2", {375, 375}},
                        {"图片框8", {61, 16}},    {"图片框7", {430, 570}},
                        {"图片框9", {530, 540}},  {"图片框10", {857, 784}},
                        {"图片框11", {938, 384}}, {"图片框12", {1295, 584}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(window->control<PictureBox>(c.name)->current_frame().size(), c.picture);
  }
  // These boxes start without a picture and show just their background colour.
  for (const char* empty : {"图片框3", "图片框4", "图片框5", "图片框6"}) {
    EXPECT_TRUE(window->control<PictureBox>(empty)->picture().isEmpty()) << empty;
  }
}

TEST_F(FormTest, SoundGridFollowsTheCatalogue) {
  const auto catalogue = clip_catalogue();
  // Checked first, as a short or empty catalogue would let the loop below pass with buttons left
  // untested.
  ASSERT_EQ(catalogue.size(), 90u);
  for (const CatalogueRow& row : catalogue) {
    const std::string name = "按钮" + std::to_string(row.button);
    SCOPED_TRACE(name);
    auto* button = window->control<PushButton>(name);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->parentWidget(), tabs());
    // Columns and rows count from 1. Columns are 78 pixels apart for buttons 72 wide, which leaves
    // gaps of 6, while the rows touch; row 1 starts at y 32, below the headers. Column 2 in row 3
    // gives x 6 + 78 = 84 and y 96.
    EXPECT_EQ(button->geometry(), QRect(6 + 78 * (row.col - 1), 32 * row.row, 72, 32));
    EXPECT_EQ(button->text(), u(row.label));
    EXPECT_EQ(button->isVisible(), row.page == 0);
    // The button takes focus by click and by Tab, but does not become a dialog's default button
    // for Enter just by having it.
    EXPECT_FALSE(button->autoDefault());
    EXPECT_EQ(button->focusPolicy(), Qt::StrongFocus);
    const auto& members = tabs()->page_controls(row.page);
    EXPECT_NE(std::find(members.begin(), members.end(), button), members.end());
  }
}

// The six buttons that keys play, as the window shows them: F5 to F9 along
// the first row of the first page, F3 in the third row's second cell; each
// caption ends in its key's name, the key the bindings give its button.
int bound_key_of(const std::string& control) {
  // The first binding with this control name wins, so a second key for the same control would go
  // unnoticed.
  for (const HotkeyBinding& b : kHotkeyBindings)
    if (b.control_name == control) return b.key_code;
  // 0 stands for "no key", which the test below relies on to tell plain buttons from bound ones.
  return 0;
}

TEST_F(FormTest, HotkeyButtonsSitWhereTheWindowShowsThemAndNameTheirKeys) {
  // Places are written out rather than computed, so they check the grid independently of the
  // catalogue's rows and columns.
  const struct {
    int button;
    const char* key_name;
    int key;
    QRect place;
  } cases[] = {
      {1, "F5", 116, {6, 32, 72, 32}},   {2, "F6", 117, {84, 32, 72, 32}},
      {3, "F7", 118, {162, 32, 72, 32}}, {4, "F8", 119, {240, 32, 72, 32}},
      {5, "F9", 120, {318, 32, 72, 32}}, {12, "F3", 114, {84, 96, 72, 32}},
  };
  for (const auto& c : cases) {
    const std::string name = "按钮" + std::to_string(c.button);
    SCOPED_TRACE(name);
    auto* button = window->control<PushButton>(name);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->geometry(), c.place);
    EXPECT_TRUE(button->text().endsWith(QString::fromLatin1(c.key_name)))
        << button->text().toStdString();
    const auto& first_page = tabs()->page_controls(0);
    EXPECT_NE(std::find(first_page.begin(), first_page.end(), button), first_page.end());
    EXPECT_EQ(bound_key_of(name), c.key);
  }
  // No other button names a key or is bound to one.
  int keyed = 0;
  // Goes through the catalogue in the other direction: a button without a binding must not end its
  // caption in F and digits, and one with a binding must end in that very key.
  for (const CatalogueRow& row : clip_catalogue()) {
    const int key = bound_key_of("按钮" + std::to_string(row.button));
    if (key == 0) {
      EXPECT_FALSE(
          QString::fromUtf8(row.label).contains(QRegularExpression(QStringLiteral("F[0-9]+$"))))
          << row.button;
      continue;
    }
    // Key codes of the function keys run in sequence, so taking away 111 gives the number in the
    // name: 116 becomes F5 and 114 becomes F3.
    ++keyed;
    EXPECT_TRUE(QString::fromUtf8(row.label).endsWith(QStringLiteral("F%1").arg(key - 111)))
        << row.button;
  }
  // Bindings of controls outside the catalogue are not counted, since the loop looks up only the
  // catalogue's buttons.
  EXPECT_EQ(keyed, 6);
}

// Stacking order of a parent's child widgets, bottom first.
std::vector<QString> stacking(QWidget* parent) {
  // Qt keeps child widgets in stacking order, and raising one moves it to the end of children().
  // Objects that are not widgets, and widgets without a name, are left out because the form does
  // not list them.
  std::vector<QString> names;
  for (QObject* child : parent->children()) {
    if (child->isWidgetType() && !child->objectName().isEmpty())
      names.push_back(child->objectName());
  }
  return names;
}

TEST_F(FormTest, DrawingOrderIsTableOrderTopFirst) {
  // Window level, top first as the form lists them; the tab control last.
  const char* window_order[] = {"透明标签5", "图片框8",   "标签10",    "标签9",   "组合框1",
                                "标签8",     "按钮91",    "超级按钮3", "标签4",   "超级按钮1",
                                "透明标签4", "外形框1",   "标签7",     "标签6",   "标签5",
                                "标签3",     "滑块条1",   "图片框3",   "图片框2", "标签1",
                                "图片框1",   "透明标签1", "选择夹1"};
  std::vector<QString> expected;
  // Inserting at the front turns the list round, from top first to the bottom-first order that
  // stacking() returns. The comparison covers the full list, so a missing, extra or swapped named
  // child fails.
  for (const char* n : window_order) expected.insert(expected.begin(), u(n));
  EXPECT_EQ(stacking(window.get()), expected);

  // Pages 3 and 4, top first, among the tab control's children.
  auto below = [&](const char* upper, const char* lower) {
    // Looks both names up in one list, where the earlier position is the lower one. A failed
    // ASSERT leaves just this lambda, and the remaining pairs are still tried.
    const auto order = stacking(tabs());
    const auto up = std::find(order.begin(), order.end(), u(upper));
    const auto low = std::find(order.begin(), order.end(), u(lower));
    ASSERT_NE(up, order.end());
    ASSERT_NE(low, order.end());
    EXPECT_LT(low, up) << lower << " should lie below " << upper;
  };
  // Neighbouring pairs are enough: each names the next control down, so together they fix the
  // order of a whole page. It shows as soon as a box grows over its neighbour.
  for (auto [upper, lower] : {std::pair{"标签2", "图片框6"},
                              {"图片框6", "图片框5"},
                              {"图片框5", "图片框4"},
                              {"图片框12", "图片框11"},
                              {"图片框11", "图片框10"},
                              {"图片框10", "图片框9"},
                              {"图片框9", "图片框7"},
                              {"图片框7", "超级按钮2"}}) {
    below(upper, lower);
  }
  // The header row lies beneath every page control.
  EXPECT_EQ(tabs()->children().indexOf(tabs()->header_bar()), 0);
}

TEST_F(FormTest, OverlapsShowTheUpperControl) {
  // 透明标签5 covers the whole chat badge and takes its mouse.
  EXPECT_EQ(window->childAt(w("图片框8")->geometry().center()), w("透明标签5"));
  // The slider lies on 图片框3, whose 1-pixel rim shows around it.
  EXPECT_EQ(window->childAt(w("滑块条1")->geometry().center()), w("滑块条1"));
  // Corners of 图片框3. (83, 237) is its first pixel, one left of and one above the slider. (311,
  // 264) is its last, 83 + 229 - 1 and 237 + 28 - 1, one row below the slider's end at y 263.
  EXPECT_EQ(window->childAt(83, 237), w("图片框3"));
  EXPECT_EQ(window->childAt(311, 264), w("图片框3"));
  // Image pixels match the form's coordinates only at a device pixel ratio of 1, which the
  // positions below take for granted.
  const QImage shown = window->grab().toImage();
  EXPECT_EQ(shown.pixelColor(83, 250), QColor(128, 128, 128));
  EXPECT_NE(shown.pixelColor(86, 240), QColor(128, 128, 128)) << "the slider hides the box beneath";
  // The grey bars lie over the tab header row.
  EXPECT_EQ(window->childAt(76, 10), w("标签3"));
  // The tab control lies beneath: its own area shows it or its page controls.
  EXPECT_EQ(window->childAt(w("按钮1")->geometry().center() + QPoint(0, 5)), w("按钮1"));
  // Only the upper part of the banner label shows through its box.
  EXPECT_EQ(w("透明标签3")->visibleRegion().boundingRect(), QRect(0, 0, 211, 23));
}

TEST_F(FormTest, PageSwitchingShowsOnlyTheSelectedPage) {
  ASSERT_EQ(tabs()->page_count(), 5);
  const char* headers[] = {"主播常用 ", " 主持常用 ", "更多音效 ", " 作者心声 ", " 官方网站"};
  // The spaces around the words belong to the headers and are compared too; they add to the width
  // of each header.
  for (int page = 0; page < 5; ++page) EXPECT_EQ(tabs()->header_text(page), u(headers[page]));
  EXPECT_EQ(tabs()->current_page(), 0);

  // A zoom-like change on page 4 survives leaving and coming back.
  w("图片框11")->setGeometry(150, 32, 280, 120);
  // Visits every page and both starts and ends on page 4, so the box changed above is shown,
  // hidden and shown again. No page follows itself, so each click really switches.
  for (int page : {4, 1, 3, 2, 0, 4}) {
    SCOPED_TRACE(page);
    QTabBar* bar = tabs()->header_bar();
    // Clicks the header itself, the way a user switches, instead of calling set_current_page.
    // tabRect is in the bar's own coordinates, which is what the click expects.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(page).center());
    ASSERT_EQ(tabs()->current_page(), page);
    // Looks at the controls of all five pages after each switch, so one left showing from the page
    // before is caught as well as one that failed to appear.
    for (int p = 0; p < 5; ++p) {
      for (QWidget* control : tabs()->page_controls(p)) {
        EXPECT_EQ(control->isVisible(), p == page) << control->objectName().toStdString();
      }
    }
  }
  // Switching may hide and show the controls but must not put them back at their places from the
  // form.
  EXPECT_EQ(w("图片框11")->geometry(), QRect(150, 32, 280, 120));
  // The page controls' owner is the tab control, not a page widget.
  EXPECT_EQ(w("图片框11")->parentWidget(), tabs());
}

TEST_F(FormTest, HeadersFallBetweenTheGreyBars) {
  QTabBar* bar = tabs()->header_bar();
  // Header boundaries in window coordinates against the bars' left edges.
  const int bars[] = {75, 157, 232, 314};
  for (int i = 0; i < 4; ++i) {
    // Five headers have four boundaries between them. Boundary i is the left edge of header i + 1,
    // mapped from the bar to the window because the bars' positions are in window coordinates.
    const int boundary = bar->mapTo(window.get(), bar->tabRect(i + 1).topLeft()).x();
    // Header widths follow from the text and font, so a boundary may be up to 2 pixels away from
    // its bar's left edge: 73 to 77 for the bar at 75.
    EXPECT_LE(std::abs(boundary - bars[i]), 2) << "header " << i + 1;
  }
}

}  // namespace
}  // namespace sb
