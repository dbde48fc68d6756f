// The Screen saver page of the options dialog: the screen savers of the system's
// folder, a preview running inside the dialog, their own settings dialogs, and
// the choice between the selected one and a random one.
#pragma once

#include <memory>
#include <vector>

#include "options/OptionPage.h"
#include "options/SSThread.h"
#include "ui/Action.h"
#include "ui/Controls.h"

class ScreenSaverPage : public OptionPage {
public:
    ScreenSaverPage(Form& form, PageControl& pages, const wchar_t* sheetName,
                    const wchar_t* caption)
        : OptionPage(form, pages, sheetName, caption) {}
    ~ScreenSaverPage();

    // One component a line, as in the component table.
    // clang-format off
    Panel PScreenSaverPreview{form_, L"PScreenSaverPreview",
                              {.parent = sheet_, .left = 72, .top = 10, .width = 240, .height = 180,
                               .text = L"Preview", .tabOrder = 5}};
    ComboBox CBScreenSaver{form_, L"CBScreenSaver",
                           {.parent = sheet_, .left = 12, .top = 204, .width = 180, .flags = Flag::Sorted,
                            .tabOrder = 0, .itemHeight = 16}};
    Button BSSPreview{form_, L"BSSPreview",
                      {.parent = sheet_, .left = 200, .top = 204, .width = 80, .height = 24, .tabOrder = 1},
                      &ActionSSPreview};
    Button BSSSettings{form_, L"BSSSettings",
                       {.parent = sheet_, .left = 288, .top = 204, .width = 80, .height = 24, .tabOrder = 2},
                       &ActionSSSettings};
    RadioGroup RGSSMethod{form_, L"RGSSMethod",
                          {.parent = sheet_, .left = 12, .top = 228, .width = 356, .height = 66, .tabOrder = 6}};
    RadioButton RBSSMethod0{form_, L"RBSSMethod0",
                            {.parent = sheet_, .left = 24, .top = 246, .width = 330, .height = 17,
                             .text = L"Invoke selected screen saver.", .flags = Flag::Checked, .tabOrder = 3}};
    RadioButton RBSSMethod1{form_, L"RBSSMethod1",
                            {.parent = sheet_, .left = 24, .top = 269, .width = 330, .height = 17,
                             .text = L"Invoke screen saver randomly.", .tabOrder = 4}};
    Action ActionSSPreview{form_, L"ActionSSPreview", L"&Preview", [this] { ActionSSPreviewExecute(); }};
    Action ActionSSSettings{form_, L"ActionSSSettings", L"&Settings", [this] { ActionSSSettingsExecute(); }};
    // clang-format on

    void ActionSSPreviewExecute();
    void ActionSSSettingsExecute();
    // Closes every preview window in the pane.
    void StopPreview();
    // How long StopPreview waits for one preview window to handle its close.
    void SetCloseTimeout(UINT milliseconds) { closeTimeout_ = milliseconds; }
    // Lists the screen savers of the installation folder and of the system's folder
    // (ListScreenSavers), each by its name.
    void FillScreenSavers();
    // The full path of the selected entry, or empty.
    std::wstring SelectedScreenSaver() const;
    // Preview threads not yet released (finished ones go at the next Preview).
    size_t PreviewThreads() const { return threads_.size(); }

private:
    static BOOL CALLBACK CloseVisibleChild(HWND window, LPARAM timeout);

    std::vector<std::unique_ptr<TSSThread>> threads_;
    std::vector<std::wstring> saverPaths_;
    UINT closeTimeout_ = 3000;
};
