#include "options/OptionPage.h"

void LayOutFieldLine(Label& prefix, Control& field, Label& suffix, int left) {
    prefix.SetLeft(left);
    field.SetLeft(prefix.Left() + prefix.Width() + 3);
    suffix.SetLeft(field.Left() + field.Width() + 3);
}
