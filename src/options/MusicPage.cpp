#include "options/MusicPage.h"

#include "base/Errors.h"
#include "base/MessagePump.h"
#include "foundation/FileSystem.h"
#include "foundation/Messages.h"
#include "foundation/Paths.h"
#include "foundation/RandomPick.h"
#include "foundation/Settings.h"

namespace {

// The text as the system's code page holds it; false when letters would be lost.
bool ToAnsi(const std::wstring& text, std::string& ansi) {
    if (text.empty()) {
        ansi.clear();
        return true;
    }
    const int length = static_cast<int>(text.size());
    BOOL lost = FALSE;
    const int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), length, nullptr, 0,
                                      nullptr, &lost);
    if (n <= 0 || lost) return false;
    ansi.assign(n, '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), length, ansi.data(), n, nullptr,
                        &lost);
    return !lost;
}

std::wstring ShortPath(const std::wstring& path) {
    const DWORD n = GetShortPathNameW(path.c_str(), nullptr, 0);
    if (n == 0) return L"";
    std::wstring result(n, L'\0');
    const DWORD written = GetShortPathNameW(path.c_str(), result.data(), n);
    if (written == 0 || written >= n) return L"";
    result.resize(written);
    return result;
}

std::wstring WithExtension(const std::wstring& name, const std::wstring& extension) {
    const size_t dot = name.find_last_of(L'.');
    return (dot == std::wstring::npos ? name : name.substr(0, dot)) + extension;
}

}  // namespace

MusicPage::MusicPage(Form& form, PageControl& pages, const wchar_t* sheetName,
                     const wchar_t* caption, Texts& texts)
    : OptionPage(form, pages, sheetName, caption), texts_(texts) {
    LBMusic.OnClick = [this] { ActionSelectMusic.Execute(); };
    LBMusic.OnEnter = [this] { LBMusicEnter(); };
    LBMusic.OnMouseMove = [this](int x, int y) { LBMusicMouseMove(x, y); };
}

void MusicPage::RefillMusicList() {
    LBMusic.Clear();
    for (const auto& file : ListMusic()) LBMusic.AddItem(file);
}

std::wstring MusicPage::MusicInfoFor(const StringList& infoList, const std::wstring& entry) {
    for (const auto& line : infoList) {
        const size_t equals = line.find(L'=');
        if (equals == std::wstring::npos) continue;
        if (SameText(line.substr(0, equals), entry)) return line.substr(equals + 1);
    }
    return L"";
}

void MusicPage::ActionSelectMusicExecute() {
    if (LBMusic.ItemIndex() < 0) return;
    const std::wstring entry = LBMusic.SelectedText();
    const std::wstring path = FindMusic(entry);
    if (path.empty()) return;
    if (!MusicInfoList.empty()) MMusicInfo.SetText(MusicInfoFor(MusicInfoList, entry));
    ProcessMessages();
    // The dialog may have been closed meanwhile: open nothing it would leave behind.
    if (form_->Closed() || !form_->Handle()) return;

    LBMusic.SetCursor(IDC_WAIT);
    ::SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    struct RestoreCursor {
        ListBox& list;
        ~RestoreCursor() {
            list.SetCursor(nullptr);
            ::SetCursor(LoadCursorW(nullptr, IDC_ARROW));
        }
    } restore{LBMusic};
    MediaPlayer.Close();
    MediaPlayer.SetFileName(path);
    MediaPlayer.Open();
}

void MusicPage::WritePlaylist(const std::wstring& playlist, const std::wstring& target) {
    std::string line;
    if (!ToAnsi(target, line)) {
        const std::wstring shortPath = ShortPath(target);
        if (shortPath.empty() || !ToAnsi(shortPath, line))
            throw TarvelError(L"The path \"" + target +
                              L"\" cannot be written in a playlist: it has letters that the "
                              L"system's code page cannot hold, and no short name.");
    }
    line += "\r\n";
    UniqueFile file(CreateFileW(playlist.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) ThrowLastError(L"Cannot create file \"" + playlist + L"\"");
    DWORD written = 0;
    if (!WriteFile(file.get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr) ||
        written != line.size()) {
        const DWORD error = GetLastError();
        file.reset();
        // A half-written playlist would block the name and play nothing.
        DeleteFileW(playlist.c_str());
        ThrowSystemError(L"Cannot write file \"" + playlist + L"\"", error);
    }
}

void MusicPage::ActionAddMusicExecute() {
    OpenDialog.SetFilter(texts_.Msg().Filter + kFilterTail);
    OpenDialog.SetFilterIndex(1);
    if (!OpenDialog.Execute()) return;
    const std::wstring chosen = OpenDialog.FileName();
    const std::wstring name = WithExtension(ExtractFileName(chosen), L".m3u");
    // Added music goes to the user's own folder, the only one the user may write.
    const std::wstring playlist = GetUserMusicDir() + name;
    if (!FindMusic(name).empty()) {
        MessageBoxW(form_->Handle(), texts_.Msg().MusicExists.c_str(), texts_.Msg().Error.c_str(),
                    MB_OK | MB_ICONERROR);
        return;
    }
    // The user's own folder comes with the first piece added; the installation's is
    // the installation's to make.
    if (IsMachineWideInstallation()) ForceDirectories(GetUserMusicDir());
    WritePlaylist(playlist, chosen);
    RefillMusicList();
    LBMusic.SetItemIndex(LBMusic.IndexOf(name));
    ActionSelectMusic.Execute();
}

void MusicPage::ActionDeleteMusicExecute() {
    if (LBMusic.ItemIndex() < 0) return;
    if (MessageBoxW(form_->Handle(), texts_.Msg().DeleteMusic.c_str(), texts_.Msg().Alert.c_str(),
                    MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    MediaPlayer.Close();
    // As before, a file that stays is only seen in the refilled list.
    // The user's own copy goes first; the installation's may be no user's to delete.
    const std::wstring own = GetUserMusicDir() + LBMusic.SelectedText();
    const std::wstring path = FileExists(own) ? own : FindMusic(LBMusic.SelectedText());
    TraceLastErrorIf(!DeleteFileW(path.c_str()), L"music deletion");
    RefillMusicList();
    TTarvelSettings settings;
    LoadSettings(settings);
    texts_.Switch(settings.Language);
    const int saved = LBMusic.IndexOf(settings.MusicFile);
    if (saved >= 0)
        LBMusic.SetItemIndex(saved);
    else if (LBMusic.Count() > 0)
        LBMusic.SetItemIndex(RandomIndex(static_cast<size_t>(LBMusic.Count())));
    ActionSelectMusic.Execute();
}

void MusicPage::PageControlChange(const TabSheet* activePage) {
    if (activePage == sheet_ && MediaPlayer.FileName().empty()) ActionSelectMusic.Execute();
}

void MusicPage::LBMusicEnter() { hoverIndex_ = -1; }

void MusicPage::LBMusicMouseMove(int x, int y) { ShowItemHint(LBMusic, POINT{x, y}); }

void MusicPage::ShowItemHint(ListBox& list, POINT at) {
    const int index = list.ItemAtPos(at, true);
    if (index != hoverIndex_) {
        list.CancelHint();
        list.SetHint(index >= 0 ? list.Items()[index] : L"");
    }
    hoverIndex_ = index;
}
