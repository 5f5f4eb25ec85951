// The shape box (外形框1): fills its rectangle with its background colour,
// then draws the outline in its colour and width; its child (the banner
// label) is clipped to it as any child window is. UI thread only.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace sb {

const wchar_t* shape_box_class();

}  // namespace sb
