// The system's file-open dialog as a component of a form.
#pragma once

#include <windows.h>

#include <string>

#include "ui/Component.h"

class Form;

class OpenDialog : public Component {
public:
    OpenDialog(Form* owner, std::wstring name);

    // Pairs of description and patterns joined by "|":
    // "Wave (*.wav)|*.wav|MP3 (*.mp3)|*.mp3". The first pair is preselected.
    const std::wstring& Filter() const { return filter_; }
    void SetFilter(const std::wstring& filter) { filter_ = filter; }
    int FilterIndex() const { return filterIndex_; }  // 1-based, as the system counts
    void SetFilterIndex(int index) { filterIndex_ = index; }
    const std::wstring& Title() const { return title_; }  // empty: the system's "Open"
    void SetTitle(const std::wstring& title) { title_ = title; }
    const std::wstring& InitialDir() const { return initialDir_; }
    void SetInitialDir(const std::wstring& dir) { initialDir_ = dir; }
    // The chosen file's full path after Execute; also the name proposed by it.
    const std::wstring& FileName() const { return fileName_; }
    void SetFileName(const std::wstring& name) { fileName_ = name; }

    // Shows the dialog (one existing file at a time) modally over the owner form.
    // False when the user cancelled.
    bool Execute();

    // The filter as the system wants it: NUL between the parts, two at the end.
    static std::wstring SystemFilter(const std::wstring& filter);

private:
    Form* form_;
    std::wstring filter_, title_, initialDir_, fileName_;
    int filterIndex_ = 1;
};
