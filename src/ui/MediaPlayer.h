// The hidden media player: one MCI device at a time, opened from FileName and
// closed again on Close, on the next Open and on destruction. MIDI, WAV and MP3
// open through the device that suits their extension; a one-line ".m3u"
// playlist opens the file it names.
#pragma once

#include <windows.h>
#include <mmsystem.h>

#include <functional>
#include <memory>
#include <string>

#include "base/Handles.h"
#include "ui/Component.h"

namespace media_detail {
void CloseMciDevice(MCIDEVICEID device);
}

// The system's notification sound, played without waiting; where the sound scheme has
// none, the default beep. False when neither could start.
bool PlayNotificationSound();

// An open MCI device, closed with MCI_CLOSE.
using UniqueMciDevice = UniqueResource<MCIDEVICEID, media_detail::CloseMciDevice>;

enum class MediaMode {
    NotOpen,  // no file open: never reported as Stopped
    NotReady,
    Stopped,  // also once an opened piece has played to its end
    Playing,
    Recording,
    Seeking,
    Paused,
    Open,
};

class MediaPlayer : public Component {
public:
    explicit MediaPlayer(Component* owner, std::wstring name = L"MediaPlayer");
    ~MediaPlayer() override;

    const std::wstring& FileName() const { return fileName_; }
    void SetFileName(std::wstring fileName) { fileName_ = std::move(fileName); }
    // true: Play asks MCI to report the end of the piece (OnNotify).
    bool Notify() const { return notify_; }
    void SetNotify(bool notify) { notify_ = notify; }

    // Closes what is open, then opens FileName; throws TarvelError with a
    // readable text when the file cannot be opened.
    void Open();
    // Starts playing and returns at once (from the start again once the piece has
    // ended); throws TarvelError when nothing is open or MCI refuses.
    void Play();
    // Stops where the piece is; the next Play goes on from there.
    void Stop();
    // Stops and releases the file; nothing happens when nothing is open.
    void Close();
    MediaMode Mode() const;

    bool IsOpen() const { return static_cast<bool>(device_); }
    // What was opened: the playlist's target for a playlist, else FileName.
    const std::wstring& OpenedFile() const { return openedFile_; }
    // The MCI device type used ("waveaudio", "sequencer", "mpegvideo"), empty when
    // MCI chose by itself.
    const std::wstring& DeviceType() const { return deviceType_; }
    // The MCI alias of this player, its own among all players of the process.
    const std::wstring& Alias() const { return alias_; }

    // With Notify: raised when a play command ends (MCI_NOTIFY_SUCCESSFUL when
    // the piece played to its end, MCI_NOTIFY_ABORTED or _SUPERSEDED otherwise).
    std::function<void(UINT code)> OnNotify;
    // Raised after Open, Play, Stop and Close, and when a notified play ends, so
    // that buttons showing the state follow whoever changed it.
    std::function<void()> OnModeChange;

    // The file a ".m3u" playlist names (first line that is not empty and not a
    // comment; relative to the playlist's folder); throws TarvelError when it
    // names nothing playable. Other files are returned as they are.
    static std::wstring ResolvePlaylist(const std::wstring& fileName);
    // The device type for a file's extension, or empty to let MCI choose.
    static std::wstring DeviceTypeFor(const std::wstring& fileName);

private:
    class NotifyWindow;
    void OnMciNotify(UINT code, MCIDEVICEID device);
    void ModeChanged() const;

    std::wstring fileName_;
    bool notify_ = false;
    std::wstring alias_;
    UniqueMciDevice device_;
    std::wstring openedFile_;
    std::wstring deviceType_;
    std::unique_ptr<NotifyWindow> window_;
};
