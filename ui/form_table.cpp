/*
 * Builds, once and on first use, the list of rows that describes the window's controls, and finds
 * a row by control name. The list is put together in four steps: the window's own children, the
 * catalogue's sound buttons, the two information pages, and last the label inside 外形框1. A row's
 * position is both its creation order and its place in the stack of its siblings, so moving a row
 * changes what covers what. Rows hold plain pointers to names and texts, which must live as long
 * as the table.
 */
#include "ui/form_table.h"

#include <cstdio>

#include "assets/clip_catalogue.h"
#include "assets/embedded_blobs.h"
#include "assets/links_config.h"

namespace sb {

// Two indented lines, 296 bytes in GBK: short enough for six lines in its box.
const char kStudioParagraph[] =
    "　　青岚工作室成立于2009年春，由资深调音师林青岚先生创办。多年来我们专注于人声效果制作与声卡调"
    "试，"
    "为音乐爱好者和直播主播打造清晰、饱满、不卡麦的好声音。\r\n"
    "　　本工作室长期承接各种内置、外置声卡的调试服务，无论您的声卡是几十元的入门款还是上万元的专业"
    "款，"
    "都可以为您远程调出满意的效果，欢迎随时咨询！";

namespace {

// A row that leaves a colour out keeps r = -1 and so counts as unset, which differs from black:
// 透明标签3 asks for rgb(0, 0, 0) and gets a set colour.
constexpr Rgb kPink = rgb(255, 80, 128);
constexpr Rgb kBlue = rgb(0, 0, 255);
constexpr Rgb kRed = rgb(255, 0, 0);
constexpr Rgb kGreen = rgb(0, 224, 128);
constexpr Rgb kGrey = rgb(128, 128, 128);
constexpr Rgb kWhite = rgb(255, 255, 255);

// These name no face but still count as fonts, because it is height 0 that means none. Rows
// without a font, such as the sound buttons, have that 0 and use the default GUI font.
constexpr FontSpec kBold12{nullptr, -12, true};
constexpr FontSpec kRegular12{nullptr, -12, false};
constexpr FontSpec kRegular14{nullptr, -14, false};
constexpr FontSpec kBold14{nullptr, -14, true};

// The window's own children, top of the drawing order first.
std::vector<ControlRow> window_rows() {
  using K = ControlKind;
  using B = Binding;
  // 超级按钮3 takes 超级按钮1's colours.
  const ControlRow stop_button{.kind = K::colour_button,
                               .name = "超级按钮1",
                               .left = 317,
                               .top = 237,
                               .width = 72,
                               .height = 28,
                               .text = "停止播放F4",
                               .font = kRegular12,
                               .text_colour = kGreen,
                               .background = kRed,
                               .pressed_text = kRed,
                               .pressed_fill = kGreen,
                               .focused_text = kRed,
                               .focused_fill = kGreen,
                               .binding = B::stop_playback};
  // The copy takes every field, so whatever is not overwritten below follows the stop button. The
  // name must be replaced: this row is listed before 超级按钮1, and form_row() returns the first
  // match.
  ControlRow site_button = stop_button;
  site_button.name = "超级按钮3";
  site_button.left = 326;
  site_button.top = 462;
  site_button.width = 70;
  site_button.height = 24;
  site_button.text = "进入官网";
  site_button.font = kBold12;
  site_button.binding = B::site_clicked;

  // Each bar starts where a tab header ends, at the running sum of the widths in tab_pages(): 75,
  // 75 + 82 = 157, 157 + 75 = 232, 232 + 82 = 314. The sums serve as window coordinates because
  // 选择夹1 has left 0. A changed header width therefore means moving the bars after it.
  auto grey_bar = [](const char* name, int left) {
    return ControlRow{.kind = K::label,
                      .name = name,
                      .left = left,
                      .top = 4,
                      .width = 4,
                      .height = 23,
                      .background = kGrey};
  };

  // Designators must keep the member order of ControlRow. Overlaps here depend on row order: 透明标签5
  // covers all of 图片框8, so both carry the same binding, and 滑块条1 lies on 图片框3, which extends one
  // pixel beyond it at the left, top and bottom.
  return {
      {.kind = K::transparent_label,
       .name = "透明标签5",
       .left = 328,
       .top = 410,
       .width = 64,
       .height = 28,
       .binding = B::chat_badge_pressed},
      {.kind = K::picture_box,
       .name = "图片框8",
       .left = 328,
       .top = 415,
       .width = 61,
       .height = 16,
       .flags = kHandCursor,
       .picture = &blob_chat_badge,
       .binding = B::chat_badge_pressed},
      {.kind = K::label,
       .name = "标签10",
       .left = 120,
       .top = 432,
       .width = 240,
       .height = 24,
       .text = "标有快捷键的音效，可以按快捷键实现",
       .font = kBold12,
       .text_colour = kPink},
      {.kind = K::label,
       .name = "标签9",
       .left = 120,
       .top = 404,
       .width = 208,
       .height = 24,
       .text = "按键盘上的F10键隐藏\\显示本软件",
       .font = kBold12,
       .text_colour = kPink},
      {.kind = K::drop_down_list,
       .name = "组合框1",
       .left = 184,
       .top = 354,
       .width = 208,
       .height = 20,
       .text_colour = kBlue,
       .background = kWhite,
       .binding = B::device_selected},
      {.kind = K::label,
       .name = "标签8",
       .left = 4,
       .top = 352,
       .width = 180,
       .height = 24,
       .text = "如果没有声音,请选择通道：",
       .font = kRegular14,
       .text_colour = kBlue},
      {.kind = K::push_button,
       .name = "按钮91",
       .left = 288,
       .top = 416,
       .width = 40,
       .height = 24,
       .flags = kHidden,
       .binding = B::toggle_window},
      site_button,
      {.kind = K::label,
       .name = "标签4",
       .left = 6,
       .top = 2,
       .width = 398,
       .height = 2,
       .background = kRed},
      stop_button,
      {.kind = K::transparent_label,
       .name = "透明标签4",
       .left = 256,
       .top = 416,
       .width = 24,
       .height = 24,
       .flags = kHidden,
       .text = kChatLink},
      {.kind = K::timer, .name = "时钟1", .binding = B::slideshow_tick},
      {.kind = K::shape_box,
       .name = "外形框1",
       .left = 114,
       .top = 462,
       .width = 212,
       .height = 24,
       .background = kGreen,
       .outline = kWhite,
       .outline_width = 1},
      grey_bar("标签7", 314),
      grey_bar("标签6", 232),
      grey_bar("标签5", 157),
      grey_bar("标签3", 75),
      {.kind = K::slider,
       .name = "滑块条1",
       .left = 84,
       .top = 238,
       .width = 228,
       .height = 26,
       .flags = kHandCursor,
       .binding = B::volume_changed},
      {.kind = K::picture_box,
       .name = "图片框3",
       .left = 83,
       .top = 237,
       .width = 229,
       .height = 28,
       .background = kGrey},
      {.kind = K::picture_box,
       .name = "图片框2",
       .left = 2,
       .top = 375,
       .width = 110,
       .height = 110,
       .picture = &blob_contact_code},
      {.kind = K::label,
       .name = "标签1",
       .left = 120,
       .top = 383,
       .width = 272,
       .height = 24,
       .text = "青岚工作室独家不卡麦选择声卡通道播放",
       .font = kBold14,
       .text_colour = kPink},
      {.kind = K::picture_box,
       .name = "图片框1",
       .left = 0,
       .top = 268,
       .width = 400,
       .height = 80,
       .picture = &blob_title_art},
      {.kind = K::transparent_label,
       .name = "透明标签1",
       .left = 8,
       .top = 238,
       .width = 72,
       .height = 24,
       .text = "音量调节：",
       .font = {"楷体", -16, false},
       .text_colour = kBlue},
      {.kind = K::tab_control,
       .name = kTabControlName,
       .left = 0,
       .top = 5,
       .width = 400,
       .height = 230,
       .font = {"宋体", -14, false}},
  };
}

void append_sound_buttons(std::vector<ControlRow>& rows) {
  // Sixteen bytes are ample: the two characters take 6 bytes in UTF-8, two digits 2 and the
  // terminator 1, so 9 for the longest name.
  static char names[90][16];  // "按钮N" outlives the table
  for (const CatalogueRow& c : clip_catalogue()) {
    // Button numbers must lie in 1 to 90, as nothing checks the index. They must also be unique,
    // or two rows would share one name.
    char* name = names[c.button - 1];
    std::snprintf(name, sizeof names[0], "按钮%d", c.button);
    rows.push_back({.kind = ControlKind::push_button,
                    .name = name,
                    .parent = kTabControlName,
                    .page = c.page,
                    .left = grid_left(c.col),
                    .top = grid_top(c.row),
                    .width = kButtonWidth,
                    .height = kButtonHeight,
                    .text = c.label,
                    .clip = c.clip,
                    .binding = Binding::play_clip});
  }
}

// Page numbers count from 0 in tab_pages() order, so 3 is the page headed 作者心声 and 4 the one
// headed 官方网站.
void append_info_pages(std::vector<ControlRow>& rows) {
  using K = ControlKind;
  // No picture is stored here: init_decorations() has to supply the first one, because
  // advance_slide() moves on only from a picture that is already in the ring.
  auto slide = [](const char* name, int left) {
    return ControlRow{.kind = K::picture_box,
                      .name = name,
                      .parent = kTabControlName,
                      .page = 3,
                      .left = left,
                      .top = 123,
                      .width = 130,
                      .height = 100,
                      .background = kGreen};
  };
  // The geometry passed in repeats the base rectangles of gallery_table(). Both must change
  // together, or the first hover that restores a box would move or resize it to the table's
  // values.
  auto gallery = [](const char* name, int left, int top, int width, int height,
                    AssetBlob (*picture)()) {
    return ControlRow{.kind = K::picture_box,
                      .name = name,
                      .parent = kTabControlName,
                      .page = 4,
                      .left = left,
                      .top = top,
                      .width = width,
                      .height = height,
                      .background = kGreen,
                      .picture = picture,
                      .binding = Binding::gallery_hover};
  };
  rows.push_back({.kind = K::label,
                  .name = "标签2",
                  .parent = kTabControlName,
                  .page = 3,
                  .left = 0,
                  .top = 27,
                  .width = 384,
                  .height = 95,
                  .flags = kWordWrap | kTopAligned,
                  .text = kStudioParagraph,
                  .font = kRegular14,
                  .text_colour = rgb(0, 136, 255)});
  rows.push_back(slide("图片框6", 265));
  rows.push_back(slide("图片框5", 133));
  rows.push_back(slide("图片框4", 1));
  rows.push_back(gallery("图片框12", 106, 136, 230, 90, &blob_gallery_12));
  rows.push_back(gallery("图片框11", 210, 32, 180, 100, &blob_gallery_11));
  rows.push_back(gallery("图片框10", 106, 32, 100, 100, &blob_gallery_10));
  rows.push_back(gallery("图片框9", 2, 136, 100, 90, &blob_gallery_9));
  rows.push_back(gallery("图片框7", 2, 32, 100, 100, &blob_gallery_7));
  // At rest 图片框12 ends at 106 + 230 = 336, clear of this button's left edge at 340. Zoomed and
  // raised it spans 106 to 396 across and 100 to 230 down, which covers the button until the box
  // is restored.
  rows.push_back({.kind = K::colour_button,
                  .name = "超级按钮2",
                  .parent = kTabControlName,
                  .page = 4,
                  .left = 340,
                  .top = 171,
                  .width = 50,
                  .height = 50,
                  .text = "进入\r\n官网",
                  .font = {"楷体", -19, true},
                  .text_colour = rgb(0, 255, 0),
                  .background = kRed,
                  .pressed_text = kRed,
                  .pressed_fill = kGreen,
                  .focused_text = kWhite,
                  .focused_fill = kRed,
                  .binding = Binding::site_clicked_with_sound});
}

// The window's children come first because they include both parents used later, 选择夹1 and 外形框1.
std::vector<ControlRow> build_table() {
  std::vector<ControlRow> rows = window_rows();
  append_sound_buttons(rows);
  append_info_pages(rows);
  // Taller than its box: only the upper 23 pixels show through.
  rows.push_back({.kind = ControlKind::transparent_label,
                  .name = "透明标签3",
                  .parent = "外形框1",
                  .left = 1,
                  .top = 1,
                  .width = 212,
                  .height = 48,
                  .flags = kWordWrap | kTopAligned,
                  .font = {"微软雅黑", -14, false},
                  .text_colour = rgb(0, 0, 0)});
  return rows;
}

}  // namespace

// The static runs build_table() a single time, even when threads race for the first call. The
// vector never changes afterwards, so row pointers handed out by form_row() stay valid.
const std::vector<ControlRow>& form_table() {
  static const std::vector<ControlRow> table = build_table();
  return table;
}

const std::vector<TabPageRow>& tab_pages() {
  // Widths: each header's text in 宋体 14 px plus 6 pixels each side, so that
  // the boundaries fall at 75, 157, 232 and 314 under the grey bars.
  static const std::vector<TabPageRow> pages = {{"主播常用 ", 75},
                                                {" 主持常用 ", 82},
                                                {"更多音效 ", 75},
                                                {" 作者心声 ", 82},
                                                {" 官方网站", 75}};
  return pages;
}

const ControlRow* form_row(std::string_view name) {
  for (const ControlRow& row : form_table()) {
    // Comparing through string_view matches characters, not addresses, so the caller's name need
    // not be the table's own pointer.
    if (name == row.name) return &row;
  }
  return nullptr;
}

}  // namespace sb
