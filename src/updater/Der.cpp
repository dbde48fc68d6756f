#include "updater/Der.h"

namespace {
constexpr unsigned char kSequence = 0x30, kInteger = 0x02, kExplicitVersion = 0xA0;
}  // namespace

std::optional<DerReader::Element> DerReader::Peek(unsigned char tag) const {
    if (rest_.size() < 2 || rest_[0] != tag) return std::nullopt;
    Element element{2, rest_[1]};
    if (element.length & 0x80) {
        const size_t count = element.length & 0x7F;
        if (count == 0 || count > 4 || rest_.size() < 2 + count) return std::nullopt;
        element.length = 0;
        for (size_t i = 0; i < count; ++i) element.length = (element.length << 8) | rest_[2 + i];
        element.header += count;
    }
    if (rest_.size() - element.header < element.length) return std::nullopt;
    return element;
}

std::optional<std::span<const unsigned char>> DerReader::Next(unsigned char tag) {
    const std::optional<Element> element = Peek(tag);
    if (!element) return std::nullopt;
    std::span<const unsigned char> value = rest_.subspan(element->header, element->length);
    rest_ = rest_.subspan(element->header + element->length);
    return value;
}

std::optional<std::span<const unsigned char>> DerReader::NextElement(unsigned char tag) {
    const std::optional<Element> element = Peek(tag);
    if (!element) return std::nullopt;
    std::span<const unsigned char> whole = rest_.first(element->header + element->length);
    rest_ = rest_.subspan(whole.size());
    return whole;
}

std::optional<FILETIME> ParseGeneralizedTime(std::span<const unsigned char> text) {
    if (text.size() < 15 || text.back() != 'Z') return std::nullopt;
    for (size_t i = 0; i < 14; ++i)
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
    if (text.size() > 15 && text[14] != '.') return std::nullopt;
    auto number = [&](size_t at, size_t digits) {
        WORD value = 0;
        for (size_t i = 0; i < digits; ++i)
            value = static_cast<WORD>(value * 10 + (text[at + i] - '0'));
        return value;
    };
    SYSTEMTIME time{};
    time.wYear = number(0, 4);
    time.wMonth = number(4, 2);
    time.wDay = number(6, 2);
    time.wHour = number(8, 2);
    time.wMinute = number(10, 2);
    time.wSecond = number(12, 2);
    FILETIME result{};
    if (!SystemTimeToFileTime(&time, &result)) return std::nullopt;
    return result;
}

// Certificate ::= SEQUENCE { tbsCertificate, ... }; TBSCertificate ::= SEQUENCE {
// [0] version OPTIONAL, serialNumber, signature, issuer, validity, subject,
// subjectPublicKeyInfo, ... }
std::optional<std::span<const unsigned char>> SubjectPublicKeyInfo(
    std::span<const unsigned char> certificate) {
    auto body = DerReader(certificate).Next(kSequence);
    if (!body) return std::nullopt;
    auto tbs = DerReader(*body).Next(kSequence);
    if (!tbs) return std::nullopt;
    DerReader fields(*tbs);
    fields.Next(kExplicitVersion);
    if (!fields.Next(kInteger)) return std::nullopt;
    for (int i = 0; i < 4; ++i)  // signature, issuer, validity, subject
        if (!fields.Next(kSequence)) return std::nullopt;
    return fields.NextElement(kSequence);
}
