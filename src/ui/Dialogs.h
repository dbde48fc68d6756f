// The system's file-open and file-save dialogs as components of a form.
#pragma once

#include <windows.h>

#include <string>

#include "ui/Component.h"

class Form;

// What both dialogs hold: the filter, the title, the folder and the file name.
class FileDialog : public Component {
public:
    // Pairs of description and patterns joined by "|":
    // "Wave (*.wav)|*.wav|MP3 (*.mp3)|*.mp3". The first pair is preselected.
    const std::wstring& Filter() const { return filter_; }
    void SetFilter(const std::wstring& filter) { filter_ = filter; }
    int FilterIndex() const { return filterIndex_; }  // 1-based, as the system counts
    void SetFilterIndex(int index) { filterIndex_ = index; }
    const std::wstring& Title() const { return title_; }  // empty: the system's own
    void SetTitle(const std::wstring& title) { title_ = title; }
    const std::wstring& InitialDir() const { return initialDir_; }
    void SetInitialDir(const std::wstring& dir) { initialDir_ = dir; }
    // The chosen file's full path after Execute; also the name proposed by it.
    const std::wstring& FileName() const { return fileName_; }
    void SetFileName(const std::wstring& name) { fileName_ = name; }

    // Shows the dialog modally over the owner form. False when the user cancelled.
    virtual bool Execute() = 0;

    // The filter as the system wants it: NUL between the parts, two at the end.
    static std::wstring SystemFilter(const std::wstring& filter);

protected:
    FileDialog(Form* owner, std::wstring name, ComponentKind kind);
    // Runs the system's dialog through the comdlg32 function named, with the flags
    // given beside those both share.
    bool Run(const char* function, DWORD flags, const wchar_t* defaultExtension);

private:
    Form* form_;
    std::wstring filter_, title_, initialDir_, fileName_;
    int filterIndex_ = 1;
};

class OpenDialog : public FileDialog {
public:
    OpenDialog(Form* owner, std::wstring name);
    // One existing file at a time.
    bool Execute() override;
};

class SaveDialog : public FileDialog {
public:
    SaveDialog(Form* owner, std::wstring name);
    // The extension added to a name typed without one ("csv"); empty: none.
    const std::wstring& DefaultExtension() const { return defaultExtension_; }
    void SetDefaultExtension(const std::wstring& extension) { defaultExtension_ = extension; }
    // Asks before a file that exists is replaced.
    bool Execute() override;

private:
    std::wstring defaultExtension_;
};
