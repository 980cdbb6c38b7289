// UTF-8, the text of every path and name inside the programs, to and from the UTF-16 of the wide
// Windows calls. Only the Windows files of the platform facilities include this.
#pragma once

#include <string>

#include <windows.h>

namespace vorlan {

inline std::wstring wideText(const std::string& text) {
    if (text.empty()) {
        return {};
    }
    const int size = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
    if (length > 0) {
        MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
    }
    return wide;
}

inline std::string utf8Text(const wchar_t* wide, std::size_t count) {
    if (count == 0) {
        return {};
    }
    const int size = static_cast<int>(count);
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide, size, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
    if (length > 0) {
        WideCharToMultiByte(CP_UTF8, 0, wide, size, text.data(), length, nullptr, nullptr);
    }
    return text;
}

inline std::string utf8Text(const std::wstring& wide) {
    return utf8Text(wide.data(), wide.size());
}

} // namespace vorlan
