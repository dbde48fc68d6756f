// A temporary installation folder with a Language folder, for tests that apply
// language files to real (hidden) forms.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>

#include "tests/support/AppFolderTest.h"
#include "tests/support/TestSupport.h"
#include "ui/Control.h"
#include "ui/Form.h"

namespace uitest {

using LanguageFolder = test::AppFolderTest;

inline std::wstring WindowText(HWND hwnd) {
    int length = GetWindowTextLengthW(hwnd);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(hwnd, text.data(), length + 1)));
    return text;
}

inline LOGFONTW WindowFont(HWND hwnd) {
    LOGFONTW lf{};
    auto font = reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0));
    if (font) GetObjectW(font, sizeof lf, &lf);
    return lf;
}

// The text the form's hint window holds for a control.
inline std::wstring TooltipText(const Control& control) {
    wchar_t buffer[512] = L"";
    TTTOOLINFOW ti{};
    ti.cbSize = TTTOOLINFOW_V2_SIZE;
    ti.hwnd = GetParent(control.Handle());
    ti.uId = reinterpret_cast<UINT_PTR>(control.Handle());
    ti.lpszText = buffer;
    SendMessageW(control.OwnerForm().HintWindow(), TTM_GETTEXTW, 512,
                 reinterpret_cast<LPARAM>(&ti));
    return buffer;
}

}  // namespace uitest
