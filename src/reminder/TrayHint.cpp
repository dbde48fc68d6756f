#include "reminder/TrayHint.h"

#include "base/Text.h"

namespace {
const wchar_t* const Separator = L" - ";
}  // namespace

TrayHint TrayHint::TimeLeft(std::wstring title, std::wstring time, std::wstring label) {
    return TrayHint(std::move(title), std::move(time), std::move(label));
}

TrayHint TrayHint::State(std::wstring title, std::wstring state) {
    return TrayHint(std::move(title), L"", std::move(state));
}

TrayHint& TrayHint::Add(std::wstring part) {
    parts_.push_back(std::move(part));
    return *this;
}

std::wstring TrayHint::Text() const {
    const std::wstring head = title_ + Separator + time_;
    if (head.size() > MaxLength) {
        // Only the title can give way: the time is what the hint is for.
        const size_t kept = std::wstring(Separator).size() + time_.size();
        if (kept >= MaxLength) return CutText(time_, MaxLength);
        return CutText(title_, MaxLength - kept) + Separator + time_;
    }
    // Each piece after the time takes what room is left: the first that does not
    // fit whole is cut (or dropped when not even its separator and one character
    // fit), and those after it are dropped.
    struct Piece {
        std::wstring lead, text;
    };
    std::vector<Piece> tail{{time_.empty() ? L"" : L" ", label_}};
    for (const std::wstring& part : parts_) tail.push_back({Separator, part});
    std::wstring text = head;
    for (const Piece& piece : tail) {
        const size_t room = MaxLength - text.size();
        if (piece.lead.size() + piece.text.size() <= room) {
            text += piece.lead + piece.text;
            continue;
        }
        const std::wstring cut =
            CutText(piece.text, room > piece.lead.size() ? room - piece.lead.size() : 0);
        if (!cut.empty()) text += piece.lead + cut;
        break;
    }
    return text;
}
