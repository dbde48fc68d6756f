// The pictures compiled into the staged programs: the icon sizes, the tray
// frames, and the About dialog's bitmaps, as the code that loads them sees them.
#include <gtest/gtest.h>

#include <windows.h>

#include <set>
#include <vector>

#include "Resources.h"
#include "base/Handles.h"
#include "tests/support/TestSupport.h"

namespace {

#pragma pack(push, 2)
struct GroupIconHeader {
    WORD reserved, type, count;
};
struct GroupIconEntry {
    BYTE width, height, colours, reserved;
    WORD planes, bitCount;
    DWORD bytes;
    WORD id;
};
#pragma pack(pop)

UniqueHModule LoadPictures(const wchar_t* program) {
    const std::wstring path = test::DistDir() + program;
    return UniqueHModule(LoadLibraryExW(path.c_str(), nullptr,
                                        LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
}

std::vector<BYTE> ResourceBytes(HMODULE module, const wchar_t* type, int id) {
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), type);
    if (!found) return {};
    // Resource memory belongs to the module: nothing to free.
    const BYTE* data = static_cast<const BYTE*>(LockResource(LoadResource(module, found)));
    return data ? std::vector<BYTE>(data, data + SizeofResource(module, found))
                : std::vector<BYTE>{};
}

struct IconImage {
    int size;
    int bitCount;
    std::vector<BYTE> bytes;
};

std::vector<IconImage> IconImages(HMODULE module, int groupId) {
    const auto group = ResourceBytes(module, RT_GROUP_ICON, groupId);
    std::vector<IconImage> images;
    if (group.size() < sizeof(GroupIconHeader)) return images;
    GroupIconHeader header;
    memcpy(&header, group.data(), sizeof header);
    for (int i = 0; i < header.count; ++i) {
        const size_t at = sizeof header + i * sizeof(GroupIconEntry);
        if (at + sizeof(GroupIconEntry) > group.size()) break;
        GroupIconEntry entry;
        memcpy(&entry, group.data() + at, sizeof entry);
        images.push_back({entry.width ? entry.width : 256, entry.bitCount,
                          ResourceBytes(module, RT_ICON, entry.id)});
    }
    return images;
}

std::set<int> Sizes(const std::vector<IconImage>& images) {
    std::set<int> sizes;
    for (const auto& image : images) sizes.insert(image.size);
    return sizes;
}

// A 32-bit icon image drawn with anti-aliasing has see-through corners, soft
// edges and an opaque middle.
void ExpectSoftAlpha(const IconImage& image, const std::string& context) {
    BITMAPINFOHEADER info;
    ASSERT_GE(image.bytes.size(), sizeof info) << context;
    memcpy(&info, image.bytes.data(), sizeof info);
    ASSERT_EQ(info.biBitCount, 32) << context;
    const int n = image.size;
    ASSERT_GE(image.bytes.size(), sizeof info + size_t(n) * n * 4) << context;
    auto alpha = [&](int x, int y) {  // rows are stored bottom-up
        return image.bytes[sizeof info + (size_t(n - 1 - y) * n + x) * 4 + 3];
    };
    int partial = 0;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) partial += alpha(x, y) > 0 && alpha(x, y) < 255;
    EXPECT_LT(alpha(0, 0), 255) << context;
    EXPECT_EQ(alpha(n / 2, n / 2), 255) << context;
    EXPECT_GT(partial, 0) << context;
}

TEST(ProgramPictures, TarvelHasItsIconAndEightAnimatedTrayFrames) {
    auto module = LoadPictures(L"Tarvel.exe");
    ASSERT_TRUE(module);

    const auto icon = IconImages(module.get(), IDI_TARVEL);
    EXPECT_EQ(Sizes(icon), (std::set<int>{16, 32, 48, 256}));
    for (const auto& image : icon) EXPECT_EQ(image.bitCount, 32) << image.size;

    std::vector<BYTE> previous;
    for (int n = 0; n < 8; ++n) {
        const std::string context = "frame " + std::to_string(n);
        const auto frame = IconImages(module.get(), IDI_FRAME0 + n);
        ASSERT_EQ(Sizes(frame), (std::set<int>{16, 32})) << context;
        for (const auto& image : frame)
            ExpectSoftAlpha(image, context + " " + std::to_string(image.size));
        const auto& small = frame[0].size == 16 ? frame[0] : frame[1];
        // The eye moves or blinks from each picture to the next one.
        if (n > 0) {
            EXPECT_NE(small.bytes, previous) << context;
        }
        previous = small.bytes;

        for (int size : {16, 32}) {
            UniqueHIcon loaded(static_cast<HICON>(LoadImageW(
                module.get(), MAKEINTRESOURCEW(IDI_FRAME0 + n), IMAGE_ICON, size, size, 0)));
            EXPECT_TRUE(loaded) << context << " at " << size;
        }
    }
}

TEST(ProgramPictures, TarvelHasTheAboutBitmapsInTheirSizes) {
    auto module = LoadPictures(L"Tarvel.exe");
    ASSERT_TRUE(module);
    struct BitmapCase {
        int id;
        LONG width, height;
    };
    for (const auto& c : {BitmapCase{IDB_LOGO, 128, 128}, BitmapCase{IDB_CONTACT, 150, 30}}) {
        UniqueHBitmap bitmap(static_cast<HBITMAP>(LoadImageW(
            module.get(), MAKEINTRESOURCEW(c.id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
        ASSERT_TRUE(bitmap) << c.id;
        BITMAP info{};
        ASSERT_TRUE(GetObjectW(bitmap.get(), sizeof info, &info)) << c.id;
        EXPECT_EQ(info.bmWidth, c.width) << c.id;
        EXPECT_EQ(info.bmHeight, c.height) << c.id;
    }
}

TEST(ProgramPictures, UpdaterHasTheProgramIcon) {
    auto module = LoadPictures(L"Updater.exe");
    ASSERT_TRUE(module);
    EXPECT_EQ(Sizes(IconImages(module.get(), IDI_TARVEL)), (std::set<int>{16, 32, 48, 256}));
}

}  // namespace
