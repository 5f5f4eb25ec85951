// The board's repertoire: page, grid cell, button, caption and clip.
#include "assets/clip_catalogue.h"

#include "assets/embedded_blobs.h"

namespace sb {
namespace {

// Button numbers don't follow the row order, so an index can't be worked out from a number: the
// row at page 1, grid row 2, column 4 is button 50, while button 37 sits at page 1, row 4, column
// 5. Page 2 numbers each grid row backwards, starting with 65 down to 61. The clip's number
// matches the button's except for button 41, which shares clip 28 with button 28. Those two also
// share a caption, so a caption doesn't identify a row. Each button number must stay unique, since
// the lookup below relies on it.
constexpr CatalogueRow kRows[] = {
    {0, 1, 1, 1, "段子笑声F5", Clip(sb_blob_clip_1)},
    {0, 1, 2, 2, "宝宝笑声F6", Clip(sb_blob_clip_2)},
    {0, 1, 3, 3, "多人笑声F7", Clip(sb_blob_clip_3)},
    {0, 1, 4, 4, "群众笑声F8", Clip(sb_blob_clip_4)},
    {0, 1, 5, 5, "暴笑声F9", Clip(sb_blob_clip_5)},
    {0, 2, 1, 6, "欢呼掌声", Clip(sb_blob_clip_6)},
    {0, 2, 2, 7, "激烈掌声", Clip(sb_blob_clip_7)},
    {0, 2, 3, 8, "轻微掌声", Clip(sb_blob_clip_8)},
    {0, 2, 4, 9, "羡慕声", Clip(sb_blob_clip_9)},
    {0, 2, 5, 10, "鄙视声", Clip(sb_blob_clip_10)},
    {0, 3, 1, 11, "不爽声", Clip(sb_blob_clip_11)},
    {0, 3, 2, 12, "尖叫声F3", Clip(sb_blob_clip_12)},
    {0, 3, 3, 13, "搞笑1", Clip(sb_blob_clip_13)},
    {0, 3, 4, 14, "搞笑2", Clip(sb_blob_clip_14)},
    {0, 3, 5, 15, "搞笑3", Clip(sb_blob_clip_15)},
    {0, 4, 1, 16, "搞笑4", Clip(sb_blob_clip_16)},
    {0, 4, 2, 17, "搞笑5", Clip(sb_blob_clip_17)},
    {0, 4, 3, 18, "搞笑6", Clip(sb_blob_clip_18)},
    {0, 4, 4, 19, "搞笑7", Clip(sb_blob_clip_19)},
    {0, 4, 5, 20, "贱笑", Clip(sb_blob_clip_20)},
    {0, 5, 1, 21, "男吻", Clip(sb_blob_clip_21)},
    {0, 5, 2, 22, "女吻", Clip(sb_blob_clip_22)},
    {0, 5, 3, 23, "心跳声", Clip(sb_blob_clip_23)},
    {0, 5, 4, 24, "打喷嚏", Clip(sb_blob_clip_24)},
    {0, 5, 5, 25, "打呼噜", Clip(sb_blob_clip_25)},
    {0, 6, 1, 26, "女麦骚", Clip(sb_blob_clip_26)},
    {0, 6, 2, 27, "女呻吟", Clip(sb_blob_clip_27)},
    {0, 6, 3, 28, "女孩哭声", Clip(sb_blob_clip_28)},
    {0, 6, 4, 29, "女鬼叫声", Clip(sb_blob_clip_29)},
    {0, 6, 5, 30, "邪恶笑声", Clip(sb_blob_clip_30)},
    {1, 1, 1, 31, "气势片头", Clip(sb_blob_clip_31)},
    {1, 1, 2, 32, "rade片头", Clip(sb_blob_clip_32)},
    {1, 1, 3, 33, "rade入场", Clip(sb_blob_clip_33)},
    {1, 1, 4, 34, "rade灯亮", Clip(sb_blob_clip_34)},
    {1, 1, 5, 35, "rade灯灭", Clip(sb_blob_clip_35)},
    {1, 2, 1, 40, "男人叫声", Clip(sb_blob_clip_40)},
    {1, 2, 2, 39, "鞭打男人", Clip(sb_blob_clip_39)},
    {1, 2, 3, 38, "男人咳嗽", Clip(sb_blob_clip_38)},
    {1, 2, 4, 50, "搞笑忐忑", Clip(sb_blob_clip_50)},
    {1, 2, 5, 36, "男人笑声", Clip(sb_blob_clip_36)},
    {1, 3, 1, 41, "女孩哭声", Clip(sb_blob_clip_28)},
    {1, 3, 2, 42, "男孩哭声", Clip(sb_blob_clip_42)},
    {1, 3, 3, 43, "娃娃搞笑", Clip(sb_blob_clip_43)},
    {1, 3, 4, 44, "婴儿笑声", Clip(sb_blob_clip_44)},
    {1, 3, 5, 45, "婴儿哭声", Clip(sb_blob_clip_45)},
    {1, 4, 1, 46, "打饱嗝", Clip(sb_blob_clip_46)},
    {1, 4, 2, 47, "哈欠声", Clip(sb_blob_clip_47)},
    {1, 4, 3, 48, "小孩笑声", Clip(sb_blob_clip_48)},
    {1, 4, 4, 49, "赵二宝搞笑", Clip(sb_blob_clip_49)},
    {1, 4, 5, 37, "催电话费", Clip(sb_blob_clip_37)},
    {1, 5, 1, 51, "方一鸣搞笑", Clip(sb_blob_clip_51)},
    {1, 5, 2, 52, "方一鸣笑声", Clip(sb_blob_clip_52)},
    {1, 5, 3, 53, "做人厚道点", Clip(sb_blob_clip_53)},
    {1, 5, 4, 54, "打架现场", Clip(sb_blob_clip_54)},
    {1, 5, 5, 55, "放屁声", Clip(sb_blob_clip_55)},
    {1, 6, 1, 56, "八戒背媳妇", Clip(sb_blob_clip_56)},
    {1, 6, 2, 57, "群斗剑击声", Clip(sb_blob_clip_57)},
    {1, 6, 3, 58, "枪声枪战", Clip(sb_blob_clip_58)},
    {1, 6, 4, 59, "直升飞机", Clip(sb_blob_clip_59)},
    {1, 6, 5, 60, "鬼火声", Clip(sb_blob_clip_60)},
    {2, 1, 1, 65, "小孩对骂", Clip(sb_blob_clip_65)},
    {2, 1, 2, 64, "打人", Clip(sb_blob_clip_64)},
    {2, 1, 3, 63, "狼叫", Clip(sb_blob_clip_63)},
    {2, 1, 4, 62, "乌鸦飞过", Clip(sb_blob_clip_62)},
    {2, 1, 5, 61, "警车", Clip(sb_blob_clip_61)},
    {2, 2, 1, 70, "Windows", Clip(sb_blob_clip_70)},
    {2, 2, 2, 69, "火车鸣笛", Clip(sb_blob_clip_69)},
    {2, 2, 3, 68, "汽车漂移", Clip(sb_blob_clip_68)},
    {2, 2, 4, 67, "汽发动车", Clip(sb_blob_clip_67)},
    {2, 2, 5, 66, "救护车", Clip(sb_blob_clip_66)},
    {2, 3, 1, 75, "砸玻璃声", Clip(sb_blob_clip_75)},
    {2, 3, 2, 74, "狗叫音效", Clip(sb_blob_clip_74)},
    {2, 3, 3, 73, "火灾报警", Clip(sb_blob_clip_73)},
    {2, 3, 4, 72, "货车鸣笛", Clip(sb_blob_clip_72)},
    {2, 3, 5, 71, "刹车", Clip(sb_blob_clip_71)},
    {2, 4, 1, 80, "新闻联播", Clip(sb_blob_clip_80)},
    {2, 4, 2, 79, "魔幻气氛", Clip(sb_blob_clip_79)},
    {2, 4, 3, 78, "赌神出场", Clip(sb_blob_clip_78)},
    {2, 4, 4, 77, "敲锣声", Clip(sb_blob_clip_77)},
    {2, 4, 5, 76, "开枪", Clip(sb_blob_clip_76)},
    {2, 5, 1, 85, "AK47开枪", Clip(sb_blob_clip_85)},
    {2, 5, 2, 84, "手枪声音", Clip(sb_blob_clip_84)},
    {2, 5, 3, 83, "摩托车", Clip(sb_blob_clip_83)},
    {2, 5, 4, 82, "大雨", Clip(sb_blob_clip_82)},
    {2, 5, 5, 81, "打雷", Clip(sb_blob_clip_81)},
    {2, 6, 1, 90, "倒水", Clip(sb_blob_clip_90)},
    {2, 6, 2, 89, "倒硬币", Clip(sb_blob_clip_89)},
    {2, 6, 3, 88, "敲门", Clip(sb_blob_clip_88)},
    {2, 6, 4, 87, "冲马桶", Clip(sb_blob_clip_87)},
    {2, 6, 5, 86, "敲钟声", Clip(sb_blob_clip_86)},
};

}  // namespace

// The span takes its length from the array, so a row added to or removed from the table needs no
// separate count here. It views static storage and stays valid for the whole process; callers can
// keep it or pointers into it.
std::span<const CatalogueRow> clip_catalogue() { return kRows; }

// Searches by the button field, not by position. Button 50 gives the row at page 1, grid row 2,
// column 4, and button 41 gives a row whose clip is number 28. The result points into the static
// table, so the caller must not free it and can hold on to it.
const CatalogueRow* catalogue_row_of_button(int button) {
  // Bound by reference because the address of r is returned; a copy would leave the caller with a
  // pointer to a dead local.
  for (const CatalogueRow& r : kRows) {
    // Button numbers are unique, so the first match is the only one and the scan can stop.
    if (r.button == button) return &r;
  }
  // Reached for numbers outside 1 to 90, such as 0, 91 or a negative one; callers need to check
  // before using the row.
  return nullptr;
}

}  // namespace sb
