// Lays a form's controls out from their measured captions, so a longer
// translation or a higher DPI never cuts a text: buttons, check and radio boxes,
// frames and fixed-size labels grow to what their text needs, the controls to
// their right on the same line move along (keeping their order), a frame takes
// in what it holds, and the form grows when something would leave its parent.
// Nothing shrinks, so running it again changes nothing.
#pragma once

#include <windows.h>

class Control;
class Form;

// What the control's caption needs in pixels at the form's DPI, in its own font
// with the access-key marks taken out, with the kind's frame (button edges, the
// check glyph and its gap, a frame's inset); {0, 0} for kinds without a caption
// to fit and for empty captions.
SIZE CaptionNeed(const Control& control);

// Runs once the form's windows exist and its texts are in (Form::Create runs it
// after the creation event, and again after a DPI change).
void FitToTexts(Form& form);
