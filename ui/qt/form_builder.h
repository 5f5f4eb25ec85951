// Builds the window's controls from the control table and wires their
// events to the form's handlers. UI thread only.
#pragma once

#include <QWidget>

#include "ui/form_handlers.h"

namespace sb {

class ClickSound;
class TabControl;

struct BuiltForm {
  TabControl* tabs = nullptr;
  ClickSound* click_sound = nullptr;  // owned by the window
};

// Creates every control of form_table() under `window`: names, places,
// texts, colours, fonts, pictures, flags, page membership and the drawing
// order (first row of a parent on top). `handlers` must outlive the window's
// controls; each event reads its handler when it fires.
BuiltForm build_form(QWidget& window, const FormHandlers& handlers);

}  // namespace sb
