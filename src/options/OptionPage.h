// What every page of the options dialog starts from: the form that owns its
// components and the tab sheet they stand on. A base, so both exist before the
// page's component members are made. The sheet's name is what language files
// address ("TabSheet0.Caption"): a new page takes the next free name, so the
// files written for the pages before it keep working.
#pragma once

#include <algorithm>
#include <vector>

#include "ui/Controls.h"

class OptionPage {
public:
    TabSheet Sheet;

    // The controls of keys an administrator's policy fixed: disabled, and no switch
    // on the page enables them again. Replaces the ones given before.
    // The page's note says who set them; it shows only while there are some.
    void SetFixed(std::vector<Control*> controls);
    bool IsFixed(const Control& control) const {
        return std::find(fixed_.begin(), fixed_.end(), &control) != fixed_.end();
    }

protected:
    OptionPage(Form& form, PageControl& pages, const wchar_t* sheetName, const wchar_t* caption)
        : Sheet(&form, sheetName, {.parent = &pages, .text = caption}),
          form_(&form),
          sheet_(&Sheet) {}

    Form* form_;
    TabSheet* sheet_;
    // The page's own label for SetFixed's note, set by the page.
    Label* policyNote_ = nullptr;

private:
    // What SetFixed disabled, so that the next call can give it back.
    std::vector<Control*> fixed_;
    // Called after SetFixed: a page's switch decides over the rest of its lines.
    virtual void FixedChanged() {}
};

// A line of a field (a number, a time) between two labels, the prefix at `left`: translated
// captions change the labels' widths, so the field follows its prefix and the suffix its field, 3
// units apart.
void LayOutFieldLine(Label& prefix, Control& field, Label& suffix, int left = 20);
